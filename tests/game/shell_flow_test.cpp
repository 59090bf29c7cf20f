// The scene map: generic changes, the named routes, the level and loading tables, the button guard
// and the Back-key map. Every screen the flow can reach is stood in for by a light scene of the
// same name, so the tests see which screen was asked for without building the real ones.
#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eng/director.h"
#include "eng/sprite.h"
#include "florimbo.h"
#include "shell/levels.h"
#include "shell/scene_flow.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "support/stand_in_screens.h"

namespace {

// The screens besides the levels' activities.
constexpr std::array<std::string_view, 7> kMenus = {
    "LevelScreen",      "MainScreen", "CharacterSelection", "LoadingScreen",
    "PopupLevelScreen", "Ad_Popup",   "LoadingScreenStart"};

// Puts every test on a plain scene called "Start" with an empty trace, then reads scene changes
// back as short strings. The flow functions only ask for a change; a test sees it once applied()
// has stepped a frame.
class FlowTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Every screen stands in, so a change shows only where it leads.
        standIns_.emplace(std::vector<std::string_view>(kMenus.begin(), kMenus.end()));
        eng::Director::get().runWithScene(eng::Scene::create("Start"));
        driver->frames(1);
        clearTrace();
    }
    void TearDown() override {
        standIns_.reset();
        GameTest::TearDown();
    }
    // The scene events of the next frame (changes apply in the frame step), as "op name fade".
    std::vector<std::string> applied() {
        driver->frames(1);
        std::vector<std::string> out;
        for (const auto& e : events("scene")) {
            std::string s = e.value("op", "") + " " + e.value("name", "");
            // to_string gives "0.500000", cut to "0.5". A change without a fade entry gets no
            // number at all, so "replace MainScreen" and "replace MainScreen 0.0" are different
            // results.
            if (e.contains("fade")) s += " " + std::to_string(e["fade"].get<double>()).substr(0, 3);
            out.push_back(s);
        }
        // Emptying the trace makes each call report only what happened since the last one. It
        // drops the other kinds of event as well, so read those before calling this.
        clearTrace();
        return out;
    }
    // Optional so that its life can start after the base SetUp() and end before the base
    // TearDown().
    std::optional<StandInScreens> standIns_;
};

using Changes = std::vector<std::string>;

// The screen names are what traces, scripts and --start know the activities by.
TEST_F(FlowTest, LevelTable) {
    // Indexed by level number. Levels start at 1, so slot 0 is null, and level 9 is the one whose
    // name does not follow the pattern.
    const std::array<const char*, 11> expected = {nullptr, "View1", "View2", "View3",   "View4", "View5",
                                                  "View6", "View7", "View8", "View9B2", "View10"};
    // Ties the table to the level count: a new level stops the build here until its name is added.
    static_assert(expected.size() == kLevelCount + 1);
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        EXPECT_STREQ(levelScreenName(level), expected[static_cast<size_t>(level)]);
        EXPECT_TRUE(openLevel(level));
        EXPECT_EQ(applied(), Changes{std::string("replace ") + expected[static_cast<size_t>(level)] + " 0.0"})
            << level;
    }
}

