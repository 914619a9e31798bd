/*
** Keyboard input in the dialogue pane: yes/no questions, numbered choices, the
** command line with its history and global keys, and pauses.  Every prompt
** scrolls the pane, shows its question on the bottom line and echoes the answer
** there, leaving the pane in the rewrite-in-place mode.
**
** Page Up and Page Down show earlier dialogue lines at any prompt (see
** scrollback.cpp).  The command line and the play-again question may also take
** the undo key, when the game loop has a command to take back; the window's title
** confirms it, as it confirms a screenshot and the pictures key, since the panes
** show only the adventure's own texts.
**
** When the backend says no key can ever come (a read returns a negative code),
** each prompt ends at once with its most harmless answer: no, no choice, the line
** typed so far.
*/
#include "console.h"
#include "internal.h"

#include "platform/platform.h"
#include "textstream/textstream.h"
#include "world/world.h"

#include <cctype>
#include <cstdio>
#include <cstring>

enum { COMMAND_LINE = 127 };

int pictures_enabled = 1;
void (*pictures_back_on)(void) = nullptr;
int key_wanted = 0;

static int lower(int key) { return key >= 0 && key < 256 ? tolower(key) : key; }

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

enum { NOTE_MS = 2000 };

/* The undo key where it is taken: ANSWER_UNDO when a command can be taken back,
   else 0 and the title says there is nothing to undo. */
static int undo_key(int undo_allowed)
{
    plat_title_note(undo_allowed ? "Undone" : "Nothing to undo", NOTE_MS);
    if (undo_allowed) stream_mark(MARK_UNDONE);
    return undo_allowed ? ANSWER_UNDO : 0;
}

int ask_yes_no_or_undo(const char *question, int undo_allowed)
{
    int yes = lower(static_cast<unsigned char>(world.settings.yes_key));
    int no = lower(static_cast<unsigned char>(world.settings.no_key));
    char fallback[16];
    if (!question) {
        snprintf(fallback, sizeof fallback, "(%c/%c)? ", yes, no);
        question = fallback;
    }
    int w = show_question(question);
    key_wanted = KEY_FOR_YES_NO;
    for (;;) {
        int key = read_key_live();
        if (key < 0) return 0;
        if (key == KEY_UNDO && undo_allowed >= 0) {
            if (undo_key(undo_allowed)) return ANSWER_UNDO;
            continue;
        }
        int answer = lower(key) == yes ? 1 : lower(key) == no ? 0 : -1;
        if (answer < 0) continue;
        echo_key(key, w);
        return answer;
    }
}

int ask_yes_no(const char *question) { return ask_yes_no_or_undo(question, -1); }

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
    key_wanted = KEY_FOR_CHOICE;
    for (;;) {
        int key = read_key_live();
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

int read_command_line_or_undo(char *buffer, int max_length, int undo_allowed)
{
    if (max_length > COMMAND_LINE) max_length = COMMAND_LINE;
    if (max_length < 0) max_length = 0;
    /* A prompt read from a file may fill its field without a terminator. */
    char prompt[sizeof world.settings.prompt + 1];
    memcpy(prompt, world.settings.prompt, sizeof world.settings.prompt);
    prompt[sizeof world.settings.prompt] = '\0';

    stream_editing(EDIT_LINE);
    show_question(prompt);
    char line[COMMAND_LINE + 1] = "";
    int length = 0;
    int result = 0;
    char shown[16 + COMMAND_LINE + 2];
    for (;;) {
        compose(shown, prompt, line, 1);
        stream_editing(EDIT_CURSOR);
        int w = pane_write(shown);
        stream_editing(EDIT_LINE);
        key_wanted = KEY_FOR_COMMAND;
        int key = read_key_live();
        if (key < 0 || key == KEY_ENTER) break;
        if (key == KEY_SCREENSHOT) {
            int failed = take_screenshot() != 0;
            plat_title_note(failed ? "The screenshot could not be written"
                                   : "Screenshot saved as scrshot.bmp",
                            NOTE_MS);
        } else if (key == KEY_F12) {
            pictures_enabled = 1 - pictures_enabled;
            if (pictures_enabled && pictures_back_on) pictures_back_on();
            plat_title_note(pictures_enabled ? "Pictures on" : "Pictures off", NOTE_MS);
        } else if (key == KEY_TRANSCRIPT) {
            transcript_toggle();
        } else if (key == KEY_UNDO && undo_allowed >= 0) {
            /* The command being typed is dropped with the one taken back. */
            if ((result = undo_key(undo_allowed)) != 0) {
                line[0] = '\0';
                length = 0;
                break;
            }
        } else if (key == KEY_BACKSPACE) {
            if (length > 0) line[--length] = '\0';
        } else if ((key >= 32 && key <= 127) || (world.typed_accents && key >= 128 && key <= 255)) {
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
    stream_editing(EDIT_NONE);
    if (result == 0) history_store(line);
    memcpy(buffer, line, static_cast<size_t>(length) + 1);
    return result;
}

int read_command_line(char *buffer, int max_length)
{
    return read_command_line_or_undo(buffer, max_length, -1);
}

/* Sleeps through the pause in one wait, woken only by a key when a key may end it. */
void pause_for(int thousandths)
{
    key_wanted = KEY_FOR_PAUSE;
    if (thousandths == 0) {
        read_key_live();
        return;
    }
    long long length = thousandths < 0 ? -static_cast<long long>(thousandths) : thousandths;
    long long end = plat_clock_ms() + length;
    for (long long left = length; left > 0; left = end - plat_clock_ms()) {
        if (thousandths < 0) {
            plat_sleep_ms(static_cast<int>(left));
        } else if (plat_wait_key_ms(static_cast<int>(left))) {
            plat_read_key();
            return;
        }
    }
}
