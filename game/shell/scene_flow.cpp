#include "shell/scene_flow.h"

#include <string>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/texture.h"
#include "shell/levels.h"
#include "shell/screen_registry.h"

namespace {

constexpr const char* kTag = "florimbo";

bool isPopupScreen(std::string_view className) {
    return className == "PopupLevelScreen" || className == "Ad_Popup";
}

bool changeScene(SceneOp op, std::string_view className, float fade) {
    eng::Director& director = eng::Director::get();
    // Only the two popups ever pop, so nothing can return to a scene under any other screen: a
    // level chosen in a popup, the ad popup's Yes and Play on a title pushed over the character
    // choice let go of what was under them, before the new screen is built, so that its images
    // do not come on top of an activity nobody sees any more.
    const bool takesOver = op == SceneOp::Replace && !isPopupScreen(className);
    if (takesOver && hasScreen(className)) {
        director.dropScenesBelowTop();
        // The screen that asks never shows again either, or only frozen through its fade: what
        // only it holds lets its pixels go before the new screen decodes its own (the loading
        // screen's previews while the vine game builds, the vine game's backdrops while the
        // loading screen does). A replay builds the same screen, which takes its images over.
        const eng::Scene* leaving = director.getRunningScene();
        if (leaving != nullptr && leaving->sceneName() != className)
            eng::TextureCache::get().dropImagesOnlyHeldBy(*leaving);
    }
    eng::Ref<eng::Scene> scene = makeScreen(className);  // logs a missing screen
    if (!scene) return false;
    if (op == SceneOp::Push) {
        director.pushScene(std::move(scene), fade);
    } else if (!takesOver) {
        director.replaceScene(std::move(scene), fade);
    } else {
        // And whatever came under the top one since.
        director.replaceAllScenes(std::move(scene), fade);
    }
    return true;
}

}  // namespace

bool replaceScreen(std::string_view className, float fadeSeconds) {
    return changeScene(SceneOp::Replace, className, fadeSeconds);
}

bool pushScreen(std::string_view className, float fadeSeconds) {
    return changeScene(SceneOp::Push, className, fadeSeconds);
}

void popScreen() { eng::Director::get().popScene(); }

void endApplication() { eng::Director::get().end(); }

RouteInfo routeInfo(Route r) {
    switch (r) {
        case Route::TitleFromStartLoading:
            return {SceneOp::Replace, "MainScreen", kNoTransition};
        case Route::CharacterChoiceFromTitle:
            return {SceneOp::Replace, "CharacterSelection", 0.5f};
        case Route::LevelListFromCharacter:
            return {SceneOp::Replace, "LevelScreen", 0.f};
        case Route::TitleFromCharacterHome:
            return {SceneOp::Replace, "MainScreen", 0.5f};
        case Route::TitleFromCharacterBack:
            return {SceneOp::Push, "MainScreen", kNoTransition};
        case Route::CharacterFromLevelListBack:
            return {SceneOp::Replace, "CharacterSelection", kNoTransition};
        case Route::LevelPopupFromActivity:
            return {SceneOp::Push, "PopupLevelScreen", kNoTransition};
        case Route::AdPopupFromActivity:
            return {SceneOp::Push, "Ad_Popup", kNoTransition};
        case Route::LoadingFromActivityNext:
            return {SceneOp::Replace, "LoadingScreen", 0.5f};
        case Route::LevelListFromLastActivity:
            return {SceneOp::Replace, "LevelScreen", 0.5f};
        case Route::ActivityFromPopupClose:
            return {SceneOp::Pop, nullptr, kNoTransition};
        case Route::ActivityFromAdPopupNo:
            return {SceneOp::Pop, nullptr, kNoTransition};
        case Route::LevelListFromAdPopupYes:
            return {SceneOp::Replace, "LevelScreen", 0.f};
        case Route::LevelListAfterLastLoading:
            return {SceneOp::Replace, "LevelScreen", 0.5f};
    }
    // Reached only when r holds a value outside the named routes, for instance after a cast;
    // navigate would then pop the running scene.
    return {SceneOp::Pop, nullptr, kNoTransition};
}

bool navigate(Route r) {
    const RouteInfo info = routeInfo(r);
    // A pop carries a null screen name, and building a string_view from a null pointer is
    // undefined, so this branch has to come before changeScene.
    if (info.op == SceneOp::Pop) {
        popScreen();
        return true;
    }
    return changeScene(info.op, info.screen, info.fade);
}

bool replayActivity(std::string_view activityClass) { return replaceScreen(activityClass, 0.5f); }

const char* levelScreenName(int levelNo) {
    // Screen names are string literals, so their views end in a terminating zero.
    return isLevel(levelNo) ? levelInfo(levelNo).screen.data() : nullptr;
}

bool openLevel(int levelNo, float fadeSeconds) {
    const char* screen = levelScreenName(levelNo);
    if (screen == nullptr) {
        eng::logf(eng::LogPriority::Debug, kTag, "level %d names no activity; staying", levelNo);
        return false;
    }
    return replaceScreen(screen, fadeSeconds);
}

const char* afterLoadingScreenName(int levelNo) {
    // Level 1's Next leads to level 2; LEVEL_NO 1 here (a loading screen started on its own) opens
    // level 2 as well.
    if (levelNo == kFirstLevel) return levelScreenName(kFirstLevel + 1);
    if (isLevel(levelNo)) return levelScreenName(levelNo);
    if (levelNo == kAfterLastLevel) return "LevelScreen";
    return nullptr;
}

float afterLoadingFade(int levelNo) { return levelNo == kAfterLastLevel ? 0.5f : 0.f; }

bool openAfterLoading(int levelNo) {
    const char* screen = afterLoadingScreenName(levelNo);
    if (screen == nullptr) {
        eng::logf(eng::LogPriority::Debug, kTag, "loading done for level %d: nothing to open", levelNo);
        return false;
    }
    return replaceScreen(screen, afterLoadingFade(levelNo));
}

bool isBackKey(int keyCode) { return keyCode == eng::keys::kBack; }

bool isActivityScreen(std::string_view screenClass) { return levelOfScreen(screenClass) != 0; }

BackKeyEffect backKeyEffect(std::string_view screenClass) {
    if (screenClass == "MainScreen") return BackKeyEffect::EndApplication;
    if (screenClass == "CharacterSelection") return BackKeyEffect::PushTitle;
    if (screenClass == "LevelScreen") return BackKeyEffect::ReplaceByCharacterChoice;
    if (screenClass == "Ad_Popup") return BackKeyEffect::PopSelf;
    if (isActivityScreen(screenClass)) return BackKeyEffect::PushAdPopup;
    return BackKeyEffect::None;
}
