/*
** Key codes of the Windows window.  Characters come from WM_CHAR, so the keyboard
** layout and dead keys are the system's; keys without text come from key presses
** and get the codes a PC keyboard gives them (256 + scan code), the same codes the
** Linux window delivers.  The screenshot answers to Ctrl+Print Screen and to
** Ctrl+Shift+S; Windows reports Print Screen only when it is released, so the
** window turns that release into the key (see window.cpp).  Ctrl+Z is the undo
** key.
*/
#include "win32_keys.h"

#include "platform/platform.h"

#include <windows.h>


int win_key_of_press(unsigned vk, int ctrl, int shift)
{
    switch (vk) {
    case VK_BACK: return ctrl ? KEY_DEL : KEY_BACKSPACE; /* Ctrl+Backspace is DEL on a PC */
    case VK_TAB: return KEY_TAB;
    case VK_RETURN: return KEY_ENTER;
    case VK_ESCAPE: return KEY_ESCAPE;
    case VK_UP: return KEY_UP;
    case VK_DOWN: return KEY_DOWN;
    case VK_LEFT: return KEY_LEFT;
    case VK_RIGHT: return KEY_RIGHT;
    case VK_HOME: return KEY_HOME;
    case VK_END: return KEY_END;
    case VK_PRIOR: return KEY_PAGE_UP;
    case VK_NEXT: return KEY_PAGE_DOWN;
    case VK_INSERT: return KEY_INSERT;
    case VK_DELETE: return KEY_DELETE;
    case VK_F11: return KEY_F11;
    case VK_F12: return KEY_F12;
    case VK_SNAPSHOT: return ctrl ? KEY_SCREENSHOT : -1;
    case 'S': return ctrl && shift ? KEY_SCREENSHOT : -1;
    case 'T': return ctrl ? KEY_TRANSCRIPT : -1;
    case 'Z': return ctrl ? KEY_UNDO : -1;
    default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F10) return KEY_F1 + static_cast<int>(vk - VK_F1);
    return -1;
}
