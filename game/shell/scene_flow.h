// Every scene change of the game: the generic replace/push/pop helpers, the named routes between
// screens with their transitions, the level and loading tables and the Back-key map. Screens are
// reached by class name through the screen registry, so a screen that does not exist logs one line
// and leaves the stack as it is.
#pragma once

#include <string_view>

// A negative fade means no transition; 0 still goes through a fade that ends at once.
inline constexpr float kNoTransition = -1.f;

// ---- generic changes (false, with a log line, when the screen does not exist) ----
bool replaceScreen(std::string_view className, float fadeSeconds = kNoTransition);
bool pushScreen(std::string_view className, float fadeSeconds = kNoTransition);
void popScreen();
void endApplication();

// ---- the map between screens ----
enum class Route {
    TitleFromStartLoading,       // LoadingScreenStart bar full: replace MainScreen
    CharacterChoiceFromTitle,    // MainScreen play: replace CharacterSelection, fade 0.5
    LevelListFromCharacter,      // a character chosen: replace LevelScreen, fade 0
    TitleFromCharacterHome,      // CharacterSelection home: replace MainScreen, fade 0.5
    TitleFromCharacterBack,      // CharacterSelection Back: push MainScreen
    CharacterFromLevelListBack,  // LevelScreen Back: replace CharacterSelection
    LevelPopupFromActivity,      // Game button: push PopupLevelScreen
    AdPopupFromActivity,         // Level button or Back: push Ad_Popup
    LoadingFromActivityNext,     // Next (View1..View9B2, and the result popups of View8, View9B2): replace
                                 // LoadingScreen, fade 0.5
    LevelListFromLastActivity,   // View10's result Next: replace LevelScreen, fade 0.5
    ActivityFromPopupClose,      // PopupLevelScreen close: pop
    ActivityFromAdPopupNo,       // Ad_Popup No or Back: pop
    LevelListFromAdPopupYes,     // Ad_Popup Yes: replace LevelScreen, fade 0
    LevelListAfterLastLoading,   // LoadingScreen done after the last level: replace LevelScreen, fade 0.5
};

enum class SceneOp { Replace, Push, Pop };

struct RouteInfo {
    SceneOp op;
    const char* screen;  // null for a pop
    float fade;          // kNoTransition for none
};

RouteInfo routeInfo(Route r);
// Applies the route; false when its screen does not exist.
bool navigate(Route r);
// The Replay button of a result popup: the same activity, newly built, fade 0.5.
bool replayActivity(std::string_view activityClass);

// ---- levels (shell/levels.h): LEVEL_NO to its activity ----
// Null for any other value.
const char* levelScreenName(int levelNo);
// Replaces the running scene by the level's activity (fade 0 from every list). False, leaving the
// scene where it is, for a value that names no level or an activity that does not exist.
bool openLevel(int levelNo, float fadeSeconds = 0.f);

// ---- loading table: what the loading screen opens when its bar is full ----
// 1 and 2: level 2; the other levels: their own activity; kAfterLastLevel: LevelScreen; else null.
const char* afterLoadingScreenName(int levelNo);
float afterLoadingFade(int levelNo);  // 0.5 for kAfterLastLevel, else 0
bool openAfterLoading(int levelNo);

// ---- the Back key (code 6, acted on when released) ----
bool isBackKey(int keyCode);
enum class BackKeyEffect {
    None,                      // LoadingScreenStart, LoadingScreen, PopupLevelScreen
    EndApplication,            // MainScreen
    PushTitle,                 // CharacterSelection (after hiding its ads)
    ReplaceByCharacterChoice,  // LevelScreen (after hiding its ads)
    PopSelf,                   // Ad_Popup (after its ad calls and resuming the sounds)
    PushAdPopup,               // any activity, guarded
};
BackKeyEffect backKeyEffect(std::string_view screenClass);
bool isActivityScreen(std::string_view screenClass);
