/*
** A small program on the window backend for the window test: it opens the
** window titled "kqm probe", shows the test scene, says "ready" and then prints
** the code of every key it reads, one a line, until the window is closed.
*/
#include "platform/platform.h"
#include "scene.h"

#include <cstdio>

int main(void)
{
    if (gfx_open_screen() != 0) return 2;
    plat_open("kqm probe");
    draw_scene();
    plat_present();
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        printf("%d\n", plat_read_key());
        fflush(stdout);
    }
}