TEST_F(FlowTest, LevelTableIgnoresValuesThatNameNoLevel) {
    // 0 and 11 lie just outside the valid range, and the INT limits would expose a lookup that
    // does arithmetic on the level before checking it. 11 names no level here, though the loading
    // table below gives it a meaning.
    for (int level : {0, 11, 12, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(levelScreenName(level), nullptr) << level;
        EXPECT_FALSE(openLevel(level)) << level;
        EXPECT_EQ(applied(), Changes{}) << level;
    }
    EXPECT_EQ(driver->sceneName(), "Start");
}

TEST_F(FlowTest, LoadingTable) {
    struct Row {
        int level;
        const char* change;  // null: the loading screen stays
    };
    // Level 1 leads to View2, the same as level 2, and 11 leads back to the level list with a 0.5
    // s fade. Beyond those two, 2 to 10 open their own level.
    const Row rows[] = {
        {1, "replace View2 0.0"},
        {2, "replace View2 0.0"},
        {3, "replace View3 0.0"},
        {4, "replace View4 0.0"},
        {5, "replace View5 0.0"},
        {6, "replace View6 0.0"},
        {7, "replace View7 0.0"},
        {8, "replace View8 0.0"},
        {9, "replace View9B2 0.0"},
        {10, "replace View10 0.0"},
        {11, "replace LevelScreen 0.5"},
        {0, nullptr},
        {12, nullptr},
        {-4, nullptr},
        {INT_MAX, nullptr},
    };
    for (const Row& r : rows) {
        // The return value has to agree with the trace: true exactly when a change was asked for.
        EXPECT_EQ(openAfterLoading(r.level), r.change != nullptr) << r.level;
        EXPECT_EQ(applied(), r.change ? Changes{r.change} : Changes{}) << r.level;
    }
}

TEST_F(FlowTest, MissingScreenLogsOnceAndStays) {
    // Swapping in null takes the screen out of the registry and hands back its factory, which is
    // kept for the end of the test.
    ScreenFactory view4 = swapScreenFactory("View4", nullptr);
    const size_t logsBefore = logLines().size();
    EXPECT_FALSE(openLevel(4));
    EXPECT_FALSE(openAfterLoading(4));
    // Two calls, one log line each. More would mean that a single failure is reported twice on its
    // way through the layers.
    EXPECT_EQ(logLines().size(), logsBefore + 2);
    EXPECT_NE(logLines().back().find("View4"), std::string::npos);
    EXPECT_EQ(applied(), Changes{});
    EXPECT_EQ(driver->sceneName(), "Start");
    // The checks above are EXPECTs, which carry on after a failure, so the factory is put back
    // even when one of them fails.
    swapScreenFactory("View4", view4);
}

TEST_F(FlowTest, Routes) {
    struct Row {
        Route route;
        const char* change;
    };
    // Rows without a number are changes with no fade entry, which is not the same as a fade of
    // 0.0. The pushing routes stand last because nothing pops them here and the stack keeps
    // growing.
    const Row rows[] = {
        {Route::TitleFromStartLoading, "replace MainScreen"},
        {Route::CharacterChoiceFromTitle, "replace CharacterSelection 0.5"},
        {Route::LevelListFromCharacter, "replace LevelScreen 0.0"},
        {Route::TitleFromCharacterHome, "replace MainScreen 0.5"},
        {Route::CharacterFromLevelListBack, "replace CharacterSelection"},
        {Route::LoadingFromActivityNext, "replace LoadingScreen 0.5"},
        {Route::LevelListFromLastActivity, "replace LevelScreen 0.5"},
        {Route::LevelListFromAdPopupYes, "replace LevelScreen 0.0"},
        {Route::LevelListAfterLastLoading, "replace LevelScreen 0.5"},
        {Route::TitleFromCharacterBack, "push MainScreen"},
        {Route::LevelPopupFromActivity, "push PopupLevelScreen"},
        {Route::AdPopupFromActivity, "push Ad_Popup"},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(navigate(r.route));
        EXPECT_EQ(applied(), Changes{r.change}) << r.change;
        // 0.6 s outlasts the longest fade in the table, 0.5 s, so the next row does not start in
        // the middle of a transition.
        driver->seconds(0.6);  // let a fade end
        clearTrace();
    }
}

TEST_F(FlowTest, PopupPushAndPopReturnToThePausedActivity) {
    openLevel(1);
    driver->frames(2);
    ASSERT_EQ(driver->sceneName(), "View1");
    // Each round must end on View1 with one scene on the stack, since the second popup starts from
    // what the first one left.
    for (Route open : {Route::LevelPopupFromActivity, Route::AdPopupFromActivity}) {
        navigate(open);
        driver->frames(1);
        // Two scenes means the activity is still on the stack under the popup, not replaced by it.
        EXPECT_EQ(eng::Director::get().getSceneCount(), 2u);
        // Each popup has its own way back, so the closing route is chosen to match the one that
        // opened it.
        navigate(open == Route::LevelPopupFromActivity ? Route::ActivityFromPopupClose
                                                       : Route::ActivityFromAdPopupNo);
        driver->frames(1);
        EXPECT_EQ(driver->sceneName(), "View1");
        EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);
    }
}

TEST_F(FlowTest, ChoosingALevelInAPopupLetsGoOfTheActivityBelow) {
    openLevel(1);
    driver->frames(2);
    navigate(Route::LevelPopupFromActivity);
    driver->frames(1);
    // Asked for while the popup lies over View1. Replacing only the top scene would leave View1
    // underneath, so the test looks at the whole stack and not just at the running scene.
    openLevel(2);
    driver->frames(2);
    const auto& stack = eng::Director::get().sceneStack();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0]->sceneName(), "View2");
}

