#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "device_state.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/scene_dump.h"
#include "eng/sdl_renderer.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "first_frame_probe.h"
#include "florimbo.h"
#include "message_text.h"
#include "monkey.h"
#include "runner.h"
#include "script.h"

namespace app {

namespace {

bool takesInput(ScriptCommand::Kind k) {
    switch (k) {
        case ScriptCommand::Tap:
        case ScriptCommand::Press:
        case ScriptCommand::Move:
        case ScriptCommand::Release:
        case ScriptCommand::Drag:
        case ScriptCommand::KeyBack:
            return true;
        default:
            return false;
    }
}

// Advances the whole frames that `seconds` take, stopping early when the application ends. In the
// background the seconds pass with no frame at all: the game's clock stands still there, as on a
// device. Counting frames rather than watching the clock means no wait can spin. A wait a hair
// (a thousandth of a frame) over whole frames is those frames, so waits written with six
// decimals, as recordings are, replay exactly.
void runFor(eng::HeadlessDriver& drv, double seconds) {
    const eng::Director& d = eng::Director::get();
    if (!d.isAnimating()) return;
    const double frames = std::min(std::ceil(seconds / eng::HeadlessDriver::kFrame - 1e-3), 1e15);
    for (double i = 0; i < frames && d.isAnimating() && !d.hasEnded(); ++i) drv.frames(1);
}

}  // namespace

int runHeadless(const Options& o, const HeadlessHooks& hooks) {
    // Nothing polls SDL's events here, so its quit-on-signal handlers would only swallow Ctrl-C
    // and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::vector<ScriptCommand> script;
    if (o.script) {
        std::string text, err;
        if (!readScriptFile(*o.script, text, err)) {
            std::fprintf(stderr, "florimbo: cannot read the script %s: %s\n", o.script->c_str(), err.c_str());
            return kExitBadInput;
        }
        if (!parseScript(text, script, err)) {
            std::fprintf(stderr, "florimbo: %s: %s\n", o.script->c_str(), err.c_str());
            return kExitBadInput;
        }
    }
    if (!setUpServices(o, true)) return kExitBadInput;
    int rc = kExitDone;
    // A file the run was asked to write and could not: the run goes on, and fails at its end.
    bool notWritten = false;
    {
        eng::HeadlessDriver drv(eng::Size(float(o.width), float(o.height)));
        // Pictures are drawn only for screenshots, each into an off-screen surface of the same
        // size that keeps no copy of an image past its draw call: screenshots are rare, and those
        // copies would double what the images take.
        auto screenshot = [&](const std::string& path) {
            std::unique_ptr<eng::SdlRenderer> shots = eng::SdlRenderer::createOffscreen(o.width, o.height);
            if (!shots) return false;
            shots->setKeepUploads(false);
            shots->drawDirectorFrame();
            drawHostOverlay(shots->sdl(), o);
            return shots->savePng(path);
        };
        drv.setScreenshotter(screenshot);
        bool launched = false;
        eng::Program* program = launch(o, launched);
        drv.setProgram(program);
        if (firstFrameProbeArmed()) eng::Director::get().addFrameObserver([](double) { firstFrameDone(); });
        eng::Director& d = eng::Director::get();
        DeviceState device(program);
        // The app killed and started again in the same process, as from the launcher: a fresh
        // director and first screen, the save file read anew; the game's globals stay.
        auto relaunch = [&] {
            drv.setProgram(nullptr);
            florimbo::destroyApplication();
            eng::Renderer* renderer = d.getRenderer();
            d.reset();
            d.setSurfaceSize(eng::Size(float(o.width), float(o.height)));
            d.setRenderer(renderer);
            eng::Store::get().open(dataFolder(o));
            bool again = false;
            program = launch(o, again);
            drv.setProgram(program);
            device = DeviceState(program);
        };
        auto play = [&](const ScriptCommand& c) {
            if (d.hasEnded() && c.kind != ScriptCommand::Relaunch) return;
            if (device.inBackground() && takesInput(c.kind)) {
                eng::logf(eng::LogPriority::Warn, "florimbo",
                          "script line %d: no input reaches the game in the background; line ignored",
                          c.line);
                return;
            }
            switch (c.kind) {
                case ScriptCommand::Wait:
                    runFor(drv, c.seconds);
                    break;
                case ScriptCommand::Tap:
                    drv.tap(c.p);
                    device.touchEnded();
                    break;
                case ScriptCommand::Press:
                    drv.press(c.p);
                    device.touchBegan();
                    break;
                case ScriptCommand::Move:
                    drv.move(c.p);
                    break;
                case ScriptCommand::Release:
                    drv.release(c.p);
                    device.touchEnded();
                    break;
                case ScriptCommand::Drag:
                    drv.drag(c.p, c.q, c.seconds);
                    device.touchEnded();
                    break;
                case ScriptCommand::KeyBack:
                    drv.keyBack();
                    break;
                case ScriptCommand::Background:
                    if (!device.background())
                        eng::logf(eng::LogPriority::Warn, "florimbo",
                                  "script line %d: already in the background; line ignored", c.line);
                    break;
                case ScriptCommand::Foreground:
                    if (!device.foreground())
                        eng::logf(eng::LogPriority::Warn, "florimbo",
                                  "script line %d: not in the background; line ignored", c.line);
                    break;
                case ScriptCommand::Screenshot:
                    if (!screenshot(c.file)) {
                        eng::logf(eng::LogPriority::Error, "florimbo",
                                  "script line %d: screenshot \"%s\" failed", c.line,
                                  messageText(c.file).c_str());
                        notWritten = true;
                    }
                    break;
                case ScriptCommand::Dump:
                    eng::writeSceneDump(c.file);  // logs when it cannot
                    break;
                case ScriptCommand::Relaunch:
                    relaunch();
                    break;
            }
        };
        // The launch has said why; the monkey says for itself that it has nothing to run, and any
        // other run ends here.
        if (!launched && !o.monkeyMinutes) {
            rc = kExitNotLaunched;
            script.clear();
        }
        for (const ScriptCommand& c : script) play(c);
        if (hooks.afterScript && !d.hasEnded() && rc == kExitDone) hooks.afterScript(drv);
        if (o.monkeyMinutes) rc = runMonkey(o, play);
        // Without a game nothing runs: no time to pass and no dump to write.
        const bool ran = rc != kExitNotLaunched;
        if (ran && o.seconds) {
            runFor(drv, *o.seconds);
        } else if (ran && !o.script && !o.monkeyMinutes && !hooks.afterScript) {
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
        // The labels' pictures are images the screen holds too (in a window, on the GPU).
        if (o.printImageBytes && ran)
            std::printf("image_bytes=%zu\n",
                        eng::TextureCache::get().heldBytes() + eng::Label::heldImageBytes());
        if (o.dump && ran && !eng::writeSceneDump(*o.dump)) {
            std::fprintf(stderr, "florimbo: cannot write the dump %s\n", o.dump->c_str());
            notWritten = true;
        }
        if (notWritten && rc == kExitDone) rc = kExitNotWritten;
        if (d.hasEnded()) {
            eng::log(eng::LogPriority::Info, "florimbo", "the application ended");
            reportEnd();
        }
        drv.setProgram(nullptr);
        // While the clock still runs, so its last sound events carry the end time.
        florimbo::destroyApplication();
        d.reset();
    }
    tearDownServices();
    return rc;
}

}  // namespace app
