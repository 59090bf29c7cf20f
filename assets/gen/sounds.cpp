// Sounds: synthesised effects, jingles and music, and spoken cheers, encoded to MP3 with lame.
#include <lame/lame.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "canvas.h"
#include "gen.h"

// Turns one manifest entry into an MP3. makeSound gets mono samples as doubles, either by running
// espeak-ng and reading its WAV or by mixing tones and filtered noise in synth, then scales them
// to a fixed peak, encodes them with lame and writes the file. The building blocks add into a
// buffer that synth has already sized, so layers may overlap and their order does not matter, but
// sounds past the end are cut. The sample rate travels with the samples: speak reports it through
// a reference, and encode must get the same value.
extern char** environ;
namespace fs = std::filesystem;

namespace assetgen {

namespace {

using Pcm = std::vector<double>;

// A xorshift generator. Zero would map to itself and give a constant signal, so seed 0 becomes 1;
// from any other state the shifts never reach zero.
struct Noise {  // fixed-seed generator so every run gives the same bytes
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the state 1..4294967295 to a value just above -1 up to exactly 1.
        return (s / 4294967295.0) * 2 - 1;
    }
};

// Equal temperament: 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz. The argument is a
// double, so fractions of a step work too.
double midi(double n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

// Adds a note: sine with a few harmonics, soft attack and exponential decay.
void note(Pcm& pcm, int rate, double start, double dur, double freq, double amp, double bright = 0.3,
          double decay = 3.0, double vib = 0) {
    // start must not be negative, as it is converted to an unsigned sample index. The loop also
    // stops at the end of the buffer, so a note that is too long is shortened, not an error.
    size_t s0 = size_t(start * rate), n = size_t(dur * rate);
    double ph = 0;
    for (size_t i = 0; i < n && s0 + i < pcm.size(); ++i) {
        double t = double(i) / rate;
        // Three factors: a 10 ms rise, the exponential decay, and a linear fall over the last 30
        // ms. Without the first and last the note would start or stop with a click.
        double env = std::min(1.0, t / 0.01) * std::exp(-decay * t) * std::min(1.0, (dur - t) / 0.03);
        double f = freq * (1 + vib * std::sin(2 * kPi * 5.5 * t));
        // The phase is summed step by step instead of computed as f * t, because f moves with the
        // vibrato and a product would make the phase jump.
        ph += 2 * kPi * f / rate;
        double v = std::sin(ph) + bright * std::sin(2 * ph) + bright * 0.5 * std::sin(3 * ph);
        // The divisor is the sum of the harmonic weights, 1 + bright + bright / 2, so amp bounds
        // the level whatever the brightness.
        pcm[s0 + i] += amp * env * v / (1 + 1.5 * bright);
    }
}

// A frequency sweep (f0 -> f1) with a given waveform mix.
void sweep(Pcm& pcm, int rate, double start, double dur, double f0, double f1, double amp,
           double square = 0) {
    size_t s0 = size_t(start * rate), n = size_t(dur * rate);
    double ph = 0;
    for (size_t i = 0; i < n && s0 + i < pcm.size(); ++i) {
        double t = double(i) / rate, u = t / dur;
        // The pitch moves by equal ratios in equal times, as the ear hears it: 220 to 660 Hz
        // passes 381 Hz halfway, not 440. Both frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, u);
        ph += 2 * kPi * f / rate;
        double env = std::min(1.0, t / 0.01) * std::min(1.0, (dur - t) / 0.05);
        double s = std::sin(ph);
        // Blends the sine with a square wave; the square is held at 0.6 because it sounds louder
        // than a sine of the same peak.
        double v = (1 - square) * s + square * (s > 0 ? 0.6 : -0.6);
        pcm[s0 + i] += amp * env * v;
    }
}

// Filtered noise with an envelope function of the relative time 0..1.
void noise(Pcm& pcm, int rate, double start, double dur, double amp, double cutoff, uint32_t seed,
           const std::function<double(double)>& env) {
    Noise nz(seed);
    size_t s0 = size_t(start * rate), n = size_t(dur * rate);
    // Coefficient of a one-pole low-pass filter. A cutoff of 4000 Hz at a rate of 22050 gives a =
    // 0.68; a lower cutoff gives a smaller a and a duller sound.
    double a = 1 - std::exp(-2 * kPi * cutoff / rate), y = 0, y2 = 0;
    for (size_t i = 0; i < n && s0 + i < pcm.size(); ++i) {
        y += a * (nz.next() - y);
        // A second pass through the same filter makes the roll-off steeper. The factor 3 below
        // makes up for some of the level lost in filtering.
        y2 += a * (y - y2);
        double u = double(i) / n;
        pcm[s0 + i] += amp * env(u) * y2 * 3;
    }
}

// Scales quiet buffers up as well as loud ones down, so the amplitudes used in synth only matter
// relative to each other within one sound.
void normalise(Pcm& pcm, double peak = 0.89) {
    double m = 0;
    for (double v : pcm) m = std::max(m, std::fabs(v));
    // Silence is left as it is; dividing by its peak would blow up rounding noise or give NaN.
    if (m < 1e-9) return;
    for (double& v : pcm) v *= peak / m;
}

// Chorus of notes for the cheerful jingles.
void arpeggio(Pcm& pcm, int rate, double start, const std::vector<int>& notes, double step, double amp,
              double len = 0.4) {
    // Notes start step seconds apart but last len, so they pile up into a chord when len is
    // longer: with 0.12 and 0.5, four notes all sound together from 0.36 s to 0.5 s.
    for (size_t i = 0; i < notes.size(); ++i)
        note(pcm, rate, start + i * step, len, midi(notes[i]), amp, 0.35, 4);
}

// Each branch first sizes p with make and then mixes into it; the helpers never grow the buffer,
// so a new kind must do the same. n picks a variant for the kinds that use it and is ignored by
// the others.
Pcm synth(const std::string& kind, int n, int rate) {
    auto make = [&](double secs) { return Pcm(size_t(secs * rate), 0.0); };
    Pcm p;
    if (kind == "tap") {
        p = make(0.12);
        note(p, rate, 0, 0.12, 1320, 0.8, 0.2, 35);
        noise(p, rate, 0, 0.02, 0.4, 4000, 7, [](double u) { return 1 - u; });
    } else if (kind == "button") {
        p = make(0.25);
        note(p, rate, 0, 0.12, midi(76), 0.7, 0.3, 20);
        note(p, rate, 0.08, 0.17, midi(83), 0.7, 0.3, 15);
    } else if (kind == "fanfare") {
        p = make(1.6);
        arpeggio(p, rate, 0, {72, 76, 79, 84}, 0.12, 0.5, 0.5);
        // The held chord enters at 0.5 s, just as the first arpeggio note ends, and lasts to the
        // end of the buffer.
        note(p, rate, 0.5, 1.1, midi(84), 0.5, 0.5, 2);
        note(p, rate, 0.5, 1.1, midi(88), 0.35, 0.5, 2);
        note(p, rate, 0.5, 1.1, midi(91), 0.3, 0.5, 2);
        for (int i = 0; i < 10; ++i) note(p, rate, 0.5 + i * 0.08, 0.2, midi(96 + (i % 3) * 4), 0.12, 0, 12);
    } else if (kind == "whooshup" || kind == "whooshdown") {
        p = make(0.45);
        bool up = kind == "whooshup";
        // The bent time axis shifts the loudest point: rising, u * u reaches one half at u = 0.71,
        // so the sound swells late; falling, it peaks early at u = 0.29.
        noise(p, rate, 0, 0.45, 0.6, up ? 2500 : 1800, 11,
              [up](double u) { return std::sin(kPi * (up ? u * u : 1 - (1 - u) * (1 - u))); });
        sweep(p, rate, 0, 0.45, up ? 300 : 900, up ? 900 : 300, 0.25);
    } else if (kind == "boing") {
        p = make(0.4);
        sweep(p, rate, 0, 0.4, 220, 660, 0.6, 0.2);
        // An 18 Hz wobble of the loudness between 0.5 and 1.5 times gives the springy sound.
        for (size_t i = 0; i < p.size(); ++i) p[i] *= 1 + 0.5 * std::sin(2 * kPi * 18 * double(i) / rate);
    } else if (kind == "sweepup" || kind == "sweepdown") {
        p = make(0.5);
        bool up = kind == "sweepup";
        sweep(p, rate, 0, 0.5, up ? 400 : 1400, up ? 1400 : 400, 0.6, 0.1);
        note(p, rate, 0.35, 0.15, up ? 1760 : 330, 0.3, 0.2, 10);
    } else if (kind == "jingle") {
        static const int tunes[12][5] = {{72, 76, 79, 84, 0},  {67, 72, 76, 79, 0}, {74, 78, 81, 86, 0},
                                         {72, 74, 76, 79, 84}, {79, 76, 79, 84, 0}, {65, 69, 72, 77, 0},
                                         {76, 79, 83, 88, 0},  {72, 79, 76, 84, 0}, {69, 73, 76, 81, 0},
                                         {71, 74, 79, 83, 86}, {77, 81, 84, 89, 0}, {72, 76, 72, 79, 84}};
        // n counts from 1. The row repeats every 12, and so do the n % 3 and n % 4 variations
        // below, so n = 13 sounds the same as n = 1.
        const int* t = tunes[(n - 1) % 12];
        p = make(1.2);
        std::vector<int> notes;
        // A zero marks the end of a four-note row; five-note rows stop at the index limit.
        for (int i = 0; i < 5 && t[i]; ++i) notes.push_back(t[i]);
        arpeggio(p, rate, 0, notes, 0.1 + 0.01 * (n % 3), 0.5, 0.5);
        // The last note is struck again and held. With five notes it starts at 0.5 s and ends
        // exactly at the buffer's 1.2 s.
        note(p, rate, notes.size() * 0.1, 0.7, midi(notes.back()), 0.35, 0.4, 3);
        for (int i = 0; i < 6; ++i)
            note(p, rate, 0.1 + i * 0.12, 0.15, midi(96 + ((i + n) % 4) * 2), 0.1, 0, 14);
    } else if (kind == "squish") {
        p = make(1.6);
        for (int i = 0; i < 5; ++i)
            noise(p, rate, i * 0.32, 0.28, 0.6, 900 + 150 * (i % 2), 20 + uint32_t(i),
                  [](double u) { return std::sin(kPi * u); });
    } else if (kind == "shower") {
        p = make(2.0);
        // Fades in and out over the first and last twentieth, here 0.1 s, and stays at full level
        // between. The second, duller layer uses another seed so that the two are not copies of
        // one noise.
        noise(p, rate, 0, 2.0, 0.5, 5000, 31,
              [](double u) { return std::min(1.0, std::min(u, 1 - u) * 20); });
        noise(p, rate, 0, 2.0, 0.3, 1200, 32,
              [](double u) { return std::min(1.0, std::min(u, 1 - u) * 20); });
    } else if (kind == "rub" || kind == "cream") {
        p = make(1.6);
        double f = kind == "rub" ? 1500 : 700;
        // Four strokes of 0.38 s every 0.4 s. The squared sine starts and ends flat, which leaves
        // a soft gap between strokes.
        for (int i = 0; i < 4; ++i)
            noise(p, rate, i * 0.4, 0.38, 0.6, f, 40 + uint32_t(i),
                  [](double u) { return std::sin(kPi * u) * std::sin(kPi * u); });
    } else if (kind == "pour") {
        p = make(2.2);
        noise(p, rate, 0, 2.2, 0.35, 1500, 51,
              [](double u) { return std::min(1.0, std::min(u, 1 - u) * 8); });
        Noise nz(52);
        for (int i = 0; i < 22; ++i) {
            // Drops fall about 95 ms apart, each moved by up to 20 ms either way so they don't
            // tick like a clock. The 0.05 offset keeps the first start above zero.
            double t = 0.05 + i * 0.095 + 0.02 * nz.next();
            sweep(p, rate, t, 0.06, 300 + 200 * std::fabs(nz.next()), 900 + 300 * std::fabs(nz.next()), 0.25);
        }
    } else if (kind == "flute") {
        // A looping eight-bar tune with a breathy flute voice.
        static const int mel[] = {74, 76, 78, 81, 79, 78, 76, 74, 76, 78, 79, 81, 83, 81, 78, 76,
                                  74, 76, 78, 81, 83, 86, 83, 81, 79, 78, 76, 78, 74, 0,  74, 0};
        double beat = 0.3;
        p = make(32 * beat);
        // A zero is a rest. Each note runs 5% past its beat, so its closing fade overlaps the next
        // note's attack and the line sounds joined.
        for (int i = 0; i < 32; ++i)
            if (mel[i]) note(p, rate, i * beat, beat * 1.05, midi(mel[i]), 0.5, 0.12, 1.2, 0.006);
        noise(p, rate, 0, 32 * beat, 0.04, 3000, 61, [](double) { return 1.0; });
    } else if (kind == "moo") {
        p = make(1.3 + 0.1 * n);
        double f = 110 + 15 * n;
        // The pitch drops by a fifth of its value: n = 1 slides from 125 to 100 Hz over 1.4 s.
        // Larger n is higher and longer.
        sweep(p, rate, 0, 1.3 + 0.1 * n, f, f * 0.8, 0.6, 0.5);
        for (size_t i = 0; i < p.size(); ++i) p[i] *= 0.7 + 0.3 * std::sin(2 * kPi * 4 * double(i) / rate);
    } else if (kind == "peacock") {
        p = make(1.0);
        double f = 700 + 60 * n;
        // Two cries, the first rising and the second falling: for n = 1, 760 to 1140 Hz, then 1064
        // to 684 Hz.
        sweep(p, rate, 0, 0.35, f, f * 1.5, 0.5, 0.4);
        sweep(p, rate, 0.4, 0.5, f * 1.4, f * 0.9, 0.5, 0.4);
    } else if (kind == "coo") {
        p = make(1.2);
        // The middle coo is 30 Hz lower than its neighbours: for n = 1 the pitches are 350, 320
        // and 350 Hz.
        for (int i = 0; i < 3; ++i)
            note(p, rate, i * 0.35, 0.3, 330 + 20 * n - 30 * (i == 1), 0.5, 0.6, 4, 0.04);
    } else if (kind == "rotate") {
        p = make(0.5);
        noise(p, rate, 0, 0.45, 0.3, 2500, 71, [](double u) { return std::sin(kPi * u); });
        note(p, rate, 0.0, 0.05, 2000, 0.5, 0, 40);
        note(p, rate, 0.42, 0.08, 1500, 0.5, 0, 40);
    } else if (kind == "crash") {
        p = make(0.9);
        noise(p, rate, 0, 0.9, 0.9, 4000, 81, [](double u) { return std::exp(-6 * u); });
        for (int i = 0; i < 5; ++i) note(p, rate, 0.02 + i * 0.09, 0.25, 700 + 230 * i, 0.25, 0.6, 12);
    } else if (kind == "fall") {
        p = make(1.0);
        sweep(p, rate, 0, 0.9, 1400, 250, 0.5);
        // The thud starts at 0.85 s, under the sweep's last 50 ms of fade-out, so there is no hole
        // between fall and landing.
        noise(p, rate, 0.85, 0.15, 0.6, 800, 91, [](double u) { return 1 - u; });
    } else if (kind == "splash") {
        p = make(1.0);
        noise(p, rate, 0, 1.0, 0.9, 3500, 101,
              [](double u) { return std::min(1.0, u * 30) * std::exp(-4 * u); });
        noise(p, rate, 0, 1.0, 0.4, 600, 102, [](double u) { return std::exp(-3 * u); });
    } else if (kind == "music") {
        // 16 bars at 120 bpm: 32 s would be long; 12 bars of 4 beats at 0.45 s = 21.6 s.
        const double beat = 0.45;
        const int bars = 12;
        p = make(bars * 4 * beat);
        // Triads of C, A minor, F and G, one per bar, so the 12 bars go through them three times.
        // Changing the bar count to one not divisible by 4 would break the harmony at the loop
        // point.
        static const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
        static const int tune[] = {72, 74, 76, 79, 76, 74, 72, 69, 72, 76, 74, 72, 71, 72, 74, 79,
                                   81, 79, 76, 74, 76, 72, 74, 76, 77, 76, 74, 72, 74, 71, 72, 0};
        for (int b = 0; b < bars; ++b) {
            const int* ch = chords[b % 4];
            double t0 = b * 4 * beat;
            // The bass holds the chord's root an octave down for the whole bar; the loops below
            // play the other two chord notes on the off-beats.
            note(p, rate, t0, 4 * beat, midi(ch[0] - 12), 0.35, 0.2, 0.8);
            for (int k = 0; k < 4; ++k)
                for (int j = 1; j < 3; ++j)
                    note(p, rate, t0 + k * beat + 0.5 * beat, 0.4 * beat, midi(ch[j]), 0.12, 0.3, 6);
            for (int k = 0; k < 4; ++k) {
                // The tune is indexed by the beat since the start and spans 8 bars. As bars 0 and
                // 1 carry no melody, it enters at its ninth note in bar 2, and its opening is
                // first heard in bar 8.
                int m = tune[(b * 4 + k) % 32];
                if (m && b >= 2) note(p, rate, t0 + k * beat, beat * 0.95, midi(m), 0.28, 0.25, 2.5, 0.004);
            }
            // Eight short ticks per bar, louder on the beat than between. Each has its own seed,
            // 200 to 295, so no two are identical.
            for (int k = 0; k < 8; ++k)
                noise(p, rate, t0 + k * beat / 2, 0.05, k % 2 ? 0.05 : 0.09, 7000, 200 + uint32_t(b * 8 + k),
                      [](double u) { return 1 - u; });
        }
        // The last bar's notes die away before the end and the first start from silence, so the loop joins
        // cleanly.
        size_t fade = size_t(0.02 * rate);
        // Ramps 20 ms at both ends, reaching exactly zero on the first and the last sample.
        for (size_t i = 0; i < fade; ++i) {
            p[i] *= double(i) / fade;
            p[p.size() - 1 - i] *= double(i) / fade;
        }
    } else {
        throw std::runtime_error("unknown synth '" + kind + "'");
    }
    return p;
}

std::string cheerText(const std::string& voice, int n) {
    static const char* cheers[] = {"Well done!",  "Great job!", "Awesome!",   "Super!",     "Wow!",
                                   "Fantastic!",  "Yay!",       "Excellent!", "Brilliant!", "Good job!",
                                   "You did it!", "Wonderful!", "Hooray!",    "Amazing!",   "Perfect!"};
    // Adding 15 before the remainder keeps the index from going negative when n is 0, which gives
    // the last cheer; n = 16 wraps to the first.
    if (voice == "cheer") return cheers[(n - 1 + 15) % 15];
    if (voice == "title") return n == 1 ? "Florimbo!" : "Let's play, Florimbo!";
    throw std::runtime_error("unknown voice '" + voice + "'");
}

// Runs espeak-ng into a WAV file and reads its samples (16-bit PCM).
Pcm speak(const std::string& text, const std::string& wavPath, int& rate) {
    // The text goes to the program as one argument with no shell between, so apostrophes and
    // spaces need no quoting. argv points into these strings, so args must not change until the
    // process has been spawned.
    std::vector<std::string> args = {"espeak-ng", "-v", "en-us+f3", "-s", "145",   "-p",
                                     "70",        "-a", "180",      "-w", wavPath, text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run espeak-ng");
    int status = 0;
    // The WAV is complete only once the process has ended. Death by a signal counts as failure,
    // like a nonzero exit code.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed for '" + text + "'");
    auto wav = readFile(wavPath);
    std::error_code ec;
    // The samples are already in memory, so a failed removal is ignored.
    fs::remove(wavPath, ec);
    // Walk the RIFF chunks for fmt and data.
    if (wav.size() < 44 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(wav.data() + 8, "WAVE", 4))
        throw std::runtime_error("espeak-ng wrote no WAV");
    // Chunks start after the 12 bytes of RIFF, size and WAVE. Each has a 4-byte name and a
    // little-endian 4-byte length.
    size_t pos = 12;
    int bits = 16, channels = 1;
    rate = 22050;
    Pcm out;
    while (pos + 8 <= wav.size()) {
        uint32_t len =
            wav[pos + 4] | (wav[pos + 5] << 8) | (wav[pos + 6] << 16) | (uint32_t(wav[pos + 7]) << 24);
        const unsigned char* d = wav.data() + pos + 8;
        size_t avail = std::min<size_t>(len, wav.size() - pos - 8);
        if (!std::memcmp(wav.data() + pos, "fmt ", 4) && avail >= 16) {
            channels = d[2] | (d[3] << 8);
            rate = int(d[4] | (d[5] << 8) | (d[6] << 16) | (uint32_t(d[7]) << 24));
            bits = d[14] | (d[15] << 8);
        } else if (!std::memcmp(wav.data() + pos, "data", 4)) {
            // The format must be known by now, so a fmt chunk has to come before the data; without
            // one the defaults above apply.
            if (bits != 16 || channels < 1) throw std::runtime_error("unexpected WAV format");
            // espeak may write a huge length for streamed output; trust the bytes present
            avail = wav.size() - pos - 8;
            // Steps over whole frames and keeps only the first channel, dropping an incomplete
            // frame at the end.
            for (size_t i = 0; i + 2 * size_t(channels) <= avail; i += 2 * size_t(channels))
                out.push_back(int16_t(d[i] | (d[i + 1] << 8)) / 32768.0);
        }
        // Chunks are padded to an even size: a length of 5 moves on by 14 bytes. The two lengths
        // tested next say nothing about where a following chunk would be, so the walk ends there.
        pos += 8 + len + (len & 1);
        if (len == 0xffffffffu || len == 0) break;
    }
    if (out.empty()) throw std::runtime_error("espeak-ng wrote no samples");
    return out;
}

// Throws on any failure, and closes the lame handle on each path after it was created.
std::vector<unsigned char> encode(const Pcm& pcm, int rate, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 0);  // no info tag: nothing that could vary between runs
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }
    std::vector<short> s(pcm.size());
    // Clamping comes before the conversion because a value beyond the range of short would wrap to
    // the opposite sign and crackle.
    for (size_t i = 0; i < pcm.size(); ++i) s[i] = short(std::lround(std::clamp(pcm[i], -1.0, 1.0) * 32767));
    // 1.25 bytes per sample plus 7200 is lame's worst case for one encode call; the extra 16384
    // leaves room for the flush, which writes behind it.
    std::vector<unsigned char> out(size_t(1.25 * double(s.size()) + 7200 + 16384));
    int n = lame_encode_buffer(gf, s.data(), s.data(), int(s.size()), out.data(), int(out.size()));
    if (n < 0) {
        lame_close(gf);
        throw std::runtime_error("lame encoding failed");
    }
    // lame holds back samples until it has full frames; without the flush the end of the sound
    // would be missing.
    int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    lame_close(gf);
    if (m < 0) throw std::runtime_error("lame flush failed");
    out.resize(size_t(n + m));
    return out;
}

}  // namespace

