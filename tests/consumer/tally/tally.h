/* tally.h - counts of events, by kind */

#ifndef TALLY_H
#define TALLY_H

#define TALLY_KINDS 8

/*man-start********************************************************************

  tally - counts of events, by kind

  Synopsis:
        #include "tally.h"

        struct tally { unsigned long count[TALLY_KINDS]; };
        void tally_add(struct tally *t, unsigned kind);
        unsigned long tally_total(const struct tally *t);

**man-end**********************************************************************/

struct tally {
    unsigned long count[TALLY_KINDS];
};

void tally_add(struct tally *t, unsigned kind);
unsigned long tally_total(const struct tally *t);

#endif
