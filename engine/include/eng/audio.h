// Sound effects and music. Every call also goes to the trace. Headless or muted, the same calls
// run against a silent device with the same ids and state.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class Audio {
public:
    static Audio& get();
    // Opens the output device; with `silent` (headless, --mute) no device is opened.
    void init(bool silent);
    void shutdown();
    // Returns an id (> 0), or -1 when the file is missing or broken (one log line and an
    // asset-error event). Volume 0 plays silently; volume is clamped to 0..1.
    int play(std::string_view file, bool loop = false, float volume = 1.f);
    void stop(int id);
    void pauseAll();   // remembers which sounds were playing
    void resumeAll();  // resumes exactly those
    void stopAll();
    void uncacheAll();
    // State, for tests and the game.
    bool isPlaying(int id) const;
    bool isPaused(int id) const;
    int playingCount() const;
    // Advances the silent device's clock (non-looping sounds end after their length).
    void advance(double dt);
};

}  // namespace eng
