/*
** Turning the Windows keyboard messages into the program's key codes.
*/
#ifndef KQM_WIN32_KEYS_H
#define KQM_WIN32_KEYS_H

/* The key code of a pressed virtual key that gives no text (Enter, arrows, function
   keys, the screenshot combinations), or -1 for a key that is not delivered.  ctrl
   and shift tell whether those modifiers are held. */
int win_key_of_press(unsigned vk, int ctrl, int shift);

#endif
