/*
 * Builds the buttons' animations and keeps their ready or busy state in the opacity, so a press
 * claims a button and a later action releases it.
 */
#include "toolkit/buttons.h"

#include <utility>

bool hits(const eng::Node* node, eng::Vec2 point) {
    return node != nullptr && node->getBoundingBox().containsPoint(point);
}

eng::ActionPtr pressPulse() {
    return eng::sequence(eng::scaleTo(0.2, 0.7f), eng::easeElasticOut(eng::scaleTo(0.5, 1.0f), 0.3f));
}

// The three scalings take 0.9 s, just inside the default jump's 1 s.
eng::ActionPtr idleBounce(eng::ActionPtr jump) {
    return eng::repeatForever(eng::sequence(
        eng::spawn(std::move(jump), eng::sequence(eng::scaleTo(0.3, 0.9f, 1.0f),
                                                  eng::scaleTo(0.3, 1.0f, 0.9f), eng::scaleTo(0.3, 1.0f))),
        eng::delay(1.5)));
}

eng::ActionPtr idleBounce() { return idleBounce(eng::jumpBy(1.0, {0.f, 0.f}, 5.f, 2)); }

bool isButtonReady(const eng::Node* button, ButtonStates states) {
    return button != nullptr && button->getOpacity() == states.ready;
}

// By default 255 drops to 254, so a second press fails until the button is made ready; any other
// opacity, as during a fade, is refused too.
bool claimButton(eng::Node* button, ButtonStates states) {
    if (!isButtonReady(button, states)) return false;
    button->setOpacity(states.busy);
    return true;
}

void setButtonReady(eng::Node* button, ButtonStates states) {
    if (button != nullptr) button->setOpacity(states.ready);
}

eng::ActionPtr becomeReady(ButtonStates states) { return eng::fadeTo(0.0, states.ready); }
