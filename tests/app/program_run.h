// Runs the florimbo program (built beside the tests) in a temporary folder, under a process
// timeout, so a runner that hangs fails its test instead of the whole suite.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "program_path.h"
#include "run_prefix.h"
#include "temp_dir.h"

namespace apptest {

using ::programPath;

inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

using ::TempDir;

struct RunResult {
    int code = -1;  // 124: killed by the timeout
    std::string err;
};

inline constexpr int kTimedOut = 124;

// Runs the program with `args` in `dir` (its working folder), headless whatever the display.
inline RunResult runProgram(const std::string& args, const TempDir& dir, int timeoutSeconds = 120) {
    const std::string errFile = dir.file("stderr.txt");
    const std::string cmd = "cd '" + dir.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY timeout -k 5 " +
                            std::to_string(timeoutSeconds) + " " + runPrefix() + "'" + programPath() + "' " +
                            args + " 2>'" + errFile + "'";
    RunResult r;
    const int st = std::system(cmd.c_str());
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = readText(errFile);
    return r;
}

inline nlohmann::json readJson(const std::string& path) {
    return nlohmann::json::parse(readText(path), nullptr, false);
}

// The trace events of one kind (and op, when given).
inline int countEvents(const std::vector<std::string>& trace, const std::string& ev,
                       const std::string& op = {}) {
    int n = 0;
    for (const std::string& l : trace) {
        const auto j = nlohmann::json::parse(l, nullptr, false);
        if (j.is_discarded() || j.value("ev", "") != ev) continue;
        if (op.empty() || j.value("op", "") == op) ++n;
    }
    return n;
}

}  // namespace apptest
