// The normal road played by taps alone from a plain start: the loading bar, the title, the
// character choice, the level list and the bath; then a second run on the same save file, and the
// way back with the Back key.
#include <gtest/gtest.h>

#include <string>

#include "eng/director.h"
#include "eng/store.h"
#include "menus/character_selection.h"
#include "menus/level_screen.h"
#include "menus/main_screen.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

class NormalRoadTest : public GameTest {
protected:
    template <class Screen>
    Screen* top() const {
        eng::Scene* s = driver->scene();
        if (s == nullptr || s->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<Screen*>(s->getChildren().front().get());
    }
    // Waits until the named screen is on top and its fade is over.
    bool reach(const std::string& name, double maxSeconds) {
        return driver->runUntil(
            [&] { return driver->sceneName() == name && !eng::Director::get().isInTransition(); },
            maxSeconds);
    }
    static eng::Vec2 centreOf(const eng::Node* n) { return n->convertToWorldSpace(Gen.GetCenter(n)); }
    static int stored(int level) { return eng::Store::get().getInt("LevelPlay" + std::to_string(level), 0); }

    // From a fresh launch to the level list with the given character, by taps and swipes only.
    void walkToLevelList(int character) {
        launch({});
        ASSERT_TRUE(reach("MainScreen", 20)) << driver->sceneName();
        driver->seconds(2.5);  // play has risen
        driver->tap(centreOf(top<MainScreen>()->playButton()));
        ASSERT_TRUE(reach("CharacterSelection", 3)) << driver->sceneName();
        driver->seconds(2.4);  // the glide is over
        for (int page = 1; page < character; ++page) {
            driver->drag({600, 400}, {150, 400}, 0.3);
            driver->seconds(0.5);
        }
        CharacterSelection* chooser = top<CharacterSelection>();
        ASSERT_EQ(chooser->pageView()->getCurrentPageIndex(), character - 1);
        driver->tap(centreOf(chooser->character(character)));
        ASSERT_TRUE(reach("LevelScreen", 1)) << driver->sceneName();
        EXPECT_EQ(RSCENENO, character);
        driver->seconds(2.6);  // the list has glided to the top and opened
    }

    // A new run of the program on the same data folder.
    void relaunchOnTheSameSave() {
        GameApplication::destroy();
        eng::Director::get().reset();
        eng::Store::get().clearMemory();
        eng::Store::get().open(dataDir());
        resetGlobalsForTests();
        setSurface({768, 1024});
        clearTrace();
    }
};

TEST_F(NormalRoadTest, TapsLeadFromAPlainStartToTheBathWithTheChosenCharacter) {
    walkToLevelList(2);
    LevelScreen* list = top<LevelScreen>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->thumbnails().level(1).newTag->isVisible());
    driver->tap(centreOf(list->thumbnails().button(1)));
    ASSERT_TRUE(reach("View1", 1)) << driver->sceneName();
    EXPECT_EQ(LEVEL_NO, 1);
    // Character 2's pictures, not another's.
    EXPECT_NE(image("V1Char21.png"), nullptr);
    EXPECT_EQ(image("V1Char11.png"), nullptr);
    EXPECT_EQ(image("V1Char31.png"), nullptr);
    EXPECT_EQ(stored(1), 1);
    EXPECT_EQ(eng::Director::get().getSceneCount(), 1u);

    // The next run reads the count back: level 1 has no new tag any more, level 2 still has one.
    relaunchOnTheSameSave();
    walkToLevelList(1);
    list = top<LevelScreen>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LevelValue[1], 1);
    EXPECT_FALSE(list->thumbnails().level(1).newTag->isVisible());
    EXPECT_TRUE(list->thumbnails().level(2).newTag->isVisible());

    // And back by the Back key: the list gives way to the character choice, which pushes the title.
    driver->keyBack();
    ASSERT_TRUE(reach("CharacterSelection", 1));
    driver->seconds(0.5);
    driver->keyBack();
    ASSERT_TRUE(reach("MainScreen", 1));
    EXPECT_EQ(eng::Director::get().getSceneCount(), 2u);
    EXPECT_EQ(stored(1), 1);
}

// Every activity that is built opens from the list by a tap on its thumbnail (the list scrolled by
// the finger where needed); the others leave the list where it is.
TEST_F(NormalRoadTest, EveryBuiltActivityOpensFromTheLevelListByATap) {
    for (const Level& l : kLevels) {
        const int level = l.number;
        const std::string activity(l.screen);
        SCOPED_TRACE(activity);
        TearDown();
        SetUp();
        RSCENENO = 1 + level % 3;
        ASSERT_NE(startScreen("LevelScreen"), nullptr);
        driver->seconds(2.6);
        LevelScreen* list = top<LevelScreen>();
        auto centre = [&] { return centreOf(list->thumbnails().button(level)); };
        // Up by the finger, which stops before it lifts, until the thumbnail is in view.
        for (int i = 0; i < 12 && !list->list()->hitTest(centre()); ++i) {
            driver->press({384, 200});
            for (int f = 1; f <= 10; ++f) driver->move({384, 200.f + 20.f * float(f)});
            driver->seconds(0.2);
            driver->release({384, 400});
            driver->seconds(0.5);
        }
        ASSERT_TRUE(list->list()->hitTest(centre()));
        driver->tap(centre());
        if (!hasScreen(activity)) {
            driver->frames(2);
            EXPECT_EQ(driver->sceneName(), "LevelScreen");
            continue;
        }
        ASSERT_TRUE(reach(activity, 1)) << driver->sceneName();
        EXPECT_EQ(LEVEL_NO, level);
        EXPECT_EQ(stored(level), 1);
        driver->seconds(1.0);  // it runs
        EXPECT_EQ(driver->sceneName(), activity);
    }
}

}  // namespace
