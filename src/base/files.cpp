/*
** Temporary files, atomic replacement, reading only regular files and appending
** only to them, in folders that strangers may have prepared.
**
** A temporary is created, never opened: its name is the target's with
** ".unfinished-" and six random characters added, and it is created exclusively
** (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW on Windows), so a link or file planted
** under any name is refused rather than followed or truncated, and two programs
** writing the same target never share a temporary.  POSIX rename replaces the
** target in one step; on Windows the same needs MoveFileEx with its replace flag.
** A run killed while writing leaves its temporary behind under that name, which
** nothing reads; the next replacement of the same target removes it.  A writer
** holds a lock on its temporary for as long as it lives (on Windows the file is
** open without sharing), so a temporary that can be locked, and is old enough
** that its writer would have locked it long ago, belongs to a run that is gone.
**
** Reading waits a bounded time: a file that calls itself regular but has nothing
** to give (a kernel log, a pseudo-file) is given up once READ_WAIT_MS have been
** spent waiting on it in all, as a read error.
*/
#include "files.h"
#include "overlay.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

enum { NAME_TRIES = 100, RANDOM_CHARS = 6 };
/* A temporary of a dead run is removed once it is this old: a live writer locks
   its temporary a moment after creating it, long before. */
enum { STALE_SECONDS = 60 };
/* Entries of a folder looked at for stale temporaries in one replacement, so a
   huge folder costs a bounded time. */
enum { STALE_SCAN_MAX = 10000 };

static const char temp_marker[] = ".unfinished-";
static int last_error = 0;            /* errno of the last failure */
static int last_failed_read_only = 0; /* the last failure was a read-only target */

static void failed_with(int error)
{
    last_error = error;
    last_failed_read_only = 0;
}

const char *replace_failure(void)
{
    if (last_failed_read_only) return "the file is read-only";
    return strerror(last_error ? last_error : EIO);
}

/* Six characters that differ between programs and between calls: the clock, the
   process, a counter and an address are stirred together.  Guessing them does not
   help an attacker, as the create refuses any name that is already taken. */
static void random_chars(char *out)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t counter = 0;
#ifdef _WIN32
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    uint64_t clock = static_cast<uint64_t>(ticks.QuadPart);
    uint64_t process = GetCurrentProcessId();
#else
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    uint64_t clock = static_cast<uint64_t>(t.tv_sec) * 1000000007ULL ^ static_cast<uint64_t>(t.tv_nsec);
    uint64_t process = static_cast<uint64_t>(getpid());
#endif
    uint64_t x = clock ^ process << 32 ^ ++counter * 0x9E3779B97F4A7C15ULL
                 ^ reinterpret_cast<uintptr_t>(&counter);
    for (int i = 0; i < RANDOM_CHARS; i++) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDULL;
        x ^= x >> 29;
        out[i] = alphabet[x % (sizeof alphabet - 1)];
    }
    out[RANDOM_CHARS] = '\0';
}

/* What the target is now: 1 when it may be replaced (*mode is then the permission
   bits to keep, or -1 for a new file), 0 when it is a read-only file. */
static int target_allows(const char *path, int *mode)
{
    *mode = -1;
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;
    return (attributes & FILE_ATTRIBUTE_READONLY) ? 0 : 1;
#else
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
    /* No write bit at all stops even the superuser, for whom access() says yes. */
    if ((st.st_mode & 0222) == 0 || access(path, W_OK) != 0) return 0;
    *mode = static_cast<int>(st.st_mode & 0777);
    return 1;
#endif
}

