/*
** The window backend, loaded only when the program first needs it.  SDL2 and the
** fifty-odd shared libraries behind it (X, Wayland, sound) cost more to load than
** a small compile takes, so the window backend lives in kqm-window.so beside the
** program, and `kqm --compile` never loads it.  The device's calls go through to
** the backend's own functions, looked up once by name when it is loaded: one
** pointer a function, the seam of the dynamic load and nothing else.  What needs
** no window stays here: the character read after compiler warnings and the exit
** status.
*/
#include "platform/platform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int (*window_open)(const char *);
static void (*window_close)(void);
static int (*window_read_key)(void);
static long long (*window_clock_ms)(void);
static void (*window_sleep_ms)(int);
static int (*window_wait_key_ms)(int);
static void (*window_title_note)(const char *, int);
static void (*window_poll)(void);
static bool loaded = false;

static void cannot_load(const char *why)
{
    fprintf(stderr, "kqm: cannot open a window: %s\n", why);
    exit(1);
}

/* kqm-window.so in the program's own folder, wherever it was started from. */
static void module_path(char *path, size_t size)
{
    ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n <= 0) cannot_load("the program's own folder cannot be found");
    path[n] = '\0';
    char *slash = strrchr(path, '/');
    const char name[] = "kqm-window.so";
    if (!slash || static_cast<size_t>(slash + 1 - path) + sizeof name > size)
        cannot_load("the program's own folder cannot be found");
    memcpy(slash + 1, name, sizeof name);
}

template <typename F>
static void find(void *module, const char *name, F **function)
{
    void *found = dlsym(module, name);
    if (!found) cannot_load(dlerror());
    *function = reinterpret_cast<F *>(found);
}

static void load_window(void)
{
    if (loaded) return;
    char path[PATH_MAX];
    module_path(path, sizeof path);
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) cannot_load(dlerror());
    find(module, "plat_open", &window_open);
    find(module, "plat_close", &window_close);
    find(module, "plat_read_key", &window_read_key);
    find(module, "plat_clock_ms", &window_clock_ms);
    find(module, "plat_sleep_ms", &window_sleep_ms);
    find(module, "plat_wait_key_ms", &window_wait_key_ms);
    find(module, "plat_title_note", &window_title_note);
    find(module, "plat_poll", &window_poll);
    loaded = true;
}

int plat_open(const char *title)
{
    load_window();
    return window_open(title);
}

void plat_close(void)
{
    if (loaded) window_close();
}

int plat_read_key(void)
{
    load_window();
    return window_read_key();
}

long long plat_clock_ms(void)
{
    load_window();
    return window_clock_ms();
}

void plat_sleep_ms(int ms)
{
    load_window();
    window_sleep_ms(ms);
}

int plat_wait_key_ms(int ms)
{
    load_window();
    return window_wait_key_ms(ms);
}

void plat_title_note(const char *note, int ms)
{
    load_window();
    window_title_note(note, ms);
}

/* Before the window there are no events to look at. */
void plat_poll(void)
{
    if (loaded) window_poll();
}

int plat_wait_char(void) { return getchar(); }

/* The start-up and compiler messages go to standard output; when they could not
   all be written there, the run has lost its report and says so. */
int plat_exit_status(int status)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kqm: messages could not be written to standard output\n");
        return 1;
    }
    return status;
}
