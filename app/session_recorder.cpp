#include "session_recorder.h"

#include <algorithm>
#include <cmath>

#include "eng/log.h"
#include "script.h"

namespace app {

namespace {

// The shortest of "%.1f" without a trailing ".0".
std::string tenths(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(v));
    std::string s = buf;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    // A small negative such as -0.04 prints as "-0.0" and has just been cut to "-0".
    if (s == "-0") s = "0";
    return s;
}

// Idle frames as `wait` lines, none longer than a script line may wait: a window left alone for
// days still records a script that replays.
void writeWait(std::FILE* f, long long frames) {
    const auto most = static_cast<long long>(kMaxLineSeconds * 60.0);
    for (; frames > 0; frames -= most) std::fprintf(f, "wait %.6f\n", double(std::min(frames, most)) / 60.0);
}

}  // namespace

SessionRecorder::~SessionRecorder() { finish(); }

bool SessionRecorder::open(const std::string& path, const std::string& replay) {
    finish();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    std::fprintf(file_,
                 "# A session recorded in the florimbo window, in frames of 1/60 s. Replay it with the same\n"
                 "# options and seed:\n#   %s\n"
                 "# The save file is part of the state: replay from the save folder as it was before the\n"
                 "# session (a fresh --data-dir for each run is simplest).\n",
                 replay.c_str());
    std::fflush(file_);
    return true;
}

eng::Vec2 SessionRecorder::scriptPoint(eng::Vec2 design) {
    double x = 0, y = 0;
    // Goes through the very text the script will hold, so 12.34 becomes "12.3" and then the float
    // read from it. A coordinate that isn't finite fails the parse, and the point comes back
    // unrounded.
    if (!parseNumber(tenths(design.x), x) || !parseNumber(tenths(design.y), y)) return design;
    return {float(x), float(y)};
}

void SessionRecorder::frame() {
    if (owedFrames_ > 0)
        --owedFrames_;
    else
        ++idleFrames_;
}

void SessionRecorder::command(const char* name, eng::Vec2 p, int frames) {
    const eng::Vec2 q = scriptPoint(p);
    line(std::string(name) + " " + tenths(q.x) + " " + tenths(q.y), frames);
}

void SessionRecorder::line(const std::string& text, int frames) {
    if (!file_) return;
    // A line comes while the one before still runs only if the caller broke the one-a-frame rule.
    if (owedFrames_ > 0)
        eng::logf(eng::LogPriority::Warn, "florimbo", "recording: \"%s\" overlaps the line before it",
                  text.c_str());
    writeWait(file_, idleFrames_);
    idleFrames_ = 0;
    std::fprintf(file_, "%s\n", text.c_str());
    std::fflush(file_);
    owedFrames_ = frames;
}

void SessionRecorder::finish() {
    if (!file_) return;
    writeWait(file_, idleFrames_);
    idleFrames_ = 0;
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace app
