// The florimbo program: the game in a window, or headless for tests, tools and people.
#include <cstdio>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "eng/log.h"
#include "florimbo.h"
#include "options.h"
#include "runner.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Decoded images are large and come and go with the screens. With a fixed threshold each is
    // mapped on its own and goes back to the system when freed; glibc would otherwise raise the
    // threshold after the first frees and keep later images' memory in its heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The image decoders' threads would each get a heap of their own, whose free pages stay
    // resident; two heaps still let them allocate beside the game thread.
    mallopt(M_ARENA_MAX, 2);
#endif
    app::Options o;
    std::string err;
    if (!app::parseOptions(argc, argv, o, err)) {
        std::fprintf(stderr, "florimbo: %s\n%s", err.c_str(), app::usageText());
        return 2;
    }
    if (o.help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    // For tools that walk the screens or the levels without a copy of their names.
    if (o.listScreens) {
        for (const std::string& name : florimbo::screenNames()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (o.listLevels) {
        for (const florimbo::LevelEntry& l : florimbo::levels())
            std::printf("%d %s %s\n", l.number, l.screen.c_str(), l.name.c_str());
        return 0;
    }
    if (o.record && (o.headless || o.script)) {
        std::fprintf(
            stderr,
            "florimbo: --record records a session in the window; it takes neither --headless nor --script\n");
        return 2;
    }
    if (o.lockstep && (o.headless || o.script)) {
        std::fprintf(stderr,
                     "florimbo: --lockstep drives the window; it takes neither --headless nor --script\n");
        return 2;
    }
    if (o.fast && !o.lockstep) {
        std::fprintf(stderr, "florimbo: --fast only goes with --lockstep\n");
        return 2;
    }
    if (!o.headless && !o.script) {
        const int rc = app::runWindow(o);
        if (rc >= 0) return rc;
        if (o.record || o.lockstep) {
            std::fprintf(stderr, "florimbo: %s needs a window, and none can be opened\n",
                         o.record ? "--record" : "--lockstep");
            return 2;
        }
    } else if (!o.headless && o.script) {
        eng::log(eng::LogPriority::Info, "florimbo", "scripts run headless");
    }
    return app::runHeadless(o);
}
