/*
** The window backend of kqm.exe: a plain Win32 window whose client area is the
** 800 x 600 screen surface, drawn with GDI, and the keyboard read from its
** messages; start-up messages appear in message boxes.
**
** The console only draws; the screen is shown whenever the program waits for a
** key or for time to pass, and again when Windows asks for the window to be
** painted.  Keys that have already arrived are handed over without showing the
** screen in between, so a burst of keys costs one frame.  A copy of what was last
** shown keeps an unchanged screen from being sent again, and every wait sleeps in
** the message wait, so a waiting program uses no CPU; a note in the title wakes
** that wait once more when its time is up.  The mouse wheel turns the dialogue
** pane's pages, as Page Up and Page Down do.  Closing the window ends the program
** at once with status 0.
*/
#include "base/cp437.h"
#include "platform/keyqueue.h"
#include "platform/platform.h"
#include "platform/titlenote.h"
#include "win32_keys.h"

#include "gfx/gfx.h"

#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

enum { POLL_EVENTS_MS = 10, TITLE_SIZE = 400 };

static const wchar_t CLASS_NAME[] = L"KqmScreen";
static const wchar_t DEFAULT_TITLE[] = L"K.Q.M.";

static HWND window = nullptr;
static int class_registered = 0;
static int close_requested = 0;
static int snapshot_pressed = 0; /* a press of Print Screen came before its release */
static uint32_t shown[SCREEN_WIDTH * SCREEN_HEIGHT];
static int shown_valid = 0; /* shown[] is what the window holds */
static long long last_poll_events = 0;

static void end_program(void)
{
    fflush(stdout);
    plat_close();
    exit(0);
}

/* Draws shown[] into the client area; the pixels are already in the DIB order
   (blue, green, red, unused), and a negative height makes the rows top-down. */
static void blit(HDC dc)
{
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = SCREEN_WIDTH;
    info.bmiHeader.biHeight = -SCREEN_HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 0, SCREEN_HEIGHT, shown, &info,
                      DIB_RGB_COLORS);
}

/* Shows the screen surface unless the window already holds exactly that. */
static void present(int force)
{
    if (!window) return;
    const GfxSurface *s = gfx_screen();
    int have = s && s->width == SCREEN_WIDTH && s->height == SCREEN_HEIGHT;
    if (have && !force && shown_valid && memcmp(shown, s->pixels, sizeof shown) == 0) return;
    if (!have && !force && shown_valid) return;
    if (have) {
        memcpy(shown, s->pixels, sizeof shown);
    } else {
        memset(shown, 0, sizeof shown);
    }
    shown_valid = 1;
    HDC dc = GetDC(window);
    if (dc) {
        blit(dc);
        ReleaseDC(window, dc);
    }
}

static int key_held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

static LRESULT CALLBACK window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE: close_requested = 1; return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (!shown_valid) memset(shown, 0, sizeof shown);
        shown_valid = 1;
        blit(dc);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1; /* the whole client area is painted; erasing would flicker */
    case WM_KEYDOWN:
        if (wp == VK_SNAPSHOT) snapshot_pressed = 1;
        key_queue_push(
            win_key_of_press(static_cast<unsigned>(wp), key_held(VK_CONTROL), key_held(VK_SHIFT)));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        /* Windows keeps the press of Print Screen for itself and reports only the
           release; where the press did arrive, it has already given the key. */
        if (wp == VK_SNAPSHOT) {
            if (!snapshot_pressed)
                key_queue_push(win_key_of_press(VK_SNAPSHOT, key_held(VK_CONTROL), 0));
            snapshot_pressed = 0;
        }
        if (msg == WM_SYSKEYUP) break;
        return 0;
    case WM_SYSKEYDOWN:
        /* F10 is a system key on Windows; the program wants it as a plain key. */
        if (wp == VK_F10) {
            key_queue_push(win_key_of_press(VK_F10, 0, 0));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        int turn = GET_WHEEL_DELTA_WPARAM(wp);
        if (turn != 0) key_queue_push(turn > 0 ? KEY_PAGE_UP : KEY_PAGE_DOWN);
        return 0;
    }
    case WM_CHAR:
        /* Ctrl+Z has given the undo key with its press; its control character is no key. */
        if (wp == 26 && key_held(VK_CONTROL)) return 0;
        /* Surrogate halves stand for characters outside code page 437: dropped. */
        key_queue_push(cp437_byte_of(static_cast<unsigned long>(wp)));
        return 0;
    default: break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

