/*
** A helper of the Windows tests, run under wine beside kqm.exe: waits for a
** message box with the given caption and prints the text it shows, so the tests
** can check what the player is told.  It leaves the box open: the tests dismiss
** it with a key, as a player would.
**
**     boxtext CAPTION [TIMEOUT_MS]    exit status 0 when found, 1 after the timeout
*/
#include <windows.h>

#include <cstdio>
#include <cstdlib>

enum { TEXT_ID = 0xFFFF, POLL_MS = 100 }; /* the message box's text control */

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: boxtext CAPTION [TIMEOUT_MS]\n");
        return 2;
    }
    long timeout = argc > 2 ? atol(argv[2]) : 20000;
    for (long waited = 0; waited <= timeout; waited += POLL_MS) {
        HWND box = FindWindowA("#32770", argv[1]);
        char text[1024];
        if (box && GetDlgItemTextA(box, TEXT_ID, text, sizeof text) > 0) {
            printf("%s\n", text);
            return 0;
        }
        Sleep(POLL_MS);
    }
    return 1;
}
