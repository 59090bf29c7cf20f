/*
 * Turns a writer's command line and environment into options, then runs the program in-process and
 * lets a player function record a script from it. readWriterOptions() comes first and makes the
 * asset path absolute, because writeScript() changes the working folder for the length of the run.
 * writeScript() builds an argument list as if for the command line, and the player is called from
 * the hook that runs after the prefix script. The output file is opened before the folder change
 * and closed after the run, so the recorder can write to it throughout.
 */
#include "writer_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "eng/headless.h"
#include "eng/log.h"
#include "options.h"
#include "runner.h"

namespace playgen {

namespace fs = std::filesystem;

// Blanks always separate and quotes have no meaning, so an option value holding a blank cannot be
// passed this way. An empty string gives no words.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool readWriterOptions(int argc, char** argv, WriterOptions& out) {
    out.assets = FLORIMBO_ASSET_DIR;
    // argv[1] is the writer's name, so options start at 2. Fields whose option is absent keep what
    // the caller put in `out`.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        char* end = nullptr;
        if (a == "--seed" && hasValue) {
            out.seed = std::strtoul(argv[++i], &end, 10);
        } else if (a == "--character" && hasValue) {
            out.character = int(std::strtol(argv[++i], &end, 10));
        } else if (a == "--assets" && hasValue) {
            out.assets = argv[++i];
            continue;
        } else {
            std::fprintf(stderr, "playthrough_gen: unknown option or missing value: %s\n", a.c_str());
            return false;
        }
        // `i` is already on the value here: "12x" fails because parsing stops at the x, and an
        // empty value because nothing was parsed.
        if (end == nullptr || *end != '\0' || end == argv[i]) {
            std::fprintf(stderr, "playthrough_gen: %s takes a number, not \"%s\"\n", a.c_str(), argv[i]);
            return false;
        }
    }
    if (const char* v = std::getenv("PLAY_PREFIX")) out.prefix = v;
    if (const char* v = std::getenv("PLAY_ARGS")) out.playArgs = v;
    if (const char* v = std::getenv("PLAY_OUT")) out.playOut = v;
    out.assets = fs::absolute(out.assets).string();
    return true;
}

namespace {

void writeHeader(std::FILE* out, const Script& s) {
    for (const std::string& line : s.header) std::fprintf(out, "# %s\n", line.c_str());
    std::fprintf(out, "#   florimbo --headless %s --script tests/playthrough/scripts/%s\n", s.args.c_str(),
                 s.file.c_str());
    std::fprintf(out, "# Written by `%s`, which plays the game in-process and taps\n", s.writtenBy.c_str());
    std::fprintf(out,
                 "# as what it shows asks; the waits are whole frames of 1/60 s, so it replays the same\n");
    std::fprintf(out,
                 "# game with the same options and the same art, and is written again after a change.\n");
}

}  // namespace

int writeScript(const WriterOptions& o, const Script& script, const std::function<bool(Recorder&)>& play) {
    std::FILE* out = o.alone() ? stdout : std::fopen(o.playOut.c_str(), "w");
    if (out == nullptr) {
        std::perror(o.playOut.c_str());
        return 1;
    }
    // mkdtemp writes the folder's final name over the X's, so this must be a writable array.
    char workTemplate[] = "/tmp/playthrough_gen.XXXXXX";
    if (::mkdtemp(workTemplate) == nullptr) {
        std::perror("playthrough_gen: mkdtemp");
        if (out != stdout) std::fclose(out);
        return 1;
    }
    const fs::path work = workTemplate;
    std::vector<std::string> args = {"florimbo", "--headless", "--mute", "--assets",
                                     o.assets,   "--data-dir", "data"};
    if (!o.prefix.empty()) args.insert(args.end(), {"--script", fs::absolute(o.prefix).string()});
    for (const std::string& w : words(o.playArgs.empty() ? script.args : o.playArgs)) args.push_back(w);
    // These pointers lead into the strings of `args`, which must not grow or change from here on.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    app::Options options;
    std::string err;
    bool played = false;
    // Stays 1 when the options do not parse; likewise `played` stays false if the hook is never
    // called.
    int rc = 1;
    if (!app::parseOptions(int(argv.size()), argv.data(), options, err)) {
        std::fprintf(stderr, "playthrough_gen: %s\n", err.c_str());
    } else {
        if (o.alone()) writeHeader(out, script);
        // The game's log would only bury the writer's own messages.
        eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
        app::HeadlessHooks hooks;
        hooks.afterScript = [&](eng::HeadlessDriver& drv) {
            // The recorder lives only inside the hook, so it is gone before `out` is closed.
            Recorder rec(drv, out, o.alone());
            played = play(rec);
        };
        const fs::path caller = fs::current_path();
        // The relative "data" folder resolves against this folder, which gives each run a fresh
        // save. The caller's folder is restored before this one is removed.
        fs::current_path(work);
        rc = app::runHeadless(options, hooks);
        fs::current_path(caller);
        if (rc != 0) std::fprintf(stderr, "playthrough_gen: the program ended with %d\n", rc);
    }
    std::fflush(out);
    if (out != stdout) std::fclose(out);
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing and changing the exit code.
    fs::remove_all(work, ec);
    return rc == 0 && played ? 0 : 1;
}

}  // namespace playgen
