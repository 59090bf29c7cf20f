// Every play-through script of tests/playthrough/scripts/ run by the real program, headless, with
// real touches only, and its trace read back: the run ends cleanly, no file is missing, the
// activity completes (its completion sound plays), the screens come in their order, the play counts
// are written and every screenshot line leaves its picture. The scripts that a writer writes are
// also written anew and played the same way.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_path.h"
#include "run_prefix.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct PlayCase {
    const char* name;
    const char* script;  // under tests/playthrough/scripts/
    const char* args;    // besides --headless, --mute, --data-dir, --trace, --script
    // Sounds that must have played (the completion's, or a game's own ending).
    std::vector<std::string> sounds;
    // "op name" scene changes that must come in this order (others may come between).
    std::vector<std::string> scenes;
    // Store writes "key=value" that must have happened.
    std::vector<std::string> stores;
    // Screens on which the completion sound must have played while they were on top.
    std::vector<std::string> completedOn = {};
    // The play-through writer that writes the script ("NAME --option value ..."), when one does.
    const char* writer = nullptr;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.script << " " << c.args; }

const char* const kCompletion = "Level Complete particle.mp3";

std::vector<PlayCase> playCases() {
    return {
        {"bath_character_1",
         "bath_playthrough.script",
         "--start View1 --character 1 --seed 1",
         {kCompletion},
         {"run View1"},
         {},
         {},
         "bath_playthrough --character 1 --seed 1"},
        // Character 2 has ten bubbles at other places, each needing twice the strokes.
        {"bath_character_2",
         "bath_playthrough_character_2.script",
         "--start View1 --character 2 --seed 2",
         {kCompletion},
         {"run View1"},
         {},
         {},
         "bath_playthrough --character 2 --seed 2"},
        {"bath_character_3",
         "bath_playthrough.script",
         "--start View1 --character 3 --seed 3",
         {kCompletion},
         {"run View1"},
         {},
         {},
         "bath_playthrough --character 3 --seed 3"},
        {"makeup_character_1",
         "makeup_playthrough.script",
         "--start View2 --character 1 --seed 1",
         {kCompletion},
         {"run View2"},
         {}},
        {"makeup_character_2",
         "makeup_playthrough.script",
         "--start View2 --character 2 --seed 2",
         {kCompletion},
         {"run View2"},
         {}},
        {"makeup_character_3",
         "makeup_playthrough.script",
         "--start View2 --character 3 --seed 3",
         {kCompletion},
         {"run View2"},
         {}},
        {"dressup_character_1",
         "dressup_playthrough.script",
         "--start View3 --character 1 --seed 1",
         {kCompletion},
         {"run View3"},
         {}},
        {"dressup_character_2",
         "dressup_playthrough.script",
         "--start View3 --character 2 --seed 2",
         {kCompletion},
         {"run View3"},
         {}},
        {"dressup_character_3",
         "dressup_playthrough.script",
         "--start View3 --character 3 --seed 3",
         {kCompletion},
         {"run View3"},
         {}},
        {"swing_character_1",
         "swing_playthrough.script",
         "--start View4 --character 1 --seed 1",
         {kCompletion},
         {"run View4"},
         {}},
        {"swing_character_2",
         "swing_playthrough.script",
         "--start View4 --character 2 --seed 2",
         {kCompletion},
         {"run View4"},
         {}},
        {"swing_character_3",
         "swing_playthrough.script",
         "--start View4 --character 3 --seed 3",
         {kCompletion},
         {"run View4"},
         {}},
        {"garden_character_1",
         "garden_playthrough.script",
         "--start View5 --character 1 --seed 1",
         {"V5FluteSnd.mp3", kCompletion},
         {"run View5"},
         {}},
        {"garden_character_2",
         "garden_playthrough.script",
         "--start View5 --character 2 --seed 2",
         {"V5FluteSnd.mp3", kCompletion},
         {"run View5"},
         {}},
        {"garden_character_3",
         "garden_playthrough.script",
         "--start View5 --character 3 --seed 3",
         {"V5FluteSnd.mp3", kCompletion},
         {"run View5"},
         {}},
        {"puzzle_five_boards",
         "puzzle_playthrough.script",
         "--start View6 --seed 7",
         {"V6BlockRotate.mp3", "ZoomOut1.mp3", kCompletion},
         {"run View6"},
         {},
         {},
         "puzzle_playthrough --seed 7"},
        {"pots_lost_then_won",
         "pots_playthrough.script",
         "--start View7 --seed 7",
         {"V7PotBreakSnd.mp3", "Other button.mp3", kCompletion},
         {"run View7"},
         {},
         {},
         "pots_playthrough --seed 7"},
        // A fall into the first gap, Replay, then every vine to the friend.
        {"vines_lost_then_won",
         "vines_playthrough.script",
         "--start View8 --seed 8",
         {"ZoomOut1.mp3", kCompletion},
         {"run View8", "replace View8", "replace LoadingScreen"},
         {},
         {},
         "vines_playthrough --seed 8"},
        // Three turns on the yellow snake, thrown in by the black one, Replay, then drowned; the
        // result's Next after the last level leads back to the level list.
        {"snakes_thrown_in_then_drowned",
         "snakes_playthrough.script",
         "--start View10 --level 10 --seed 10",
         {"Tap Button.mp3", "V10WaterJump.mp3"},
         {"run View10", "replace View10", "replace LevelScreen"},
         {},
         {},
         "snakes_playthrough --seed 10"},
        // The loading screen as the bath's Next opens it: half-filled, the strip dragged through,
        // the play of level 1 counted when the bar is full and the make-up opened.
        {"loading_screen_after_bath",
         "loading_screen.script",
         "--start LoadingScreen --level 1 --seed 1",
         {},
         {"run LoadingScreen", "replace View2"},
         {"LevelPlay1=1"}},
        // Board jumping: every board landed on, won after the 34th.
        {"boards",
         "boards_playthrough.script",
         "--start View9B2 --seed 1",
         {kCompletion},
         {"run View9B2"},
         {},
         {},
         "boards_playthrough --seed 1"},
        {"normal_road",
         "normal_road.script",
         "--seed 1",
         {"BGMusic.mp3"},
         {"run LoadingScreenStart", "replace MainScreen", "replace CharacterSelection", "replace LevelScreen",
          "replace View1"},
         {"LevelPlay1=1"}},
        // The whole game from a plain start: the title, the first character, level 1, then every
        // activity completed (the snake game lost after a few turns) and Next through the loading
        // screen to the next one, and after the last the level list again.
        {"whole_road",
         "whole_road.script",
         "--seed 1",
         {kCompletion, "V10WaterJump.mp3"},
         {"run LoadingScreenStart", "replace MainScreen",    "replace CharacterSelection",
          "replace LevelScreen",    "replace View1",         "replace LoadingScreen",
          "replace View2",          "replace LoadingScreen", "replace View3",
          "replace LoadingScreen",  "replace View4",         "replace LoadingScreen",
          "replace View5",          "replace LoadingScreen", "replace View6",
          "replace LoadingScreen",  "replace View7",         "replace LoadingScreen",
          "replace View8",          "replace LoadingScreen", "replace View9B2",
          "replace LoadingScreen",  "replace View10",        "replace LevelScreen"},
         {"FirstTimeRateUs=true", "LevelPlay1=1", "LevelPlay2=1", "LevelPlay3=1", "LevelPlay4=1",
          "LevelPlay5=1", "LevelPlay6=1", "LevelPlay7=1", "LevelPlay8=1", "LevelPlay9=1", "LevelPlay10=1"},
         {"View1", "View2", "View3", "View4", "View5", "View6", "View7", "View8", "View9B2"},
         "whole_road --seed 1"},
    };
}

