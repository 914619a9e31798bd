/*
** The transcript file: the transcript key in the line editor starts and stops
** writing what the player reads to NAME-transcript.txt, the text a tester sends
** the author.  It holds the reader's view of the panes (readout.h: place
** names and descriptions when they change, pictures, dialogue lines with the
** commands as typed) in UTF-8.  Each start adds to the end of the file after a
** line naming the adventure and the time, and every line is flushed as it is
** written, so the file is whole whenever the program ends.  The window title
** tells while it is being written; nothing is drawn in the panes.  A write that
** fails (a full disk) stops the file there, and the title says so.
*/
#include "textstream.h"

#include "internal.h"
#include "readout.h"

#include "base/cp437.h"
#include "base/files.h"
#include "platform/platform.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>
#include <ctime>

enum { NOTE_FAILED_MS = 3000 };

static FILE *transcript_file = nullptr;
static char transcript_name[sizeof world.adventure_name + 32];
static Readout reader;

/* The file could not take what was written: nothing more is written to it, and the
   note that stood while it was written gives way to one that says so. */
static void stop_failed(void)
{
    fclose(transcript_file);
    transcript_file = nullptr;
    plat_title_note(nullptr, 0);
    plat_title_note("The transcript stopped: the file could not be written", NOTE_FAILED_MS);
}

static void write_out(void)
{
    if (!transcript_file || reader.out_length == 0) return;
    size_t length = static_cast<size_t>(reader.out_length);
    size_t written = fwrite(reader.out, 1, length, transcript_file);
    reader.out_length = 0;
    if (written != length || fflush(transcript_file) != 0)
        stop_failed();
    else
        plat_file_written(transcript_name);
}

void file_line(int pane, const char *text, int len, int wrapped)
{
    if (!transcript_file) return;
    readout_line(&reader, pane, text, len, wrapped);
    write_out();
}

void file_cleared(int pane)
{
    if (!transcript_file) return;
    readout_cleared(&reader, pane);
    write_out();
}

void file_pending(const char *text, int len, int editing)
{
    if (!transcript_file) return;
    readout_pending(&reader, text, len, editing);
    write_out();
}

void file_picture(const char *path)
{
    if (!transcript_file) return;
    readout_picture(&reader, path);
    write_out();
}

void file_mark(int mark)
{
    if (!transcript_file) return;
    readout_mark(&reader, mark);
    write_out();
}

void file_flush(void)
{
    if (!transcript_file) return;
    readout_settle(&reader, 0);
    write_out();
}

int transcript_path(char *path, int size)
{
    int n = snprintf(path, static_cast<size_t>(size), "%s-transcript.txt", world.adventure_name);
    return n >= 0 && n < size ? 0 : -1;
}

/* "=== The Lost Lamp, 2026-12-24 22:40 ==="; 0, or -1 when it could not be written. */
static int write_heading(void)
{
    char title[sizeof world.settings.title + 1];
    memcpy(title, world.settings.title, sizeof world.settings.title);
    title[sizeof world.settings.title] = '\0';
    const char *name = title[0] ? title : world.adventure_name;
    char utf8[3 * sizeof world.adventure_name];
    int n = cp437_to_utf8(name, static_cast<int>(strlen(name)), utf8, static_cast<int>(sizeof utf8));
    char when[32] = "";
    time_t now = time(nullptr);
    const struct tm *t = localtime(&now);
    if (t) strftime(when, sizeof when, ", %Y-%m-%d %H:%M", t);
    int written = fprintf(transcript_file, "=== %.*s%s ===\n", n, utf8, when);
    return written < 0 || fflush(transcript_file) != 0 ? -1 : 0;
}

int transcript_toggle(void)
{
    if (transcript_file) {
        file_flush();
        if (!transcript_file) return 0; /* the last lines failed: already stopped */
        fclose(transcript_file);
        transcript_file = nullptr;
        plat_title_note(nullptr, 0);
        return 0;
    }
    char *path = transcript_name;
    FILE *f = transcript_path(path, sizeof transcript_name) == 0 ? open_append(path) : nullptr;
    transcript_file = f;
    if (!f || write_heading() != 0) {
        if (f) fclose(f);
        transcript_file = nullptr;
        plat_title_note("The transcript cannot be written", NOTE_FAILED_MS);
        return -1;
    }
    plat_file_written(transcript_name);
    readout_reset(&reader, 0);
    char note[sizeof transcript_name + 16];
    const char *base = strrchr(path, '/');
    snprintf(note, sizeof note, "Transcript to %s", base ? base + 1 : path);
    plat_title_note(note, 0);
    return 1;
}
