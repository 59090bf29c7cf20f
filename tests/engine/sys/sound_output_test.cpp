// The audio start skips a real device only when nothing on the machine could play sound.
#include "sys/sound_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "eng/assets.h"
#include "eng/audio.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using eng::sound_output::Signs;

// Sets environment variables for one case and puts the old values back.
class Env {
public:
    void set(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        unsetenv(name);
    }
    ~Env() {
        // Undone newest first, because one name may be noted twice. After unset and then set of
        // SDL_AUDIODRIVER the list holds the original value and then none; going backwards unsets
        // it first and puts the original back last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* old = getenv(name);
        // Copied, since a later setenv may invalidate the pointer; nullopt marks a variable that
        // was not set, which is not the same as one set to an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class SoundOutputTest : public ::testing::Test {
public:
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        // A plain empty file stands in for a socket, so the path being there has to be enough for
        // the sign.
        std::ofstream(p) << "";
    }
    TempDir tmp_;
    // Built from tmp_, so it has to be declared after it: members are initialised in order of
    // declaration.
    const fs::path dir_{tmp_.path()};
};

TEST_F(SoundOutputTest, ReadsEachSignFromWhereItLives) {
    struct Case {
        const char* what;
        std::function<void(Env&, SoundOutputTest&)> arrange;
        bool Signs::*sign;
    } cases[] = {
        {"SDL_AUDIODRIVER", [](Env& e, SoundOutputTest&) { e.set("SDL_AUDIODRIVER", "pulseaudio"); },
         &Signs::driverChosen},
        {"PULSE_SERVER", [](Env& e, SoundOutputTest&) { e.set("PULSE_SERVER", "tcp:speaker"); },
         &Signs::serverNamed},
        {"a PulseAudio socket",
         [](Env& e, SoundOutputTest& t) {
             t.touch(t.dir_ / "pulse" / "native");
             e.set("XDG_RUNTIME_DIR", t.dir_.string());
         },
         &Signs::serverSocket},
        {"a PipeWire socket",
         [](Env& e, SoundOutputTest& t) {
             t.touch(t.dir_ / "pipewire-0");
             e.set("XDG_RUNTIME_DIR", t.dir_.string());
         },
         &Signs::serverSocket},
        {"~/.asoundrc",
         [](Env& e, SoundOutputTest& t) {
             t.touch(t.dir_ / ".asoundrc");
             e.set("HOME", t.dir_.string());
         },
         &Signs::alsaConfigured},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // Takes away the file of the case before; a PulseAudio socket left behind would set
        // serverSocket for the PipeWire case as well.
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        // Made inside the loop, so the variables are back to their old values before the next case
        // begins.
        Env env;
        // Each case starts from no variables and empty folders, and sets its own sign.
        env.unset("SDL_AUDIODRIVER");
        env.unset("PULSE_SERVER");
        env.set("XDG_RUNTIME_DIR", dir_.string());
        env.set("HOME", dir_.string());
        c.arrange(env, *this);
        const Signs after = eng::sound_output::read();
        // Checks the case's own sign alone, as the machine running the test may show others.
        EXPECT_TRUE(after.*c.sign) << c.what;
        EXPECT_TRUE(eng::sound_output::realDevicePossible(after)) << c.what;
    }
    EXPECT_FALSE(eng::sound_output::realDevicePossible(Signs{}));
}

// Where nothing could play sound, asking for the device goes straight to silence, and the
// silent mode still knows how long sounds are.
TEST_F(SoundOutputTest, NoSignsMeansSilentAtOnceWithLengthsKnown) {
    Env env;
    env.unset("SDL_AUDIODRIVER");
    env.unset("PULSE_SERVER");
    env.set("XDG_RUNTIME_DIR", dir_.string());
    env.set("HOME", dir_.string());
    // The variables above do not rule out signs found elsewhere on the machine, so the case is
    // skipped if one is left; this comes before init, so there is no audio to shut down.
    if (eng::sound_output::realDevicePossible(eng::sound_output::read()))
        GTEST_SKIP() << "this machine shows a way to play sound";
    eng::Audio::get().init(false);
    EXPECT_TRUE(eng::Audio::get().isSilent());
    eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
    EXPECT_TRUE(eng::Audio::get().length("BGMusic.mp3").has_value());
    eng::Audio::get().shutdown();
}

}  // namespace
