/*
** The window backend's key mapping: typed text to code page 437 key codes, and
** the presses that give keys without text.
*/
#ifdef KQM_SDL_KEYS

#include "platform/platform.h"
#include "platform/sdl/sdl_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::ElementsAreArray;

namespace {

std::vector<int> keys_of(const char *text, int max = 32)
{
    int out[32];
    int n = sdl_keys_of_text(text, out, max);
    return std::vector<int>(out, out + n);
}

TEST(KeyMapping, TextBecomesCodePage437Bytes)
{
    const struct {
        const char *text;
        std::vector<int> keys;
    } cases[] = {
        {"aZ~ ", {'a', 'Z', '~', ' '}},
        {"\xc3\xa9\xc3\x84\xc3\x9f", {0x82, 0x8e, 0xe1}}, /* e acute, A diaeresis, sharp s */
        {"\xc2\xa3\xc2\xb0\xc2\xa0", {0x9c, 0xf8, 0xff}}, /* pound, degree, no-break space */
        {"\xe2\x82\xac"
         "x",
         {'x'}}, /* euro sign: not in the code page */
        {"\xf0\x9f\x98\x80"
         "y",
         {'y'}}, /* a four-byte character */
        {"\x7f\x01"
         "b",
         {'b'}}, /* control characters */
        {"\xc3"
         "c",
         {'c'}}, /* lead byte without its follower */
        {"\x80\xbf"
         "d",
         {'d'}},          /* stray continuation bytes */
        {"\xe2\x82", {}}, /* cut off at the end */
    };
    for (const auto &c : cases) EXPECT_THAT(keys_of(c.text), ElementsAreArray(c.keys)) << c.text;
    EXPECT_THAT(keys_of("abcdef", 3), ElementsAreArray({'a', 'b', 'c'}));
}

TEST(KeyMapping, PressesWithoutText)
{
    const struct {
        SDL_Keycode sym;
        Uint16 mod;
        int key;
    } cases[] = {
        {SDLK_RETURN, 0, KEY_ENTER},
        {SDLK_KP_ENTER, 0, KEY_ENTER},
        {SDLK_BACKSPACE, 0, KEY_BACKSPACE},
        {SDLK_BACKSPACE, KMOD_LCTRL, 127},
        {SDLK_ESCAPE, 0, KEY_ESCAPE},
        {SDLK_UP, 0, KEY_UP},
        {SDLK_DOWN, 0, KEY_DOWN},
        {SDLK_F12, 0, KEY_F12},
        {SDLK_F1, 0, 315},
        {SDLK_F10, 0, 324},
        {SDLK_PRINTSCREEN, KMOD_RCTRL, KEY_SCREENSHOT},
        {SDLK_PRINTSCREEN, 0, -1},
        {SDLK_s, KMOD_LCTRL | KMOD_RSHIFT, KEY_SCREENSHOT},
        {SDLK_s, KMOD_LCTRL, -1},
        {SDLK_s, 0, -1},
        {SDLK_a, 0, -1},
        {SDLK_LSHIFT, KMOD_LSHIFT, -1},
        {SDLK_t, KMOD_RCTRL, KEY_TRANSCRIPT},
        {SDLK_t, 0, -1},
        {SDLK_z, KMOD_RCTRL, KEY_UNDO},
        {SDLK_z, 0, -1},
        {SDLK_PAGEUP, 0, KEY_PAGE_UP},
        {SDLK_PAGEDOWN, 0, KEY_PAGE_DOWN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sdl_key_of_press(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

} // namespace

#endif
