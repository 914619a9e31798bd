/*
** What a sink of the text stream defines.  Each program links exactly one sink,
** as it links one backend: kqm-run the pane log (panelog/), kqm-text the terminal
** (platform/term), the browser the page's live region (platform/web).  A program
** that links none (the window) gets the empty sink of this library, which the
** linker takes only when no other sink defines these; a sink therefore defines
** every one of them, or the two collide when the program is linked.
**
** Texts are code page 437 bytes, not terminated.  Finished lines have their
** trailing blanks removed.
*/
#ifndef KQM_TEXTSTREAM_SINK_H
#define KQM_TEXTSTREAM_SINK_H

/* A finished line of pane 1, 2 or 3.  A dialogue line is finished when it scrolls
   away or anything else is reported after it.  Its flags: LINE_WRAPPED when the
   pane wrapped its text there, so that the text goes on in the pane's next line;
   LINE_CURSOR only for a command line the run ended in, whose last byte is then the
   line editor's cursor. */
enum { LINE_CURSOR = 1, LINE_WRAPPED = 2 };
void sink_line(int pane, const char *text, int len, int flags);
void sink_cleared(int pane); /* the pane's text was wiped; 0: the whole screen */
/* The dialogue pane's bottom line as it stands after each change, blanks kept and
   the cursor left out.  `editing` is 1 while it is the command line being typed:
   the prompt and the characters so far.  The next sink_line for pane 3 finishes it. */
void sink_pending(const char *text, int len, int editing);
void sink_picture(const char *path); /* the picture shown; null: the pane cleared */
void sink_mark(int mark);            /* a MARK_ of textstream.h */
/* Nothing more comes for now (the screen closes, the run ends): a sink that holds
   something back writes it out. */
void sink_settle(void);

#endif
