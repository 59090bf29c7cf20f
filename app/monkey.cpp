/*
 * Plays random input into the game until a set amount of game time has passed, and stops at the
 * first fault. runMonkey builds one MonkeyRun, whose loop samples the screen, takes an event from
 * MonkeyStream as script lines and hands each line to playLine, which parses, logs and plays it.
 * Faults travel as text, empty for none, and check turns them into the exit code that its callers
 * pass up. The figures gather in members that outlast relaunches of the app, so one printed line
 * covers the whole run.
 */
#include "monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/log.h"
#include "eng/scene_dump.h"
#include "eng/store.h"
#include "monkey_stream.h"

namespace app {

namespace {

using nlohmann::ordered_json;

// Counts the node itself and everything below it, so a root with two children, one of which has a
// child of its own, gives 4. Hidden nodes count too.
size_t countNodes(const ordered_json& n) {
    size_t count = 1;
    if (const auto kids = n.find("children"); kids != n.end() && kids->is_array())
        for (const ordered_json& c : *kids) count += countNodes(c);
    return count;
}

// The process's resident memory in MiB (0 when /proc cannot tell).
double residentMiB() {
    std::ifstream f("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(f >> size >> resident)) return 0;
    // The second field of statm is in pages: 51200 pages of 4096 bytes give 200 MiB.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Empty when the save file reads back and holds exactly what the game has; else what is wrong.
// No file at all is fine: nothing was saved yet.
std::string saveFileFault() {
    const eng::Store& store = eng::Store::get();
    const std::string& path = store.filePath();
    if (path.empty()) return {};
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        // Only a missing file means nothing was saved. Another reason, such as denied permission,
        // is a fault.
        if (errno == ENOENT) return {};
        return "the save file " + path + " cannot be read (" + std::strerror(errno) + ")";
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)),
                                           std::istreambuf_iterator<char>());
    std::string why;
    const auto values = eng::parseSaveFile(bytes, &why);
    if (!values) return "the save file " + path + " does not read back (" + why + ")";
    for (const auto& [key, v] : *values) {
        // The fallback passed to the store is chosen to differ from the file's value. A key the
        // store lacks then comes back as a mismatch: for key=0 the fallback is 1, so held is 1 and
        // the fault is reported.
        const int held = v.type == eng::StoreValue::Type::Bool ? int(store.getBool(key, v.value == 0))
                                                               : store.getInt(key, v.value == 0 ? 1 : 0);
        if (held != v.value)
            return "the save file " + path + " holds " + key + "=" + std::to_string(v.value) +
                   " but the game has " + std::to_string(held);
    }
    return {};
}

// The options that make a replay of the log start where the monkey did.
std::string replayOptions(const Options& o) {
    // Options go in only when they differ from the default, which keeps the command short. An
    // option that changes how the game starts or runs has to be added here too, or a replay would
    // drift away from the logged run. The seed is left out when none was given, although the
    // stream itself then uses 1: a replay reads the events from the log and needs no stream.
    std::string s = "--headless";
    if (!o.start.empty()) s += " --start " + o.start;
    if (o.character) s += " --character " + std::to_string(o.character);
    if (o.level) s += " --level " + std::to_string(o.level);
    if (o.seed) s += " --seed " + std::to_string(*o.seed);
    if (o.sizeGiven) s += " --size " + std::to_string(o.width) + "x" + std::to_string(o.height);
    if (o.landscape) s += " --landscape";
    if (o.platform == eng::Platform::Desktop) s += " --platform desktop";
    if (o.adInterstitialAfter != 3.0) {
        char buf[64];
        // 17 significant digits bring a double back exactly when parsed, so the replay gets the
        // very same delay.
        std::snprintf(buf, sizeof buf, " --ad-interstitial-after %.17g", o.adInterstitialAfter);
        s += buf;
    }
    if (!o.adIcon) s += " --ad-icon no";
    if (o.adBannerHeight) s += " --ad-banner-height " + std::to_string(o.adBannerHeight);
    return s;
}

class MonkeyRun {
public:
    // Needs o.monkeyMinutes to be set, as it is read without a check. Minutes become seconds here:
    // 0.5 gives a budget of 30.
    MonkeyRun(const Options& o, const std::function<void(const ScriptCommand&)>& play)
        : o_(o), play_(play), stream_(o.seed.value_or(1), o.start), budget_(*o.monkeyMinutes * 60.0) {}

