// Sound effects and music. Every call also goes to the trace. Headless or muted, the same calls
// run against a silent device with the same ids and state.
//
// The state of every sound (id, playing / paused, how long it has played) lives here, in virtual
// time; the SDL_mixer device only follows it. A non-looping sound ends once advance() has added
// up its decoded length. Files are decoded once (through eng::Assets) and cached by name; the
// silent mode decodes them too (on SDL's "dummy" driver) so that lengths and broken files behave
// the same with and without sound.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Audio {
public:
    static Audio& get();
    // Opens the output device; with `silent` (headless, --mute) nothing is heard. When no real
    // device can be opened the silent mode is used (one log line). Calls before init() run
    // silently. Calling init again re-opens (stopping every sound).
    void init(bool silent);
    void shutdown();
    bool isSilent() const;
    // Returns an id (> 0), or -1 when the file is missing or broken (one log line and an
    // asset-error event). Volume 0 plays silently; volume is clamped to 0..1.
    int play(std::string_view file, bool loop = false, float volume = 1.f);
    void stop(int id);
    // Pauses the playing sounds and remembers them; resumeAll resumes exactly those (and
    // forgets them). Sounds started in between are not touched.
    void pauseAll();
    void resumeAll();
    void stopAll();
    // Releases the decoded sounds; sounds still playing or paused are stopped with them.
    void uncacheAll();
    // State, for tests and the game.
    bool isPlaying(int id) const;
    bool isPaused(int id) const;
    int playingCount() const;
    // Bytes of decoded sound data held, for tests and measurements.
    size_t decodedBytes() const;
    // Decoded length in seconds (decoding and caching the file), or nullopt for a bad file.
    std::optional<double> length(std::string_view file);
    // Advances the sounds' clock by dt seconds of virtual time; the director calls it each frame.
    void advance(double dt);

    struct Impl;

private:
    Audio();
    ~Audio();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
