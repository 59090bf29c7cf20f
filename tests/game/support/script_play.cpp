/*
 * Parses play-through scripts into steps and feeds those steps to a headless driver. loadAll sorts
 * the paths and loads each file, taking start options from a comment line and input from the other
 * lines. Waits are rounded to whole frames in the same way when loading and when playing, so
 * firstInputAt agrees with the time that play spends on the leading waits.
 */
#include "script_play.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace script_play {

namespace {

void readHeader(const std::string& line, Script& s) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    // The options count only when --headless stands as a word of its own. The loop below stops one
    // word early so that w[i + 1] exists; an option at the very end is ignored, and a repeated one
    // takes its last value.
    if (std::find(w.begin(), w.end(), "--headless") == w.end()) return;
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == "--start") s.start = w[i + 1];
        if (w[i] == "--character") s.character = std::stoi(w[i + 1]);
        if (w[i] == "--level") s.level = std::stoi(w[i + 1]);
        if (w[i] == "--seed") {
            s.seed = std::stoull(w[i + 1]);
            s.seeded = true;
        }
    }
}

Script load(const std::filesystem::path& p) {
    Script s;
    s.file = p.filename().string();
    std::ifstream f(p);
    bool headerRead = false;
    for (std::string line; std::getline(f, line);) {
        if (line.rfind("#", 0) == 0) {
            // Only the first comment line holding this command is used, so later examples in the
            // comments cannot change the options.
            if (!headerRead && line.find("florimbo --headless") != std::string::npos) {
                readHeader(line, s);
                headerRead = true;
            }
            continue;
        }
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        Step st{Step::Wait, {}, {}, 0};
        float x = 0, y = 0, x2 = 0, y2 = 0;
        double sec = 0;
        // A line whose numbers are missing or unreadable fails its condition, matches no later
        // branch and is dropped like an unknown command.
        if (cmd == "wait" && in >> sec) {
            st = {Step::Wait, {}, {}, sec};
        } else if ((cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") && in >> x >> y) {
            const Step::Kind k = cmd == "tap"     ? Step::Tap
                                 : cmd == "press" ? Step::Press
                                 : cmd == "move"  ? Step::Move
                                                  : Step::Release;
            st = {k, {x, y}, {}, 0};
        } else if (cmd == "drag" && in >> x >> y >> x2 >> y2 >> sec) {
            st = {Step::Drag, {x, y}, {x2, y2}, sec};
        } else if (cmd == "key") {
            st = {Step::Back, {}, {}, 0};
        } else {
            continue;
        }
        s.steps.push_back(st);
    }
    // Adds up the waits before the first other step; a script made of waits alone gets their
    // total. Taking 1e-3 off before rounding up absorbs floating-point error: a quotient of
    // 3.0000001 stays 3 frames instead of becoming 4, while 3.5 still becomes 4.
    for (const Step& st : s.steps) {
        if (st.kind != Step::Wait) break;
        s.firstInputAt +=
            std::ceil(st.seconds / eng::HeadlessDriver::kFrame - 1e-3) * eng::HeadlessDriver::kFrame;
    }
    return s;
}

}  // namespace

std::vector<Script> loadAll(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".script") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Script> out;
    for (const auto& f : files) out.push_back(load(f));
    return out;
}

void play(const Script& s, eng::HeadlessDriver& driver, double until) {
    for (const Step& st : s.steps) {
        // The limit is checked between steps, and between frames inside a wait. A drag is a single
        // call, so once begun it is not cut short here.
        if (driver.time() >= until) return;
        switch (st.kind) {
            case Step::Wait: {
                // Whole frames, as the program counts them.
                const double frames = std::ceil(st.seconds / eng::HeadlessDriver::kFrame - 1e-3);
                for (double i = 0; i < frames && driver.time() < until; ++i) driver.frames(1);
                break;
            }
            case Step::Tap:
                driver.tap(st.at);
                break;
            case Step::Press:
                driver.press(st.at);
                break;
            case Step::Move:
                driver.move(st.at);
                break;
            case Step::Release:
                driver.release(st.at);
                break;
            case Step::Drag:
                driver.drag(st.at, st.to, st.seconds);
                break;
            case Step::Back:
                driver.keyBack();
                break;
        }
    }
}

}  // namespace script_play