    ~MonkeyRun() {
        if (log_) std::fclose(log_);
    }

    // Answers 2 when the log cannot be opened, 4 when there is no first screen, 3 on a fault and 0
    // when the budget is used up without one.
    int run() {
        if (o_.monkeyLog) {
            log_ = std::fopen(o_.monkeyLog->c_str(), "w");
            if (!log_) {
                std::fprintf(stderr, "florimbo: cannot write the monkey log %s\n", o_.monkeyLog->c_str());
                return 2;
            }
            std::fprintf(log_,
                         "# %g minutes of monkey input, seed %llu\n# replay, from the same save file:\n",
                         *o_.monkeyMinutes, static_cast<unsigned long long>(o_.seed.value_or(1)));
            std::fprintf(log_, "#   florimbo %s --script %s\n", replayOptions(o_).c_str(),
                         o_.monkeyLog->c_str());
            std::fflush(log_);
        }
        eng::Director& d = eng::Director::get();
        // The first screen comes with the first frame.
        bool relaunched = false;
        if (!d.hasEnded() && d.getRunningScene() == nullptr) {
            // This line goes through playLine so that it is logged as well; a replay then starts
            // its first event at the same moment. It does not count as an event.
            if (const int rc = playLine("wait 0.01", relaunched)) return rc;
        }
        if (!d.hasEnded() && d.getRunningScene() == nullptr) {
            std::fprintf(stderr, "florimbo: monkey: nothing to run (no first screen)\n");
            figures("none");
            return 4;
        }
        int rc = loop();
        // The loop samples before each event, so the state left by the last one is looked at here.
        // The save file is compared after that, and only if the sample found no fault.
        if (rc == 0) rc = check(sample());
        if (rc == 0) rc = check(saveFileFault());
        figures(rc == 0 ? "ok" : "fault");
        return rc;
    }

private:
    int loop() {
        eng::Director& d = eng::Director::get();
        // The budget is tested between events, so the last event may run past it.
        while (played_ < budget_) {
            std::vector<std::string> lines;
            if (d.hasEnded()) {
                lines = {"relaunch", "wait 0.01"};
                note("# the app ended; started again");
            } else {
                const ordered_json dump = eng::dumpScenes();
                // This check must come before the stream is asked: it stops the run when the scene
                // list is empty, and back() on an empty list is undefined.
                if (const int rc = check(sample(dump))) return rc;
                lines = stream_.next(dump["scenes"].back(), d.getVisibleSize());
            }
            bool relaunched = false;
            for (const std::string& line : lines)
                if (const int rc = playLine(line, relaunched)) return rc;
            // Counted after all its lines have played, so an event that fails partway is not in
            // the total.
            ++events_;
            if (relaunched && !d.hasEnded() && d.getRunningScene() == nullptr)
                return check("the app started again with no screen");
            // Every event ends with a wait in the foreground, which must run frames.
            if (!d.hasEnded() && lastAdvance_ <= 0)
                return check(
                    "the game's clock stood still through a wait in the foreground (the screen froze)");
        }
        return 0;
    }

    // Parses and plays one line, after the save-file check when it relaunches.
    int playLine(const std::string& line, bool& relaunched) {
        std::vector<ScriptCommand> cmd;
        std::string err;
        if (!parseScript(line, cmd, err) || cmd.size() != 1) return check("made a bad line: " + err);
        if (cmd[0].kind == ScriptCommand::Relaunch) {
            // The file has to be compared while the game still holds the values of this launch. A
            // fault here returns before the relaunch is logged or played.
            if (const int rc = check(saveFileFault())) return rc;
            relaunched = true;
            ++launches_;
        }
        // Logged and flushed before it is played, so a line that crashes the game is already in
        // the file.
        note(line);
        eng::Director& d = eng::Director::get();
        const double t = d.getTime();
        play_(cmd[0]);
        // A relaunch sets the clock back to zero.
        lastAdvance_ = cmd[0].kind == ScriptCommand::Relaunch ? 0.0 : d.getTime() - t;
        // Only forward steps of the clock are added, so the budget and the first-minute test run
        // on one total across launches.
        played_ += std::max(0.0, lastAdvance_);
        return 0;
    }

