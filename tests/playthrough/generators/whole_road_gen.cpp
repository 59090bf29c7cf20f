// The whole game from a plain start, played by taps: the start loading bar, the title, the first
// character, level 1 from the level list, then every level of the level table in its order, each
// activity played to its end by its own player (or, for the care activities that have no writer,
// by its checked-in script, line by line) and left by Next through the loading screen, up to the
// last level, whose Next leads back to the level list. Everything is played in one run of the
// program, so the random draws on the way are the ones the road meets.
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "activities/frame/activity_frame.h"
#include "eng/widgets.h"
#include "lookahead.h"
#include "menus/character_selection.h"
#include "menus/level_screen.h"
#include "menus/main_screen.h"
#include "script.h"
#include "shell/levels.h"
#include "toolkit/generator_class2.h"
#include "writers.h"

namespace playgen {

namespace {

bool fail(const std::string& why) {
    std::fprintf(stderr, "playthrough_gen: whole road: %s\n", why.c_str());
    return false;
}

// An activity's checked-in script played line by line as the runner plays it, without its
// screenshots and dumps (the road takes its own); its comments come along.
bool playScriptLines(Recorder& rec, const std::string& file) {
    const std::string path = std::string(FLORIMBO_PLAY_SCRIPTS) + "/" + file;
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (line[first] == '#') {
            rec.comment(line.substr(std::min(line.size(), line.find_first_not_of("# \t", first))));
            continue;
        }
        std::vector<app::ScriptCommand> commands;
        std::string err;
        if (!app::parseScript(line, commands, err) || commands.size() != 1)
            return fail(path + ":" + std::to_string(lineNo) + ": " + err);
        const app::ScriptCommand& c = commands.front();
        switch (c.kind) {
            case app::ScriptCommand::Wait:
                // Whole frames, rounded as the runner rounds them.
                rec.frames(int(std::ceil(c.seconds / eng::HeadlessDriver::kFrame - 1e-3)));
                break;
            case app::ScriptCommand::Tap:
                rec.tap(c.p);
                break;
            case app::ScriptCommand::Press:
                rec.press(c.p);
                break;
            case app::ScriptCommand::Move:
                rec.move(c.p);
                break;
            case app::ScriptCommand::Release:
                rec.release(c.p);
                break;
            case app::ScriptCommand::Drag:
                rec.drag(c.p, c.q, c.seconds);
                break;
            case app::ScriptCommand::Screenshot:
            case app::ScriptCommand::Dump:
                break;
            default:
                return fail(path + ":" + std::to_string(lineNo) + ": the road plays no such line");
        }
    }
    return true;
}

struct ActivityPlayer {
    std::string_view screen;
    std::function<bool(Recorder&)> play;
};

const ActivityPlayer kPlayers[] = {
    {"View1", playBath},
    {"View2", [](Recorder& rec) { return playScriptLines(rec, "makeup_playthrough.script"); }},
    {"View3", [](Recorder& rec) { return playScriptLines(rec, "dressup_playthrough.script"); }},
    {"View4", [](Recorder& rec) { return playScriptLines(rec, "swing_playthrough.script"); }},
    {"View5", [](Recorder& rec) { return playScriptLines(rec, "garden_playthrough.script"); }},
    {"View6", playPuzzle},
    {"View7", playPots},
    {"View8", playVines},
    {"View9B2", playBoards},
    {"View10", playSnakes},
};

const ActivityPlayer* playerOf(std::string_view screen) {
    for (const ActivityPlayer& p : kPlayers)
        if (p.screen == screen) return &p;
    return nullptr;
}

class Road {
public:
    explicit Road(Recorder& rec) : rec_(rec), drv_(rec.driver()) {}

    bool play() {
        rec_.comment("The start loading bar, then the title; play once it has risen.");
        if (!standBefore("MainScreen", 40.0)) return false;
        MainScreen* title = awaitScreen<MainScreen>(rec_, "the title");
        if (title == nullptr ||
            !rec_.until([&] { return title->playButton()->getOpacity() == kTitleButtonStates.ready; }, 20.0))
            return fail("the play button never turned ready");
        shot("title");
        rec_.note("Play.");
        rec_.tap(onScreen(title->playButton()));

        if (!standBefore("CharacterSelection", 40.0)) return false;
        CharacterSelection* characters = awaitScreen<CharacterSelection>(rec_, "the character choice");
        rec_.comment(
            "The characters glide from the third to the first; tap the first once the view is open.");
        if (characters == nullptr || !rec_.until(
                                         [&] {
                                             const eng::PageView* v = characters->pageView();
                                             return v->getNumberOfRunningActions() == 0 &&
                                                    v->getCurrentPageIndex() == 0 && v->isEnabled();
                                         },
                                         10.0))
            return fail("the character view never opened");
        shot("characters");
        rec_.note("The first character.");
        rec_.tap(onScreen(characters->character(1)));

        if (!standBefore("LevelScreen", 5.0)) return false;
        LevelScreen* list = awaitScreen<LevelScreen>(rec_, "the level list");
        rec_.comment("The level list glides to its top end; level 1 once it is open.");
        if (list == nullptr ||
            !rec_.until(
                [&] { return list->list()->isEnabled() && list->list()->getNumberOfRunningActions() == 0; },
                10.0))
            return fail("the level list never opened");
        shot("level_list");
        rec_.note("Level 1.");
        rec_.tap(seenPart(list->thumbnails().button(kFirstLevel), list->list()));

        for (const Level& level : kLevels) {
            const std::string screen(level.screen);
            const ActivityPlayer* player = playerOf(level.screen);
            if (player == nullptr) return ended(screen + " has no player");
            if (!standBefore(screen, 20.0)) return false;
            rec_.comment("---- " + screen + " ----");
            rec_.setShots(false);
            const bool played = player->play(rec_);
            rec_.setShots(true);
            if (!played) return fail(screen + " was not played to its end");
            reached_ += (reached_.empty() ? "" : ", ") + screen;
            if (level.number == kLastLevel) break;
            if (!leave(screen)) return false;
        }
        // The last level's own Next leads to the level list again.
        if (drv_.sceneName() != "LevelScreen" && !standBefore("LevelScreen", 10.0)) return false;
        rec_.seconds(1.0);
        shot("level_list_again");
        rec_.flush();
        return true;
    }

