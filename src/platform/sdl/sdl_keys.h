/*
** Turning the window's keyboard events into the program's key codes.
*/
#ifndef KQM_SDL_KEYS_H
#define KQM_SDL_KEYS_H

#include <SDL.h>

/* The key code of a pressed key that gives no text (Enter, arrows, function keys,
   the screenshot combinations), or -1 for a key that is not delivered. */
int sdl_key_of_press(SDL_Keycode sym, Uint16 mod);
/* The key codes of typed text (UTF-8): bytes 32..126 as themselves, other characters
   as their code page 437 byte where one exists.  Returns how many went into out. */
int sdl_keys_of_text(const char *text, int *out, int max);

#endif
