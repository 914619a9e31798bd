/*
** Key codes of the window backend.  Characters come from text input, so the
** keyboard layout and dead keys are the desktop's; keys without text come from
** key presses and get the codes a PC keyboard gives them (256 + scan code).
** The screenshot answers to Ctrl+Print Screen and to Ctrl+Shift+S, which desktops
** leave to the program while they often keep Print Screen for themselves.
** Ctrl+Z is the undo key.
*/
#include "sdl_keys.h"

#include "base/cp437.h"
#include "base/utf8.h"
#include "platform/platform.h"

#include <string.h>

int sdl_key_of_press(SDL_Keycode sym, Uint16 mod)
{
    int ctrl = (mod & KMOD_CTRL) != 0;
    switch (sym) {
    case SDLK_BACKSPACE: return ctrl ? KEY_DEL : KEY_BACKSPACE; /* Ctrl+Backspace is DEL on a PC */
    case SDLK_TAB: return KEY_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KEY_ENTER;
    case SDLK_ESCAPE: return KEY_ESCAPE;
    case SDLK_UP: return KEY_UP;
    case SDLK_DOWN: return KEY_DOWN;
    case SDLK_LEFT: return KEY_LEFT;
    case SDLK_RIGHT: return KEY_RIGHT;
    case SDLK_HOME: return KEY_HOME;
    case SDLK_END: return KEY_END;
    case SDLK_PAGEUP: return KEY_PAGE_UP;
    case SDLK_PAGEDOWN: return KEY_PAGE_DOWN;
    case SDLK_INSERT: return KEY_INSERT;
    case SDLK_DELETE: return KEY_DELETE;
    case SDLK_F11: return KEY_F11;
    case SDLK_F12: return KEY_F12;
    case SDLK_PRINTSCREEN: return ctrl ? KEY_SCREENSHOT : -1;
    case SDLK_s: return ctrl && (mod & KMOD_SHIFT) ? KEY_SCREENSHOT : -1;
    case SDLK_t: return ctrl ? KEY_TRANSCRIPT : -1;
    case SDLK_z: return ctrl ? KEY_UNDO : -1;
    default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return KEY_F1 + (sym - SDLK_F1);
    return -1;
}

int sdl_keys_of_text(const char *text, int *out, int max)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    int left = static_cast<int>(strlen(text));
    int n = 0;
    while (left > 0 && n < max) {
        unsigned long ch;
        int used = utf8_decode(s, left, &ch);
        if (used > 0) {
            int key = cp437_byte_of(ch);
            if (key >= 0) out[n++] = key;
        }
        used = used > 0 ? used : used < 0 ? -used : left;
        s += used;
        left -= used;
    }
    return n;
}
