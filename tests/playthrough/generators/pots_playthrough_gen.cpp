// The pot game lost once and then won, by taps: three pots hopped into the first ledge, Replay,
// then each stage climbed to the top. The way up is searched in the running game itself: each
// hop (left or right, after a few frames) is tried in a copy of the program (lookahead.h), which
// plays it and the hops after it on until the pot breaks or reaches the top, so the course, the
// obstacles' motions and the collisions are the game's own, whatever the seed drew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "activities/arcade/pot_jumps.h"
#include "lookahead.h"
#include "toolkit/generator_class2.h"
#include "writers.h"

namespace playgen {

namespace {

// Where a child taps to hop: well inside the left and the right half of the screen.
constexpr eng::Vec2 kTapLeft{200.f, 300.f};
constexpr eng::Vec2 kTapRight{568.f, 300.f};
// Frames from one hop's tap to the next one's, the likeliest first.
constexpr int kGaps[] = {30, 24, 36, 18, 42, 48};
constexpr int kMaxHops = 120;
constexpr long kProbesPerStage = 60000;
// A pot this high on the layer has left the screen: a child would not hop it there.
constexpr float kOutOfSightY = 1000.f;

enum class Outcome { Going, Lost, Reached };

// The climb of one stage, searched from where the game stands.
class Climb {
public:
    Climb(View7& game, eng::HeadlessDriver& drv, SharedSeen& seen)
        : game_(game), drv_(drv), seen_(seen), lives_(game.lives()) {}

    // Pairs (frames to the next hop's tap, 1 for left) from here to the top, or nullopt.
    std::optional<std::vector<int>> search(int depth) {
        if (depth > kMaxHops || !seen_.insert(key()) || seen_.countProbe() > kProbesPerStage)
            return std::nullopt;
        const bool preferLeft = game_.pot()->getPositionX() > freeLane();
        for (const int gap : kGaps) {
            for (const bool left : {preferLeft, !preferLeft}) {
                std::optional<std::vector<int>> way = inCopy([&]() -> std::optional<std::vector<int>> {
                    const Outcome o = hop(left, gap);
                    if (o == Outcome::Lost) return std::nullopt;
                    std::optional<std::vector<int>> rest =
                        o == Outcome::Reached ? std::vector<int>{} : search(depth + 1);
                    if (rest) rest->insert(rest->begin(), {gap, left ? 1 : 0});
                    return rest;
                });
                if (way) return way;
            }
        }
        return std::nullopt;
    }

    // A hop's tap and the frames up to the next tap, watching every frame.
    Outcome hop(bool left, int gap) {
        drv_.tap(left ? kTapLeft : kTapRight);
        frames_ += 2;
        for (int f = 2;; ++f) {
            if (game_.lives() < lives_) return Outcome::Lost;
            if (!game_.playing()) return Outcome::Reached;
            if (game_.potOnLayer().y > kOutOfSightY) return Outcome::Lost;
            if (f >= gap) return Outcome::Going;
            drv_.frames(1);
            ++frames_;
        }
    }

private:
    // Where the pot stands and moves, coarsely: two searches that meet there go the same way.
    uint64_t key() const {
        const eng::Vec2 p = game_.pot()->getPosition();
        const auto q = [](float v, float step) { return uint64_t(int64_t(std::lround(v / step)) & 0xffff); };
        return q(float(frames_), 3) | q(p.x, 6) << 16 | q(p.y, 12) << 32 |
               q(game_.world()->getPositionY(), 25) << 48;
    }

    // The middle of the widest gap between the obstacles just above the pot, on the course.
    float freeLane() const {
        const eng::Rect pot = game_.pot()->getBoundingBox();
        const float width = game_.world()->getContentSize().width;
        std::vector<std::pair<float, float>> blocked;
        for (int i = 0; i < View7::kObstacles; ++i) {
            const eng::Rect box = game_.obstacle(game_.stage(), i)->getBoundingBox();
            const float above = box.midY() - pot.midY();
            if (above < -60.f || above > 300.f) continue;
            blocked.emplace_back(box.minX() - pot.size.width / 2, box.maxX() + pot.size.width / 2);
        }
        std::sort(blocked.begin(), blocked.end());
        blocked.emplace_back(width, width);
        float from = 0.f, best = -1.f, lane = width / 2;
        for (const auto& [lo, hi] : blocked) {
            if (lo - from > best) {
                best = lo - from;
                lane = (from + std::min(lo, width)) / 2;
            }
            from = std::max(from, hi);
        }
        return lane;
    }

