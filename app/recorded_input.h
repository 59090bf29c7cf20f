// The window's input while it records a session: the game is fed as the headless runner feeds it,
// so the recording replays frame for frame. At most one input event reaches the game a frame
// (moves that arrive in the same frame merge into the last one), key back is a press and a release
// in two frames, background and foreground come between frames, and no input reaches the game in
// the background. Each event is written to the recording as it reaches the game.
#pragma once

#include <deque>

#include "device_state.h"
#include "eng/geometry.h"
#include "session_recorder.h"

namespace app {

class RecordedInput {
public:
    RecordedInput(DeviceState& device, SessionRecorder& recorder) : device_(device), recorder_(recorder) {}

    // Points in design units of the screen.
    void press(eng::Vec2 p) { queue_.push_back({Item::Press, p}); }
    void move(eng::Vec2 p);
    void release(eng::Vec2 p) { queue_.push_back({Item::Release, p}); }
    void keyBack() { queue_.push_back({Item::KeyBack, {}}); }
    void background() { queue_.push_back({Item::Background, {}}); }
    void foreground() { queue_.push_back({Item::Foreground, {}}); }

    // Before each frame: hands the director what this frame delivers.
    void beforeFrame();
    // After each frame, stepped or passed in the background.
    void afterFrame() { recorder_.frame(); }

private:
    struct Item {
        enum Kind { Press, Move, Release, KeyBack, Background, Foreground } kind;
        eng::Vec2 p;
    };
    DeviceState& device_;
    SessionRecorder& recorder_;
    std::deque<Item> queue_;
    bool keyUpNext_ = false;
};

}  // namespace app