struct Trace {
    std::vector<json> events;
    std::vector<std::string> of(const std::string& ev,
                                const std::function<std::string(const json&)>& f) const {
        std::vector<std::string> out;
        for (const json& e : events)
            if (e.value("ev", "") == ev) out.push_back(f(e));
        return out;
    }
};

Trace readTrace(const fs::path& path) {
    Trace t;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        if (line.empty()) continue;
        json e = json::parse(line, nullptr, false);
        EXPECT_FALSE(e.is_discarded()) << "not JSON: " << line;
        if (!e.is_discarded()) t.events.push_back(std::move(e));
    }
    return t;
}

// True when `want` appears in `seen` in its order.
bool inOrder(const std::vector<std::string>& seen, const std::vector<std::string>& want,
             std::string* missing) {
    size_t i = 0;
    for (const std::string& s : seen)
        if (i < want.size() && s == want[i]) ++i;
    if (i < want.size()) *missing = want[i];
    return i == want.size();
}

// The files of the script's screenshot lines, in their order.
std::vector<std::string> screenshotsOf(const fs::path& script) {
    std::vector<std::string> out;
    std::ifstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, file;
        if (words >> command >> file && command == "screenshot") out.push_back(file);
    }
    return out;
}

// Runs the program on `script` with the case's options and checks what the case expects.
void playAndCheck(const PlayCase& c, const fs::path& script, const std::string& tag) {
    const std::string program = programPath();
    if (program.empty()) GTEST_SKIP() << "the florimbo program is not built";
    ASSERT_TRUE(fs::exists(script)) << script;

    const fs::path dir = fs::temp_directory_path() /
                         ("florimbo-" + tag + "-" + std::string(c.name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path trace = dir / "trace.jsonl";
    // scripts/test_arm.sh compares every CPU's traces and final dumps: it names a folder to keep them in.
    const char* keep = std::getenv("FLORIMBO_KEEP_TRACES");
    const std::string cmd =
        "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + runPrefix() + "'" + program +
        "' --headless --mute --data-dir data --trace trace.jsonl --script '" + script.string() + "' " +
        c.args + (keep ? " --dump dump.json" : "") + " 2>stderr.txt";
    const int st = std::system(cmd.c_str());
    std::ifstream errFile(dir / "stderr.txt");
    std::stringstream err;
    err << errFile.rdbuf();
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd << "\n" << err.str();
    if (keep) {
        const fs::path kept = fs::path(keep) / tag;
        fs::create_directories(kept);
        fs::copy_file(trace, kept / (std::string(c.name) + ".jsonl"), fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "dump.json", kept / (std::string(c.name) + ".dump.json"),
                      fs::copy_options::overwrite_existing);
    }

    const Trace t = readTrace(trace);
    for (const std::string& f : t.of("asset-error", [](const json& e) { return e.value("file", ""); }))
        ADD_FAILURE() << "missing or unreadable: " << f;

    const auto sounds = t.of("sound", [](const json& e) {
        return e.value("op", "") == "play" ? e.value("file", "") : std::string();
    });
    for (const std::string& s : c.sounds)
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), s), sounds.end()) << "never played: " << s;

    const auto scenes =
        t.of("scene", [](const json& e) { return e.value("op", "") + " " + e.value("name", ""); });
    std::string missing;
    EXPECT_TRUE(inOrder(scenes, c.scenes, &missing)) << "scene change missing or out of order: " << missing;

    // The screen on top when each sound played: a push or replace puts its screen there, a pop
    // brings back the one below.
    std::vector<std::string> stack;
    std::set<std::string> completedOn;
    for (const json& e : t.events) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene") {
            const std::string op = e.value("op", "");
            if (op == "pop") {
                if (!stack.empty()) stack.pop_back();
            } else {
                if (op == "replace" && !stack.empty()) stack.pop_back();
                stack.push_back(e.value("name", ""));
            }
        } else if (ev == "sound" && e.value("op", "") == "play" && e.value("file", "") == kCompletion &&
                   !stack.empty()) {
            completedOn.insert(stack.back());
        }
    }
    for (const std::string& s : c.completedOn)
        EXPECT_TRUE(completedOn.count(s)) << "no completion sound while on " << s;

    const auto stores = t.of("store", [](const json& e) {
        return e.value("key", "") + "=" + (e.contains("value") ? e["value"].dump() : std::string());
    });
    for (const std::string& s : c.stores)
        EXPECT_NE(std::find(stores.begin(), stores.end(), s), stores.end()) << "never stored: " << s;

    for (const std::string& shot : screenshotsOf(script))
        EXPECT_TRUE(fs::exists(dir / shot)) << "no picture for: screenshot " << shot;

    fs::remove_all(dir);
}

class PlaythroughTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlaythroughTest, PlaysToItsEnd) {
    playAndCheck(GetParam(), fs::path(FLORIMBO_PLAY_SCRIPTS) / GetParam().script, "play");
}

INSTANTIATE_TEST_SUITE_P(Scripts, PlaythroughTest, ::testing::ValuesIn(playCases()),
                         [](const ::testing::TestParamInfo<PlayCase>& i) {
                             return std::string(i.param.name);
                         });

// The scripts that a writer writes, written anew from the game as it is now and played to their
// end: a new puzzle board or a changed course needs a run of the writer, never a hand edit. The
// new script takes the checked-in one's screenshots, so the pictures keep their names.
class WrittenAnewTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(WrittenAnewTest, PlaysToItsEndWithTheSameScreenshots) {
#ifndef FLORIMBO_PLAYTHROUGH_GEN
    GTEST_SKIP() << "the play-through writers are not built here";
#else
    const PlayCase& c = GetParam();
#ifdef FLORIMBO_TEST_EMULATOR
    // The whole road's writer tries steps in forked copies of itself while other threads run (the
    // image decoders', SDL's audio), and qemu-user 7.2 aborts in such a child. The writer is a tool
    // of the build machine; the script it wrote is played on this CPU by PlaythroughTest.
    if (std::string(c.name) == "whole_road") GTEST_SKIP() << "qemu-user cannot fork a threaded program";
#endif
    const fs::path dir = fs::temp_directory_path() /
                         ("florimbo-writer-" + std::string(c.name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path written = dir / c.script;
    const std::string cmd = "cd '" + dir.string() + "' && " + runPrefix() +
                            "'" FLORIMBO_PLAYTHROUGH_GEN "' " + std::string(c.writer) + " > '" +
                            written.string() + "' 2> writer.txt";
    const int st = std::system(cmd.c_str());
    std::ifstream errFile(dir / "writer.txt");
    std::stringstream err;
    err << errFile.rdbuf();
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd << "\n" << err.str();
    EXPECT_EQ(screenshotsOf(written), screenshotsOf(fs::path(FLORIMBO_PLAY_SCRIPTS) / c.script));
    playAndCheck(c, written, "written");
    fs::remove_all(dir);
#endif
}

std::vector<PlayCase> writtenCases() {
    std::vector<PlayCase> out;
    for (const PlayCase& c : playCases())
        if (c.writer != nullptr) out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenAnewTest, ::testing::ValuesIn(writtenCases()),
                         [](const ::testing::TestParamInfo<PlayCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
