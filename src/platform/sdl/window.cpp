/*
** The window backend of the kqm program: an SDL2 window showing the 800 x 600
** screen surface, scaled by whole multiples with black bars and never smoothed,
** and the keyboard read from its events.
**
** The console only draws; the screen is shown whenever the program waits for a
** key or for time to pass, and again when the desktop uncovers or resizes the
** window.  Keys that have already arrived are handed over without showing the
** screen in between, so a burst of keys costs one frame.  A copy of what was last
** shown keeps an unchanged screen from being sent again, so a waiting program
** sleeps in the event wait and uses no CPU.  A note in the title (a screenshot
** written, undo) wakes that wait once more when its time is up.
**
** The mouse wheel turns the dialogue pane's pages, as Page Up and Page Down do.
**
** It is built as kqm-window.so, which the program loads only when it first needs
** the window (src/platform/sdlload), so that a run that only compiles never loads
** SDL2 and the libraries behind it.
*/
#include "platform/keyqueue.h"
#include "platform/platform.h"
#include "platform/titlenote.h"
#include "sdl_keys.h"

#include "base/printable.h"
#include "gfx/gfx.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { POLL_EVENTS_MS = 10, TITLE_BYTES = 400, NOTE_BYTES = 128 };
/* The strip a brief note is drawn in, over the top of the picture pane. */
enum { NOTE_X1 = 1, NOTE_Y1 = 1, NOTE_X2 = 383, NOTE_Y2 = 21, NOTE_INSET = 6 };
static const GfxColor NOTE_BACKGROUND = 0x202020, NOTE_TEXT = 0xF0F0F0, NOTE_EDGE = 0x909090;
enum { SHOWN_NOTHING, SHOWN_SCREEN, SHOWN_BLACK }; /* what the window holds */

static SDL_Window *window = nullptr;
static SDL_Renderer *renderer = nullptr;
static SDL_Texture *texture = nullptr;
static uint32_t shown[SCREEN_WIDTH * SCREEN_HEIGHT];
static int shown_state = SHOWN_NOTHING;               /* SHOWN_SCREEN: the copy in shown[] */
static char shown_note[NOTE_BYTES];                   /* the brief note drawn over the picture pane */
static uint32_t framed[SCREEN_WIDTH * SCREEN_HEIGHT]; /* shown[] with that note */
static int must_present = 0;                          /* the desktop needs the picture again */
static long long last_poll_events = 0;

static void end_program(void)
{
    fflush(stdout);
    plat_close();
    exit(0);
}

static void toggle_fullscreen(void)
{
    int full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    must_present = 1;
}

static void handle_event(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_QUIT: end_program(); break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) end_program();
        must_present = 1;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: must_present = 1; break;
    case SDL_KEYDOWN: {
        SDL_Keycode sym = e.key.keysym.sym;
        Uint16 mod = e.key.keysym.mod;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
            if (!e.key.repeat) toggle_fullscreen();
            break;
        }
        key_queue_push(sdl_key_of_press(sym, mod));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int up = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y < 0 : e.wheel.y > 0;
        if (e.wheel.y != 0) key_queue_push(up ? KEY_PAGE_UP : KEY_PAGE_DOWN);
        break;
    }
    case SDL_TEXTINPUT: {
        int keys[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        int n = sdl_keys_of_text(e.text.text, keys, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < n; i++) key_queue_push(keys[i]);
        break;
    }
    default: break;
    }
}

static void pump_events(void)
{
    SDL_Event e;
    while (window && SDL_PollEvent(&e)) handle_event(e);
}

/* The title is code page 437, like every text of the adventure; the desktop wants
   UTF-8, and every byte is given as the glyph the screen would draw. */
static const char *utf8_title(const char *title)
{
    static char text[4 * TITLE_BYTES + 1];
    printable_world_text(title, static_cast<int>(strnlen(title, TITLE_BYTES)), text, sizeof text);
    return text;
}

static void show_title(void) { SDL_SetWindowTitle(window, utf8_title(title_text())); }

void plat_title_note(const char *note, int ms)
{
    title_set_note(note, ms, plat_clock_ms());
    if (window) show_title();
}

/* Waits for one event, at most limit ms (forever when negative) and no longer than
   a brief note in the title is to stay. */
static void wait_event(long long limit)
{
    long long now = plat_clock_ms();
    if (title_expire(now)) {
        show_title();
        return;
    }
    long long left = title_note_left(now);
    if (left >= 0 && (limit < 0 || left < limit)) limit = left;
    SDL_Event e;
    if (limit < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(limit)))
        handle_event(e);
    else if (limit < 0)
        SDL_Delay(10); /* a failing wait must not turn into a busy loop */
}

/* The brief note in a strip over the picture pane of a copy of the frame, so that
   a player in full screen sees it too; the screen surface itself, and with it
   every screenshot, never holds it. */