void makeSound(const Entry& e, const std::string& packDir, const std::string& tmpDir) {
    Pcm pcm;
    int rate = 22050, kbps = 64;
    if (!e.get("voice").empty()) {
        // The temporary file is named after the entry's stem, so entries processed at the same
        // time need different stems.
        std::string tmp = (fs::path(tmpDir) / (fs::path(e.name).stem().string() + ".wav")).string();
        pcm = speak(cheerText(e.get("voice"), e.getInt("n", 1)), tmp, rate);
        // trim leading and trailing near-silence, keep a short breath around the words
        size_t a = 0, b = pcm.size();
        while (a < b && std::fabs(pcm[a]) < 0.01) ++a;
        while (b > a && std::fabs(pcm[b - 1]) < 0.01) --b;
        size_t pad = size_t(0.05 * rate);
        // Compared first because a is unsigned and would wrap below zero. If the whole recording
        // was quiet, a and b both sit at the end and this keeps its last 50 ms.
        a = a > pad ? a - pad : 0;
        b = std::min(pcm.size(), b + pad);
        pcm = Pcm(pcm.begin() + long(a), pcm.begin() + long(b));
    } else {
        std::string kind = e.get("synth");
        if (kind == "music") {
            rate = 44100;
            kbps = 112;
        }
        pcm = synth(kind, e.getInt("n", 1), rate);
    }
    // Runs after the trim, whose threshold of 0.01 refers to the samples as espeak-ng delivered
    // them. Music is kept a little below the effects.
    normalise(pcm, e.get("synth") == "music" ? 0.8 : 0.89);
    auto mp3 = encode(pcm, rate, kbps);
    writeFile((fs::path(packDir) / e.name).string(), mp3.data(), mp3.size());
}

}  // namespace assetgen
