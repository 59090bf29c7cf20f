// The program's lists for tools (--list-levels, --list-screens): what they name is what the
// program starts, level by level in LEVEL_NO order, so a tool that walks them needs no copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "demo_scene.h"
#include "eng/label.h"
#include "program_run.h"

namespace {

using apptest::readLines;

struct Listed {
    std::vector<std::string> levels;   // "N Screen short_name"
    std::vector<std::string> screens;  // class names
};

Listed listed(const apptest::TempDir& dir) {
    EXPECT_EQ(apptest::runProgram("--list-levels >levels.txt", dir).code, 0);
    EXPECT_EQ(apptest::runProgram("--list-screens >screens.txt", dir).code, 0);
    return {readLines(dir.file("levels.txt")), readLines(dir.file("screens.txt"))};
}

TEST(ProgramLists, EveryListedLevelIsAScreenThatStartsAndTheyCountUpFromOne) {
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    apptest::TempDir dir;
    const Listed l = listed(dir);
    ASSERT_FALSE(l.levels.empty());
    int expected = 1;
    std::vector<std::string> shortNames;
    for (const std::string& line : l.levels) {
        SCOPED_TRACE(line);
        std::istringstream in(line);
        int number = 0;
        std::string screen, name, rest;
        ASSERT_TRUE(in >> number >> screen >> name);
        EXPECT_FALSE(in >> rest);
        EXPECT_EQ(number, expected++);
        EXPECT_NE(std::find(l.screens.begin(), l.screens.end(), screen), l.screens.end());
        EXPECT_EQ(std::find(shortNames.begin(), shortNames.end(), name), shortNames.end()) << "named twice";
        shortNames.push_back(name);

        apptest::TempDir run;
        const auto r =
            apptest::runProgram("--headless --mute --data-dir data --trace t.jsonl --seconds 0.1 --start " +
                                    screen + " --level " + std::to_string(number),
                                run);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto trace = readLines(run.file("t.jsonl"));
        EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                               [&](const std::string& e) {
                                   return e.find("\"ev\":\"scene\",\"op\":\"run\",\"name\":\"" + screen +
                                                 "\"") != std::string::npos;
                               }),
                  trace.end());
    }
    // The level past the last is not one --level takes.
    apptest::TempDir past;
    EXPECT_EQ(
        apptest::runProgram("--headless --level " + std::to_string(expected) + " --seconds 0", past).code, 2);
}

}  // namespace

TEST(ProgramLists, TheMemoryBaselineDrawsOnePictureAndImageBytesArePrintedAtTheEnd) {
    // scripts/window_memory.sh reads these: the baseline holds one 8x8 picture and a label, a screen what it
    // holds at the end of its run (more than the baseline, less than the cache's budget).
    if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    const auto bytesOf = [](const std::string& start) -> long long {
        apptest::TempDir run;
        const auto r = apptest::runProgram(
            "--headless --mute --data-dir data --trace t.jsonl --seconds 0.5 "
            "--print-image-bytes --start " +
                start + " >out.txt",
            run);
        EXPECT_EQ(r.code, 0) << r.err;
        const auto out = readLines(run.file("out.txt"));
        EXPECT_EQ(out.size(), 1u);
        if (out.size() != 1u || !out[0].starts_with("image_bytes=")) return -1;
        if (start == "one-picture") {
            const std::string trace = apptest::readText(run.file("t.jsonl"));
            EXPECT_NE(trace.find("\"name\":\"OnePictureScene\""), std::string::npos);
            // It is the game's own program started as for any screen (its music is part of the
            // start), so what every screen holds besides its images is in the baseline.
            EXPECT_NE(trace.find("\"file\":\"BGMusic.mp3\""), std::string::npos);
            EXPECT_EQ(trace.find("\"name\":\"LoadingScreenStart\""), std::string::npos);
        }
        return std::stoll(out[0].substr(12));
    };
    // The picture and its line of text, at the size the label paints it.
    const eng::Size text =
        eng::Label::createWithSystemFont(app::kOnePictureText, app::kOnePictureFont, app::kOnePictureTextSize)
            ->getContentSize();
    ASSERT_GT(text.width * text.height, 0.f);
    EXPECT_EQ(bytesOf("one-picture"), 8 * 8 * 4 + (long long)(text.width) * (long long)(text.height) * 4);
    const long long main = bytesOf("MainScreen");
    EXPECT_GT(main, 1 << 20);
    EXPECT_LT(main, 256 << 20);
}