static void pump_messages(void)
{
    MSG m;
    while (window && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (close_requested) end_program();
}

static void set_title(const char *title);

void plat_title_note(const char *note, int ms)
{
    title_set_note(note, ms, plat_clock_ms());
    if (window) set_title(title_text());
}

/* Sleeps until a message arrives or ms have passed (INFINITE waits for a message),
   and no longer than a brief note in the title is to stay. */
static void wait_message(DWORD ms)
{
    long long now = plat_clock_ms();
    if (title_expire(now)) {
        set_title(title_text());
        return;
    }
    long long left = title_note_left(now);
    if (left >= 0 && (ms == INFINITE || left < static_cast<long long>(ms)))
        ms = static_cast<DWORD>(left);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

static void cannot_open(void)
{
    MessageBoxA(nullptr, "Cannot open the game window.", "Error", MB_OK | MB_ICONERROR);
    exit(1);
}

/* The title as the screen shows its bytes: code page 437, not the system's code page. */
static void set_title(const char *title)
{
    wchar_t text[TITLE_SIZE];
    int n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(title);
         *p && n < TITLE_SIZE - 1; p++)
        text[n++] = static_cast<wchar_t>(cp437_char_of(*p));
    text[n] = L'\0';
    SetWindowTextW(window, text);
}

int plat_open(const char *title)
{
    int named = title && *title;
    if (named) title_set_name(title);
    if (window) {
        if (named) set_title(title);
        return 0;
    }
    /* Client pixels are screen pixels: no scaling by the desktop's DPI setting. */
    SetProcessDPIAware();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!class_registered) {
        WNDCLASSW wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = window_proc;
        wc.hInstance = inst;
        wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = CLASS_NAME;
        if (!RegisterClassW(&wc)) cannot_open();
        class_registered = 1;
    }
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    AdjustWindowRect(&r, style, FALSE);
    window = CreateWindowW(CLASS_NAME, DEFAULT_TITLE, style, CW_USEDEFAULT, CW_USEDEFAULT,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, nullptr);
    if (!window) cannot_open();
    if (named) set_title(title);
    close_requested = 0;
    shown_valid = 0;
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    UpdateWindow(window);
    present(1);
    return 0;
}

void plat_close(void)
{
    if (!window) return;
    DestroyWindow(window);
    window = nullptr;
    shown_valid = 0;
    key_queue_clear();
}

int plat_read_key(void)
{
    if (!window) end_program(); /* no window, so no key can ever come */
    for (;;) {
        pump_messages();
        if (key_queue_count() > 0) return key_queue_pop();
        present(0);
        wait_message(INFINITE);
    }
}

long long plat_clock_ms(void) { return static_cast<long long>(GetTickCount64()); }

/* Sleeps in the message wait until the time is up, or a key has come when keys count. */
static int wait_until(long long end, int keys_count)
{
    for (;;) {
        pump_messages();
        if (keys_count && key_queue_count() > 0) return 1;
        present(0);
        long long left = end - plat_clock_ms();
        if (left <= 0) return 0;
        if (window)
            wait_message(static_cast<DWORD>(left));
        else
            Sleep(static_cast<DWORD>(left));
    }
}

void plat_sleep_ms(int ms) { wait_until(plat_clock_ms() + (ms > 0 ? ms : 0), 0); }

int plat_wait_key_ms(int ms) { return wait_until(plat_clock_ms() + (ms > 0 ? ms : 0), 1); }

int plat_message_box(const char *text, const char *caption)
{
    MessageBoxA(window, text ? text : "", caption ? caption : "", MB_OK | MB_SETFOREGROUND);
    return 1;
}

int plat_wait_char(void) { return getchar(); }

void plat_poll(void)
{
    long long now = plat_clock_ms();
    if (now - last_poll_events < POLL_EVENTS_MS) return;
    last_poll_events = now;
    pump_messages();
}
