/*
 * Tells how many seconds a sound held in memory plays, without producing its samples. The bytes
 * are first opened as SDL_mixer music, which shows that a decoder accepts them and gives their
 * type. An MP3 is then counted by mpg123 through two callbacks that read the same bytes; other
 * types, and an MP3 mpg123 cannot count, get the mixer's own duration.
 */
#include "sys/sound_length.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace eng::sound_length {

namespace {

struct Memory {
    const uint8_t* data;
    size_t size, at;
};

// Since `at` never passes `size`, the subtraction cannot wrap. With nothing left it returns 0,
// which mpg123 takes as the end of the file.
mpg123_ssize_t readMemory(void* handle, void* buf, size_t n) {
    auto* m = static_cast<Memory*>(handle);
    const size_t k = std::min(n, m->size - m->at);
    std::memcpy(buf, m->data + m->at, k);
    m->at += k;
    return mpg123_ssize_t(k);
}

off_t seekMemory(void* handle, off_t offset, int whence) {
    auto* m = static_cast<Memory*>(handle);
    const long long base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? (long long)m->at
                                                : (long long)m->size;
    const long long to = base + (long long)offset;
    // A target outside the data is refused and leaves `at` alone. With 1000 bytes, SEEK_END and
    // -128 lands on 872.
    if (to < 0 || to > (long long)m->size) return off_t(-1);
    m->at = size_t(to);
    return off_t(to);
}

// The exact sample count of an MP3 from its frame headers (the same count its decoder gives),
// without decoding a sample; nullopt when mpg123 cannot tell.
std::optional<double> mp3Seconds(const std::vector<uint8_t>& bytes) {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) return std::nullopt;
    Memory mem{bytes.data(), bytes.size(), 0};
    std::optional<double> out;
    long rate = 0;
    int channels = 0, encoding = 0;
    // The order matters: the callbacks must be set before the handle is opened, and the scan walks
    // all frames so that the length below is a count, not an estimate.
    if (mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
        mpg123_replace_reader_handle(h, readMemory, seekMemory, nullptr) == MPG123_OK &&
        mpg123_open_handle(h, &mem) == MPG123_OK &&
        mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
        mpg123_scan(h) == MPG123_OK) {
        const off_t samples = mpg123_length(h);
        if (samples >= 0) out = double(samples) / double(rate);
    }
    mpg123_close(h);
    mpg123_delete(h);
    return out;
}

}  // namespace

std::optional<double> of(const std::vector<uint8_t>& bytes, std::string& why) {
    if (bytes.empty() || bytes.size() > 0x7fffffffu) {
        why = "empty sound data";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 hands `rw` to the mixer, so it is not closed here.
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
        why = std::string("cannot decode sound: ") + Mix_GetError();
        return std::nullopt;
    }
    std::optional<double> seconds;
    if (Mix_GetMusicType(music) == MUS_MP3) seconds = mp3Seconds(bytes);
    if (!seconds) {
        // A negative duration means unknown and leaves `seconds` empty.
        const double d = Mix_MusicDuration(music);
        if (d >= 0.0) seconds = d;
    }
    Mix_FreeMusic(music);
    if (!seconds) why = "cannot tell the sound's length";
    return seconds;
}

}  // namespace eng::sound_length
