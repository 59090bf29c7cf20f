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

}  // namespace
