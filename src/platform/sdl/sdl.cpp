/* Placeholder until the SDL2 window lands: no window, no keys. */
#include "platform/platform.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

// Opening reports success with nothing shown, and the first request for a key ends the program
// with status 0; time comes from SDL and single characters from standard input.
int plat_open(const char *) { return 0; }
void plat_close(void) {}
void plat_present(void) {}
int plat_read_key(void) { exit(0); }
int plat_key_waiting(void) { return 0; }
long long plat_clock_ms(void) { return static_cast<long long>(SDL_GetTicks64()); }
void plat_sleep_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }
int plat_message_box(const char *, const char *) { return 0; }
int plat_wait_char(void) { return getchar(); }
int plat_wants_transcript(void) { return 0; }
