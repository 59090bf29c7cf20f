// Frames of the window granted by a driver that plays X events at exact frames
// (scripts/window_play.sh): the game steps a frame only once the driver lets it, so an event sent
// between two frames reaches the game in the frame the driver meant, however busy the machine.
// The driver writes "run N" lines (the game may step until N frames have run); each time the
// window waits before a frame it writes "frame F input I", with I the input events it has taken
// from the window so far, and again whenever I grows while it waits.
#pragma once

#include <functional>
#include <string>

namespace app {

class FrameGate {
public:
    FrameGate(int in, int out) : in_(in), out_(out) {}

    // Blocks until frame `frame` (counted from 0) may run, calling `pump` to keep the window's
    // events flowing (it answers false when the window is closing) and `inputs` to report their
    // count. False once the driver has closed its end or the window is closing.
    bool wait(long long frame, const std::function<bool()>& pump, const std::function<long long()>& inputs);

    long long granted() const { return granted_; }

private:
    // Reads what the driver wrote within `timeoutMs`; false at its end of file or a read error.
    bool read(int timeoutMs);
    void line(const std::string& text);

    int in_, out_;
    long long granted_ = 0;
    std::string pending_;
    long long reportedFrame_ = -1, reportedInputs_ = -1;
};

}  // namespace app
