#include "eng/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/assets.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/trace.h"
#include "sys/sound_length.h"
#include "sys/sound_output.h"

namespace eng {
namespace {

constexpr const char* kTag = "audio";
constexpr int kChannels = 32;
// Sound effects are short (the pack's longest is under ten seconds); a longer file is refused
// as one rather than decoded whole. Music streams and has no limit.
constexpr double kMaxEffectSeconds = 30.0;

// What is known of a file: its length always, its decoded samples only while they may be heard.
struct Decoded {
    Mix_Chunk* chunk = nullptr;
    double length = 0.0;
};

struct Sound {
    std::string file;
    bool loop = false;
    bool paused = false;
    bool music = false;  // on the music stream rather than a channel
    // Counts unpaused frame time in seconds, not the device's own position, so the two can drift
    // apart.
    double elapsed = 0.0;
    double length = 0.0;
    int channel = -1;  // device channel, -1 when not on the device
};

// Effects and music are traced alike, so a trace does not tell how a sound is played.
void tracePlay(std::string_view file, bool loop, float volume, int id) {
    Trace::get().emit("sound", {{"op", jsonString("play")},
                                {"file", jsonString(file)},
                                {"loop", jsonBool(loop)},
                                {"volume", jsonNumber(volume)},
                                {"id", std::to_string(id)}});
}

}  // namespace

struct Audio::Impl {
    bool initialised = false;
    bool silent = true;
    bool deviceOpen = false;  // SDL_mixer opened (real or dummy driver)
    bool noDecoderLogged = false;
    bool followsFrames = false;
    int freq = 0, channels = 0, bytesPerSample = 0;
    std::unordered_map<std::string, Decoded> cache;
    std::set<std::string, std::less<>> broken;  // reported once until uncacheAll
    std::map<int, Sound> sounds;                // live sounds (playing or paused), by id
    std::vector<int> channelOwner = std::vector<int>(kChannels, 0);
    std::set<int> pausedByAll;
    int nextId = 1;
    // The one music stream: the file's bytes it reads from, and the sound that owns it.
    Mix_Music* music = nullptr;
    std::vector<uint8_t> musicBytes;
    int musicOwner = 0;

