// The native entry point and the program's view of the screens.
#include "eng/log.h"
#include "florimbo.h"
#include "shell/game_application.h"
#include "shell/globals.h"
#include "shell/levels.h"
#include "shell/screen_registry.h"

namespace florimbo {

// Options go into the globals before the application is created, so the first screen already sees
// them. A 0 leaves its global alone, and a rejected value does the same after a warning, without
// stopping the start.
eng::Program* nativeMain(const StartOptions& opts) {
    eng::log(eng::LogPriority::Debug, "_main", "nativeMain: creating the application");

    if (opts.character != 0) {
        if (opts.character >= 1 && opts.character <= kCharacterCount) {
            RSCENENO = opts.character;
        } else {
            eng::logf(eng::LogPriority::Warn, "florimbo", "character %d ignored (1 to %d)", opts.character,
                      kCharacterCount);
        }
    }
    if (opts.level != 0) {
        // The value after the last activity is one the level list also starts from.
        if (isLevel(opts.level) || opts.level == kAfterLastLevel) {
            // With ten levels, 1 to 11 pass; 12 or a negative number leaves LEVEL_NO unchanged.
            LEVEL_NO = opts.level;
        } else {
            eng::logf(eng::LogPriority::Warn, "florimbo", "level %d ignored (%d to %d)", opts.level,
                      kFirstLevel, kAfterLastLevel);
        }
    }
    // The static owner keeps the object, so the caller must not delete the pointer; a second call
    // destroys the earlier application first.
    return GameApplication::create(opts.startScreen, opts.firstScene);
}

void destroyApplication() { GameApplication::destroy(); }

// Null when no screen has that name.
eng::Ref<eng::Scene> createScreen(const std::string& className) { return makeScreen(className); }

std::vector<std::string> screenNames() { return registeredScreens(); }

std::vector<LevelEntry> levels() {
    std::vector<LevelEntry> out;
    for (const Level& l : kLevels) out.push_back({l.number, std::string(l.screen), std::string(l.name)});
    return out;
}

}  // namespace florimbo
