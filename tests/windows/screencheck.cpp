/*
** A helper of the Windows tests, run under wine beside kqm.exe: reads what the
** window titled TITLE shows in its client area and compares it, pixel for pixel,
** with a screenshot file the program wrote (8 bits per pixel, rows bottom-up,
** a colour table of blue, green, red, 0).  So the tests see that the window shows
** the screen the right way up, in the right colours and at the right place.
**
**     screencheck TITLE SCREENSHOT    prints "same" and exits 0, or says what differs
*/
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { WIDTH = 800, HEIGHT = 600, HEADER = 1078, FILE_SIZE = HEADER + WIDTH * HEIGHT };

static unsigned char shot[FILE_SIZE];
static unsigned int shown[WIDTH * HEIGHT];

static int read_screenshot(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) return -1;
    size_t n = fread(shot, 1, sizeof shot, f);
    fclose(f);
    return n == sizeof shot && shot[0] == 'B' && shot[1] == 'M' ? 0 : -1;
}

/* The client area as 0x00RRGGBB pixels, top row first. */
static int read_window(HWND w)
{
    HDC dc = GetDC(w);
    if (!dc) return -1;
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIDTH;
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    int ok = bmp != nullptr;
    if (ok) {
        HGDIOBJ old = SelectObject(mem, bmp);
        ok = BitBlt(mem, 0, 0, WIDTH, HEIGHT, dc, 0, 0, SRCCOPY) != 0;
        GdiFlush();
        if (ok) memcpy(shown, bits, sizeof shown);
        SelectObject(mem, old);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(w, dc);
    return ok ? 0 : -1;
}

/* The window's title may carry a passing note after the adventure's title (the
   screenshot key puts one there), so a title that starts with TITLE matches. */
struct TitleSearch {
    const char *title;
    HWND found;
};

static BOOL CALLBACK match_title(HWND w, LPARAM data)
{
    TitleSearch *search = reinterpret_cast<TitleSearch *>(data);
    char text[256];
    int got = GetWindowTextA(w, text, sizeof text);
    size_t len = strlen(search->title);
    if (got >= 0 && static_cast<size_t>(got) >= len && strncmp(text, search->title, len) == 0
        && (text[len] == 0 || text[len] == ' ')) {
        search->found = w;
        return FALSE;
    }
    return TRUE;
}

static HWND find_titled(const char *title)
{
    TitleSearch search = {title, nullptr};
    EnumWindows(match_title, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: screencheck TITLE SCREENSHOT\n");
        return 2;
    }
    HWND w = find_titled(argv[1]);
    if (!w) {
        printf("no window titled %s\n", argv[1]);
        return 1;
    }
    RECT r;
    GetClientRect(w, &r);
    if (r.right - r.left != WIDTH || r.bottom - r.top != HEIGHT) {
        printf("client area %ld x %ld\n", r.right - r.left, r.bottom - r.top);
        return 1;
    }
    if (read_screenshot(argv[2]) != 0) {
        printf("cannot read %s\n", argv[2]);
        return 1;
    }
    if (read_window(w) != 0) {
        printf("cannot read the window\n");
        return 1;
    }
    int differing = 0, first_x = 0, first_y = 0;
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            const unsigned char *c = shot + 54 + 4 * shot[HEADER + (HEIGHT - 1 - y) * WIDTH + x];
            unsigned int want = (unsigned)c[2] << 16 | (unsigned)c[1] << 8 | c[0];
            if ((shown[y * WIDTH + x] & 0xFFFFFF) != want && differing++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    if (differing) {
        printf("%d pixels differ, the first at (%d, %d)\n", differing, first_x, first_y);
        return 1;
    }
    printf("same\n");
    return 0;
}
