/*
** The key stream: keys written as text, for the programs that read keys from a
** file or a pipe instead of a keyboard (kqm-run, and kqm-text when its input is
** not a terminal).
**
** Every byte is the key of that code, a line feed (alone or after a carriage
** return) is Enter, and braces name other keys: {Enter} {Esc} {BS} {Up} {Down}
** {F12} {PrtSc} {PgUp} {PgDn} {Undo} {Transcript}, {N} for decimal code N up to
** 65535, {{} for a brace.  A brace that starts none of these is the brace key.
**
** Backends only: the headless and terminal backends read it; nothing outside
** src/platform uses it (tests that stand in for a backend do).
*/
#ifndef KQM_KEYSTREAM_H
#define KQM_KEYSTREAM_H

#include <cstddef>

/* Takes the keys from these bytes instead of standard input; null: standard input. */
void key_stream_set(const char *bytes, size_t size);
/* The next key, or -1 when the stream has ended. */
int key_stream_next(void);

#endif
