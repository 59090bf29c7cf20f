// The flute-playing hero of the start loading screen and the title screen: five clips in turn,
// for ever.
#pragma once

#include "eng/node.h"
#include "eng/skeleton.h"

inline constexpr const char* kHeroSkeleton = "VTQ250122_main";
inline constexpr const char* kHeroStartClip = "Fluit_idle";

// Plays "Fluit_idle", "Fluit_idle_eb", "Fluit_s_2", "Fluit_s_3", "Fluit_s_4" once each on track 0
// and schedules itself on `owner` to run again after the sum of their lengths.
void runHeroCycle(eng::Node* owner, eng::SkeletonNode* hero);