static const uint32_t *with_note(const uint32_t *frame)
{
    if (!shown_note[0]) return frame;
    memcpy(framed, frame, sizeof framed);
    GfxSurface copy = {SCREEN_WIDTH, SCREEN_HEIGHT, framed};
    GfxSurface *target = gfx_target();
    gfx_set_target(&copy);
    /* A note longer than the strip goes on to a second line, broken at a blank. */
    int room = (NOTE_X2 - NOTE_X1 - 2 * NOTE_INSET) / FONT_WIDTH;
    int len = static_cast<int>(strlen(shown_note));
    int first = len;
    if (len > room) {
        first = room;
        while (first > 0 && shown_note[first] != ' ') first--;
        if (first == 0) first = room;
    }
    const char *rest = shown_note + first + (shown_note[first] == ' ' ? 1 : 0);
    int rest_len = static_cast<int>(strlen(rest));
    if (rest_len > room) rest_len = room;
    int y2 = NOTE_Y2 + (rest_len > 0 ? FONT_HEIGHT : 0);
    gfx_filled_box(NOTE_X1, NOTE_Y1, NOTE_X2, y2, NOTE_BACKGROUND);
    gfx_box(NOTE_X1, NOTE_Y1, NOTE_X2, y2, NOTE_EDGE);
    int y = NOTE_Y1 + (NOTE_Y2 - NOTE_Y1 + 1 - FONT_HEIGHT) / 2;
    gfx_draw_string(NOTE_X1 + NOTE_INSET, y, shown_note, first, NOTE_TEXT, NOTE_BACKGROUND);
    if (rest_len > 0)
        gfx_draw_string(NOTE_X1 + NOTE_INSET, y + FONT_HEIGHT, rest, rest_len, NOTE_TEXT,
                        NOTE_BACKGROUND);
    gfx_set_target(target);
    return framed;
}

/* Shows the screen surface (black while there is none) with the brief note over
   it, unless the window already holds exactly that. */
static void present(int force)
{
    if (!window) return;
    const GfxSurface *s = gfx_screen();
    const uint32_t *pixels =
        s && s->width == SCREEN_WIDTH && s->height == SCREEN_HEIGHT ? s->pixels : nullptr;
    size_t bytes = sizeof shown;
    const char *note = pixels ? title_brief_note() : "";
    if (strcmp(note, shown_note) != 0) {
        snprintf(shown_note, sizeof shown_note, "%s", note);
        force = 1;
    }
    if (!force && !must_present) {
        if (pixels && shown_state == SHOWN_SCREEN && memcmp(shown, pixels, bytes) == 0) return;
        if (!pixels && shown_state == SHOWN_BLACK) return;
    }
    if (pixels)
        memcpy(shown, pixels, bytes);
    else
        memset(shown, 0, bytes);
    shown_state = pixels ? SHOWN_SCREEN : SHOWN_BLACK;
    must_present = 0;
    SDL_UpdateTexture(texture, nullptr, with_note(shown), SCREEN_WIDTH * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

static void cannot_open(const char *why)
{
    fprintf(stderr, "kqm: cannot open a window: %s\n", why);
    exit(1);
}

/* SDL falls back to drivers that show nothing when it finds no display; a window
   there would wait for keys that can never come, so only an explicit request for
   such a driver is taken. */
static int shows_nothing(const char *driver)
{
    if (!driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0)) return 0;
    const char *asked = getenv("SDL_VIDEODRIVER");
    return !asked || strcmp(asked, driver) != 0;
}

int plat_open(const char *title)
{
    const char *name = title && *title ? title : nullptr;
    if (name) title_set_name(name);
    if (window) {
        if (name) show_title();
        return 0;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    /* A frame is one 800 x 600 copy, drawn only when the screen changed: SDL's own
       renderer into the window's plain framebuffer does it in about a millisecond,
       where OpenGL without a graphics card (a virtual machine, a remote display)
       costs several times that for each key.  The environment's SDL_RENDER_DRIVER
       and SDL_FRAMEBUFFER_ACCELERATION still choose otherwise. */
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const char *x_display = getenv("DISPLAY");
    if (!getenv("SDL_VIDEODRIVER") && !getenv("WAYLAND_DISPLAY")) {
        if (!x_display || !*x_display) cannot_open("no display found (is DISPLAY set?)");
        /* Only X is there: asking SDL for it spares the other drivers' own complaints. */
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        char why[300];
        if (x_display && *x_display)
            snprintf(why, sizeof why, "display %s cannot be reached (%s)", x_display, SDL_GetError());
        else
            snprintf(why, sizeof why, "%s", SDL_GetError());
        cannot_open(why);
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver())) cannot_open("no display found (is DISPLAY set?)");
    window = SDL_CreateWindow(name ? utf8_title(name) : nullptr, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH, SCREEN_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (!window) cannot_open(SDL_GetError());
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) cannot_open(SDL_GetError());
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!texture) cannot_open(SDL_GetError());
    /* Smaller than the screen would cut panes off, as whole multiples never shrink.
       Set after the renderer, which may have made the window anew. */
    SDL_SetWindowMinimumSize(window, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetLogicalSize(renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_StartTextInput();
    shown_state = SHOWN_NOTHING;
    present(1);
    return 0;
}

void plat_close(void)
{
    if (!window) return;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    shown_state = SHOWN_NOTHING;
    key_queue_clear();
    SDL_Quit();
}

int plat_read_key(void)
{
    if (!window) end_program(); /* no window, so no key can ever come */
    for (;;) {
        pump_events();
        if (key_queue_count() > 0) return key_queue_pop();
        present(0);
        wait_event(-1);
    }
}

long long plat_clock_ms(void) { return static_cast<long long>(SDL_GetTicks64()); }

/* Sleeps in the event wait until the time is up, or a key has come when keys count. */
static int wait_until(long long end, int keys_count)
{
    for (;;) {
        pump_events();
        if (keys_count && key_queue_count() > 0) return 1;
        present(0);
        long long left = end - plat_clock_ms();
        if (left <= 0) return 0;
        if (window)
            wait_event(left);
        else
            SDL_Delay(static_cast<Uint32>(left));
    }
}

void plat_sleep_ms(int ms) { wait_until(plat_clock_ms() + (ms > 0 ? ms : 0), 0); }

int plat_wait_key_ms(int ms) { return wait_until(plat_clock_ms() + (ms > 0 ? ms : 0), 1); }

void plat_poll(void)
{
    long long now = plat_clock_ms();
    if (now - last_poll_events < POLL_EVENTS_MS) return;
    last_poll_events = now;
    pump_events();
}
