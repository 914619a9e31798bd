// Helpers every test program may use: whole files read and written, a temporary
// folder that removes itself, a program run as a separate process with its
// standard input, working folder and limits, a shell command's output, and
// quoting for a shell command.
#ifndef KQM_TEST_SUPPORT_H
#define KQM_TEST_SUPPORT_H

#include <string>
#include <vector>

// The whole content of a file; empty when it is missing or unreadable.
std::string read_file(const std::string &path);
std::vector<unsigned char> read_bytes(const std::string &path);

// Creates or replaces the file with exactly these bytes.  A failure is recorded as
// a test failure naming the path, and false comes back.
bool write_file(const std::string &path, const std::string &bytes);
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);

// A fresh folder under the system's temporary folder, named kqm-TAG-XXXXXX and
// removed with all it holds when the value goes (a failure to remove it fails the
// running test).  `path` is empty when the folder could not be made.
struct TempDir {
    std::string path;

    explicit TempDir(const std::string &tag = "test");
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string file(const std::string &name) const { return path + "/" + name; }
    // Makes the folder the working folder until the value goes, when the one that
    // was current comes back; false when that fails.
    bool enter();

    std::string left; // the working folder before enter(), empty until then
};

// One run of a program.  Only `exe` is required.
struct RunRequest {
    std::string exe;                        // the program file, run without a search
    std::vector<std::string> args;          // the arguments after the program's name
    std::string argv0;                      // the name the program sees; empty: exe
    std::string dir;                        // the working folder; empty: the current one
    std::string input;                      // all of standard input, then end of file
    unsigned long long file_size_limit = 0; // largest file it may write; 0: no limit
    unsigned timeout = 0;                   // seconds before it is killed; 0: never
    bool quiet = false;                     // standard error thrown away
};

struct RunResult {
    std::string out;          // all of standard output
    int status = -1;          // exit status; -1 when it was killed or could not be
                              // forked, 127 when the file could not be executed
    bool input_taken = false; // the whole input was written to the program
};

// Runs the program to its end.  Input is fed while output is read, so neither
// can fill its pipe and stall the other.  Crossing the file-size limit makes the
// write fail with an error instead of killing the program.
RunResult run_program(const RunRequest &request);

// Runs a command line with the shell, standard input and error left as they
// are; what it printed on standard output.
std::string shell_output(const std::string &command);

// Whether an executable of that name is found along PATH.
bool on_path(const std::string &name);

// The text in single quotes for a POSIX shell, any byte kept literally.
std::string shell_quote(const std::string &text);

#endif
