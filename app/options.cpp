/*
 * Turns the command line into an Options value in one pass. An option that takes a value consumes
 * the argument after it, the value is checked and stored, and the first bad option ends the pass
 * with a message. Choices that depend on several options wait until the pass is over, so the order
 * of those options does not matter. Which options exclude each other is not decided here: main
 * checks that on the finished result.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "asset_location.h"
#include "florimbo.h"
#include "message_text.h"
#include "script.h"

namespace app {

namespace {

// Infinities and NaN are refused by parseNumber, so callers only have to check sign and range.
bool toDouble(std::string_view s, double& out) { return parseNumber(std::string(s), out); }

// Takes a decimal number that fills the whole text and lies in lo..hi, both ends included; `out`
// keeps its old value otherwise. strtoll reports overflow only through errno, which it leaves
// alone on success, so errno is cleared first.
bool toInt(std::string_view s, long long lo, long long hi, long long& out) {
    std::string t(s);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || end != t.c_str() + t.size() || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first x: 768x1024 gives 768 and 1024, while 1x2x3 leaves 2x3 for the height and
// fails. Both sides are parsed before w and h are written, so a bad height does not leave a new
// width behind.
bool toSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    long long a, b;
    if (!toInt(s.substr(0, x), 1, 16384, a) || !toInt(s.substr(x + 1), 1, 16384, b)) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

// The defaults quoted here, such as 5000 nodes and 2048 MiB, are written by hand and repeat the
// initial values in Options; a change to one needs the other.
const char* usageText() {
    return "usage: florimbo [options]\n"
           "  --headless              run without a window (also when there is no display)\n"
           "  --list-screens          print every screen's class name, one a line, and stop\n"
           "  --list-levels           print the levels, one a line: number, screen, short name\n"
           "  --size WxH              surface pixels (default 768x1024; the window fits the screen)\n"
           "  --landscape             a 1024x768 surface\n"
           "  --script FILE           headless commands, one a line (wait, tap, press, move, release,\n"
           "                          drag, key back, background, foreground, screenshot, dump)\n"
           "  --seconds S             run S seconds of virtual time (after the script)\n"
           "  --trace FILE            JSON-lines trace of scene changes, sounds, host calls, store writes\n"
           "  --dump FILE.json        the scene stack as JSON at the end of the run\n"
           "  --record FILE           in the window: write the session as a script for --headless\n"
           "                          --script FILE (the game runs in fixed 1/60 s frames meanwhile)\n"
           "  --lockstep              in the window: fixed 1/60 s frames, each run only when standard\n"
           "                          input grants it ('run N'), for a driver that sends X events\n"
           "                          at exact frames (scripts/window_play.sh)\n"
           "  --fast                  with --lockstep: frames as fast as they draw, not 60 a second\n"
           "  --start NAME            first screen by class name; 'demo' runs the engine demo scene\n"
           "                          and a gallery of the asset folder's skeletons and particles;\n"
           "                          'one-picture' draws one small picture (a memory baseline)\n"
           "  --print-image-bytes     headless: print 'image_bytes=N' (decoded images held) at the end\n"
           "  --character N           chosen character (1..3) before the first scene\n"
           "  --level N               current level (see --list-levels) before the first scene\n"
           "  --seed N                seed of the shared random generator\n"
           "  --data-dir DIR          where the save file lives\n"
           "  --assets DIR            the asset folder (default: \"assets\" beside the program, or\n"
           "                          ../share/florimbo/assets from its folder when installed)\n"
           "  --mute                  no sound output\n"
           "  --platform android|desktop   the platform the engine reports (default android)\n"
           "  --ad-interstitial-after S    desktop ad stand-in: an interstitial is ready S seconds\n"
           "                          of game time after start (default 3); negative: never\n"
           "  --ad-icon yes|no        desktop ad stand-in: whether the icon ad loads\n"
           "  --ad-banner-height PX   desktop ad stand-in: banner height in pixels (the game gives a\n"
           "                          banner at most a sixth of the screen's height)\n"
           "  --ad-overlay            draw the ad stand-ins' rectangles\n"
           "  --monkey MINUTES        random input for MINUTES of game time after the script,\n"
           "                          from its own generator seeded by --seed; exit 3 on a fault\n"
           "  --monkey-log FILE       the monkey's events as a script that replays them\n"
           "  --monkey-max-nodes N    fault when the scene stack holds more nodes (default 5000)\n"
           "  --monkey-max-rss MIB    fault when resident memory exceeds it (default 2048)\n";
}

// Writes only the fields that options name, so `o` should arrive with its defaults. After a
// failure it holds whatever was read up to the bad option. When an option is repeated the last
// value wins, and --help does not end the pass: a bad option after it still fails.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    // Skips the program's name; the min keeps the range empty, not backwards, when argc is 0.
    o.args.assign(argv + std::min(argc, 1), argv + argc);
    // Set before the pass so that --assets replaces it. The folder check below covers only a
    // folder given by option, not this default.
    o.assets = defaultAssetFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument whatever it looks like, which lets a negative number through as
        // a value. Moving i past it keeps the loop from reading the value as an option.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Answers false so that a branch can return its result directly. The value goes through
        // messageText because it may hold any bytes.
        auto bad = [&](std::string_view v) {
            error = "bad value for " + std::string(a) + ": '" + messageText(v) + "'";
            return false;
        };
        std::string_view v;
        // Integers are parsed wide and narrowed to int only after their range check.
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--list-screens") {
            o.listScreens = true;
        } else if (a == "--print-image-bytes") {
            o.printImageBytes = true;
        } else if (a == "--list-levels") {
            o.listLevels = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--landscape") {
            o.landscape = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--lockstep") {
            o.lockstep = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--ad-overlay") {
            o.adOverlay = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // A size given here beats --landscape wherever the two stand, since the default is
            // filled in only after the pass.
            if (!toSize(v, o.width, o.height)) return bad(v);
        } else if (a == "--script") {
            if (!value(v)) return false;
            o.script = std::string(v);
        } else if (a == "--trace") {
            if (!value(v)) return false;
            o.trace = std::string(v);
        } else if (a == "--dump") {
            if (!value(v)) return false;
            o.dump = std::string(v);
        } else if (a == "--record") {
            if (!value(v)) return false;
            o.record = std::string(v);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s;
            if (!toDouble(v, s) || s < 0) return bad(v);
            o.seconds = s;
        } else if (a == "--start") {
            if (!value(v)) return false;
            o.start = std::string(v);
        } else if (a == "--character") {
            if (!value(v)) return false;
            // 0, the value Options starts with, cannot be given.
            if (!toInt(v, 1, 3, n)) return bad(v);
            o.character = int(n);
        } else if (a == "--level") {
            if (!value(v)) return false;
            // The upper end follows the level table, so a new level is accepted without a change
            // here.
            if (!toInt(v, 1, static_cast<long long>(florimbo::levels().size()), n)) return bad(v);
            o.level = int(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            // Refusing negative numbers keeps the cast to unsigned from wrapping; the top value, 2
            // to the 62nd, still fits a long long.
            if (!toInt(v, 0, (1LL << 62), n)) return bad(v);
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            o.dataDir = std::string(v);
        } else if (a == "--assets") {
            if (!value(v)) return false;
            o.assets = std::string(v);
            // A wrong folder would only show as every picture and sound missing.
            std::error_code ec;
            // With an error code argument is_directory answers false for a path it cannot examine,
            // where the other overload would throw.
            if (!std::filesystem::is_directory(o.assets, ec)) {
                error = "--assets: no folder '" + messageText(v) + "'";
                return false;
            }
        } else if (a == "--platform") {
            if (!value(v)) return false;
            if (v == "android")
                o.platform = eng::Platform::Android;
            else if (v == "desktop")
                o.platform = eng::Platform::Desktop;
            else
                return bad(v);
        } else if (a == "--ad-interstitial-after") {
            if (!value(v)) return false;
            double s;
            if (!toDouble(v, s)) return bad(v);
            o.adInterstitialAfter = s;  // negative: never ready
        } else if (a == "--ad-icon") {
            if (!value(v)) return false;
            if (v == "yes")
                o.adIcon = true;
            else if (v == "no")
                o.adIcon = false;
            else
                return bad(v);
        } else if (a == "--ad-banner-height") {
            if (!value(v)) return false;
            if (!toInt(v, 0, 4096, n)) return bad(v);
            o.adBannerHeight = int(n);
        } else if (a == "--monkey") {
            if (!value(v)) return false;
            double m;
            // Zero is refused because the run is switched on by the value being present, not by
            // its size.
            if (!toDouble(v, m) || m <= 0 || m > 1e6) return bad(v);
            o.monkeyMinutes = m;
        } else if (a == "--monkey-log") {
            if (!value(v)) return false;
            o.monkeyLog = std::string(v);
        } else if (a == "--monkey-max-nodes") {
            if (!value(v)) return false;
            if (!toInt(v, 1, 1LL << 40, n)) return bad(v);
            o.monkeyMaxNodes = n;
        } else if (a == "--monkey-max-rss") {
            if (!value(v)) return false;
            // The largest limit, 2 to the 30th MiB, is 2 to the 50th bytes, so it still fits a
            // long long when turned into bytes.
            if (!toInt(v, 1, 1LL << 30, n)) return bad(v);
            o.monkeyMaxRssMiB = n;
        } else {
            error = "unknown option '" + messageText(a) + "'";
            return false;
        }
    }
    // Done here and not in the --monkey branch's callers: main then goes straight to the headless
    // runner, and refuses --monkey together with --record or --lockstep by its existing checks.
    if (o.monkeyMinutes) o.headless = true;
    // toSize accepts nothing below 1, so a width of 0 can only mean that no --size was given.
    o.sizeGiven = o.width != 0;
    if (!o.sizeGiven) {
        o.width = o.landscape ? 1024 : 768;
        o.height = o.landscape ? 768 : 1024;
    }
    return true;
}

}  // namespace app
