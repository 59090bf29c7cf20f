// Every screen built on a pack where one of the files it reads is missing, empty or garbage, one
// file of each kind in turn: the screen still comes up without a crash, the damage is reported as
// an asset error naming that file and nothing else, and the Back key still does what it does.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/label.h"
#include "eng/texture.h"
#include "shell/levels.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

// The menus in the order of the road, then every level's activity.
std::vector<std::string> screensToDamage() {
    std::vector<std::string> out = {
        "LoadingScreenStart", "MainScreen", "CharacterSelection", "LevelScreen", "LoadingScreen",
        "PopupLevelScreen",   "Ad_Popup"};
    for (const Level& l : kLevels) out.push_back(std::string(l.screen));
    return out;
}
const std::vector<std::string> kScreens = screensToDamage();
// The popups are opened over an activity, as in the game.
bool isPopup(std::string_view s) { return s == "PopupLevelScreen" || s == "Ad_Popup"; }

enum class Damage { Missing, Empty, Garbage };
const char* damageName(Damage d) {
    return d == Damage::Missing ? "missing" : d == Damage::Empty ? "empty" : "garbage";
}

std::set<std::string>& resolvedNames() {
    static std::set<std::string> s;
    return s;
}
void recordName(std::string_view name) { resolvedNames().emplace(name); }

std::string kindOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

class BrokenPackTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // A pack of links to the real files, so one file at a time can be swapped for a bad one.
        pack_ = fs::path(dataDir()) / "pack";
        const fs::path real = FLORIMBO_ASSET_DIR;
        fs::create_directories(pack_);
        for (const auto& e : fs::recursive_directory_iterator(real)) {
            const fs::path rel = fs::relative(e.path(), real);
            if (e.is_directory())
                fs::create_directories(pack_ / rel);
            else
                fs::create_symlink(e.path(), pack_ / rel);
        }
        eng::Assets::setRoot(pack_.string());
    }
    void TearDown() override {
        eng::Assets::setResolveObserver(nullptr);
        eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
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

    // Builds the screen afresh (over the bath for a popup) and runs it for a few seconds.
    bool open(const std::string& screen) {
        forgetEverythingLoaded();
        clearTrace();
        if (isPopup(screen)) {
            if (startScreen("View1") == nullptr) return false;
            driver->seconds(0.5);
            pushScreen(screen);
            driver->frames(2);
        } else if (startScreen(screen) == nullptr) {
            return false;
        }
        driver->seconds(3.0);
        return driver->sceneName() == screen;
    }

    void damage(const std::string& name, Damage d) {
        const fs::path p = pack_ / name;
        fs::remove(p);
        if (d == Damage::Missing) return;
        std::ofstream f(p, std::ios::binary);
        if (d == Damage::Garbage)
            for (int i = 0; i < 4096; ++i) f.put(char((i * 7919 + 13) & 0xff));
    }
    void repair(const std::string& name) {
        fs::remove(pack_ / name);
        fs::create_symlink(fs::path(FLORIMBO_ASSET_DIR) / name, pack_ / name);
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

    fs::path pack_;
};

TEST_F(BrokenPackTest, EveryScreenSurvivesABadFileOfEachKind) {
    int screens = 0;
    for (const std::string& screen : kScreens) {
        if (!hasScreen(screen)) continue;
        ++screens;
        SCOPED_TRACE(screen);
        // The files the screen reads, from a clean run.
        resolvedNames().clear();
        eng::Assets::setResolveObserver(&recordName);
        ASSERT_TRUE(open(screen));
        eng::Assets::setResolveObserver(nullptr);
        EXPECT_TRUE(events("asset-error").empty()) << "the clean pack has errors";
        // One file of each kind, the first in name order (so a run is repeatable).
        std::map<std::string, std::string> sample;
        for (const std::string& name : resolvedNames())
            if (fs::exists(pack_ / name) && !kindOf(name).empty()) sample.emplace(kindOf(name), name);
        ASSERT_FALSE(sample.empty());

        for (const auto& [kind, name] : sample) {
            for (Damage d : {Damage::Missing, Damage::Empty, Damage::Garbage}) {
                SCOPED_TRACE(name + " " + damageName(d));
                damage(name, d);
                ASSERT_TRUE(open(screen)) << "the screen did not come up";
                const auto errors = events("asset-error");
                EXPECT_FALSE(errors.empty()) << "no asset error for the bad file";
                for (const auto& e : errors) EXPECT_EQ(e.value("file", ""), name);
                expectBackAnswers(screen);
                repair(name);
            }
        }
    }
    EXPECT_GE(screens, 3);
}

}  // namespace
