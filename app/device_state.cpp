#include "device_state.h"

#include "eng/director.h"
#include "eng/input.h"

namespace app {

bool DeviceState::background() {
    if (background_) return false;
    background_ = true;
    eng::Director& d = eng::Director::get();
    if (touching_) {
        // Delivered with the first frame back, as a device's cancel reaches the game on resume.
        d.queueTouch(eng::TouchPhase::Cancelled, eng::Vec2());
        touching_ = false;
    }
    if (program_)
        program_->onBackground();
    else
        d.stopAnimation();
    return true;
}

bool DeviceState::foreground() {
    if (!background_) return false;
    background_ = false;
    if (program_)
        program_->onForeground();
    else
        eng::Director::get().startAnimation();
    return true;
}

}  // namespace app
