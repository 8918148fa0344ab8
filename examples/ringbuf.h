/* ringbuf.h - fixed-size byte ring buffers for small systems */

#ifndef RINGBUF_H
#define RINGBUF_H

#include <stddef.h>

/*man-start********************************************************************

  ringbuf - fixed-size byte ring buffers

  Synopsis:
        #include "ringbuf.h"

        struct ringbuf;
        void   rb_init(struct ringbuf *rb, unsigned char *store, size_t size);
        int    rb_put(struct ringbuf *rb, unsigned char byte);
        int    rb_get(struct ringbuf *rb);
        size_t rb_used(const struct ringbuf *rb);

  Description:
        A ring buffer holds bytes in a store that the caller provides, so
        that no memory is allocated after start-up. Bytes come out in the
        order in which they went in. A buffer over a store of size bytes
        holds at most size - 1 of them.

**man-end**********************************************************************/

struct ringbuf {
    unsigned char *store;
    size_t size;
    size_t head; /* next byte to write */
    size_t tail; /* next byte to read */
};

void rb_init(struct ringbuf *rb, unsigned char *store, size_t size);
int rb_put(struct ringbuf *rb, unsigned char byte);
int rb_get(struct ringbuf *rb);
size_t rb_used(const struct ringbuf *rb);

#endif
