/*
 * Defines the shared globals with their load-time values, a reset that restores them, and the
 * lookup that turns RSCENENO into a usable character number.
 */
#include "shell/globals.h"

#include <algorithm>
#include <iterator>

#include "eng/log.h"
#include "shell/levels.h"

float MUSIC = 1.0f;
int RSCENENO = 1;
int LEVEL_NO = 0;
bool IS_MORE = true;
eng::Size WinSize{0.f, 0.f};
eng::Size ResolutionSize{0.f, 0.f};
float Device_Resosultion_Height = 0.0f;
bool iPhone5 = false;
int BtnPosI5 = 0;
int ToolPosI5 = 0;
int LevelValue[20] = {};
static_assert(std::size(LevelValue) > kAfterLastLevel, "LevelValue has a slot for every level");
bool RateUsManage = false;

// The values repeat the initialisers above, so a changed default has to be changed in both places.
void resetGlobalsForTests() {
    MUSIC = 1.0f;
    RSCENENO = 1;
    LEVEL_NO = 0;
    IS_MORE = true;
    WinSize = {0.f, 0.f};
    ResolutionSize = {0.f, 0.f};
    Device_Resosultion_Height = 0.0f;
    iPhone5 = false;
    BtnPosI5 = 0;
    ToolPosI5 = 0;
    std::fill(std::begin(LevelValue), std::end(LevelValue), 0);
    RateUsManage = false;
}

// RSCENENO itself stays as it is, so a bad value such as 4 logs again on each call.
int chosenCharacter(const char* screen) {
    if (RSCENENO >= 1 && RSCENENO <= kCharacterCount) return RSCENENO;
    eng::logf(eng::LogPriority::Warn, "florimbo", "%s: character %d unknown, showing character 1", screen,
              RSCENENO);
    return 1;
}
