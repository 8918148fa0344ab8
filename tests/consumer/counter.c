/* counter.c - a counter that wraps */

#include "counter.h"

/*man-start********************************************************************

  counter_step - count one up

  Description:
        counter_step() adds one to the counter and returns the new value;
        at the limit the counter starts again at zero.

**man-end**********************************************************************/

unsigned counter_step(struct counter *c)
{
    c->value = c->value + 1 >= c->limit ? 0 : c->value + 1;
    return c->value;
}
