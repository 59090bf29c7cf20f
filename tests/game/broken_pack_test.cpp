// Every screen played on a pack where one of the files it reads at any time of its play is
// missing, empty, cut short, garbage, or an image of an absurd size, one file at a time: the game
// never crashes, the damage is reported as an asset error naming that file and nothing else, an
// image of an absurd size moves nothing else on the screen, and the Back key still does what it
// does.
//
// The files come from a clean play of the screen with the resolve observer on: its play-through
// script when it has one (tests/playthrough/scripts), else its first twelve seconds. Each damaged
// run replays the same play up to two seconds past the moment the file was first read.
//
// In CI a deterministic sample runs: the three damages of the first file of each kind (in name
// order) among those read in the opening seconds, then kEarlyFilesInCi more of those and
// kLateFilesInCi of the files first read later, spread evenly over the name-ordered lists, one
// damage each, the kinds taken in turn. The whole table (every file a screen reads, every damage)
// runs with FLORIMBO_BROKEN_PACK_FULL=1 (scripts/broken_packs.sh).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/desktop_host.h"
#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/label.h"
#include "eng/random.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "support/damaged_pack.h"
#include "support/game_fixture.h"
#include "support/script_play.h"

namespace {

namespace fs = std::filesystem;
using damaged_pack::Damage;

constexpr double kOpening = 3.0;  // seconds a screen gets to come up
constexpr double kAfterFirstRead = 2.0;
constexpr double kIdlePlay = 12.0;  // the play of a screen without a script
constexpr int kEarlyFilesInCi = 10;
constexpr int kLateFilesInCi = 3;

bool fullTable() {
    const char* e = std::getenv("FLORIMBO_BROKEN_PACK_FULL");
    return e != nullptr && std::string(e) == "1";
}

// The menus in the order of the road, then every level's activity.
std::vector<std::string> screensToDamage() {
    std::vector<std::string> out = {
        "LoadingScreenStart", "MainScreen", "CharacterSelection", "LevelScreen", "LoadingScreen",
        "PopupLevelScreen",   "Ad_Popup"};
    for (const Level& l : kLevels) out.push_back(std::string(l.screen));
    return out;
}
// The popups are opened over an activity, as in the game.
bool isPopup(std::string_view s) { return s == "PopupLevelScreen" || s == "Ad_Popup"; }

std::map<std::string, double>& firstReads() {
    static std::map<std::string, double> m;
    return m;
}
const eng::HeadlessDriver* gClock = nullptr;
double gStartedAt = 0;
void recordName(std::string_view name) {
    firstReads().emplace(std::string(name), gClock != nullptr ? gClock->time() - gStartedAt : 0.0);
}

std::string kindOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The screen's play: its own play-through script, the first one that starts on it.
const script_play::Script* scriptFor(const std::string& screen) {
    static const std::vector<script_play::Script> all = script_play::loadAll(FLORIMBO_PLAY_SCRIPTS);
    if (isPopup(screen)) return nullptr;
    for (const auto& s : all)
        if (s.start == screen) return &s;
    return nullptr;
}

struct Case {
    std::string file;
    Damage damage;
    double until;  // seconds of play from the start
};

class BrokenPackTest : public GameTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        pack_ = std::make_unique<damaged_pack::Pack>(fs::path(dataDir()) / "pack");
    }
    void TearDown() override {
        eng::Assets::setResolveObserver(nullptr);
        gClock = nullptr;
        pack_.reset();
        forgetEverythingLoaded();
        GameTest::TearDown();
    }

    static void forgetEverythingLoaded() {
        eng::Director::get().reset();
        eng::TextureCache::get().clear();
        eng::Label::releaseFonts();
        eng::Audio::get().uncacheAll();
        eng::Assets::forgetReported();
    }

    // Builds the screen afresh (over the bath for a popup) and lets it come up; the places of
    // what it shows after the opening go to `layout`. False when it does not come up.
    bool open(const std::string& screen, std::vector<damaged_pack::Place>* layout) {
        forgetEverythingLoaded();
        clearTrace();
        // Every run starts as the first did: no save, the globals and the host stand-in afresh.
        eng::Store::get().clearMemory();
        const fs::path save = fs::path(dataDir()) / ("run" + std::to_string(runs_++));
        fs::create_directories(save);
        eng::Store::get().open(save.string());
        resetGlobalsForTests();
        uninstallDesktopHost();
        installDesktopHost(DesktopHostOptions{});
        const script_play::Script* s = scriptFor(screen);
        RSCENENO = s != nullptr && s->character > 0 ? s->character : 1;
        if (s != nullptr && s->level > 0) LEVEL_NO = s->level;
        eng::Random::shared().seed(s != nullptr && s->seeded ? s->seed : kSeed);
        gStartedAt = driver->time();
        if (isPopup(screen)) {
            if (startScreen("View1") == nullptr) return false;
            driver->seconds(0.5);
            pushScreen(screen);
            driver->frames(2);
        } else if (startScreen(screen) == nullptr) {
            return false;
        }
        if (s == nullptr) driver->seconds(kOpening);
        const bool up = driver->sceneName() == screen;
        if (layout != nullptr && s == nullptr)
            *layout = damaged_pack::layoutOf(eng::Director::get().getRunningScene());
        return up;
    }
    // Plays on from the opening until `until` seconds from the start.
    void playUntil(const std::string& screen, double until, std::vector<damaged_pack::Place>* layout) {
        const script_play::Script* s = scriptFor(screen);
        if (s == nullptr) {
            driver->seconds(std::max(0.0, until - (driver->time() - gStartedAt)));
            return;
        }
        // The layout before the first input (what the input then hits may rightly differ: a
        // huge button catches every tap), then the rest of the play.
        script_play::play(*s, *driver, gStartedAt + std::min({until, kOpening, s->firstInputAt}));
        if (layout != nullptr) *layout = damaged_pack::layoutOf(eng::Director::get().getRunningScene());
        script_play::play(*s, *driver, gStartedAt + until);
    }

    // What the Back key must do on the screen, seen in the trace.
    void expectBackAnswers(const std::string& screen) {
        clearTrace();
        driver->keyBack();
        driver->seconds(0.5);
        std::string want;
        switch (backKeyEffect(screen)) {
            case BackKeyEffect::EndApplication:
                EXPECT_FALSE(events("end").empty()) << "Back did not end the game";
                return;
            case BackKeyEffect::PushTitle:
                want = "push MainScreen";
                break;
            case BackKeyEffect::ReplaceByCharacterChoice:
                want = "replace CharacterSelection";
                break;
            case BackKeyEffect::PopSelf:
                want = "pop View1";
                break;
            case BackKeyEffect::PushAdPopup:
                want = "push Ad_Popup";
                break;
            case BackKeyEffect::None:
                EXPECT_EQ(driver->sceneName(), screen);
                return;
        }
        // Screens still to come log instead of changing the scene.
        const std::string target = want.substr(want.find(' ') + 1);
        if (!hasScreen(target)) return;
        const auto changes = sceneChanges();
        EXPECT_NE(std::find(changes.begin(), changes.end(), want), changes.end()) << "Back: wanted " << want;
    }

    // The cases of the table for the files the clean play read, with when each was first read.
    std::vector<Case> casesFor(const std::map<std::string, double>& files, double playLength) const {
        std::vector<std::string> early, late;
        for (const auto& [name, at] : files) (at <= kOpening ? early : late).push_back(name);
        const bool full = fullTable();
        auto spread = [](std::vector<std::string>& list, int n) {
            if (int(list.size()) <= n) return;
            std::vector<std::string> picked;
            for (int i = 0; i < n; ++i) picked.push_back(list[size_t(i) * list.size() / size_t(n)]);
            list = picked;
        };
        const std::vector<std::string> allEarly = early;
        if (!full) {
            spread(early, kEarlyFilesInCi);
            spread(late, kLateFilesInCi);
        }
        auto until = [&](const std::string& name) {
            const double at = files.at(name);
            return at <= kOpening ? kOpening : std::min(at + kAfterFirstRead, playLength);
        };
        std::vector<Case> out;
        // The first file of each kind, in name order, with the damages the test always had.
        std::set<std::string> kinds;
        for (const std::string& name : allEarly)
            if (kinds.insert(kindOf(name)).second)
                for (Damage d : {Damage::Missing, Damage::Empty, Damage::Garbage})
                    out.push_back({name, d, kOpening});
        int turn = 0;
        for (const auto* list : {&early, &late})
            for (const std::string& name : *list) {
                if (full) {
                    for (Damage d : damaged_pack::kAllDamages) out.push_back({name, d, until(name)});
                    continue;
                }
                out.push_back(
                    {name, damaged_pack::kAllDamages[size_t(turn++) % std::size(damaged_pack::kAllDamages)],
                     until(name)});
            }
        return out;
    }

    std::unique_ptr<damaged_pack::Pack> pack_;
    int runs_ = 0;
};

