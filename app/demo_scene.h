// The engine demo: sprites, a label, a progress bar and actions, with no game assets needed.
#pragma once

#include "eng/scene.h"

namespace app {

eng::Ref<eng::Scene> createDemoScene();

}  // namespace app
