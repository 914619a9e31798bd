// The compile fixture: a temporary working folder per test and captured output.
#include "fixture.h"

#include "compiler/compiler.h"
#include "world/world.h"

#include <cstdio>

// Gives each test a reset world and compiler and a temporary folder that it has entered. compile
// writes main.adv and passes its bare name to compile_file, which resets both again, so one test
// can compile several times, and keeps in output what read_source printed.
void CompileTest::SetUp()
{
    if (!pool) {
        ASSERT_EQ(pool_alloc(), 0);
    }
    init_world();
    reset_compiler_state();
    ASSERT_TRUE(tmp.enter());
    dir = tmp.path + "/";
}

std::string CompileTest::write(const std::string &name, const std::string &text)
{
    std::string path = dir + name;
    write_file(path, text);
    return path;
}

int CompileTest::compile_file(const std::string &name)
{
    init_world();
    reset_compiler_state();
    FILE *f = fopen(name.c_str(), "r");
    EXPECT_NE(f, nullptr);
    // Leaves before the capture starts, with a value apart from the -1, 0 and 1 that the tests
    // expect of read_source.
    if (!f) return -99;
    testing::internal::CaptureStdout();
    int result = read_source(f, name.c_str());
    fflush(stdout);
    output = testing::internal::GetCapturedStdout();
    fclose(f);
    return result;
}

int CompileTest::compile(const std::string &text)
{
    write("main.adv", text);
    return compile_file("main.adv");
}

std::string CompileTest::text(unsigned ref)
{
    const char *t = text_of(ref);
    return t ? std::string(t) : std::string("<null>");
}

std::string message(const char *what, int line, const std::string &path, const std::string &text)
{
    return std::string(what) + " at line " + std::to_string(line) + " in file " + path + ":\n" + text
           + "\n";
}
