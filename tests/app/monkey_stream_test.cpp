// The monkey's random input, on hand-made scene dumps: which boxes it aims at, that its lines are
// valid script lines that leave no finger down and never stay in the background, that taps favour
// what is on screen, and that it draws nothing from the game's own generator.
#include "monkey_stream.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eng/random.h"
#include "script.h"

namespace {

using app::MonkeyStream;
using app::ScriptCommand;
using nlohmann::ordered_json;

const eng::Size kScreen(768, 1024);

// The box is two corners, left, bottom, right, top, and not a position with a size: {100, 200,
// 300, 300} is 200 wide and 100 high.
ordered_json node(std::vector<float> box, std::vector<ordered_json> children = {}, bool visible = true,
                  int opacity = 255) {
    ordered_json n;
    n["type"] = "Sprite";
    n["visible"] = visible;
    n["opacity"] = opacity;
    n["box"] = box;
    n["children"] = children;
    return n;
}

// Wraps a root node in the shape that next() takes, one entry of a dump's scene list.
ordered_json scene(ordered_json root) {
    ordered_json s;
    s["name"] = "Test";
    s["paused"] = false;
    s["root"] = std::move(root);
    return s;
}

// Puts the lines through the script parser the runner uses. A parse error fails the test without
// stopping it, and the caller gets whatever was parsed.
std::vector<ScriptCommand> parse(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::vector<ScriptCommand> out;
    std::string err;
    EXPECT_TRUE(app::parseScript(text, out, err)) << err << "\n" << text;
    return out;
}

// Hidden and transparent nodes differ: invisibility drops the whole branch, while zero opacity
// drops only the node itself and its children are still aimed at.
TEST(MonkeyStream, AimsAtVisibleOpaqueNodesOnScreenAndLeavesBackdropsToRandomPoints) {
    // Corners are cut to whole units and clipped to the last point on the screen, 767 by 1023. So
    // 180.5 becomes 180 and gives a width of 80, and a box from 700 to 800 keeps 767 - 700 = 67. A
    // box without size still counts, as a single point.
    struct Case {
        const char* what;
        ordered_json child;
        std::vector<eng::Rect> want;  // [x, y, w, h] in whole units
    } cases[] = {
        {"a button", node({100, 200, 180.5f, 260}), {eng::Rect(100, 200, 80, 60)}},
        {"a box across the screen's edge is clipped", node({700, -20, 800, 30}), {eng::Rect(700, 0, 67, 30)}},
        {"at the hidden position", node({99900, 99900, 100100, 100100}), {}},
        {"a backdrop", node({0, 0, 768, 1024}), {}},
        {"hidden, with a visible child", node({10, 10, 50, 50}, {node({20, 20, 30, 30})}, false), {}},
        {"transparent, with a visible child",
         node({10, 10, 50, 50}, {node({20, 20, 30, 30})}, true, 0),
         {eng::Rect(20, 20, 10, 10)}},
        {"a point-sized emitter", node({300, 400, 300, 400}), {eng::Rect(300, 400, 0, 0)}},
        {"no box at all", ordered_json::object(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root (the scene itself) is never a target, whatever its box.
        const ordered_json root = node({100, 100, 200, 200}, {c.child});
        EXPECT_EQ(MonkeyStream::targets(root, kScreen), c.want);
    }
}

// Follows the state a script would leave behind, event by event, over enough events for each kind
// of input to turn up.
TEST(MonkeyStream, EveryEventIsValidScriptEndingInTheForegroundWithNoFingerDown) {
    const ordered_json screen =
        scene(node({0, 0, 768, 1024}, {node({0, 0, 768, 1024}), node({10, 950, 60, 1000})}));
    MonkeyStream stream(7, "View1");
    std::map<ScriptCommand::Kind, int> kinds;
    for (int event = 0; event < 3000; ++event) {
        const auto lines = stream.next(screen, kScreen);
        const std::vector<ScriptCommand> cmds = parse(lines);
        ASSERT_FALSE(cmds.empty());
        // Both flags start afresh with each event, so an event has to undo what it began and
        // cannot leave a release or a foreground to the next one.
        bool background = false, down = false;
        for (const ScriptCommand& c : cmds) {
            ++kinds[c.kind];
            // Both points are checked whatever the command, so a command that uses one or none
            // must leave the rest within the screen too, as zeros are.
            for (const eng::Vec2 p : {c.p, c.q}) {
                ASSERT_TRUE(p.x >= 0 && p.x <= 767 && p.y >= 0 && p.y <= 1023) << lines[0];
            }
            // While in the background only waiting and coming back are allowed, because the runner
            // ignores input there and the log would hold lines without effect.
            ASSERT_FALSE(background && c.kind != ScriptCommand::Wait && c.kind != ScriptCommand::Foreground)
                << "input sent to the background: " << lines[0];
            if (c.kind == ScriptCommand::Background) background = true;
            if (c.kind == ScriptCommand::Foreground) background = false;
            if (c.kind == ScriptCommand::Press) down = true;
            if (c.kind == ScriptCommand::Release) down = false;
        }
        EXPECT_FALSE(background) << "left in the background: " << lines[0];
        EXPECT_FALSE(down) << "a finger left down: " << lines[0];
        // Each event ends in a wait of at least one frame, which lets the game answer.
        ASSERT_EQ(cmds.back().kind, ScriptCommand::Wait);
        EXPECT_GE(cmds.back().seconds, 1.0 / 60.0);
    }
    for (ScriptCommand::Kind k :
         {ScriptCommand::Tap, ScriptCommand::Drag, ScriptCommand::Press, ScriptCommand::Move,
          ScriptCommand::Release, ScriptCommand::KeyBack, ScriptCommand::Background,
          ScriptCommand::Foreground, ScriptCommand::Relaunch}) {
        // Reading a kind that never came adds it to the map with a count of 0, so a missing kind
        // fails here by name.
        EXPECT_GT(kinds[k], 0) << "kind " << int(k) << " never came";
    }
    EXPECT_EQ(kinds[ScriptCommand::Screenshot] + kinds[ScriptCommand::Dump], 0);
}

// The full-screen sprite is a backdrop and no target, which leaves the button as the only thing to
// aim at. It covers 2500 of 786432 square units, about 0.3 percent, so purely random taps would
// hit it about twice in 500.
TEST(MonkeyStream, TapsFavourWhatIsOnScreen) {
    // A button of a third of a percent of the screen: random points would find it about that often.
    const eng::Rect button(10, 950, 50, 50);
    const ordered_json screen =
        scene(node({0, 0, 768, 1024}, {node({0, 0, 768, 1024}), node({10, 950, 60, 1000})}));
    MonkeyStream stream(3, "MainScreen");
    int taps = 0, onButton = 0;
    for (int event = 0; event < 2000; ++event)
        for (const ScriptCommand& c : parse(stream.next(screen, kScreen)))
            if (c.kind == ScriptCommand::Tap) {
                ++taps;
                // The hit test's true or false is added as 1 or 0.
                onButton += button.containsPoint(c.p);
            }
    // Guards the ratio below: with few taps, or none, a share of one half would prove little.
    ASSERT_GT(taps, 500);
    EXPECT_GT(onButton, taps / 2);
    EXPECT_LT(onButton, taps);  // and some go anywhere
}

// The stream depends on the seed and on the name of the first screen, and on nothing left over
// from an earlier stream.
TEST(MonkeyStream, SameSeedAndScreenSameStreamAndTheGamesGeneratorIsNotDrawnFrom) {
    const ordered_json screen = scene(node({0, 0, 768, 1024}, {node({100, 100, 300, 300})}));
    auto run = [&](uint64_t seed, const char* first) {
        MonkeyStream s(seed, first);
        std::vector<std::string> all;
        for (int i = 0; i < 200; ++i)
            for (std::string& l : s.next(screen, kScreen)) all.push_back(std::move(l));
        return all;
    };
    eng::Random::shared().seed(11);
    // A copy taken before the run stands for the untouched generator. If the stream drew even one
    // number from the shared one, the two would be at different places and their next values would
    // differ.
    eng::Random before = eng::Random::shared();
    const auto a = run(1, "View1");
    EXPECT_EQ(eng::Random::shared().next32(), before.next32());
    EXPECT_EQ(a, run(1, "View1"));
    EXPECT_NE(a, run(2, "View1"));
    // The same seed on another first screen must give other input, so that runs over many screens
    // with one seed do not repeat each other.
    EXPECT_NE(a, run(1, "View4"));
}

}  // namespace
