// Screens that stand in for real ones while an object of StandInScreens lives: each is an empty
// layer of the screen's class name in a scene of that name, so a test of a list or a loading
// screen sees only where it leads. Every activity of the level table stands in, and any other
// screens named; the real factories come back when the object goes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/screen_registry.h"

class StandInScreens {
public:
    explicit StandInScreens(const std::vector<std::string_view>& others = {});
    ~StandInScreens();
    StandInScreens(const StandInScreens&) = delete;
    StandInScreens& operator=(const StandInScreens&) = delete;

    // Takes one screen away, as if it were not built yet.
    void remove(std::string_view name);
    // Puts a screen's own factory back in place of its stand-in, when the screen exists.
    void useReal(std::string_view name);

private:
    void standIn(std::string_view name);
    std::vector<std::pair<std::string, ScreenFactory>> saved_;
};