TEST_P(BrokenPackTest, EveryFileItReadsDamagedInTurn) {
    const std::string screen = GetParam();
    if (!hasScreen(screen)) GTEST_SKIP() << "no such screen yet";
    const script_play::Script* script = scriptFor(screen);
    const double playLength = script != nullptr ? 1e9 : kIdlePlay;

    // The clean play: the files it reads and when, and what the screen shows after its opening.
    firstReads().clear();
    gClock = driver.get();
    eng::Assets::setResolveObserver(&recordName);
    std::vector<damaged_pack::Place> cleanLayout;
    ASSERT_TRUE(open(screen, &cleanLayout)) << "the clean pack does not bring the screen up";
    playUntil(screen, playLength, &cleanLayout);
    const double cleanLength = driver->time() - gStartedAt;
    eng::Assets::setResolveObserver(nullptr);
    EXPECT_TRUE(events("asset-error").empty()) << "the clean pack has errors";
    std::map<std::string, double> files;
    for (const auto& [name, at] : firstReads())
        if (pack_->has(name) && !kindOf(name).empty()) files.emplace(name, at);
    ASSERT_FALSE(files.empty());

    for (const Case& c : casesFor(files, cleanLength)) {
        SCOPED_TRACE(c.file + " " + damaged_pack::nameOf(c.damage) + " until " + std::to_string(c.until) +
                     " s");
        pack_->damage(c.file, c.damage);
        std::vector<damaged_pack::Place> layout;
        ASSERT_TRUE(open(screen, &layout)) << "the screen did not come up";
        playUntil(screen, c.until, &layout);
        const auto errors = events("asset-error");
        // A reduced copy that is missing is made from its full image without a word.
        const bool reducedCopy = c.file.rfind("reduced/", 0) == 0;
        if (c.damage == Damage::Missing && reducedCopy) {
            EXPECT_TRUE(errors.empty()) << "an asset error for a reduced copy the engine can make";
        } else if (c.damage == Damage::Missing) {
            EXPECT_FALSE(errors.empty()) << "no asset error for the missing file";
        }
        // A damaged file may also name files that are not there (an atlas cut short names a
        // page that does not exist) or its own reduced copies, which no longer fit it; nothing
        // else may fail.
        const auto copyOfDamaged = [&](const std::string& named) {
            return named.rfind("reduced/", 0) == 0 && named.size() > c.file.size() &&
                   named.compare(named.size() - c.file.size() - 1, std::string::npos, "/" + c.file) == 0;
        };
        for (const auto& e : errors) {
            const std::string named = e.value("file", "");
            EXPECT_TRUE(named == c.file || copyOfDamaged(named) || !pack_->has(named))
                << "an error for " << named;
        }
        // An image of the wrong size is drawn at its own size, but nothing else moves for it.
        if (c.damage == Damage::Tiny || c.damage == Damage::Huge) {
            std::vector<damaged_pack::Place> want;
            for (const auto& p : cleanLayout)
                if (p.key.rfind(c.file + "#", 0) != 0) want.push_back(p);
            std::vector<damaged_pack::Place> got;
            for (const auto& p : layout)
                if (p.key.rfind(c.file + "#", 0) != 0) got.push_back(p);
            EXPECT_EQ(damaged_pack::moved(want, got), std::vector<std::string>{});
        }
        if (c.until <= kOpening && driver->sceneName() == screen) expectBackAnswers(screen);
        pack_->repair(c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BrokenPackTest, ::testing::ValuesIn(screensToDamage()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
