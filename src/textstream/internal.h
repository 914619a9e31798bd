/*
** What the stream's own files share: the transcript file's part of the stream,
** which does nothing while the file is not being written.
*/
#ifndef KQM_TEXTSTREAM_INTERNAL_H
#define KQM_TEXTSTREAM_INTERNAL_H

void file_line(int pane, const char *text, int len, int wrapped);
void file_cleared(int pane);
void file_pending(const char *text, int len, int editing);
void file_picture(const char *path);
void file_mark(int mark);
void file_flush(void);

#endif
