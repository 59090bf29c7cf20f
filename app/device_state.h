// What a device lets through to the game around the background: there no frame runs and no input
// arrives, going there cancels the touch in progress, and the host sends background and foreground
// only in turn. The headless runner and the window's recording both go through it, so a recorded
// session replays the same.
#pragma once

namespace eng {
class Program;
}

namespace app {

class DeviceState {
public:
    // `program` null: the engine demo, whose frame loop is stopped and started directly.
    explicit DeviceState(eng::Program* program) : program_(program) {}

    bool inBackground() const { return background_; }
    bool touching() const { return touching_; }
    // Notes the touch's begin and end (the caller delivers the events).
    void touchBegan() { touching_ = true; }
    void touchEnded() { touching_ = false; }

    // False (and nothing happens) when already in the background.
    bool background();
    // False (and nothing happens) when not in the background.
    bool foreground();

private:
    eng::Program* program_;
    bool background_ = false;
    bool touching_ = false;
};

}  // namespace app
