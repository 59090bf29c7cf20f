#include "eng/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/trace.h"

namespace fs = std::filesystem;
using eng::Audio;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A mono 16-bit PCM WAV of the given length (a quiet square wave).
void writeWav(const std::string& path, double seconds, int rate = 22050) {
    // Adding 0.5 rounds to the nearest sample, so a product just under a whole number does not
    // lose one: 0.5 s at 22050 gives 11025 samples.
    const uint32_t samples = static_cast<uint32_t>(seconds * rate + 0.5);
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the 8 bytes up to and including itself: 4 for WAVE, 24 for the
    // format chunk and 8 for the data header make 36. Half a second adds 22050 bytes of samples,
    // giving 22086.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // The sign flips after 50 samples, so a full wave is 100 samples, about 220 Hz at the default
    // rate. The cast keeps the two's complement bits of -800.
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? 800 : -800));
}

// An MPEG-2 layer III file of silent frames (8 kbit/s, 22050 Hz, mono: 26 bytes for each 576
// samples), so a three-hour sound takes 10.8 MB: what a bomb in a damaged pack looks like.
void writeSilentMp3(const std::string& path, double seconds) {
    const uint8_t frame[26] = {0xff, 0xf3, 0x10, 0xc0};  // the rest zero: no main data
    const long frames = std::lround(seconds * 22050.0 / 576.0);
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < frames; ++i) out.write(reinterpret_cast<const char*>(frame), sizeof frame);
}

// Every case runs on the silent device and on a device that plays (SDL's dummy driver standing
// in for a sound card), which must keep the same ids and state.
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/florimbo-audio-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeWav(dir_ + "/half.wav", 0.5);
        writeWav(dir_ + "/tick.wav", 0.1);
        writeWav(dir_ + "/music.wav", 1.0);
        std::ofstream(dir_ + "/broken.mp3", std::ios::binary) << "this is not a sound";
        // The first bytes of an MP3 and nothing more: the decoder takes it for one and gives up.
        const char mp3Start[] = {'\xff', '\xf3', '\x80', '\xc4', '\x00', '\x29', '\xa9'};
        std::ofstream(dir_ + "/cut.mp3", std::ios::binary).write(mp3Start, sizeof mp3Start);
        eng::Assets::setRoot(dir_);
        eng::Assets::forgetReported();  // each case sees its own first report
        eng::setLogSink([this](eng::LogPriority, std::string_view tag, std::string_view msg) {
            logs_.push_back(std::string(tag) + ": " + std::string(msg));
        });
        if (GetParam()) {
            Audio::get().init(true);
            ASSERT_TRUE(Audio::get().isSilent());
        } else {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            Audio::get().init(false);
            ASSERT_FALSE(Audio::get().isSilent());
        }
        eng::Trace::get().clear();
    }
    void TearDown() override {
        Audio::get().shutdown();
        unsetenv("SDL_AUDIODRIVER");
        eng::setLogSink(nullptr);
        eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Audio::get().advance(kFrame);
    }
    std::vector<std::string> traceWith(const std::string& needle) const {
        std::vector<std::string> out;
        for (const auto& l : eng::Trace::get().lines())
            if (l.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }

    std::string dir_;
    std::vector<std::string> logs_;
};

TEST_P(AudioTest, DecodesLengths) {
    Audio& a = Audio::get();
    auto half = a.length("half.wav");
    ASSERT_TRUE(half);
    EXPECT_NEAR(*half, 0.5, 0.002);
    EXPECT_NEAR(a.length("music.wav").value_or(0), 1.0, 0.002);
}

TEST_P(AudioTest, IdsArePositiveAndDistinctAndPlaysAreTraced) {
    Audio& a = Audio::get();
    const int a1 = a.play("half.wav");
    const int a2 = a.play("half.wav", true, 0.25f);
    const int a3 = a.play("tick.wav", false, 7.f);   // clamped to 1
    const int a4 = a.play("tick.wav", false, -3.f);  // clamped to 0: plays silently
    EXPECT_GT(a1, 0);
    EXPECT_GT(a2, a1);
    EXPECT_GT(a3, a2);
    EXPECT_GT(a4, a3);
    EXPECT_EQ(a.playingCount(), 4);
    EXPECT_TRUE(a.isPlaying(a4));

    const auto plays = traceWith(R"("op":"play")");
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_NE(plays[0].find(R"("ev":"sound")"), std::string::npos);
    EXPECT_NE(plays[0].find(R"("file":"half.wav","loop":false)"), std::string::npos) << plays[0];
    EXPECT_NE(plays[1].find(R"("loop":true,"volume":0.25,"id":)" + std::to_string(a2)), std::string::npos)
        << plays[1];
    // Accepts 1, 1. and 1.0 as spellings; the comma keeps 10 or 1.5 from passing.
    EXPECT_TRUE(std::regex_search(plays[2], std::regex(R"("volume":1(\.0*)?,)"))) << plays[2];
    EXPECT_TRUE(std::regex_search(plays[3], std::regex(R"("volume":0(\.0*)?,)"))) << plays[3];
}

