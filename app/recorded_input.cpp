/*
 * Holds window events in a queue and passes them on in arrival order, until one touch or key event
 * has gone to the director for the frame. The point is rounded once, and the director and the
 * recorder both get that same value. beforeFrame has to run ahead of the frame's step and
 * afterFrame behind it, because the recorder works out its waits from the frames counted between
 * events.
 */
#include "recorded_input.h"

#include "eng/director.h"
#include "eng/input.h"

namespace app {

void RecordedInput::move(eng::Vec2 p) {
    // Only the newest entry may absorb a move, so order is kept: press, move A, move B leaves
    // press, move B.
    if (!queue_.empty() && queue_.back().kind == Item::Move)
        queue_.back().p = p;
    else
        queue_.push_back({Item::Move, p});
}

void RecordedInput::beforeFrame() {
    eng::Director& d = eng::Director::get();
    // The key's release uses up this frame while the queue waits, which matches the two frames the
    // recorder charges for the key.
    if (keyUpNext_) {
        keyUpNext_ = false;
        d.queueKey(eng::keys::kBack, false);
        return;
    }
    while (!queue_.empty()) {
        const Item it = queue_.front();
        queue_.pop_front();
        if (it.kind == Item::Background) {
            // Written only when the device state answers true; the loop goes on because the change
            // takes no frame.
            if (device_.background()) recorder_.background();
            continue;
        }
        if (it.kind == Item::Foreground) {
            if (device_.foreground()) recorder_.foreground();
            continue;
        }
        // Touches and keys reached while in the background are dropped, not kept for the return.
        if (device_.inBackground()) continue;
        const eng::Vec2 p = SessionRecorder::scriptPoint(it.p);
        switch (it.kind) {
            case Item::Press:
                d.queueTouchAtDesignPoint(eng::TouchPhase::Began, p);
                device_.touchBegan();
                recorder_.press(p);
                return;
            case Item::Move:
                d.queueTouchAtDesignPoint(eng::TouchPhase::Moved, p);
                recorder_.move(p);
                return;
            case Item::Release:
                d.queueTouchAtDesignPoint(eng::TouchPhase::Ended, p);
                device_.touchEnded();
                recorder_.release(p);
                return;
            case Item::KeyBack:
                d.queueKey(eng::keys::kBack, true);
                keyUpNext_ = true;
                recorder_.keyBack();
                return;
            default:
                return;
        }
    }
}

}  // namespace app