    // Opens SDL audio and the mixer, on the dummy driver if asked. On failure nothing stays open,
    // so start can try again with the other driver.
    bool openDevice(bool dummy) {
        const char* oldHint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        // A copy is needed because setting the hint can free the string that oldHint points to;
        // afterwards oldHint serves only as a null test.
        const std::string saved = oldHint ? oldHint : "";
        if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ok = false;
        }
        // The hint is global to the process, so the dummy choice must not leak into a later
        // attempt at a real device.
        if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, oldHint ? saved.c_str() : nullptr);
        if (!ok) return false;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        Uint16 format = 0;
        // The spec actually in use is read back because decode works out lengths from it.
        Mix_QuerySpec(&freq, &format, &channels);
        bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
        Mix_AllocateChannels(kChannels);
        deviceOpen = true;
        return true;
    }

    static bool realDeviceInSight() {
        sound_output::Signs signs = sound_output::read();
        signs.driverChosen = signs.driverChosen || SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr;
        return sound_output::realDevicePossible(signs);
    }

    void closeDevice() {
        if (!deviceOpen) return;
        // Cleared first, so a second call, such as the destructor's after shutdown, does nothing.
        deviceOpen = false;
        // After SDL_Quit (static teardown of a program that did not shut audio down) the device
        // is already gone; only the decoded memory is left to free.
        const bool sdlAlive = SDL_WasInit(SDL_INIT_AUDIO) != 0;
        if (sdlAlive) Mix_HaltChannel(-1);
        // Chunks go after the channels are halted and before the mixer closes.
        freeChunks();
        if (!sdlAlive) return;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void freeChunks() {
        freeMusic();
        for (auto& [name, d] : cache) {
            if (d.chunk) Mix_FreeChunk(d.chunk);
        }
        cache.clear();
    }

    void freeMusic() {
        if (music) {
            if (SDL_WasInit(SDL_INIT_AUDIO) != 0) Mix_HaltMusic();
            Mix_FreeMusic(music);
        }
        music = nullptr;
        std::vector<uint8_t>().swap(musicBytes);
        musicOwner = 0;
    }

    void ensureInit() {
        if (!initialised) start(true);
    }

    // Tries the real device unless silence is wanted, and falls back to the dummy driver. If that
    // fails as well, deviceOpen stays false and decode reports lengths of 0.
    void start(bool wantSilent) {
        initialised = true;
        if (!followsFrames) {
            // Observers outlive Director::reset(), so one registration serves the whole process.
            Director::get().addFrameObserver([](double dt) { Audio::get().advance(dt); });
            followsFrames = true;
        }
        silent = wantSilent;
        if (!wantSilent && !realDeviceInSight()) {
            logf(LogPriority::Warn, kTag, "no sound card or sound server; playing silently");
            silent = true;
        } else if (!wantSilent && !openDevice(false)) {
            logf(LogPriority::Warn, kTag, "no audio device (%s); playing silently", SDL_GetError());
            silent = true;
        }
        // The silent mode still decodes, to know lengths and to notice broken files.
        if (silent && !openDevice(true)) {
            logf(LogPriority::Warn, kTag, "no audio decoder (%s); sound lengths are unknown", SDL_GetError());
        }
    }

    void fail(std::string_view file, const std::string& why) {
        Assets::reportError(file, why);
        broken.emplace(file);
    }

    // What is known of a file (its length, asked of the decoder without decoding), or null
    // (reported once) when missing or broken. `bytes`, when given, receives the file.
    Decoded* know(std::string_view file, std::vector<uint8_t>* bytesOut = nullptr) {
        if (auto it = cache.find(std::string(file)); it != cache.end() && !bytesOut) return &it->second;
        if (broken.count(file)) return nullptr;
        auto bytes = Assets::read(file);  // reports missing or escaping names itself
        if (!bytes) {
            broken.emplace(file);
            return nullptr;
        }
        if (auto it = cache.find(std::string(file)); it != cache.end()) {
            *bytesOut = std::move(*bytes);
            return &it->second;
        }
        Decoded d;
        if (deviceOpen) {
            std::string why;
            const std::optional<double> seconds = sound_length::of(*bytes, why);
            if (!seconds) {
                fail(file, why);
                return nullptr;
            }
            d.length = *seconds;
        } else if (!noDecoderLogged) {
            log(LogPriority::Warn, kTag, "sounds are not decoded; they end at once");
            noDecoderLogged = true;
        }
        if (bytesOut) *bytesOut = std::move(*bytes);
        return &cache.emplace(std::string(file), d).first->second;
    }

    // A sound effect's entry with its samples decoded when they will be heard; null (reported
    // once) when missing, broken or too long for an effect.
    Decoded* effect(std::string_view file) {
        Decoded* d = know(file);
        if (!d) return nullptr;
        if (d->length > kMaxEffectSeconds) {
            char why[96];
            std::snprintf(why, sizeof why, "sound too long for an effect (%.0f s, at most %.0f s)", d->length,
                          kMaxEffectSeconds);
            // Not broken: it may still stream as music, and its length stays known.
            Assets::reportError(file, why);
            return nullptr;
        }
        if (silent || !deviceOpen || d->chunk) return d;
        auto bytes = Assets::read(file);
        SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())) : nullptr;
        // Closed here, not by the mixer: it leaks the stream of an MP3 it gives up on.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        const double frame = static_cast<double>(channels) * bytesPerSample * freq;
        // The length was asked first; a body that decodes to far more than it said is refused.
        if (chunk && frame > 0 && chunk->alen / frame > 2.0 * kMaxEffectSeconds) {
            Mix_FreeChunk(chunk);
            chunk = nullptr;
            Mix_SetError("its samples run far past the length its header gives");
        }
        if (!chunk) {
            fail(file, std::string("cannot decode sound: ") + Mix_GetError());
            cache.erase(std::string(file));
            return nullptr;
        }
        d->chunk = chunk;
        return d;
    }

    // Streams the file as the one music: the bytes stay while it plays, never its samples.
    void startMusic(int id, std::vector<uint8_t> bytes, bool loop, float volume) {
        freeMusic();
        musicBytes = std::move(bytes);
        SDL_RWops* rw = SDL_RWFromConstMem(musicBytes.data(), static_cast<int>(musicBytes.size()));
        music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music || Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            logf(LogPriority::Warn, kTag, "music does not stream: %s", Mix_GetError());
            freeMusic();
            return;
        }
        Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
        musicOwner = id;
    }

    int newId() {
        const int id = nextId;
        nextId = nextId == std::numeric_limits<int>::max() ? 1 : nextId + 1;
        return id;
    }

    void releaseChannel(int id, Sound& s) {
        if (s.music && musicOwner == id) freeMusic();
        if (s.channel >= 0 && channelOwner[static_cast<size_t>(s.channel)] == id) {
            Mix_HaltChannel(s.channel);
            channelOwner[static_cast<size_t>(s.channel)] = 0;
        }
        s.channel = -1;
    }

    // The common way out for a single sound: it frees the channel, forgets the pause and drops the
    // record. Unknown ids, such as -1 from a failed play, are ignored.
    void remove(int id) {
        auto it = sounds.find(id);
        if (it == sounds.end()) return;
        releaseChannel(id, it->second);
        pausedByAll.erase(id);
        sounds.erase(it);
    }
};