// A recorded session replayed in a process that has run another one before must trace the same
// ids, or its trace no longer matches the recording.
TEST_P(AudioTest, EverySessionTracesTheSameIds) {
    Audio& a = Audio::get();
    auto session = [&] {
        eng::Trace::get().clear();
        a.play("half.wav");
        a.stop(a.play("tick.wav", true));
        a.play("music.wav");
        return traceWith(R"("ev":"sound")");
    };
    const auto first = session();
    ASSERT_EQ(first.size(), 4u);
    a.shutdown();
    a.init(GetParam());
    EXPECT_EQ(session(), first);
}

TEST_P(AudioTest, OnceEndsAfterItsLengthInVirtualTimeLoopNever) {
    Audio& a = Audio::get();
    const int once = a.play("half.wav");
    const int loop = a.play("tick.wav", true);
    // The sound lasts 30 frames; looking at 29 and 31 keeps the check off the exact boundary,
    // where rounding of the summed steps could decide.
    frames(29);  // 0.483 s
    EXPECT_TRUE(a.isPlaying(once));
    frames(2);  // 0.517 s
    EXPECT_FALSE(a.isPlaying(once));
    EXPECT_FALSE(a.isPaused(once));
    frames(600);
    EXPECT_TRUE(a.isPlaying(loop));
    EXPECT_EQ(a.playingCount(), 1);
}

TEST_P(AudioTest, PauseAllAndResumeAllTouchExactlyThePlayingSounds) {
    Audio& a = Audio::get();
    const int ended = a.play("tick.wav");
    frames(10);  // "ended" is over
    const int music = a.play("music.wav", true);
    const int half = a.play("half.wav");
    const int stoppedWhilePaused = a.play("half.wav");
    frames(15);  // half has played 0.25 s

    a.pauseAll();
    EXPECT_TRUE(a.isPaused(music));
    EXPECT_TRUE(a.isPaused(half));
    EXPECT_EQ(a.playingCount(), 0);
    frames(120);  // paused sounds do not run out
    EXPECT_TRUE(a.isPaused(half));
    // A sound stopped during the pause has to leave the remembered set, or resumeAll would bring
    // it back.
    a.stop(stoppedWhilePaused);
    const int startedWhilePaused = a.play("music.wav");
    a.pauseAll();  // a second pause (say, the host going to the background) adds to the first
    EXPECT_TRUE(a.isPaused(startedWhilePaused));

    a.resumeAll();
    EXPECT_TRUE(a.isPlaying(music));
    EXPECT_TRUE(a.isPlaying(half));
    EXPECT_TRUE(a.isPlaying(startedWhilePaused));
    EXPECT_FALSE(a.isPlaying(ended));
    EXPECT_FALSE(a.isPlaying(stoppedWhilePaused));
    EXPECT_FALSE(a.isPaused(stoppedWhilePaused));
    EXPECT_EQ(a.playingCount(), 3);
    frames(14);  // half goes on from 0.25 s: still 0.017 s left
    EXPECT_TRUE(a.isPlaying(half));
    frames(2);
    EXPECT_FALSE(a.isPlaying(half));

    a.resumeAll();  // nothing remembered any more: no change
    // The loop and startedWhilePaused are left: the latter has run 16 of its 60 frames.
    EXPECT_EQ(a.playingCount(), 2);
    EXPECT_EQ(traceWith(R"("op":"pauseAll")").size(), 2u);
    EXPECT_EQ(traceWith(R"("op":"resumeAll")").size(), 2u);
}

TEST_P(AudioTest, StopOneStopAllAndUncache) {
    Audio& a = Audio::get();
    const int s1 = a.play("music.wav", true);
    const int s2 = a.play("music.wav", true);
    a.stop(s1);
    a.stop(9999);  // unknown: harmless
    EXPECT_FALSE(a.isPlaying(s1));
    EXPECT_TRUE(a.isPlaying(s2));
    EXPECT_EQ(traceWith(R"("op":"stop","id":)" + std::to_string(s1)).size(), 1u);

    a.play("half.wav");
    a.pauseAll();
    a.stopAll();
    EXPECT_EQ(a.playingCount(), 0);
    EXPECT_FALSE(a.isPaused(s2));
    a.resumeAll();  // stopAll forgot the paused sounds
    EXPECT_EQ(a.playingCount(), 0);

    const int s3 = a.play("music.wav", true);
    a.uncacheAll();
    EXPECT_FALSE(a.isPlaying(s3));
    const int s4 = a.play("music.wav", true);  // decoded again
    // Ids keep growing across uncacheAll, so an old id cannot come to mean a new sound.
    EXPECT_GT(s4, s3);
    EXPECT_TRUE(a.isPlaying(s4));
    // Still one after uncacheAll, which ends sounds without tracing a stopAll of its own.
    EXPECT_EQ(traceWith(R"("op":"stopAll")").size(), 1u);
    EXPECT_EQ(traceWith(R"("op":"uncacheAll")").size(), 1u);
}

