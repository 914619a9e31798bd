/*
** Keyboard input in the dialogue pane: yes/no questions, numbered choices, the
** command line with its history and global keys, and pauses.  Every prompt
** scrolls the pane, shows its question on the bottom line and echoes the answer
** there, leaving the pane in the rewrite-in-place mode.
**
** When the backend says no key can ever come (a read returns a negative code),
** each prompt ends at once with its most harmless answer: no, no choice, the line
** typed so far.
*/
#include "console.h"
#include "internal.h"

#include "pictures/pictures.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cctype>
#include <cstdio>
#include <cstring>

enum { COMMAND_LINE = 127 };

static int lower(int key)
{
    return key >= 0 && key < 256 ? tolower(key) : key;
}

/* Scrolls the dialogue pane and shows the question; the offset reached. */
static int show_question(const char *question)
{
    current_pane = PANE_DIALOGUE;
    output_mode = OUT_SCROLL | OUT_BOTTOM | OUT_FILL;
    int w = pane_write(question);
    output_mode = OUT_BOTTOM | OUT_FILL;
    return w;
}

static void echo_key(int key, int at)
{
    char echo[2] = {static_cast<char>(key & 255), '\0'};
    pane_write_at(echo, at);
}

int ask_yes_no(const char *question)
{
    int yes = lower(static_cast<unsigned char>(world.settings.yes_key));
    int no = lower(static_cast<unsigned char>(world.settings.no_key));
    char fallback[16];
    if (!question) {
        snprintf(fallback, sizeof fallback, "(%c/%c)? ", yes, no);
        question = fallback;
    }
    int w = show_question(question);
    for (;;) {
        int key = plat_read_key();
        if (key < 0) return 0;
        int answer = lower(key) == yes ? 1 : lower(key) == no ? 0 : -1;
        if (answer < 0) continue;
        echo_key(key, w);
        return answer;
    }
}

int ask_choice(const char *question, int count)
{
    int escape = count >= 0;
    long long n = count < 0 ? -static_cast<long long>(count) : count;
    if (n > 9) n = 9;
    if (n <= 1) n = 2;
    char fallback[16];
    if (!question) {
        snprintf(fallback, sizeof fallback, "(1:%d): ", static_cast<int>(n));
        question = fallback;
    }
    int w = show_question(question);
    for (;;) {
        int key = plat_read_key();
        if (key < 0) return 0;
        if (key == KEY_ESCAPE && escape) return 0;
        if (key >= '1' && key <= '0' + n) {
            echo_key(key, w);
            return key - '0';
        }
    }
}

/* The prompt, the line and an optional cursor as one text. */
static void compose(char *out, const char *prompt, const char *line, int cursor)
{
    snprintf(out, 16 + COMMAND_LINE + 2, "%s%s%s", prompt, line, cursor ? "_" : "");
}

/* A history line, cut to what this line may hold. */
static int recall(char *line, int max_length, int older)
{
    char got[COMMAND_LINE + 1];
    int n = older ? history_older(got) : history_newer(got);
    if (n > max_length) n = max_length;
    memcpy(line, got, static_cast<size_t>(n));
    line[n] = '\0';
    return n;
}

int read_command_line(char *buffer, int max_length)
{
    if (max_length > COMMAND_LINE) max_length = COMMAND_LINE;
    if (max_length < 0) max_length = 0;
    /* A prompt read from a file may fill its field without a terminator. */
    char prompt[sizeof world.settings.prompt + 1];
    memcpy(prompt, world.settings.prompt, sizeof world.settings.prompt);
    prompt[sizeof world.settings.prompt] = '\0';

    transcript_editing(EDIT_LINE);
    show_question(prompt);
    char line[COMMAND_LINE + 1] = "";
    int length = 0;
    char shown[16 + COMMAND_LINE + 2];
    for (;;) {
        compose(shown, prompt, line, 1);
        transcript_editing(EDIT_CURSOR);
        int w = pane_write(shown);
        transcript_editing(EDIT_LINE);
        int key = plat_read_key();
        if (key < 0 || key == KEY_ENTER) break;
        if (key == KEY_SCREENSHOT) {
            take_screenshot();
        } else if (key == KEY_F12) {
            pictures_enabled = 1 - pictures_enabled;
        } else if (key == KEY_BACKSPACE) {
            if (length > 0) line[--length] = '\0';
        } else if (key >= 32 && key <= 127) {
            if (length < max_length && w + 32 <= 799) {
                line[length++] = static_cast<char>(key);
                line[length] = '\0';
            }
        } else if (key == KEY_UP || key == KEY_DOWN) {
            length = recall(line, max_length, key == KEY_UP);
        }
    }
    compose(shown, prompt, line, 0);
    pane_write(shown);
    transcript_editing(EDIT_NONE);
    history_store(line);
    memcpy(buffer, line, static_cast<size_t>(length) + 1);
    return 0;
}

void pause_for(int thousandths)
{
    if (thousandths == 0) {
        plat_read_key();
        return;
    }
    long long length = thousandths < 0 ? -static_cast<long long>(thousandths) : thousandths;
    long long end = plat_clock_ms() + length;
    while (plat_clock_ms() < end) {
        if (thousandths > 0 && plat_key_waiting()) {
            plat_read_key();
            return;
        }
        plat_sleep_ms(1);
    }
}
