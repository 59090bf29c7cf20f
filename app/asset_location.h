// Where the program finds its asset pack when --assets is not given.
#pragma once

#include <string>

namespace app {

// The first folder that holds the pack: "assets" beside the program (the build tree), then
// "../share/florimbo/assets" from the program's folder (an installed prefix), then the build's own
// pack. The last one is answered even when it is missing, so the asset errors name a real path.
std::string defaultAssetFolder();

}  // namespace app
