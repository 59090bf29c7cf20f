#include "shell/persistent_keys.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "eng/log.h"
#include "eng/store.h"
#include "shell/globals.h"

namespace {

constexpr const char* kTag = "florimbo";
constexpr const char* kFirstTimeRateUs = "FirstTimeRateUs";

std::string levelPlayKey(int levelNo) {
    char key[32];
    std::snprintf(key, sizeof key, "LevelPlay%d", levelNo);
    return key;
}

}  // namespace

int levelPlayCount(int levelNo) {
    if (!isLevel(levelNo)) return 0;
    const int stored = eng::Store::get().getInt(levelPlayKey(levelNo), 0);
    // A count is never negative in play; one read back so from a damaged or edited file counts as
    // never played, and the next increment writes a sound value over it.
    if (stored < 0) {
        eng::logf(eng::LogPriority::Warn, kTag, "stored play count %d of level %d is negative; using 0",
                  stored, levelNo);
        return 0;
    }
    return stored;
}

int incrementLevelPlayCount(int levelNo) {
    if (!isLevel(levelNo)) {
        eng::logf(eng::LogPriority::Warn, kTag, "no play count for level %d", levelNo);
        return 0;
    }
    const std::string key = levelPlayKey(levelNo);
    const int current = levelPlayCount(levelNo);
    // A count at the top of the range stays there rather than wrapping negative.
    const int next = current == INT32_MAX ? current : current + 1;
    eng::Store::get().setInt(key, next);
    return next;
}

void loadLevelValues() {
    for (int n = kFirstLevel; n <= kLastLevel; ++n) LevelValue[n] = levelPlayCount(n);
}

void applyLaunchCountRule() {
    eng::Store& store = eng::Store::get();
    if (store.getBool(kFirstTimeRateUs, false)) {
        RateUsManage = true;
    } else {
        store.setBool(kFirstTimeRateUs, true);
    }
}
