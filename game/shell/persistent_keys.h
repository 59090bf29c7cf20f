// The two families of keys the game keeps across runs, through the engine's store.
#pragma once

#include "shell/levels.h"

// "LevelPlay%d": how often level n (1..10) was started; 0 when missing, negative or for another n.
int levelPlayCount(int levelNo);
// Reads the stored count (as above) and writes it back plus one at once. Levels outside 1..10 have no key:
// logged and ignored. Returns the new count (0 when ignored).
int incrementLevelPlayCount(int levelNo);
// Fills LevelValue[1..10] from the stored counts.
void loadLevelValues();

// Launch count rule, run once when the start loading screen has filled its bar: a second or
// later launch sets RateUsManage; the first one stores "FirstTimeRateUs" = true and leaves it.
void applyLaunchCountRule();
