/*
 * Gathers cheap hints of a sound device from environment variables and well-known paths, then
 * accepts any one of them as reason enough to try. Platforms other than desktop Linux skip the
 * probing and report a chosen driver.
 */
#include "sys/sound_output.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace eng::sound_output {

namespace {

bool present(const std::filesystem::path& p) {
    // The error_code overload keeps an unreadable path from throwing; it then counts as absent.
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

bool hasEntries(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    // An existing but empty folder equals the end iterator, so it is no sign of a sound card.
    return !ec && it != std::filesystem::directory_iterator();
}

// A variable set to an empty string counts as unset.
bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

bool realDevicePossible(const Signs& s) {
    return s.driverChosen || s.serverNamed || s.serverSocket || s.soundDevices || s.alsaConfigured;
}

Signs read() {
    Signs s;
#if defined(__linux__) && !defined(__ANDROID__)
    s.driverChosen = set("SDL_AUDIODRIVER");
    s.serverNamed = set("PULSE_SERVER");
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
        const std::filesystem::path r(run);
        s.serverSocket = present(r / "pulse" / "native") || present(r / "pipewire-0");
    }
    s.serverSocket = s.serverSocket || present("/run/pulse/native") || present("/var/run/pulse/native");
    s.soundDevices = hasEntries("/dev/snd") || present("/dev/dsp");
    s.alsaConfigured = present("/etc/asound.conf");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        s.alsaConfigured = s.alsaConfigured || present(std::filesystem::path(home) / ".asoundrc");
#else
    // Elsewhere nothing is known to cost a wait: always try.
    s.driverChosen = true;
#endif
    return s;
}

}  // namespace eng::sound_output