    const std::string& reached() const { return reached_; }
    const std::string& endedEarly() const { return ended_; }

private:
    bool ended(const std::string& why) {
        ended_ = why;
        rec_.flush();
        return true;
    }

    void shot(const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "road_%02d_%s.png", ++shots_, what.c_str());
        rec_.screenshot(name);
    }

    // Stands on the frame before `screen` comes, as a run started on it with --start does: a copy
    // of the program plays on untouched to find that frame. True at once when it is running.
    bool standBefore(const std::string& screen, double maxSeconds) {
        if (drv_.sceneName() == screen) return true;
        const int limit = int(maxSeconds * 60);
        const std::optional<std::vector<int>> frames = inCopy([&]() -> std::optional<std::vector<int>> {
            for (int f = 1; f <= limit; ++f) {
                drv_.frames(1);
                if (drv_.sceneName() == screen) return std::vector<int>{f};
            }
            return std::nullopt;
        });
        if (!frames) return fail(screen + " never came");
        rec_.frames(frames->front() - 1);
        return true;
    }

    // Next on the activity's header, unless its player has left it already; then the loading screen.
    bool leave(const std::string& screen) {
        if (drv_.sceneName() == screen) {
            ActivityFrame* activity = runningScreen<ActivityFrame>(drv_);
            if (activity == nullptr) return fail(screen + " is no activity");
            if (!rec_.until(
                    [&] {
                        return activity->nextButton()->getPosition() != kHiddenPosition &&
                               activity->nextButton()->getOpacity() == kButtonStates.ready;
                    },
                    60.0))
                return fail(screen + " never showed Next");
            shot(screen + "_complete");
            rec_.note("Next");
            rec_.tap(onScreen(activity->nextButton()));
        }
        if (drv_.sceneName() != "LoadingScreen" && !standBefore("LoadingScreen", 5.0)) return false;
        rec_.seconds(3.0);
        shot("loading");
        return true;
    }

    // The middle of the part of `n` that shows inside `view`, on the screen.
    static eng::Vec2 seenPart(const eng::Node* n, const eng::Node* view) {
        const auto worldBox = [](const eng::Node* node) {
            const eng::Rect b = node->getBoundingBox();
            const eng::Node* parent = node->getParent();
            const eng::Vec2 lo = parent->convertToWorldSpace(b.origin);
            const eng::Vec2 hi = parent->convertToWorldSpace({b.maxX(), b.maxY()});
            return eng::Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                             std::abs(hi.y - lo.y));
        };
        const eng::Rect a = worldBox(n), v = worldBox(view);
        const float x0 = std::max(a.minX(), v.minX()), x1 = std::min(a.maxX(), v.maxX());
        const float y0 = std::max(a.minY(), v.minY()), y1 = std::min(a.maxY(), v.maxY());
        return {(x0 + x1) / 2, (y0 + y1) / 2};
    }

    Recorder& rec_;
    eng::HeadlessDriver& drv_;
    int shots_ = 0;
    std::string reached_;
    std::string ended_;
};

}  // namespace

int writeWholeRoad(const WriterOptions& o) {
    Script s;
    s.file = "whole_road.script";
    s.args = "--seed " + std::to_string(o.seed);
    s.header = {"The whole game from a plain start, played by taps: the title, the first character, level 1,",
                "then every level of the level table to its end and Next through the loading screen to the",
                "next one, and after the last the level list again:"};
    s.writtenBy = "playthrough_gen whole_road --seed " + std::to_string(o.seed);
    return writeScript(o, s, [](Recorder& rec) {
        Road road(rec);
        const bool ok = road.play();
        rec.comment("Played through: " +
                    (road.reached().empty() ? std::string("no activity") : road.reached()) + ".");
        if (!road.endedEarly().empty()) rec.comment("The road ends here: " + road.endedEarly() + ".");
        return ok;
    });
}

}  // namespace playgen