/* Creates the temporary named in r->temp; its stream, or null. */
static FILE *create_exclusive(Replacement *r, int mode)
{
#ifdef _WIN32
    (void)mode;
    HANDLE h =
        CreateFileA(r->temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        errno = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ? EEXIST
                : e == ERROR_ACCESS_DENIED                          ? EACCES
                : e == ERROR_PATH_NOT_FOUND                         ? ENOENT
                                                                    : EIO;
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
#else
    int fd = open(r->temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    /* Held until the temporary is closed, so no other run takes it for a dead one's. */
    flock(fd, LOCK_EX | LOCK_NB);
    /* A replaced file keeps its permission bits; a new one gets what the umask allows. */
    if (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        int e = errno;
        close(fd);
        unlink(r->temp);
        errno = e;
        return nullptr;
    }
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        int e = errno;
        close(fd);
        unlink(r->temp);
        errno = e;
    }
    return f;
#endif
}

/* Whether `name` is a temporary of the target named `base`: base, the marker and
   RANDOM_CHARS characters of the alphabet, nothing more. */
static int is_temporary_of(const char *name, const char *base, size_t base_length)
{
    if (strncmp(name, base, base_length) != 0) return 0;
    name += base_length;
    if (strncmp(name, temp_marker, sizeof temp_marker - 1) != 0) return 0;
    name += sizeof temp_marker - 1;
    int n = 0;
    for (; name[n]; n++) {
        char c = name[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
    }
    return n == RANDOM_CHARS;
}

/* Removes the temporaries that killed runs left beside `path`: plain files only,
   never links, each old and not held by a living writer. */
static void remove_stale_temporaries(const char *path)
{
    char folder[REPLACEMENT_PATH_MAX];
    const char *slash = strrchr(path, '/');
#ifdef _WIN32
    const char *back = strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
#endif
    const char *base = slash ? slash + 1 : path;
    size_t folder_length = slash ? static_cast<size_t>(base - path) : 0;
    size_t base_length = strlen(base);
    if (base_length == 0 || folder_length + 2 >= sizeof folder) return;
    memcpy(folder, path, folder_length);
    folder[folder_length] = '\0';
    char stale[REPLACEMENT_PATH_MAX];
    time_t now = time(nullptr);
#ifdef _WIN32
    char pattern[REPLACEMENT_PATH_MAX + 16];
    snprintf(pattern, sizeof pattern, "%s%s%s*", folder, base, temp_marker);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    int seen = 0;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (!is_temporary_of(found.cFileName, base, base_length)) continue;
        if (snprintf(stale, sizeof stale, "%s%s", folder, found.cFileName) >= (int)sizeof stale)
            continue;
        struct _stat64 st;
        if (_stat64(stale, &st) != 0 || now - st.st_mtime < STALE_SECONDS) continue;
        /* A writer has its temporary open without sharing, so this fails for it. */
        DeleteFileA(stale);
    } while (++seen < STALE_SCAN_MAX && FindNextFileA(h, &found));
    FindClose(h);
#else
    DIR *dir = opendir(folder_length ? folder : ".");
    if (!dir) return;
    int seen = 0;
    while (dirent *e = readdir(dir)) {
        if (++seen > STALE_SCAN_MAX) break;
        if (!is_temporary_of(e->d_name, base, base_length)) continue;
        if (snprintf(stale, sizeof stale, "%s%s", folder, e->d_name) >= static_cast<int>(sizeof stale))
            continue;
        struct stat st;
        if (lstat(stale, &st) != 0 || !S_ISREG(st.st_mode) || now - st.st_mtime < STALE_SECONDS)
            continue;
        int fd = open(stale, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        /* Still the file looked at, and no living writer holds it. */
        if (fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino
            && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(stale);
        close(fd);
    }
    closedir(dir);
#endif
}

int replace_open(Replacement *r, const char *path)
{
    r->file = nullptr;
    r->target = path;
    int mode;
    if (!target_allows(path, &mode)) {
        last_failed_read_only = 1;
        return REPLACE_READ_ONLY;
    }
    size_t length = strlen(path);
    if (length + sizeof temp_marker + RANDOM_CHARS >= sizeof r->temp) {
        failed_with(ENAMETOOLONG);
        return REPLACE_TOO_LONG;
    }
    remove_stale_temporaries(path);
    memcpy(r->temp, path, length);
    memcpy(r->temp + length, temp_marker, sizeof temp_marker - 1);
    char *chars = r->temp + length + sizeof temp_marker - 1;
    for (int tries = 0; tries < NAME_TRIES; tries++) {
        random_chars(chars);
        r->file = create_exclusive(r, mode);
        if (r->file) return REPLACE_DONE;
        if (errno != EEXIST) break;
    }
    failed_with(errno);
    return REPLACE_FAILED;
}

static int move_over(const char *temp, const char *target)
{
#ifdef _WIN32
    return MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return rename(temp, target) == 0;
#endif
}

int replace_commit(Replacement *r)
{
    int ok = ferror(r->file) == 0;
    if (!ok) failed_with(EIO);
    errno = 0;
    if (fclose(r->file) != 0 && ok) {
        failed_with(errno ? errno : EIO);
        ok = 0;
    }
    r->file = nullptr;
    if (ok && move_over(r->temp, r->target)) return REPLACE_DONE;
    if (ok) failed_with(errno);
    remove(r->temp);
    return ok ? REPLACE_NOT_MOVED : REPLACE_FAILED;
}

void replace_abandon(Replacement *r)
{
    failed_with(errno ? errno : EIO);
    fclose(r->file);
    r->file = nullptr;
    remove(r->temp);
}

/* An empty part may come as a null pointer, which fwrite must never be given. */
static int write_part(FILE *f, const void *bytes, size_t size)
{
    return size == 0 || fwrite(bytes, 1, size, f) == size;
}

int replace_with_bytes(const char *path, const void *head, size_t head_size, const void *body,
                       size_t body_size)
{
    Replacement r;
    int result = replace_open(&r, path);
    if (result != REPLACE_DONE) return result;
    if (!write_part(r.file, head, head_size) || !write_part(r.file, body, body_size)) {
        replace_abandon(&r);
        return REPLACE_FAILED;
    }
    return replace_commit(&r);
}

int replace_descriptor(const Replacement *r)
{
#ifdef _WIN32
    return _dup(_fileno(r->file));
#else
    return dup(fileno(r->file));
#endif
}

void close_descriptor(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
}

/* The path is looked at before it is opened, so that a device is never opened at
   all (opening some has effects of its own), and the open file is looked at again,
   in case the path was changed in between. */
#ifndef _WIN32
/* Whether `fd` is a regular file; with `own_name`, also one that no other name
   shares and that has a write bit (an append goes through no hard link, and not
   into a file its owner made read-only, as the superuser could). */
static int plain_file(int fd, int own_name)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return !own_name || (st.st_nlink == 1 && (st.st_mode & 0222) != 0);
}

#if defined(__GLIBC__)
/* The reading side of a stream whose descriptor stays non-blocking: a read that
   would block waits for data, but no more than READ_WAIT_MS over the stream's
   whole life; then the read fails as an error. */
struct WaitingReader {
    int fd;
    long waited_ms;
};

static long milliseconds_now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

static ssize_t waiting_read(void *cookie, char *buf, size_t size)
{
    WaitingReader *w = static_cast<WaitingReader *>(cookie);
    for (;;) {
        ssize_t n = read(w->fd, buf, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        long left = READ_WAIT_MS - w->waited_ms;
        if (left <= 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        pollfd p = {w->fd, POLLIN, 0};
        long start = milliseconds_now();
        poll(&p, 1, static_cast<int>(left));
        long spent = milliseconds_now() - start;
        w->waited_ms += spent > 0 ? spent : 1;
    }
}

static int waiting_seek(void *cookie, off64_t *at, int whence)
{
    off64_t now = lseek64(static_cast<WaitingReader *>(cookie)->fd, *at, whence);
    if (now < 0) return -1;
    *at = now;
    return 0;
}

static int waiting_close(void *cookie)
{
    WaitingReader *w = static_cast<WaitingReader *>(cookie);
    int result = close(w->fd);
    free(w);
    return result;
}
#endif
#endif

FILE *read_with_bounded_wait(int fd, const char *mode)
{
    if (fd < 0) return nullptr;
#if defined(__GLIBC__)
    int flags = fcntl(fd, F_GETFL);
    WaitingReader *w = static_cast<WaitingReader *>(malloc(sizeof(WaitingReader)));
    if (!w || flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        free(w);
        close(fd);
        return nullptr;
    }
    *w = WaitingReader{fd, 0};
    cookie_io_functions_t io = {waiting_read, nullptr, waiting_seek, waiting_close};
    FILE *f = fopencookie(w, "r", io);
    if (!f) waiting_close(w);
    (void)mode;
#elif defined(_WIN32)
    FILE *f = _fdopen(fd, mode);
    if (!f) _close(fd);
#else
    /* Without a stream of our own the descriptor stays non-blocking: a read that
       would wait fails at once, which is a bounded wait too. */
    int flags = fcntl(fd, F_GETFL);
    FILE *f = flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 ? fdopen(fd, mode) : nullptr;
    if (!f) close(fd);
#endif
    return f;
}

int open_regular_descriptor(const char *path)
{
    if (!path) return -1;
#ifdef _WIN32
    struct _stat64 before, after;
    if (_stat64(path, &before) != 0 || (before.st_mode & _S_IFMT) != _S_IFREG) return -1;
    int fd = _open(path, _O_RDONLY | _O_BINARY);
    if (fd < 0) return -1;
    if (_fstat64(fd, &after) != 0 || (after.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return -1;
    }
#else
    struct stat before;
    if (stat(path, &before) != 0 || !S_ISREG(before.st_mode)) return -1;
    /* Without O_NONBLOCK the open of a FIFO waits for a writer that may never come;
       it stays set, so a read that would wait fails instead. */
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!plain_file(fd, 0)) {
        close(fd);
        return -1;
    }
#endif
    return fd;
}

FILE *open_regular(const char *path, const char *mode)
{
    if (!path || !mode || mode[0] != 'r' || strchr(mode, '+')) return nullptr;
    if (overlay_holds(path)) return overlay_open(path);
#ifdef _WIN32
    /* Text mode is the stream's to choose. */
    struct _stat64 before, after;
    if (_stat64(path, &before) != 0 || (before.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    int fd = _open(path, _O_RDONLY | (strchr(mode, 'b') ? _O_BINARY : _O_TEXT));
    if (fd >= 0 && (_fstat64(fd, &after) != 0 || (after.st_mode & _S_IFMT) != _S_IFREG)) {
        _close(fd);
        return nullptr;
    }
    return fd >= 0 ? read_with_bounded_wait(fd, mode) : nullptr;
#else
    int fd = open_regular_descriptor(path);
    return fd >= 0 ? read_with_bounded_wait(fd, mode) : nullptr;
#endif
}

#ifdef _WIN32
FILE *open_append(const char *path)
{
    /* A reparse point (link or junction) is opened as itself, and refused. */
    HANDLE h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)
        || info.nNumberOfLinks > 1
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(h);
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *f = _fdopen(fd, "ab");
    if (!f) _close(fd);
    return f;
}
#else
FILE *open_append(const char *path)
{
    int fd =
        open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (!plain_file(fd, 1) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, "a");
    if (!f) close(fd);
    return f;
}
#endif

FILE *open_fresh(const char *path)
{
    FILE *f = open_append(path);
#ifdef _WIN32
    int emptied = f && _chsize(_fileno(f), 0) == 0;
#else
    int emptied = f && ftruncate(fileno(f), 0) == 0;
#endif
    if (f && !emptied) {
        fclose(f);
        return nullptr;
    }
    return f;
}

void keep_standard_descriptors(void)
{
#ifndef _WIN32
    /* Opened for reading only: a write to a closed output still fails, and is seen
       to fail, instead of landing in the next file the program opens. */
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
}