TEST_P(AudioTest, MissingOrBrokenFileAnswersMinusOne) {
    struct Case {
        const char* file;
    };
    for (const Case c : {Case{"nope.mp3"}, Case{"broken.mp3"}, Case{"cut.mp3"}, Case{"../escape.wav"}}) {
        SCOPED_TRACE(c.file);
        logs_.clear();
        eng::Trace::get().clear();
        EXPECT_EQ(Audio::get().play(c.file), -1);
        EXPECT_EQ(Audio::get().play(c.file, true), -1);  // again: no second report
        EXPECT_EQ(logs_.size(), 1u);
        const auto errors = traceWith(R"("ev":"asset-error")");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.file), std::string::npos);
        const auto plays = traceWith(R"("op":"play")");
        ASSERT_EQ(plays.size(), 2u);
        EXPECT_NE(plays[0].find(R"("id":-1)"), std::string::npos) << plays[0];
    }
    EXPECT_EQ(Audio::get().playingCount(), 0);
    EXPECT_GT(Audio::get().play("tick.wav"), 0);  // good files still play
}

TEST_P(AudioTest, LongFilesAreRefusedAsEffectsAndStreamedAsMusic) {
    writeSilentMp3(dir_ + "/BGMusic.mp3", 3 * 3600.0);
    writeSilentMp3(dir_ + "/minute.mp3", 60.0);
    writeSilentMp3(dir_ + "/short.mp3", 2.0);
    Audio& a = Audio::get();
    // Every length is asked without decoding: the same figure on either device, exact to the
    // sample for an MP3.
    EXPECT_NEAR(a.length("BGMusic.mp3").value_or(0), 3 * 3600.0, 0.02);
    EXPECT_NEAR(a.length("short.mp3").value_or(0), std::lround(2.0 * 22050 / 576) * 576 / 22050.0, 1e-9);
    EXPECT_EQ(a.decodedBytes(), 0u);

    struct Case {
        const char* file;
        bool asMusic;
        bool plays;
    };
    for (const Case c : {Case{"BGMusic.mp3", false, false}, Case{"minute.mp3", false, false},
                         Case{"short.mp3", false, true}, Case{"BGMusic.mp3", true, true}}) {
        SCOPED_TRACE(std::string(c.file) + (c.asMusic ? " as music" : " as an effect"));
        eng::Trace::get().clear();
        const int id = c.asMusic ? a.playMusic(c.file, true, 0.5f) : a.play(c.file);
        EXPECT_EQ(id > 0, c.plays);
        EXPECT_EQ(traceWith(R"("op":"play")").size(), 1u);
        EXPECT_EQ(traceWith(R"("ev":"asset-error")").size(), c.plays ? 0u : 1u);
        // Nothing near the three hours' 3.8 GB of samples (or the minute's 10 MB) is held:
        // the music keeps only the file it streams from, and only when it is heard.
        EXPECT_LE(a.decodedBytes(), GetParam() ? 0u : size_t(11) << 20);
    }
    frames(600);
    EXPECT_EQ(a.playingCount(), 1);  // the looping music
}

TEST_P(AudioTest, SamplesAreKeptOnlyWhileTheyMayBeHeard) {
    Audio& a = Audio::get();
    const int tick = a.play("tick.wav");
    const int loop = a.play("half.wav", true);
    // The silent device never decodes a sample; the playing one holds both sounds' samples.
    const size_t both = a.decodedBytes();
    EXPECT_EQ(both == 0, GetParam());
    frames(10);  // the tick is over, the loop goes on
    ASSERT_FALSE(a.isPlaying(tick));
    a.pauseAll();
    a.releaseUnused();  // what a screen change does: the tick's samples go, the paused loop's stay
    EXPECT_EQ(a.decodedBytes(), GetParam() ? 0u : size_t(0.5 * 44100) * 4u);
    a.resumeAll();
    EXPECT_TRUE(a.isPlaying(loop));
    // Lengths stay known and the released sound plays again.
    EXPECT_NEAR(a.length("tick.wav").value_or(0), 0.1, 0.002);
    EXPECT_GT(a.play("tick.wav"), 0);
    a.stopAll();
    a.releaseUnused();
    EXPECT_EQ(a.decodedBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Silent" : "Playing"; });

// The director's frames drive the sounds' clock: no one has to call advance() by hand.
TEST(AudioFrames, SoundsEndWithTheDirectorsFrames) {
    char tmpl[] = "/tmp/florimbo-audio-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    writeWav(dir + "/half.wav", 0.5);
    eng::Assets::setRoot(dir);
    {
        // The inner block ends the driver before the root is put back and the folder removed.
        eng::HeadlessDriver d;
        Audio::get().init(true);
        const int id = Audio::get().play("half.wav");
        d.frames(29);
        EXPECT_TRUE(Audio::get().isPlaying(id));
        d.frames(2);
        EXPECT_FALSE(Audio::get().isPlaying(id));
        Audio::get().shutdown();
    }
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
