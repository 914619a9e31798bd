/*
** A whole program run that only compiles: `kqm --compile` (the window program,
** which loads its window module only when a window opens) beside
** `kqm-run --compile` (the headless one), on the demo adventure, process start
** and exit included.
*/
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char **environ;

namespace {

void compile_with(benchmark::State &state, const char *program)
{
    if (chdir(KQM_SOURCE_DIR "/examples/demo") != 0) {
        state.SkipWithError("no demo folder");
        return;
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>("--compile"),
                    const_cast<char *>("demo"), nullptr};
    for (auto _ : state) {
        pid_t pid;
        int status = 0;
        if (posix_spawn(&pid, program, &quiet, nullptr, argv, environ) != 0
            || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the compile failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    unlink("demo.kqm");
}

void BM_CompileWindowProgram(benchmark::State &state) { compile_with(state, KQM_PATH); }
BENCHMARK(BM_CompileWindowProgram)->Unit(benchmark::kMillisecond);

void BM_CompileHeadlessProgram(benchmark::State &state) { compile_with(state, KQM_RUN_PATH); }
BENCHMARK(BM_CompileHeadlessProgram)->Unit(benchmark::kMillisecond);

} // namespace
