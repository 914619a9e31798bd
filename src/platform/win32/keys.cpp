/*
** Key codes of the Windows window.  Characters come from WM_CHAR, so the keyboard
** layout and dead keys are the system's; keys without text come from key presses
** and get the codes a PC keyboard gives them (256 + scan code), the same codes the
** Linux window delivers.  The screenshot answers to Ctrl+Print Screen and to
** Ctrl+Shift+S; Windows reports Print Screen only when it is released, so the
** window turns that release into the key (see window.cpp).
*/
#include "win32_keys.h"

#include "platform/platform.h"

#include <windows.h>

/* The characters of code page 437's bytes 128..255. */
static const unsigned short cp437_upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

int win_key_of_press(unsigned vk, int ctrl, int shift)
{
    switch (vk) {
    case VK_BACK: return ctrl ? 127 : KEY_BACKSPACE;    /* Ctrl+Backspace is DEL on a PC */
    case VK_TAB: return 9;
    case VK_RETURN: return KEY_ENTER;
    case VK_ESCAPE: return KEY_ESCAPE;
    case VK_UP: return KEY_UP;
    case VK_DOWN: return KEY_DOWN;
    case VK_LEFT: return 331;
    case VK_RIGHT: return 333;
    case VK_HOME: return 327;
    case VK_END: return 335;
    case VK_PRIOR: return 329;
    case VK_NEXT: return 337;
    case VK_INSERT: return 338;
    case VK_DELETE: return 339;
    case VK_F11: return 389;
    case VK_F12: return KEY_F12;
    case VK_SNAPSHOT: return ctrl ? KEY_SCREENSHOT : -1;
    case 'S': return ctrl && shift ? KEY_SCREENSHOT : -1;
    default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F10) return 315 + static_cast<int>(vk - VK_F1);
    return -1;
}

int win_key_of_char(unsigned ch)
{
    if (ch >= 32 && ch <= 126) return static_cast<int>(ch);
    for (int i = 0; i < 128; i++)
        if (cp437_upper[i] == ch) return 128 + i;
    return -1;
}

unsigned win_char_of_byte(unsigned char b)
{
    if (b >= 128) return cp437_upper[b - 128];
    return b;
}