TEST_F(FlowTest, ReplayBuildsTheSameActivityAgain) {
    openLevel(8);
    driver->frames(2);
    // Old and new scene share the name View8, so only the pointer can tell that the activity was
    // built afresh.
    eng::Scene* before = driver->scene();
    clearTrace();
    EXPECT_TRUE(replayActivity("View8"));
    EXPECT_EQ(applied(), Changes{"replace View8 0.5"});
    // Waits out the 0.5 s fade, so that the running scene is read after the change has finished.
    driver->seconds(0.6);
    EXPECT_NE(driver->scene(), before);
}

TEST_F(FlowTest, EndApplication) {
    endApplication();
    EXPECT_TRUE(eng::Director::get().hasEnded());
    EXPECT_EQ(events("end").size(), 1u);
}

TEST_F(FlowTest, ProgramReachesScreensThroughTheRegistry) {
    EXPECT_TRUE(hasScreen("View9B2"));
    eng::Ref<eng::Scene> s = florimbo::createScreen("View9B2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sceneName(), "View9B2");
    const auto names = florimbo::screenNames();
    std::vector<std::string_view> every(kMenus.begin(), kMenus.end());
    // The level screens come from kLevels, so a level added there is checked for registration
    // without touching this test.
    for (const Level& l : kLevels) every.push_back(l.screen);
    for (std::string_view n : every) EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // An unknown name gives an empty reference, not a crash or a default screen.
    EXPECT_FALSE(florimbo::createScreen("NoSuchScreen"));
    EXPECT_FALSE(hasScreen("NoSuchScreen"));
}

// Two factories whose scenes differ in name, so the name of a made scene tells which factory ran.
eng::Ref<eng::Scene> firstProbe() { return eng::Scene::create("FirstProbe"); }
eng::Ref<eng::Scene> secondProbe() { return eng::Scene::create("SecondProbe"); }

// Each swap returns the factory it displaced, null when there was none. The last swap removes the
// probe again and leaves the registry as it was found.
TEST(ScreenRegistry, SwapAddsReplacesAndRemoves) {
    EXPECT_EQ(swapScreenFactory("RegistryProbe", &firstProbe), nullptr);
    EXPECT_TRUE(hasScreen("RegistryProbe"));
    EXPECT_EQ(swapScreenFactory("RegistryProbe", &secondProbe), &firstProbe);
    EXPECT_EQ(makeScreen("RegistryProbe")->sceneName(), "SecondProbe");
    EXPECT_EQ(swapScreenFactory("RegistryProbe", nullptr), &secondProbe);
    EXPECT_FALSE(hasScreen("RegistryProbe"));
    EXPECT_FALSE(makeScreen("RegistryProbe"));
}

TEST(BackKey, MapOfTheScreens) {
    struct Row {
        const char* screen;
        BackKeyEffect effect;
    };
    // Activities are known by their exact screen names: level 9 is View9B2, so "View9" counts as
    // unknown and has no effect, like the empty name. The two popups differ as well: Ad_Popup
    // closes itself, PopupLevelScreen ignores the key.
    const Row rows[] = {
        {"LoadingScreenStart", BackKeyEffect::None},
        {"MainScreen", BackKeyEffect::EndApplication},
        {"CharacterSelection", BackKeyEffect::PushTitle},
        {"LevelScreen", BackKeyEffect::ReplaceByCharacterChoice},
        {"LoadingScreen", BackKeyEffect::None},
        {"PopupLevelScreen", BackKeyEffect::None},
        {"Ad_Popup", BackKeyEffect::PopSelf},
        {"View1", BackKeyEffect::PushAdPopup},
        {"View9B2", BackKeyEffect::PushAdPopup},
        {"View10", BackKeyEffect::PushAdPopup},
        {"View9", BackKeyEffect::None},
        {"", BackKeyEffect::None},
    };
    for (const Row& r : rows) EXPECT_EQ(backKeyEffect(r.screen), r.effect) << r.screen;
    EXPECT_TRUE(isBackKey(6));
    EXPECT_FALSE(isBackKey(7));
}

}  // namespace
