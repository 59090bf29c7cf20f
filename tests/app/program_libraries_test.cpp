// The program takes its libraries from beside itself and from the system, never from the folder it
// is started in: a file there named like one of them would otherwise be loaded in their place.
#include <gtest/gtest.h>

#include <fstream>

#include "program_run.h"

namespace {

TEST(ProgramLibraries, NoneIsTakenFromTheWorkingFolder) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    // The game's module and libraries the system has: each found elsewhere first or not at all.
    for (const char* name : {"libflorimbo.so", "libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0", "libstdc++.so.6"})
        std::ofstream(dir.file(name)) << "not a library";
    const apptest::RunResult r = apptest::runProgram("--help >help.txt", dir);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(apptest::readText(dir.file("help.txt")).find("--headless"), std::string::npos);
}

}  // namespace
