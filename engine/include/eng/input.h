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
    // A node's listeners are normally asked after those of the children drawn over it. With this
    // set the node's listener is asked before every listener of its subtree, so a screen can
    // take the touches on its own buttons before a widget below them does (and pass on the rest
    // by not claiming them).
    bool beforeChildren = false;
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
