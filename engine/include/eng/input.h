// Touch and key input. One touch at a time; locations are in world space (design units).
#pragma once

#include <functional>

#include "eng/geometry.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    Vec2 location;       // world space, design units
    Vec2 startLocation;  // where the touch began
    Vec2 previousLocation;
};

// A single-touch listener claims a touch by answering true to its began. A swallowing listener
// that claims a touch hides it from the listeners after it. Claimed listeners get the moved,
// ended and cancelled events of that touch.
struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = false;
};

namespace keys {
inline constexpr int kBack = 6;
}

struct KeyListener {
    std::function<void(int code)> onPressed;
    std::function<void(int code)> onReleased;
};

}  // namespace eng
