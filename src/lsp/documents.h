/*
** The documents an editor has open, with their unsaved texts, and the analysis of
** the adventure they belong to: the adventure of a document is the folder's
** NAME.adv (the document itself when it is one), analysed in that folder with
** every open document of the folder standing in for its file on disk.
*/
#ifndef KQM_LSP_DOCUMENTS_H
#define KQM_LSP_DOCUMENTS_H

#include <cstddef>

enum { DOCUMENTS_MAX = 256, DOC_PATH_MAX = 1024 };

struct Document {
    char uri[DOC_PATH_MAX * 3];
    char path[DOC_PATH_MAX]; /* absolute, from the uri */
    char *text;
    size_t length;
};

int doc_open(const char *uri, const char *text, size_t length); /* 0, or -1 */
void doc_close(const char *uri);
Document *doc_find(const char *uri);

/* Makes the analysis current for the document's adventure: 1 when it ran anew, 0
   when the last one still holds, -1 when the document has no adventure. */
int doc_analyse(const Document *doc);
/* The analysis's file index of a document, -1 when it read no such file. */
int doc_file(const Document *doc);
/* The uri of an analysed file, in `out`. */
void file_uri(int file, char *out, size_t size);
/* The folder of the current analysis ("" for none). */
const char *analysed_folder(void);

/* file://, percent-decoded, to a path; 0, or -1 for another scheme or a path too long. */
int uri_to_path(const char *uri, char *path, size_t size);
void path_to_uri(const char *path, char *uri, size_t size);

#endif
