/* counter.h - a counter that wraps */

/*man-start********************************************************************

  counter - a counter that wraps at a limit

  Synopsis:
        #include "counter.h"

        struct counter { unsigned value, limit; };
        unsigned counter_step(struct counter *c);

**man-end**********************************************************************/

struct counter {
    unsigned value;
    unsigned limit;
};

unsigned counter_step(struct counter *c);