Audio& Audio::get() {
    static Audio a;
    return a;
}

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
    // Static teardown: SDL may already be gone, so only the device is closed.
    if (impl_) impl_->closeDevice();
}

void Audio::init(bool silent) {
    if (impl_->initialised) shutdown();
    impl_->start(silent);
}

void Audio::shutdown() {
    auto& m = *impl_;
    m.sounds.clear();
    m.pausedByAll.clear();
    std::fill(m.channelOwner.begin(), m.channelOwner.end(), 0);
    m.closeDevice();
    m.cache.clear();
    m.broken.clear();
    m.initialised = false;
    m.noDecoderLogged = false;
    // Ids are traced: a session's trace must not depend on the sessions the process ran before.
    m.nextId = 1;
}

bool Audio::isSilent() const { return impl_->silent; }

int Audio::play(std::string_view file, bool loop, float volume) {
    auto& m = *impl_;
    m.ensureInit();
    if (!(volume >= 0.f)) volume = 0.f;  // NaN too
    volume = std::min(volume, 1.f);

    int id = -1;
    if (const Decoded* d = m.effect(file)) {
        id = m.newId();
        Sound s;
        s.file = std::string(file);
        s.loop = loop;
        s.length = d->length;
        if (!m.silent && d->chunk) {
            s.channel = Mix_PlayChannel(-1, d->chunk, loop ? -1 : 0);
            if (s.channel >= 0 && s.channel < kChannels) {
                Mix_Volume(s.channel, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
                m.channelOwner[static_cast<size_t>(s.channel)] = id;
            } else {
                s.channel = -1;  // every channel busy: it runs on, unheard
            }
        }
        m.sounds.emplace(id, std::move(s));
    }
    tracePlay(file, loop, volume, id);
    return id;
}

int Audio::playMusic(std::string_view file, bool loop, float volume) {
    auto& m = *impl_;
    m.ensureInit();
    if (!(volume >= 0.f)) volume = 0.f;
    volume = std::min(volume, 1.f);
    int id = -1;
    std::vector<uint8_t> bytes;
    // Silent, only the length is asked: nothing is read or kept that would not be heard.
    if (const Decoded* d = m.silent ? m.know(file) : m.know(file, &bytes)) {
        id = m.newId();
        Sound s;
        s.file = std::string(file);
        s.loop = loop;
        s.music = true;
        s.length = d->length;
        m.sounds.emplace(id, std::move(s));
        if (!m.silent && m.deviceOpen) m.startMusic(id, std::move(bytes), loop, volume);
    }
    tracePlay(file, loop, volume, id);
    return id;
}

void Audio::stop(int id) {
    impl_->remove(id);
    Trace::get().emit("sound", {{"op", jsonString("stop")}, {"id", std::to_string(id)}});
}

void Audio::pauseAll() {
    auto& m = *impl_;
    for (auto& [id, s] : m.sounds) {
        if (s.paused) continue;
        s.paused = true;
        m.pausedByAll.insert(id);
        if (s.channel >= 0) Mix_Pause(s.channel);
        if (s.music && m.musicOwner == id) Mix_PauseMusic();
    }
    Trace::get().emit("sound", {{"op", jsonString("pauseAll")}});
}

void Audio::resumeAll() {
    auto& m = *impl_;
    for (int id : m.pausedByAll) {
        auto it = m.sounds.find(id);
        if (it == m.sounds.end()) continue;
        it->second.paused = false;
        if (it->second.channel >= 0) Mix_Resume(it->second.channel);
        if (it->second.music && m.musicOwner == id) Mix_ResumeMusic();
    }
    m.pausedByAll.clear();
    Trace::get().emit("sound", {{"op", jsonString("resumeAll")}});
}

// Fetches the first id afresh each round, since remove erases the entry it came from.
void Audio::stopAll() {
    auto& m = *impl_;
    while (!m.sounds.empty()) m.remove(m.sounds.begin()->first);
    Trace::get().emit("sound", {{"op", jsonString("stopAll")}});
}

void Audio::uncacheAll() {
    auto& m = *impl_;
    // A freed chunk cannot go on playing, so its sounds end with it.
    while (!m.sounds.empty()) m.remove(m.sounds.begin()->first);
    if (m.deviceOpen) Mix_HaltChannel(-1);
    m.freeChunks();
    // Lets files that failed before be read, and reported, again.
    m.broken.clear();
    Trace::get().emit("sound", {{"op", jsonString("uncacheAll")}});
}

bool Audio::isPlaying(int id) const {
    auto it = impl_->sounds.find(id);
    return it != impl_->sounds.end() && !it->second.paused;
}

bool Audio::isPaused(int id) const {
    auto it = impl_->sounds.find(id);
    return it != impl_->sounds.end() && it->second.paused;
}

int Audio::playingCount() const {
    int n = 0;
    for (const auto& [id, s] : impl_->sounds) n += s.paused ? 0 : 1;
    return n;
}

void Audio::releaseUnused() {
    auto& m = *impl_;
    std::set<std::string_view> heard;
    for (const auto& [id, s] : m.sounds) heard.insert(s.file);
    for (auto& [file, d] : m.cache) {
        if (!d.chunk || heard.count(file)) continue;
        Mix_FreeChunk(d.chunk);  // halts a channel still finishing it
        d.chunk = nullptr;
    }
}

size_t Audio::decodedBytes() const {
    size_t n = impl_->musicBytes.size();
    for (const auto& [file, d] : impl_->cache)
        if (d.chunk) n += d.chunk->alen;
    return n;
}

std::optional<double> Audio::length(std::string_view file) {
    impl_->ensureInit();
    const Decoded* d = impl_->know(file);
    if (!d) return std::nullopt;
    return d->length;
}

// Ends sounds by frame time, which is what lets silent ones finish. A sound of 1.0 s advanced by
// 0.5 twice is removed on the second call.
void Audio::advance(double dt) {
    auto& m = *impl_;
    if (!(dt > 0.0)) return;
    // Ids are gathered first because remove would erase from the map while it is being walked.
    std::vector<int> ended;
    for (auto& [id, s] : m.sounds) {
        // Looping sounds have no end by time; they last until stopped.
        if (s.paused || s.loop) continue;
        s.elapsed += dt;
        if (s.elapsed >= s.length) ended.push_back(id);
    }
    for (int id : ended) m.remove(id);
}

}  // namespace eng
