// The shared test helpers: files, temporary folders, child processes, quoting.
#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

/* Everything a stream still holds. */
static std::string drain(FILE *f)
{
    std::string out;
    // Appending by count keeps zero bytes, so binary content comes through whole.
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

std::string read_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return std::string();
    std::string out = drain(f);
    fclose(f);
    return out;
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
    std::string s = read_file(path);
    return std::vector<unsigned char>(s.begin(), s.end());
}

static bool write_raw(const std::string &path, const void *data, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        // An empty vector may hand over a null pointer, so nothing is passed to fwrite when size
        // is 0.
        ok = (size == 0 || fwrite(data, 1, size, f) == size);
        // Buffered bytes may reach the disk only in fclose, so its result counts too. It stands
        // before ok so that the file is closed even after a short write.
        ok = fclose(f) == 0 && ok;
    }
    if (!ok) ADD_FAILURE() << "could not write " << path;
    return ok;
}

bool write_file(const std::string &path, const std::string &bytes)
{
    return write_raw(path, bytes.data(), bytes.size());
}

bool write_file(const std::string &path, const std::vector<unsigned char> &bytes)
{
    return write_raw(path, bytes.data(), bytes.size());
}

TempDir::TempDir(const std::string &tag)
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / ("kqm-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X's inside pattern itself; path is set only on success, and the
    // destructor removes nothing while it is empty.
    if (mkdtemp(pattern.data())) path = pattern;
}

/* A folder that cannot be left or removed is reported against the test that
   made it, so that no test leaves files behind unnoticed. */
TempDir::~TempDir()
{
    std::error_code ec;
    // Going back comes before the removal, or the process would be left standing in a deleted
    // folder.
    if (!left.empty()) {
        fs::current_path(left, ec);
        if (ec) ADD_FAILURE() << "cannot return to " << left;
    }
    if (path.empty()) return;
    fs::remove_all(path, ec);
    if (ec) ADD_FAILURE() << "could not remove " << path;
}

bool TempDir::enter()
{
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    if (ec || path.empty() || chdir(path.c_str()) != 0) return false;
    // Only the first call records the folder, so a second enter() cannot replace it with the
    // temporary one.
    if (left.empty()) left = here.string();
    return true;
}

/* Everything the child needs is prepared before the fork, so that between fork
   and exec it only calls what is safe there. */
RunResult run_program(const RunRequest &request)
{
    RunResult r;
    std::vector<std::string> words;
    words.push_back(request.argv0.empty() ? request.exe : request.argv0);
    words.insert(words.end(), request.args.begin(), request.args.end());
    std::vector<char *> argv;
    // argv points into the strings of words, so words must be complete here and stay unchanged
    // until execv.
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int in[2], out[2];
    if (pipe(in) != 0) return r;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return r;
    }
    /* A program that ends without reading all its input must not kill the test. */
    struct sigaction ignore = {}, before;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);

    pid_t pid = fork();
    if (pid == 0) {
        // An ignored signal stays ignored across exec, so the program would otherwise inherit the
        // test's setting.
        sigaction(SIGPIPE, &before, nullptr);
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        // While the child held this write end itself, its standard input would never reach end of
        // file.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (request.quiet) {
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
        }
        // The change of folder comes before execv, so a relative exe is looked up from dir.
        if (!request.dir.empty() && chdir(request.dir.c_str()) != 0) _exit(126);
        if (request.file_size_limit) {
            // With the signal ignored, which exec preserves, a write past the limit returns an
            // error.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim = {request.file_size_limit, request.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
        }
        // The alarm outlives exec; a program it kills is reported with status -1.
        if (request.timeout) alarm(request.timeout);
        execv(request.exe.c_str(), argv.data());
        // _exit leaves alone the output buffers and exit handlers copied from the test process.
        _exit(127);
    }
    close(in[0]);
    // The read below sees end of file only once every copy of this write end is closed, the
    // parent's included.
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        sigaction(SIGPIPE, &before, nullptr);
        return r;
    }

    int to_child = in[1];
    // A blocking write larger than the free space in the pipe would wait while the program may
    // itself be waiting for its output to be read.
    fcntl(to_child, F_SETFL, fcntl(to_child, F_GETFL) | O_NONBLOCK);
    size_t sent = 0;
    if (request.input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from_child = out[0];
    while (from_child >= 0) {
        pollfd p[2] = {{from_child, POLLIN, 0}, {to_child, POLLOUT, 0}};
        if (poll(p, to_child >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Any event counts, since a closed pipe may report a hang-up without POLLIN; read then
        // returns 0 and ends the loop.
        if (p[0].revents) {
            char buf[8192];
            ssize_t n = read(from_child, buf, sizeof buf);
            if (n > 0) {
                r.out.append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(from_child);
                from_child = -1;
            }
        }
        if (to_child >= 0 && p[1].revents) {
            ssize_t n = write(to_child, request.input.data() + sent, request.input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            // EAGAIN and EINTR are tried again on a later round. Another error, such as EPIPE,
            // closes the pipe with sent short, so input_taken stays false.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (from_child >= 0) close(from_child);
    if (to_child >= 0) close(to_child);
    r.input_taken = sent == request.input.size();

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    sigaction(SIGPIPE, &before, nullptr);
    return r;
}

std::string shell_output(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return std::string();
    std::string out = drain(pipe);
    // The exit status is dropped; a caller that needs it prints it from the command, as with ";
    // echo $?".
    pclose(pipe);
    return out;
}

bool on_path(const std::string &name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "a:b", start is 0, then 2, then 4, which is past the size of 3 and ends the search.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string full = dirs.substr(start, end - start) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string shell_quote(const std::string &text)
{
    std::string q = "'";
    for (char c : text) {
        // A quote cannot be escaped inside single quotes, so the text is closed, given \' and
        // opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}
