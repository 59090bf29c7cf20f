// Writes what the player does in the window as a runner script (wait, press, move, release,
// key back, background, foreground) that the headless runner replays frame for frame.
#pragma once

#include <cstdio>
#include <string>

#include "eng/geometry.h"

namespace app {

class SessionRecorder {
public:
    // Frames in a recording are the headless runner's: 1/60 s each.
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Creates the file and writes its header (`replay` is the command line that replays it);
    // false when it cannot be written.
    bool open(const std::string& path, const std::string& replay);
    bool isOpen() const { return file_ != nullptr; }

    // A design point as the script will hold it: rounded to a tenth, and read back the way the
    // runner reads it, so the game gets the same point in the window and in the replay.
    static eng::Vec2 scriptPoint(eng::Vec2 design);

    // Input lines; each takes the frames the runner gives it (a touch one, key back two).
    void press(eng::Vec2 p) { command("press", p, 1); }
    void move(eng::Vec2 p) { command("move", p, 1); }
    void release(eng::Vec2 p) { command("release", p, 1); }
    void keyBack() { line("key back", 2); }
    void background() { line("background", 0); }
    void foreground() { line("foreground", 0); }
    // One frame went by (stepped, or in the background where it passes without stepping).
    void frame();
    // Writes the wait still owed, so the replay ends at the same game time; closes the file.
    void finish();

private:
    void command(const char* name, eng::Vec2 p, int frames);
    void line(const std::string& text, int frames);
    std::FILE* file_ = nullptr;
    long long idleFrames_ = 0;  // frames since the last line that no line accounts for
    int owedFrames_ = 0;        // frames the last line still takes
};

}  // namespace app
