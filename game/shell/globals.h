// The game's shared globals. None is saved; every run starts from these initial values.
#pragma once

#include <atomic>

#include "eng/geometry.h"

class GeneratorClass2;
class KestroRewardListener;

extern float MUSIC;                      // sound switch and volume: 1.0 on, 0.0 off
extern int RSCENENO;                     // chosen character 1..3
extern int LEVEL_NO;                     // current level 1..kLastLevel, kAfterLastLevel after the last
extern bool IS_MORE;                     // activities show the more-games button
extern eng::Size WinSize;                // surface pixels until the ad popup opens, design size then
extern eng::Size ResolutionSize;         // copy of WinSize at start
extern float Device_Resosultion_Height;  // surface height in device pixels
extern bool iPhone5;                     // layout compensation on
extern int BtnPosI5;                     // offset pushing edge buttons outwards
extern int ToolPosI5;                    // offset pushing top-row buttons and off-screen points outwards
extern int LevelValue[20];               // play counts of levels 1..kLastLevel (shell/levels.h)
extern bool RateUsManage;                // the loading screen may ask for a review
extern std::atomic<KestroRewardListener*>
    kestroRewardListener;    // defined with the ad bridge; read by SDK threads
extern GeneratorClass2 Gen;  // defined with the toolkit

inline constexpr int kCharacterCount = 3;  // RSCENENO runs 1..kCharacterCount

// RSCENENO when it names a character; otherwise character 1, with a log line naming `screen`.
int chosenCharacter(const char* screen);

// Landscape when WinSize is wider than high.
inline bool isLandscape() { return WinSize.width > WinSize.height; }
// The middle of the design space in the current orientation, where most screens put their
// background.
inline eng::Vec2 designCentre() { return isLandscape() ? eng::Vec2(512, 384) : eng::Vec2(384, 512); }

// Puts every global above (except the bridge's listener and the toolkit) back to its value at
// load, so each test starts from a fresh run.
void resetGlobalsForTests();
