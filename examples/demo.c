/* demo.c - echoes standard input through a small ring buffer */

#include <stdio.h>

#include "ringbuf.h"

/*man-start********************************************************************

  demo - copy standard input to standard output through a ring buffer

  Synopsis:
        demo < input > output

  Description:
        demo reads bytes from standard input into a ring buffer of 64
        bytes and writes them out whenever the buffer fills, and once
        more at the end of its input. It shows rb_put() and rb_get() at
        work; it does nothing that cat(1) would not do faster.

**man-end**********************************************************************/

static void drain(struct ringbuf *rb)
{
    int byte;

    while ((byte = rb_get(rb)) != -1)
        putchar(byte);
}

int main(void)
{
    static unsigned char store[64];
    struct ringbuf rb;
    int c;

    rb_init(&rb, store, sizeof store);
    while ((c = getchar()) != EOF) {
        if (rb_put(&rb, (unsigned char)c) != 0) {
            drain(&rb);
            rb_put(&rb, (unsigned char)c);
        }
    }
    drain(&rb);
    return 0;
}
