/*
** A ring of received keys shared by the window backends.
*/
#include "keyqueue.h"

// Pushing writes at head plus count and popping reads at head, so clearing only has to zero those
// two numbers.
enum { QUEUE_SIZE = 64 };

static int queue[QUEUE_SIZE];
static int queue_head = 0;
static int queue_count = 0;

void key_queue_clear(void) { queue_head = queue_count = 0; }

void key_queue_push(int key)
{
    if (key < 0 || queue_count == QUEUE_SIZE) return;
    // With head 60 and count 10 the key goes into slot 70 % 64 = 6.
    queue[(queue_head + queue_count) % QUEUE_SIZE] = key;
    queue_count++;
}

int key_queue_pop(void)
{
    if (queue_count == 0) return -1;
    int key = queue[queue_head];
    queue_head = (queue_head + 1) % QUEUE_SIZE;
    queue_count--;
    return key;
}

int key_queue_count(void) { return queue_count; }
