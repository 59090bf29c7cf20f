// What every screen does with its sprite buttons: the hit test, the press pulse, the idle bounce
// and the ready/busy guard that lives in the button's opacity.
#pragma once

#include <cstdint>

#include "eng/action.h"
#include "eng/geometry.h"
#include "eng/node.h"

// A point in the node's bounding box (its edge included); false for no node.
bool hits(const eng::Node* node, eng::Vec2 point);

// Scale to 0.7 in 0.2 s, then back to 1.0 in 0.5 s with an elastic ease-out (period 0.3).
eng::ActionPtr pressPulse();
// For ever: two small hops of 1 s (`jump`) while the button squashes one way, then the other,
// then a 1.5 s pause. Without an argument the hops are a jump by (0, 0), height 5, 2 jumps.
eng::ActionPtr idleBounce(eng::ActionPtr jump);
eng::ActionPtr idleBounce();

// A button's two opacities: it may act when ready and ignores presses while busy.
struct ButtonStates {
    uint8_t ready;
    uint8_t busy;
};
inline constexpr ButtonStates kButtonStates{255, 254};       // activities, popups, character choice
inline constexpr ButtonStates kTitleButtonStates{254, 253};  // the title screen

bool isButtonReady(const eng::Node* button, ButtonStates states = kButtonStates);
// A ready button turns busy and the press may act: true. Otherwise false, and nothing changes.
bool claimButton(eng::Node* button, ButtonStates states = kButtonStates);
void setButtonReady(eng::Node* button, ButtonStates states = kButtonStates);
// An action that makes the button ready again when it runs (at the end of a press's sequence).
eng::ActionPtr becomeReady(ButtonStates states = kButtonStates);
