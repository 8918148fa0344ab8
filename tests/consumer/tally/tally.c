/* tally.c - counts of events, by kind */

#include "tally.h"

/*man-start********************************************************************

  tally_add - count one event

  Description:
        tally_add() counts one event of the given kind; a kind past the
        last counts as the last.

**man-end**********************************************************************/

void tally_add(struct tally *t, unsigned kind)
{
    t->count[kind < TALLY_KINDS ? kind : TALLY_KINDS - 1]++;
}

/*man-start********************************************************************

  tally_total - the events of every kind

  Description:
        tally_total() returns the number of events counted, of all kinds.

**man-end**********************************************************************/

unsigned long tally_total(const struct tally *t)
{
    unsigned long total = 0;
    unsigned kind;
    for (kind = 0; kind < TALLY_KINDS; kind++)
        total += t->count[kind];
    return total;
}
