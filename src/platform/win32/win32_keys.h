/*
** Turning the Windows keyboard messages into the program's key codes, and the
** code page 437 bytes of the screen into the UTF-16 text of window titles.
*/
#ifndef KQM_WIN32_KEYS_H
#define KQM_WIN32_KEYS_H

/* The key code of a pressed virtual key that gives no text (Enter, arrows, function
   keys, the screenshot combinations), or -1 for a key that is not delivered.  ctrl
   and shift tell whether those modifiers are held. */
int win_key_of_press(unsigned vk, int ctrl, int shift);
/* The key code of a typed UTF-16 character: 32..126 as themselves, other characters
   as their code page 437 byte where one exists, -1 otherwise (control characters
   included: their keys come as presses). */
int win_key_of_char(unsigned ch);
/* The character that code page 437 shows for byte b. */
unsigned win_char_of_byte(unsigned char b);

#endif
