/*
** The language server: the Language Server Protocol's messages over the language
** services.  One message in at a time (a JSON-RPC request or notification); what
** the server sends back, responses and published diagnostics, waits in an outbox
** as JSON texts, one per line.  The native server frames them on standard output;
** the studio's WebAssembly build hands them to the page.
*/
#ifndef KQM_LSP_H
#define KQM_LSP_H

#include <cstddef>
#include <cstdio>

enum { LSP_MESSAGE_MAX = 32 << 20 }; /* a message's body, in bytes */

/* Handles one message's body. */
void lsp_handle(const char *body, size_t length);
/* The outbox: every message written since the last lsp_take, each ended by '\n';
   "" when empty.  The text stays valid until the next lsp_handle. */
const char *lsp_take(size_t *length);
/* -1 while the server runs; after the exit notification, the process's status
   (0 when a shutdown request came first, 1 otherwise). */
int lsp_exit_status(void);

/* Reads one framed message (headers, a blank line, Content-Length bytes) from `in`
   into *body (grown as needed, NUL-terminated): its length, -1 at the end of the
   input, -2 for a message that breaks the framing or is too long (its bytes are
   skipped when the length is known, so the next message can still be read). */
long lsp_read_message(FILE *in, char **body, size_t *cap);
/* Writes each message of an outbox text with its Content-Length header. */
int lsp_write_messages(FILE *out, const char *outbox, size_t length);

#endif
