/*
** What a reader follows of the play screen, taken from the text stream: the name
** box (the place's name on its first line, the status line after it) and the
** description when another place is shown, the description again when it changes,
** both in full when the player asked to see the place again, a picture as one
** line, and the dialogue lines as they scroll, in UTF-8.  The terminal player,
** the transcript file and the browser page's screen reader text all write it;
** each keeps a record of its own.
*/
#ifndef KQM_READOUT_H
#define KQM_READOUT_H

enum { READOUT_BLOCK = 4096, READOUT_LINE = 160, READOUT_OUT = 16384 };

struct Readout {
    /* The location display being collected, code page 437 lines ending in '\n'. */
    int collecting;
    char name[READOUT_BLOCK];
    int name_length;
    char description[READOUT_BLOCK];
    int description_length;
    char picture[READOUT_LINE];         /* its picture line, UTF-8, or empty */
    int picture_length;
    /* What the reader was last shown of the two panes. */
    char seen_name[READOUT_BLOCK];
    int seen_name_length;
    char seen_description[READOUT_BLOCK];
    int seen_description_length;
    /* Lines ready for the owner to write, UTF-8, each ending in '\n'. */
    char out[READOUT_OUT];
    int out_length;
};

void readout_reset(Readout *r);
/* The text stream's events, as sink.h describes them.  Pane 0 cleared is the
   whole screen: a new game, after which the reader is shown everything again. */
void readout_line(Readout *r, int pane, const char *text, int len);
void readout_cleared(Readout *r, int pane);
void readout_picture(Readout *r, const char *path);
/* Decides a collected location display once something else happens.  `routine`
   tells that the command line comes next, so the display is the one before every
   command and only what changed is shown; any other display was asked for. */
void readout_settle(Readout *r, int routine);

#endif
