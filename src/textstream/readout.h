/*
** The reader's view of the play screen, taken from the text stream, as prose in
** UTF-8: one text is one paragraph (one line of the output), however the pane
** wrapped it.  The location-name box (the place's name first, the status line
** after it) and the description when another place is shown; after a command
** only the paragraphs of the description that changed (the objects line after a
** take); both in full when the player asked to see the place again, after an undo
** and at a new game; a picture as one line; the dialogue as it scrolls; and the end of a
** game.  Where questions are announced (the page's live region), a question is
** told when the program waits for its answer, and the answer alone once given.
** The terminal player, the transcript file and the page's live region all write
** it; each keeps a record of its own.
*/
#ifndef KQM_READOUT_H
#define KQM_READOUT_H

#include "textstream.h" /* the marks of readout_mark */

enum { READOUT_BLOCK = 4096, READOUT_LINE = 160, READOUT_OUT = 16384 };

struct Readout {
    /* The location display being collected, code page 437 paragraphs each ending
       in '\n'; a wrapped line's text goes on after a blank. */
    int collecting;
    char name[READOUT_BLOCK];
    int name_length;
    char description[READOUT_BLOCK];
    int description_length;
    char picture[READOUT_LINE]; /* its picture line, UTF-8, or empty */
    int picture_length;
    /* What the reader was last shown of the two panes. */
    char seen_name[READOUT_BLOCK];
    int seen_name_length;
    char seen_description[READOUT_BLOCK];
    int seen_description_length;
    /* The dialogue paragraph whose wrapped lines have come so far, and the pending
       bottom line after them. */
    char dialogue[READOUT_BLOCK];
    int dialogue_length;
    char pending[READOUT_LINE * 4];
    int pending_length;
    int pending_editing;
    int announce;              /* 1: questions are told when asked */
    char asked[READOUT_BLOCK]; /* the question told, while it waits; */
    int asked_length;          /* 0: none */
    int game_over;             /* a game has ended; told after its last line */
    /* Paragraphs ready for the owner to write, UTF-8, each ending in '\n'. */
    char out[READOUT_OUT];
    int out_length;
};

/* Starts afresh; `announce` 1 where questions are told when they are asked. */
void readout_reset(Readout *r, int announce);
/* The text stream's events, as sink.h describes them.  `wrapped` 1: the text goes
   on in the pane's next line.  Pane 0 cleared is the whole screen: a new game,
   after which the reader is shown everything again. */
void readout_line(Readout *r, int pane, const char *text, int len, int wrapped);
void readout_cleared(Readout *r, int pane);
void readout_pending(Readout *r, const char *text, int len, int editing);
void readout_picture(Readout *r, const char *path);
void readout_mark(Readout *r, int mark);
/* Decides a collected location display once something else happens.  `routine`
   tells that the command line comes next, so the display is the one before every
   command and only what changed is shown; any other display was asked for. */
void readout_settle(Readout *r, int routine);

#endif
