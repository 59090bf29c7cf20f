// Sound effects and music. Every call also goes to the trace. Headless or muted, the same calls
// run against a silent device with the same ids and state.
//
// The state of every sound (id, playing / paused, how long it has played) lives here, in virtual
// time; the SDL_mixer device only follows it. A non-looping sound ends once advance() has added
// up its length. A file's length is asked of its decoder (on SDL's "dummy" driver when silent)
// without decoding it, so lengths and broken files behave the same with and without sound; its
// samples are decoded only to be heard, and the silent mode keeps none.
#pragma once

#include <cstddef>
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
    // Sound effects are at most 30 s long; a longer file is refused as a broken one.
    int play(std::string_view file, bool loop = false, float volume = 1.f);
    // The same for music, of any length: streamed from the file while it plays, never decoded
    // whole. One music is heard at a time; a new one takes the stream over.
    int playMusic(std::string_view file, bool loop = true, float volume = 1.f);
    void stop(int id);
    // Pauses the playing sounds and remembers them; resumeAll resumes exactly those (and
    // forgets them). Sounds started in between are not touched.
    void pauseAll();
    void resumeAll();
    void stopAll();
    // Releases the decoded sounds; sounds still playing or paused are stopped with them.
    void uncacheAll();
    // Releases the decoded samples that no playing or paused sound uses (lengths stay known).
    void releaseUnused();
    // Bytes held for sounds: decoded samples, and the file the music streams from.
    size_t decodedBytes() const;
    // State, for tests and the game.
    bool isPlaying(int id) const;
    bool isPaused(int id) const;
    int playingCount() const;
    // Length in seconds (asked once of the file's decoder), or nullopt for a bad file.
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
