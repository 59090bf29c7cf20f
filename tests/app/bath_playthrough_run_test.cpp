// The bath play-through script run by the program itself: the same options, seed and script give
// the same trace, screenshots and dumps byte for byte, dumps change nothing, and the dumps of the
// soap step show the bubbles with their opacities and the soap in hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"

namespace {

using apptest::readJson;
using apptest::readText;
using apptest::runProgram;
using Json = nlohmann::json;

const std::string kScript = std::string(FLORIMBO_PLAY_SCRIPTS) + "/bath_playthrough.script";

void collect(const Json& n, std::vector<Json>& out) {
    out.push_back(n);
    for (const Json& c : n["children"]) collect(c, out);
}

// The running scene's nodes showing `image`, in drawing order.
std::vector<Json> nodesShowing(const Json& dump, const std::string& image) {
    std::vector<Json> all, out;
    collect(dump["scenes"].back()["root"], all);
    for (const Json& n : all)
        if (n.value("image", "") == image) out.push_back(n);
    return out;
}

// The screen point of the script's last touch before the line `dump FILE`.
std::optional<std::pair<double, double>> lastTouchBefore(const std::string& script, const std::string& file) {
    std::istringstream in(readText(script));
    std::optional<std::pair<double, double>> at;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, arg;
        words >> command;
        if (command == "dump" && words >> arg && arg == file) return at;
        double x = 0, y = 0;
        if ((command == "press" || command == "move") && (words >> x >> y)) at = std::make_pair(x, y);
    }
    return std::nullopt;
}

class BathPlaythroughRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (apptest::programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }
    void play(const apptest::TempDir& dir, const std::string& script) {
        const apptest::RunResult r = runProgram(
            "--headless --start View1 --character 1 --seed 11 --mute --data-dir data --trace t.jsonl "
            "--script '" +
                script + "'",
            dir);
        ASSERT_EQ(r.code, 0) << r.err;
    }
};

TEST_F(BathPlaythroughRun, SameRunTwiceIsTheSameByteForByteAndDumpsChangeNothing) {
    apptest::TempDir first, second, undumped;
    play(first, kScript);
    play(second, kScript);
    // The same play without its dump lines.
    std::string text = readText(kScript), stripped;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.rfind("dump ", 0) != 0) stripped += line + "\n";
        at = end + 1;
    }
    undumped.write("s.txt", stripped);
    play(undumped, undumped.file("s.txt"));

    const std::string trace = readText(first.file("t.jsonl"));
    ASSERT_GT(trace.size(), 1000u);
    EXPECT_EQ(readText(second.file("t.jsonl")), trace);
    EXPECT_EQ(readText(undumped.file("t.jsonl")), trace);
    int pictures = 0, dumps = 0;
    for (const auto& e : std::filesystem::directory_iterator(first.path())) {
        const std::string name = e.path().filename().string();
        const bool picture = name.ends_with(".png"), dump = name.ends_with(".json");
        if (!picture && !dump) continue;
        SCOPED_TRACE(name);
        const std::string bytes = readText(e.path().string());
        EXPECT_EQ(readText(second.file(name)), bytes);
        if (picture) {
            EXPECT_EQ(readText(undumped.file(name)), bytes);
        }
        pictures += picture;
        dumps += dump;
    }
    EXPECT_GE(pictures, 7);
    EXPECT_EQ(dumps, 2);
}

TEST_F(BathPlaythroughRun, SoapStepDumpsShowTheBubblesOpacitiesAndTheSoapInHand) {
    apptest::TempDir dir;
    play(dir, kScript);
    struct Case {
        const char* dump;
        bool stepDone;  // every bubble is up and the soap goes back to the panel
    } cases[] = {{"bath_2_soap_in_hand.json", false}, {"bath_2b_soap_done.json", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dump);
        const Json dump = readJson(dir.file(c.dump));
        ASSERT_TRUE(dump.is_object());
        EXPECT_EQ(dump["scenes"].back()["name"], "View1");
        const std::vector<Json> bubbles = nodesShowing(dump, "V1Bubble.png");
        ASSERT_EQ(bubbles.size(), 20u);
        int up = 0, partly = 0;
        for (const Json& b : bubbles) {
            EXPECT_TRUE(b["visible"].get<bool>());
            const int o = b["opacity"];
            up += o == 255;
            partly += o > 0 && o < 255;
        }
        const std::vector<Json> soap = nodesShowing(dump, "V1SoapU.png");
        ASSERT_EQ(soap.size(), 1u);
        ASSERT_EQ(soap[0]["children"].size(), 1u);
        const Json& foam = soap[0]["children"][0];
        EXPECT_EQ(foam["type"], "Particles");
        EXPECT_EQ(foam["file"], "V1SoapPar.plist");
        // The panel's soap stays hidden until the soap is back.
        const std::vector<Json> panelSoap = nodesShowing(dump, "V1PTool1.png");
        ASSERT_EQ(panelSoap.size(), 1u);
        EXPECT_FALSE(panelSoap[0]["visible"].get<bool>());
        if (c.stepDone) {
            EXPECT_EQ(up, 20);
            EXPECT_EQ(soap[0]["actions"], 1);  // on its way back
            EXPECT_EQ(foam["active"], false);
        } else {
            // Mid-way: some bubbles up, one being worked on, the rest still to come; the soap
            // under the finger (the script's last point), foaming.
            EXPECT_GT(up, 0);
            EXPECT_GT(partly, 0);
            EXPECT_LT(up + partly, 20);
            const auto finger = lastTouchBefore(kScript, c.dump);
            ASSERT_TRUE(finger.has_value()) << "no touch before the dump line";
            const Json& box = soap[0]["box"];
            EXPECT_NEAR((box[0].get<double>() + box[2].get<double>()) / 2, finger->first, 0.01);
            EXPECT_NEAR((box[1].get<double>() + box[3].get<double>()) / 2, finger->second, 0.01);
            EXPECT_EQ(soap[0]["actions"], 0);
            EXPECT_EQ(foam["active"], true);
        }
    }
}

}  // namespace
