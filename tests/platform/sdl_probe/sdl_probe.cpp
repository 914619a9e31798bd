/*
** A small program on the window backend for the window test: it opens the
** window titled "kqm probe", draws the test scene, says "ready" and then prints
** the code of every key it reads, one a line, and draws it, until the window is
** closed.  The key '!' puts a note in the title for half a second.
*/
#include "platform/platform.h"
#include "scene.h"

#include <cstdio>

int main(void)
{
    if (gfx_open_screen() != 0) return 2;
    plat_open("kqm probe");
    draw_scene();
    printf("ready\n");
    fflush(stdout);
    /* Nothing is presented here: waiting for a key must show what was drawn. */
    for (;;) {
        int key = plat_read_key();
        if (key == '!') plat_title_note("noted", 500);
        draw_key_line(key);
        printf("%d\n", key);
        fflush(stdout);
    }
}
