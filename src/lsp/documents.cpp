/*
** Open documents and the one analysis the server keeps: which folder and adventure
** it is of, and whether a document changed since.  The analysis runs in the
** adventure's folder (the compiler opens includes and pictures from the current
** folder, as kqm does), with the folder's open documents in the overlay under
** their paths relative to it.
*/
#include "lsp/documents.h"

#include "base/overlay.h"
#include "lang/lang.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

// Turns editor uris into paths, keeps a heap copy of each open text in a fixed array, and reruns
// the analysis when it may be stale. Opening or closing a document sets `changed`; doc_analyse
// works out folder and adventure, compares them with the remembered pair and, if anything differs,
// refills the overlay, changes folder and compiles. doc_file and file_uri convert between absolute
// paths and the analysis's own through that remembered folder, so they depend on an earlier
// doc_analyse. The first doc_count entries are the ones in use, in no fixed order.
static Document docs[DOCUMENTS_MAX];
static int doc_count;
static int changed = 1;           /* a document changed since the analysis */
static char folder[DOC_PATH_MAX]; /* of the analysis, "" for none */
static char adventure[DOC_PATH_MAX];

static int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int uri_to_path(const char *uri, char *path, size_t size)
{
    static const char scheme[] = "file://";
    if (strncmp(uri, scheme, sizeof scheme - 1) != 0) return -1;
    const char *p = uri + sizeof scheme - 1;
    if (*p != '/') p = strchr(p, '/'); /* a host part: file://host/path */
    if (!p) return -1;
    size_t n = 0;
    for (; *p; p++) {
        char c = *p;
        // A percent sign without two hex digits is kept as it stands. The tests run left to right,
        // so p[2] is not read when p[1] is already the end of the text.
        if (c == '%' && hex_value(p[1]) >= 0 && hex_value(p[2]) >= 0) {
            c = static_cast<char>(hex_value(p[1]) * 16 + hex_value(p[2]));
            p += 2;
        }
        // A decoded %00 would cut the path short, so the whole uri is refused. The size test keeps
        // one byte for the terminator.
        if (c == '\0' || n + 1 >= size) return -1;
        path[n++] = c;
    }
    path[n] = '\0';
    return 0;
}

void path_to_uri(const char *path, char *uri, size_t size)
{
    static const char keep[] = "-._~/";
    size_t n = static_cast<size_t>(snprintf(uri, size, "file://"));
    // Each round needs room for three characters and the terminator, so a path that is too long is
    // cut between escapes, never inside one. Bytes are unsigned so that 0xC3 prints as %C3.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(path); *p && n + 4 < size;
         p++) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
            || strchr(keep, *p))
            uri[n++] = static_cast<char>(*p);
        else
            n += static_cast<size_t>(snprintf(uri + n, size - n, "%%%02X", *p));
    }
    uri[n < size ? n : size - 1] = '\0';
}

Document *doc_find(const char *uri)
{
    // Uris are compared byte for byte, so two spellings of one path count as two documents. The
    // pointer returned is into docs, and doc_close may move another document into that place.
    for (int i = 0; i < doc_count; i++)
        if (strcmp(docs[i].uri, uri) == 0) return &docs[i];
    return nullptr;
}

int doc_open(const char *uri, const char *text, size_t length)
{
    Document *d = doc_find(uri);
    if (!d) {
        if (doc_count == DOCUMENTS_MAX || strlen(uri) >= sizeof d->uri) return -1;
        d = &docs[doc_count];
        *d = Document{};
        if (uri_to_path(uri, d->path, sizeof d->path) < 0) return -1;
        snprintf(d->uri, sizeof d->uri, "%s", uri);
        // The slot counts as used only now, so a uri that cannot be converted leaves the table as
        // it was.
        doc_count++;
    }
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy) return -1;
    memcpy(copy, text, length);
    copy[length] = '\0';
    // The old text is freed after the copy has succeeded; if malloc fails, a document that was
    // already open keeps its former text.
    free(d->text);
    d->text = copy;
    d->length = length;
    changed = 1;
    return 0;
}

void doc_close(const char *uri)
{
    Document *d = doc_find(uri);
    if (!d) return;
    free(d->text);
    *d = docs[--doc_count];
    changed = 1;
}