    // Takes the figures of the screen as it is now; answers the fault, if any.
    std::string sample() { return sample(eng::dumpScenes()); }
    // The figures are updated before the limits are tested, so the sample that breaks a limit
    // still shows in the printed line.
    std::string sample(const ordered_json& dump) {
        const ordered_json& scenes = dump["scenes"];
        if (!scenes.is_array() || scenes.empty()) return "no scene is running";
        size_t nodes = 0;
        // All scenes on the stack are added up, not just the top one, so screens pushed and never
        // popped show as growth.
        for (const ordered_json& s : scenes) nodes += countNodes(s["root"]);
        const std::string top = scenes.back().value("name", "");
        scenes_.insert(top);
        // A tie does not replace the name, so the scene reported is the first that reached the
        // peak.
        if (nodes > maxNodes_) {
            maxNodes_ = nodes;
            maxNodesScene_ = top;
        }
        const double rss = residentMiB();
        maxRss_ = std::max(maxRss_, rss);
        endRss_ = rss;
        // This peak is a baseline: set beside the end figure, it shows how far memory grew over a
        // long run.
        if (played_ <= 60.0) firstMinuteRss_ = std::max(firstMinuteRss_, rss);
        if (nodes > size_t(o_.monkeyMaxNodes))
            return "the scene stack holds " + std::to_string(nodes) + " nodes on " + top + " (more than " +
                   std::to_string(o_.monkeyMaxNodes) + ")";
        if (rss > double(o_.monkeyMaxRssMiB))
            return "resident memory reached " + std::to_string(int(rss)) + " MiB (more than " +
                   std::to_string(o_.monkeyMaxRssMiB) + ")";
        return {};
    }

    // 0, or 3 after the fault's line when there is one.
    int check(const std::string& fault) {
        if (fault.empty()) return 0;
        std::fprintf(stderr, "florimbo: monkey: %s (after %lld events, %.2f s of game time)%s%s\n",
                     fault.c_str(), events_, played_, log_ ? "; replay the log with --script " : "",
                     log_ ? o_.monkeyLog->c_str() : "");
        // The fault is written as a comment line, so the log can still be played as a script.
        note("# fault: " + fault);
        return 3;
    }

    void note(const std::string& line) {
        if (!log_) return;
        std::fputs(line.c_str(), log_);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    void figures(const char* result) const {
        std::string names;
        for (const std::string& s : scenes_) names += (names.empty() ? "" : ",") + s;
        std::printf(
            "monkey: start=%s seed=%llu result=%s events=%lld launches=%lld game_seconds=%.2f max_nodes=%zu "
            "max_nodes_scene=%s rss_mib_first_minute=%.1f max_rss_mib=%.1f end_rss_mib=%.1f scenes=%s\n",
            o_.start.empty() ? "-" : o_.start.c_str(), static_cast<unsigned long long>(o_.seed.value_or(1)),
            result, events_, launches_, played_, maxNodes_,
            maxNodesScene_.empty() ? "-" : maxNodesScene_.c_str(), firstMinuteRss_, maxRss_, endRss_,
            names.empty() ? "-" : names.c_str());
        std::fflush(stdout);
    }

    // Both references are kept, not copied, so the options and the player must outlive this
    // object.
    const Options& o_;
    const std::function<void(const ScriptCommand&)>& play_;
    MonkeyStream stream_;
    const double budget_;
    std::FILE* log_ = nullptr;
    double played_ = 0;  // game time, summed over the launches
    double lastAdvance_ = 0;
    long long events_ = 0;
    // Starts at 1 because the launch that was running when the monkey began counts too.
    long long launches_ = 1;
    size_t maxNodes_ = 0;
    std::string maxNodesScene_;
    double firstMinuteRss_ = 0, maxRss_ = 0, endRss_ = 0;
    // A set, so a screen seen many times is listed once, and the names print in sorted order.
    std::set<std::string> scenes_;
};

}  // namespace

int runMonkey(const Options& o, const std::function<void(const ScriptCommand&)>& play) {
    // The temporary lives until run has returned, and its destructor then closes the log.
    return MonkeyRun(o, play).run();
}

}  // namespace app
