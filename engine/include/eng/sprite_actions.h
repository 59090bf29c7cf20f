// The actions that only make sense on sprites; on other nodes they do nothing.
#pragma once

#include <string>
#include <vector>

#include "eng/action.h"

namespace eng {

// Sets the target sprite's image to each file in turn, `delayPerFrame` seconds each.
ActionPtr frameAnimation(std::vector<std::string> files, double delayPerFrame);
// Instant: flips the target sprite's image horizontally, or back.
ActionPtr flipX(bool flipped);

}  // namespace eng
