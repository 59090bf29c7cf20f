#include "eng/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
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
#include "sys/sound_output.h"

namespace eng {
namespace {

constexpr const char* kTag = "audio";
constexpr int kChannels = 32;

struct Decoded {
    Mix_Chunk* chunk = nullptr;  // null when the decoder is unavailable
    double length = 0.0;
};

struct Sound {
    std::string file;
    bool loop = false;
    bool paused = false;
    double elapsed = 0.0;
    double length = 0.0;
    int channel = -1;  // device channel, -1 when not on the device
};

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

    bool openDevice(bool dummy) {
        const char* oldHint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        const std::string saved = oldHint ? oldHint : "";
        if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ok = false;
        }
        if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, oldHint ? saved.c_str() : nullptr);
        if (!ok) return false;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        Uint16 format = 0;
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
        deviceOpen = false;
        // After SDL_Quit (static teardown of a program that did not shut audio down) the device
        // is already gone; only the decoded memory is left to free.
        const bool sdlAlive = SDL_WasInit(SDL_INIT_AUDIO) != 0;
        if (sdlAlive) Mix_HaltChannel(-1);
        freeChunks();
        if (!sdlAlive) return;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void freeChunks() {
        for (auto& [name, d] : cache) {
            if (d.chunk) Mix_FreeChunk(d.chunk);
        }
        cache.clear();
    }

    void ensureInit() {
        if (!initialised) start(true);
    }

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

    // Decoded sound of a file, or null (reported once) when missing or broken.
    const Decoded* decode(std::string_view file) {
        if (auto it = cache.find(std::string(file)); it != cache.end()) return &it->second;
        if (broken.count(file)) return nullptr;
        auto bytes = Assets::read(file);  // reports missing or escaping names itself
        if (!bytes) {
            broken.emplace(file);
            return nullptr;
        }
        Decoded d;
        if (deviceOpen) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
            d.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            if (!d.chunk) {
                Assets::reportError(file, std::string("cannot decode sound: ") + Mix_GetError());
                broken.emplace(file);
                return nullptr;
            }
            const double frame = static_cast<double>(channels) * bytesPerSample;
            d.length = frame > 0 && freq > 0 ? d.chunk->alen / frame / freq : 0.0;
        } else if (!noDecoderLogged) {
            log(LogPriority::Warn, kTag, "sounds are not decoded; they end at once");
            noDecoderLogged = true;
        }
        return &cache.emplace(std::string(file), d).first->second;
    }

    void releaseChannel(int id, Sound& s) {
        if (s.channel >= 0 && channelOwner[static_cast<size_t>(s.channel)] == id) {
            Mix_HaltChannel(s.channel);
            channelOwner[static_cast<size_t>(s.channel)] = 0;
        }
        s.channel = -1;
    }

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
    if (const Decoded* d = m.decode(file)) {
        id = m.nextId;
        m.nextId = m.nextId == std::numeric_limits<int>::max() ? 1 : m.nextId + 1;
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
    Trace::get().emit("sound", {{"op", jsonString("play")},
                                {"file", jsonString(file)},
                                {"loop", jsonBool(loop)},
                                {"volume", jsonNumber(volume)},
                                {"id", std::to_string(id)}});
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
    }
    m.pausedByAll.clear();
    Trace::get().emit("sound", {{"op", jsonString("resumeAll")}});
}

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

std::optional<double> Audio::length(std::string_view file) {
    impl_->ensureInit();
    const Decoded* d = impl_->decode(file);
    if (!d) return std::nullopt;
    return d->length;
}

void Audio::advance(double dt) {
    auto& m = *impl_;
    if (!(dt > 0.0)) return;
    std::vector<int> ended;
    for (auto& [id, s] : m.sounds) {
        if (s.paused || s.loop) continue;
        s.elapsed += dt;
        if (s.elapsed >= s.length) ended.push_back(id);
    }
    for (int id : ended) m.remove(id);
}

}  // namespace eng