static int ends_with_adv(const char *name)
{
    size_t n = strlen(name);
    // The name must be longer than the suffix, so ".adv" alone does not count, while "CAVE.ADV"
    // does.
    return n > 4 && strcasecmp(name + n - 4, ".adv") == 0;
}

/* The folder of a path and its name in it. */
static void split_path(const char *path, char *dir, size_t size, const char **name)
{
    const char *slash = strrchr(path, '/');
    size_t n = slash ? static_cast<size_t>(slash - path) : 0;
    // A file directly under the root has its slash at position 0 and would get an empty folder; n
    // = 1 keeps the "/". A path without a slash gives ".".
    if (n == 0) n = slash ? 1 : 0;
    snprintf(dir, size, "%.*s", static_cast<int>(n), n ? path : ".");
    *name = slash ? slash + 1 : path;
}

/* The adventure of a folder: NAME of the document itself when it is NAME.adv,
   else of an open NAME.adv there, else of the first NAME.adv on disk. */
static int adventure_of(const Document *doc, const char *dir, char *name, size_t size)
{
    const char *base;
    char own[DOC_PATH_MAX];
    split_path(doc->path, own, sizeof own, &base);
    const char *found = ends_with_adv(base) ? base : nullptr;
    for (int i = 0; !found && i < doc_count; i++) {
        char other[DOC_PATH_MAX];
        const char *b;
        split_path(docs[i].path, other, sizeof other, &b);
        if (strcmp(other, dir) == 0 && ends_with_adv(b)) found = b;
    }
    // Declared outside the block because `found` may point to it until the name is copied at the
    // end.
    char first[DOC_PATH_MAX] = "";
    if (!found) {
        DIR *d = opendir(dir);
        if (d) {
            struct dirent *e;
            // readdir promises no order, so the smallest name by strcmp is kept, which makes the
            // choice the same on each run.
            while ((e = readdir(d)) != nullptr)
                if (ends_with_adv(e->d_name) && (!first[0] || strcmp(e->d_name, first) < 0))
                    snprintf(first, sizeof first, "%s", e->d_name);
            closedir(d);
        }
        if (first[0]) found = first;
    }
    if (!found) return -1;
    // Cuts the four characters of the suffix: "cave.adv" becomes "cave".
    snprintf(name, size, "%.*s", static_cast<int>(strlen(found) - 4), found);
    return 0;
}

int doc_analyse(const Document *doc)
{
    char dir[DOC_PATH_MAX], name[DOC_PATH_MAX];
    const char *base;
    split_path(doc->path, dir, sizeof dir, &base);
    if (adventure_of(doc, dir, name, sizeof name) < 0) return -1;
    if (!changed && strcmp(dir, folder) == 0 && strcmp(name, adventure) == 0) return 0;
    overlay_clear();
    size_t dn = strlen(dir);
    for (int i = 0; i < doc_count; i++) {
        const char *p = docs[i].path;
        // Testing for the slash keeps /game2/a.adv out of the folder /game. Documents in deeper
        // folders match too: /game/inc/a.txt goes in as inc/a.txt.
        if (strncmp(p, dir, dn) == 0 && p[dn] == '/')
            overlay_set(p + dn + 1, docs[i].text, docs[i].length);
    }
    // Remembered before chdir, so a folder that cannot be entered is not retried on each call but
    // only after a document changes or another adventure is asked for.
    snprintf(folder, sizeof folder, "%s", dir);
    snprintf(adventure, sizeof adventure, "%s", name);
    changed = 0;
    if (chdir(dir) != 0) {
        lang_unopened(doc->path);
        return 1;
    }
    lang_analyse(name);
    return 1;
}

const char *analysed_folder(void) { return folder; }

int doc_file(const Document *doc)
{
    size_t dn = strlen(folder);
    // An empty folder means that nothing has been analysed yet. What is left after the folder is
    // the same relative path that doc_analyse gave the overlay.
    if (!dn || strncmp(doc->path, folder, dn) != 0 || doc->path[dn] != '/') return -1;
    return lang_file_of(doc->path + dn + 1);
}

void file_uri(int file, char *out, size_t size)
{
    const char *p = lang_file_path(file);
    char path[DOC_PATH_MAX * 2];
    if (p[0] == '/')
        snprintf(path, sizeof path, "%s", p);
    else
        snprintf(path, sizeof path, "%s/%s", folder, p[0] == '.' && p[1] == '/' ? p + 2 : p);
    path_to_uri(path, out, size);
}
