/*
** kqm-lsp: the language server for editors, speaking the Language Server Protocol
** on standard input and output.  It checks an adventure as kqm-check does while
** the author types (the open documents' unsaved texts included) and answers
** hovers, go to definition, find references, completion and the outline.  Exit
** status: 0 after shutdown and exit, 1 when the input ends or exit comes first.
*/
#include "lsp/lsp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1) {
        fprintf(stderr, "usage: kqm-lsp\n"
                        "a language server for adventure sources: an editor starts it and\n"
                        "speaks the Language Server Protocol on its standard input and output\n");
        return strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    char *body = nullptr;
    size_t cap = 0;
    for (;;) {
        long n = lsp_read_message(stdin, &body, &cap);
        if (n == -1) break;
        if (n == -2) {
            lsp_handle("", 0); /* answered as a parse error */
        } else {
            lsp_handle(body, static_cast<size_t>(n));
        }
        size_t length;
        const char *outbox = lsp_take(&length);
        if (lsp_write_messages(stdout, outbox, length) < 0) break;
        if (lsp_exit_status() >= 0) break;
    }
    free(body);
    int status = lsp_exit_status();
    return status >= 0 ? status : 1;
}
