/*
** The keys a window has received and the program has not read yet.  Events come
** in bursts (a paste, a held key); the queue keeps them in order until a prompt
** asks, and drops the newest when a flood outruns the program.  Backends only:
** the SDL and Win32 windows share it, and nothing outside src/platform uses it.
*/
#ifndef KQM_KEYQUEUE_H
#define KQM_KEYQUEUE_H

void key_queue_clear(void);
void key_queue_push(int key); /* a negative key is no key and is not kept */
int key_queue_pop(void);      /* the oldest key, or -1 when there is none */
int key_queue_count(void);

#endif
