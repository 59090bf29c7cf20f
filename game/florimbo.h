// What the desktop and headless program needs from the game module.
#pragma once

#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/scene.h"

namespace florimbo {

struct StartOptions {
    std::string startScreen;  // empty: the start loading screen
    int character = 0;        // 1..3 sets the chosen character before the first scene; 0 keeps it
    int level = 0;            // a level, or the value after the last, before the first scene; 0 keeps it
    // Set: the launch runs this scene of the caller's in place of a screen, with everything else
    // of the start as it is (the window's memory baseline: the game on a scene showing nothing).
    eng::Ref<eng::Scene> (*firstScene)() = nullptr;
};

// The native entry point as the desktop reaches it: writes the "_main" log line and creates the
// application object. The returned program is owned by the module.
eng::Program* nativeMain(const StartOptions& opts);
// Destroys the application object made by nativeMain (stops and releases all audio). Safe to call
// when there is none.
void destroyApplication();

// The scene of a screen by its class name; null (and a log line) for an unknown name.
eng::Ref<eng::Scene> createScreen(const std::string& className);
std::vector<std::string> screenNames();

// The levels in order: the number LEVEL_NO takes, the activity's class name, a short name.
struct LevelEntry {
    int number;
    std::string screen;
    std::string name;
};
std::vector<LevelEntry> levels();

}  // namespace florimbo
