#include <SDL.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/sdl_renderer.h"
#include "florimbo.h"
#include "runner.h"
#include "script.h"

namespace app {

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Advances whole frames for `seconds`, stopping early when the application ends.
void runFor(eng::HeadlessDriver& drv, double seconds) {
    const double until = drv.time() + seconds - 1e-9;
    while (drv.time() < until && !eng::Director::get().hasEnded()) drv.frames(1);
}

}  // namespace

int runHeadless(const Options& o) {
    // Nothing polls SDL's events here, so its quit-on-signal handlers would only swallow Ctrl-C
    // and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::vector<ScriptCommand> script;
    if (o.script) {
        std::string text, err;
        if (!readFile(*o.script, text)) {
            std::fprintf(stderr, "florimbo: cannot read the script %s\n", o.script->c_str());
            return 2;
        }
        if (!parseScript(text, script, err)) {
            std::fprintf(stderr, "florimbo: %s: %s\n", o.script->c_str(), err.c_str());
            return 2;
        }
    }
    if (!setUpServices(o, true)) return 2;
    int rc = 0;
    {
        eng::HeadlessDriver drv(eng::Size(float(o.width), float(o.height)));
        // Pictures are drawn only for screenshots, into an off-screen surface of the same size.
        std::unique_ptr<eng::SdlRenderer> shots;
        auto screenshot = [&](const std::string& path) {
            if (!shots) shots = eng::SdlRenderer::createOffscreen(o.width, o.height);
            if (!shots) return false;
            shots->drawDirectorFrame();
            drawHostOverlay(shots->sdl(), o);
            return shots->savePng(path);
        };
        drv.setScreenshotter(screenshot);
        eng::Program* program = launch(o);
        drv.setProgram(program);
        eng::Director& d = eng::Director::get();
        for (const ScriptCommand& c : script) {
            if (d.hasEnded()) break;
            switch (c.kind) {
                case ScriptCommand::Wait:
                    runFor(drv, c.seconds);
                    break;
                case ScriptCommand::Tap:
                    drv.tap(c.p);
                    break;
                case ScriptCommand::Press:
                    drv.press(c.p);
                    break;
                case ScriptCommand::Move:
                    drv.move(c.p);
                    break;
                case ScriptCommand::Release:
                    drv.release(c.p);
                    break;
                case ScriptCommand::Drag:
                    drv.drag(c.p, c.q, c.seconds);
                    break;
                case ScriptCommand::KeyBack:
                    drv.keyBack();
                    break;
                case ScriptCommand::Background:
                    drv.background();
                    break;
                case ScriptCommand::Foreground:
                    drv.foreground();
                    break;
                case ScriptCommand::Screenshot:
                    if (!screenshot(c.file))
                        eng::logf(eng::LogPriority::Error, "florimbo", "script line %d: screenshot %s failed",
                                  c.line, c.file.c_str());
                    break;
            }
        }
        if (o.seconds) {
            runFor(drv, *o.seconds);
        } else if (!o.script) {
            // Nothing to stop at: run until the application ends, at the pace of the clock, so an
            // open-ended run behaves like the game in a window rather than spinning a core.
            auto next = std::chrono::steady_clock::now();
            const auto frame = std::chrono::microseconds(16667);
            while (!d.hasEnded()) {
                drv.frames(1);
                next += frame;
                std::this_thread::sleep_until(next);
            }
        }
        if (d.hasEnded()) {
            eng::log(eng::LogPriority::Info, "florimbo", "the application ended");
            reportEnd();
        }
        drv.setProgram(nullptr);
        // While the clock still runs, so its last sound events carry the end time.
        florimbo::destroyApplication();
        d.reset();
        shots.reset();
    }
    tearDownServices();
    return rc;
}

}  // namespace app
