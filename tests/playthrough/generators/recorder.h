// What a play-through writer does to the game, done and written down at once: each touch goes to
// the running program and becomes a script line, and the frames stepped between two lines become
// one wait of whole frames. The script then replays the same game frame for frame.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "eng/geometry.h"

namespace eng {
class HeadlessDriver;
}

namespace playgen {

class Recorder {
public:
    // Writes to `out`; screenshot and dump lines only while `shots` is on.
    Recorder(eng::HeadlessDriver& driver, std::FILE* out, bool shots);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    eng::HeadlessDriver& driver() const { return driver_; }

    // ---- time ----
    void frames(int n = 1);
    void seconds(double s);
    // Steps frames until pred() holds, at most `maxSeconds`; answers whether it held.
    bool until(const std::function<bool()>& pred, double maxSeconds);
    // Frames played since the recording began.
    long frame() const { return frame_; }

    // ---- input, in the screen's design points; each takes the frames the driver gives it ----
    void tap(eng::Vec2 p);
    void press(eng::Vec2 p);
    void move(eng::Vec2 p);
    void release(eng::Vec2 p);
    // Down at `from`, a move every frame for `seconds`, up at `to`.
    void drag(eng::Vec2 from, eng::Vec2 to, double seconds);

    // ---- lines that do not touch the game ----
    void screenshot(const std::string& file);
    void dump(const std::string& file);
    // A comment line for what follows, waits included, written now.
    void comment(const std::string& text);
    // A comment line for the next touch or screenshot, written after the wait before it.
    void note(const std::string& text);
    bool shots() const { return shots_; }
    void setShots(bool on) { shots_ = on; }
    // The pending wait, written; the recorder then stands on a line boundary.
    void flush();

    // `p` as a script line writes it, read back: the game is touched where the replay touches it.
    static eng::Vec2 asWritten(eng::Vec2 p);
    // A number as lines hold it: up to two decimals, no trailing zeros.
    static std::string number(float v);
    // Whole frames as seconds, rounded down to the microsecond, so the runner and a replay that
    // adds the waits up both come to exactly those frames.
    static std::string waitOf(long frames);

private:
    void touch(const char* word, eng::Vec2 p);

    eng::HeadlessDriver& driver_;
    std::FILE* out_;
    bool shots_;
    std::string notes_;  // lines for the next touch or screenshot
    long idle_ = 0;      // frames since the last line
    long frame_ = 0;
};

}  // namespace playgen
