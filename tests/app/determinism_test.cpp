// Every script of tests/playthrough/scripts/, run twice by the program with the options of its
// header line ("#   florimbo --headless --start ... --script .../x.script"), gives the same trace,
// screenshots and dumps byte for byte. New screens' scripts join by being there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using apptest::readText;

struct ScriptRun {
    std::string name;  // the file name
    std::string args;  // from its header line, without --script and --trace
};

void PrintTo(const ScriptRun& r, std::ostream* os) { *os << r.name << " " << r.args; }

// The options of the script's header line (none when it has no such line).
std::string headerOptions(const std::string& path) {
    std::istringstream in(readText(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '#') break;
        const size_t at = line.find("florimbo --");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 9));
        std::string args;
        for (std::string w; words >> w;) {
            if (w == "--script" || w == "--trace" || w == "--headless") {
                if (w != "--headless") words >> w;
                continue;
            }
            args += w + " ";
        }
        return args;
    }
    return {};
}

std::vector<ScriptRun> scripts() {
    std::vector<ScriptRun> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(FLORIMBO_PLAY_SCRIPTS, ec))
        if (e.path().extension() == ".script")
            out.push_back({e.path().filename().string(), headerOptions(e.path().string())});
    std::sort(out.begin(), out.end(), [](const ScriptRun& a, const ScriptRun& b) { return a.name < b.name; });
    return out;
}

class Determinism : public ::testing::TestWithParam<ScriptRun> {};

TEST_P(Determinism, SameOptionsSeedAndScriptGiveTheSameRunByteForByte) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    const ScriptRun& s = GetParam();
    apptest::TempDir first, second;
    for (const apptest::TempDir* dir : {&first, &second}) {
        const apptest::RunResult r =
            apptest::runProgram("--headless --mute --data-dir data --trace t.jsonl " + s.args + "--script '" +
                                    std::string(FLORIMBO_PLAY_SCRIPTS) + "/" + s.name + "'",
                                *dir);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const std::string trace = readText(first.file("t.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(readText(second.file("t.jsonl")), trace);
    for (const auto& e : fs::recursive_directory_iterator(first.path())) {
        const std::string ext = e.path().extension().string();
        if (ext != ".png" && ext != ".json") continue;
        const std::string rel = fs::relative(e.path(), first.path()).string();
        SCOPED_TRACE(rel);
        EXPECT_EQ(readText(second.file(rel)), readText(e.path().string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Determinism, ::testing::ValuesIn(scripts()),
                         [](const ::testing::TestParamInfo<ScriptRun>& info) {
                             std::string n = info.param.name.substr(0, info.param.name.find('.'));
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
