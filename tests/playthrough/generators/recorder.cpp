/*
 * Plays each action on the driver and writes the matching script line in the same call. Stepped
 * frames gather in idle_ until flush turns them into one wait line, which has to happen before any
 * other line goes out to keep the script in playing order. Coordinates and drag times are first
 * rounded to their printed form, so the running game gets the same values a replay will read.
 */
#include "recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "eng/headless.h"

namespace playgen {

Recorder::Recorder(eng::HeadlessDriver& driver, std::FILE* out, bool shots)
    : driver_(driver), out_(out), shots_(shots) {}

// Writes out a trailing wait and leftover notes, so the output stream must still be open here.
Recorder::~Recorder() { flush(); }

void Recorder::frames(int n) {
    for (int i = 0; i < n; ++i) {
        driver_.frames(1);
        ++idle_;
        ++frame_;
    }
}

// Rounds up to whole frames; the 1e-6 keeps a quotient such as 60.0000001 at 60 instead of 61.
void Recorder::seconds(double s) { frames(int(std::ceil(s / eng::HeadlessDriver::kFrame - 1e-6))); }

// The predicate is tested before each frame and once more after the last, so a condition that
// already holds costs no frames.
bool Recorder::until(const std::function<bool()>& pred, double maxSeconds) {
    const long limit = long(std::ceil(maxSeconds / eng::HeadlessDriver::kFrame));
    for (long i = 0; i < limit; ++i) {
        if (pred()) return true;
        frames(1);
    }
    return pred();
}

void Recorder::flush() {
    // The wait goes before the notes, which puts them next to the line they describe.
    if (idle_ > 0) std::fprintf(out_, "wait %s\n", waitOf(idle_).c_str());
    idle_ = 0;
    std::fputs(notes_.c_str(), out_);
    notes_.clear();
}

void Recorder::touch(const char* word, eng::Vec2 p) {
    flush();
    std::fprintf(out_, "%s %s %s\n", word, number(p.x).c_str(), number(p.y).c_str());
}

void Recorder::tap(eng::Vec2 p) {
    p = asWritten(p);
    touch("tap", p);
    driver_.tap(p);
    // Counted in frame_ but not in idle_: the tap line itself stands for these frames, and a wait
    // on top would play them twice.
    frame_ += 2;
}

void Recorder::press(eng::Vec2 p) {
    p = asWritten(p);
    touch("press", p);
    driver_.press(p);
    ++frame_;
}

void Recorder::move(eng::Vec2 p) {
    p = asWritten(p);
    touch("move", p);
    driver_.move(p);
    ++frame_;
}

void Recorder::release(eng::Vec2 p) {
    p = asWritten(p);
    touch("release", p);
    driver_.release(p);
    ++frame_;
}

void Recorder::drag(eng::Vec2 from, eng::Vec2 to, double seconds) {
    from = asWritten(from);
    to = asWritten(to);
    flush();
    std::fprintf(out_, "drag %s %s %s %s %s\n", number(from.x).c_str(), number(from.y).c_str(),
                 number(to.x).c_str(), number(to.y).c_str(),
                 waitOf(std::lround(seconds / eng::HeadlessDriver::kFrame)).c_str());
    // Reads the duration back from its text: 10 frames print as 0.166666, which rounds to 10 moves
    // again, and press and release add 2 frames.
    const double written =
        std::strtod(waitOf(std::lround(seconds / eng::HeadlessDriver::kFrame)).c_str(), nullptr);
    const long moves = std::max(1L, std::lround(written / eng::HeadlessDriver::kFrame));
    driver_.drag(from, to, written);
    frame_ += moves + 2;
}

void Recorder::screenshot(const std::string& file) {
    // Returns before the flush, so with shots off the frames on both sides merge into one wait.
    if (!shots_) return;
    flush();
    std::fprintf(out_, "screenshot %s\n", file.c_str());
}

void Recorder::dump(const std::string& file) {
    if (!shots_) return;
    flush();
    std::fprintf(out_, "dump %s\n", file.c_str());
}

void Recorder::comment(const std::string& text) {
    flush();
    std::fprintf(out_, "# %s\n", text.c_str());
}

void Recorder::note(const std::string& text) { notes_ += "# " + text + "\n"; }

// 2.50 becomes 2.5 and 3.00 becomes 3. Stripping zeros stops at the point, so 100.00 keeps its
// 100; -0.001 prints as -0.00 and ends as 0.
std::string Recorder::number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

eng::Vec2 Recorder::asWritten(eng::Vec2 p) {
    return {std::strtof(number(p.x).c_str(), nullptr), std::strtof(number(p.y).c_str(), nullptr)};
}

// One frame gives 16666 microseconds, written 0.016666; 60 frames give 1.
std::string Recorder::waitOf(long frames) {
    // In whole microseconds, by integers: frames / 60 s rounded down.
    const long long micros = (long long)frames * 1000000 / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06lld", micros / 1000000, micros % 1000000);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace playgen