    View7& game_;
    eng::HeadlessDriver& drv_;
    SharedSeen& seen_;
    const int lives_;
    long frames_ = 0;
};

bool fail(const std::string& why) {
    std::fprintf(stderr, "playthrough_gen: pot game: %s\n", why.c_str());
    return false;
}

}  // namespace

bool playPots(Recorder& rec) {
    View7* game = awaitScreen<View7>(rec, "the pot game (View7)");
    if (game == nullptr) return false;
    auto ready = [&] { return !game->contentLocked() && game->playing() && game->pot()->isVisible(); };
    auto popupReady = [&] { return !game->contentLocked() && game->popup().backdrop()->getOpacity() != 0; };

    rec.comment("The intro: the course scrolls from the goal down to the start.");
    rec.seconds(1.0);
    rec.screenshot("pots_1_intro.png");

    for (int pot = 1; pot <= View7::kLives; ++pot) {
        if (!rec.until(ready, 10.0)) return fail("pot " + std::to_string(pot) + " never came");
        rec.frames(4);
        rec.comment("Pot " + std::to_string(pot) + ": hops to the left into the first ledge.");
        const int lives = game->lives();
        for (int hop = 0; game->lives() == lives; ++hop) {
            if (hop == 12) return fail("the pot never broke on the left");
            rec.tap(kTapLeft);
            rec.until([&] { return game->lives() != lives; }, 28.0 / 60.0);
        }
        if (pot == 1) {
            rec.frames(1);
            rec.screenshot("pots_2_broken.png");
        }
    }
    rec.comment("The failed popup opens; Replay.");
    if (!rec.until(popupReady, 5.0)) return fail("the failed popup never opened");
    rec.frames(10);
    rec.screenshot("pots_3_failed.png");
    rec.tap(onScreen(game->popup().replayButton()));

    SharedSeen seen;
    for (int stage = 1; stage <= View7::kStages; ++stage) {
        if (!rec.until([&] { return ready() && game->stage() == stage; }, 10.0))
            return fail("stage " + std::to_string(stage) + " never opened");
        rec.frames(4);
        rec.comment("Stage " + std::to_string(stage) + ".");
        seen.clear();
        Climb search(*game, rec.driver(), seen);
        const std::optional<std::vector<int>> way = search.search(0);
        if (!way) return fail("no way up found for stage " + std::to_string(stage));
        const size_t hops = way->size() / 2;
        for (size_t h = 0; h < hops; ++h) {
            if (stage == 2 && h == hops / 2) rec.screenshot("pots_4_stage2_obstacles.png");
            const int gap = (*way)[2 * h];
            rec.tap((*way)[2 * h + 1] != 0 ? kTapLeft : kTapRight);
            if (h + 1 < hops) rec.frames(gap - 2);
        }
        if (!rec.until([&] { return !game->playing(); }, 1.0) || game->lives() != View7::kLives)
            return fail("the way found for stage " + std::to_string(stage) + " does not reach the top");
        if (stage == View7::kStages) {
            rec.frames(10);
            rec.screenshot("pots_5_stage5_top.png");
        }
        if (!rec.until(popupReady, 5.0)) return fail("the complete popup never opened");
        rec.frames(10);
        if (stage == 1) rec.screenshot("pots_6_complete_popup.png");
        rec.tap(onScreen(game->popup().nextButton()));
    }
    rec.comment("The celebration, and the Next button 4 s later.");
    if (!rec.until([&] { return game->nextButton()->getPosition() != kHiddenPosition; }, 10.0))
        return fail("Next never came");
    rec.seconds(0.5);
    rec.screenshot("pots_7_complete.png");
    rec.flush();
    return true;
}

int writePotsPlaythrough(const WriterOptions& o) {
    Script s;
    s.file = "pots_playthrough.script";
    s.args = "--start View7 --seed " + std::to_string(o.seed);
    s.header = {"The pot game: three pots lost on stage 1, Replay, then the five stages won, by taps; taps",
                "left of the middle hop left, right of it right. The obstacles' motions come from the seed:"};
    s.writtenBy = "playthrough_gen pots_playthrough --seed " + std::to_string(o.seed);
    return writeScript(o, s, playPots);
}

}  // namespace playgen
