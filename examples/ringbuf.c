/* ringbuf.c - fixed-size byte ring buffers for small systems */

#include "ringbuf.h"

/*man-start********************************************************************

  rb_init - make a ring buffer ready for use

  Synopsis:
        void rb_init(struct ringbuf *rb, unsigned char *store, size_t size);

  Description:
        rb_init() sets rb up to keep its bytes in store, which holds size
        bytes and must outlive rb. The buffer starts empty. size must be
        at least 2.

**man-end**********************************************************************/

void rb_init(struct ringbuf *rb, unsigned char *store, size_t size)
{
    rb->store = store;
    rb->size = size;
    rb->head = rb->tail = 0;
}

/*man-start********************************************************************

  rb_put, rb_get - add and take bytes

  Synopsis:
        int rb_put(struct ringbuf *rb, unsigned char byte);
        int rb_get(struct ringbuf *rb);

  Return value:
        rb_put() returns 0, or -1 when the buffer is full (100% used);
        the byte is then dropped. rb_get() returns the oldest byte as an
        unsigned char converted to int, or -1 when the buffer is empty.

**man-end**********************************************************************/

int rb_put(struct ringbuf *rb, unsigned char byte)
{
    size_t next = (rb->head + 1) % rb->size;

    if (next == rb->tail)
        return -1;
    rb->store[rb->head] = byte;
    rb->head = next;
    return 0;
}

int rb_get(struct ringbuf *rb)
{
    int byte;

    if (rb->head == rb->tail)
        return -1;
    byte = rb->store[rb->tail];
    rb->tail = (rb->tail + 1) % rb->size;
    return byte;
}

/*man-start********************************************************************

  rb_used - count the bytes waiting

  Synopsis:
        size_t rb_used(const struct ringbuf *rb);

  Description:
        rb_used() returns how many bytes rb_get() can take before the
        buffer is empty.

**man-end**********************************************************************/

size_t rb_used(const struct ringbuf *rb)
{
    return (rb->head + rb->size - rb->tail) % rb->size;
}
