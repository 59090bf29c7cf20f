#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "device_state.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/scene_dump.h"
#include "eng/sdl_renderer.h"
#include "first_frame_probe.h"
#include "florimbo.h"
#include "frame_gate.h"
#include "recorded_input.h"
#include "runner.h"
#include "session_recorder.h"
#include "window_picture.h"

namespace app {

namespace {

bool displayAvailable() {
    if (std::getenv("SDL_VIDEODRIVER")) return true;  // the user picked a driver; let SDL try it
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The default window: the design size shrunk to fit the screen's usable area.
void fitToScreen(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const double s = std::min({1.0, usable.w * 0.95 / w, usable.h * 0.92 / h});
    w = std::max(1, int(w * s));
    h = std::max(1, int(h * s));
}

std::string quoted(const std::string& a) {
    if (!a.empty() &&
        a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+") ==
            std::string::npos)
        return a;
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The headless command line that replays a recording made with these options.
std::string replayCommand(const Options& o) {
    std::string cmd = "florimbo --headless --script " + quoted(*o.record);
    for (size_t i = 0; i < o.args.size(); ++i) {
        const std::string& a = o.args[i];
        // The recording's own option, and the window's time limit that its last wait replaces.
        if (a == "--record" || a == "--seconds") {
            ++i;
            continue;
        }
        cmd += " " + quoted(a);
    }
    return cmd;
}

}  // namespace

int runWindow(const Options& o, const WindowHooks& hooks) {
    if (!displayAvailable()) return -1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::logf(eng::LogPriority::Info, "florimbo", "no display (%s); running headless", SDL_GetError());
        return -1;
    }
    const bool recording = o.record.has_value();
    // Both play fixed frames of 1/60 s, as the headless runner does.
    const bool fixedFrames = recording || o.lockstep;
    int w = o.width, h = o.height;
    if (!o.sizeGiven) fitToScreen(w, h);
    // Untitled until the game names its window as it starts.
    SDL_Window* win = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        eng::logf(eng::LogPriority::Info, "florimbo", "cannot open a window (%s); running headless",
                  SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    // Fixed frames keep their own 60 a second, whatever the display's refresh.
    SDL_Renderer* sr = SDL_CreateRenderer(
        win, -1,
        fixedFrames ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sr) sr = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!sr) {
        eng::logf(eng::LogPriority::Error, "florimbo", "no renderer for the window: %s", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    auto closeWindow = [&] {
        SDL_DestroyRenderer(sr);
        SDL_DestroyWindow(win);
        // SDL_Quit also closes SDL's D-Bus connection, which would otherwise show up as a leak.
        SDL_Quit();
    };
    SessionRecorder recorder;
    if (recording && !recorder.open(*o.record, replayCommand(o))) {
        std::fprintf(stderr, "florimbo: cannot write the recording %s\n", o.record->c_str());
        closeWindow();
        return 2;
    }
    if (!setUpServices(o, false)) {
        closeWindow();
        return 2;
    }
    int rc = kExitDone;
    {
        auto renderer = std::make_unique<eng::SdlRenderer>(sr);
        eng::Director& d = eng::Director::get();
        d.reset();
        // The picture keeps the shape of the surface the options ask for (portrait unless
        // --landscape or --size say otherwise), letterboxed in a window of any other shape. The
        // game sees the picture's own pixels as its surface; while recording it sees the surface
        // of the options (as the headless replay does), whatever the window's size on the screen.
        auto picture = [&] {
            int pw = 0, ph = 0;
            SDL_GetRendererOutputSize(sr, &pw, &ph);
            return fitPicture(pw, ph, float(o.width), float(o.height));
        };
        auto followWindow = [&] {
            const PictureRect pic = picture();
            if (!recording) d.setSurfaceSize(eng::Size(float(pic.w), float(pic.h)));
        };
        if (recording)
            d.setSurfaceSize(eng::Size(float(o.width), float(o.height)));
        else
            followWindow();
        d.setRenderer(renderer.get());
        bool launched = false;
        eng::Program* program = launch(o, launched);
        SDL_SetWindowTitle(win, d.getWindowTitle().c_str());
        DeviceState device(program);
        RecordedInput input(device, recorder);

        // Mouse positions come in window points: to drawable pixels (HiDPI), through the
        // picture's rectangle to surface pixels (the recording's surface too), then to design
        // points. False for a point in the bars.
        auto toDesign = [&](int x, int y, eng::Vec2& design) {
            int ww = 1, wh = 1, pw = 1, ph = 1;
            SDL_GetWindowSize(win, &ww, &wh);
            SDL_GetRendererOutputSize(sr, &pw, &ph);
            const eng::Vec2 drawable(float(x) * float(pw) / float(std::max(1, ww)),
                                     float(y) * float(ph) / float(std::max(1, wh)));
            eng::Vec2 surfacePx;
            const bool inside = drawableToSurface(picture(), d.getSurfaceSize(), drawable, surfacePx);
            design = d.pixelToDesign(surfacePx);
            return inside;
        };
        // A press in the bars touches nothing; a touch that slides out stays on the picture's edge,
        // as a finger leaving a screen.
        auto touch = [&](eng::TouchPhase phase, int x, int y) {
            eng::Vec2 p;
            if (!toDesign(x, y, p) && phase == eng::TouchPhase::Began) return false;
            if (recording) {
                if (phase == eng::TouchPhase::Began) input.press(p);
                if (phase == eng::TouchPhase::Moved) input.move(p);
                if (phase == eng::TouchPhase::Ended) input.release(p);
                return true;
            }
            d.queueTouchAtDesignPoint(phase, p);
            if (phase == eng::TouchPhase::Began) device.touchBegan();
            if (phase == eng::TouchPhase::Ended) device.touchEnded();
            return true;
        };
        bool quit = false, mouseDown = false, minimised = false;
        // Window events that became the game's input (touches, the Back key, background and
        // foreground): the frame gate reports their count so its driver knows they arrived.
        long long inputs = 0;
        auto handle = [&](const SDL_Event& e) {
            switch (e.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !mouseDown && !minimised &&
                        touch(eng::TouchPhase::Began, e.button.x, e.button.y)) {
                        mouseDown = true;
                        ++inputs;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown) {
                        touch(eng::TouchPhase::Moved, e.motion.x, e.motion.y);
                        ++inputs;
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        touch(eng::TouchPhase::Ended, e.button.x, e.button.y);
                        ++inputs;
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat != 0 || minimised ||
                        (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_BACKSPACE))
                        break;
                    ++inputs;
                    if (!recording)
                        d.queueKey(eng::keys::kBack, e.type == SDL_KEYDOWN);
                    else if (e.type == SDL_KEYDOWN)
                        input.keyBack();  // its release follows in the next frame
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimised) {
                        // The game goes to the background and the touch in progress is
                        // cancelled, as on a device.
                        minimised = true;
                        mouseDown = false;
                        ++inputs;
                        if (recording)
                            input.background();
                        else
                            device.background();
                    } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                               minimised) {
                        minimised = false;
                        ++inputs;
                        if (recording)
                            input.foreground();
                        else
                            device.foreground();
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        followWindow();
                    }
                    break;
                default:
                    break;
            }
        };
        auto pump = [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle(e);
            return !quit;
        };
        std::optional<FrameGate> gate;
        if (o.lockstep) {
            // A driver that has gone must not kill the game mid-frame; its end of file stops it.
            std::signal(SIGPIPE, SIG_IGN);
            gate.emplace(hooks.gateIn, hooks.gateOut);
        }
        const double limit = o.seconds ? *o.seconds : -1.0;
        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        auto deadline = std::chrono::steady_clock::now();
        // No game, no window to keep open: the launch's log line says why.
        if (!launched) {
            rc = kExitNotLaunched;
            quit = true;
        }
        for (long long frame = 0; !quit && !d.hasEnded(); ++frame) {
            if (hooks.beforeFrame) hooks.beforeFrame(frame, win);
            pump();
            // The driver's end: no frame after the last one it granted.
            if (gate && !quit && !gate->wait(frame, pump, [&] { return inputs; })) break;
            if (recording) input.beforeFrame();
            const Uint64 now = SDL_GetPerformanceCounter();
            const double dt =
                fixedFrames ? eng::HeadlessDriver::kFrame : std::min(0.1, double(now - last) / freq);
            last = now;
            // The game draws into the picture's rectangle (a resize resets SDL's viewport); the
            // clear at the frame's start blacks the whole window, bars included.
            const PictureRect pic = picture();
            const SDL_Rect viewport{pic.x, pic.y, pic.w, pic.h};
            SDL_RenderSetViewport(sr, &viewport);
            renderer->beginFrame();
            d.step(dt);
            renderer->endFrame();
            // The stand-ins' boxes are in the game's surface pixels.
            const eng::Size surface = d.getSurfaceSize();
            SDL_RenderSetScale(sr, float(pic.w) / std::max(1.f, surface.width),
                               float(pic.h) / std::max(1.f, surface.height));
            drawHostOverlay(sr, o);
            SDL_RenderSetScale(sr, 1.f, 1.f);
            SDL_RenderPresent(sr);
            if (recording) input.afterFrame();
            firstFrameDone();
            if (limit >= 0 && d.getTime() >= limit) quit = true;
            if (!hooks.paced || (o.lockstep && o.fast)) continue;
            if (fixedFrames) {
                deadline += std::chrono::microseconds(16667);
                const auto clock = std::chrono::steady_clock::now();
                // A machine that falls behind plays slower rather than in bursts.
                if (deadline < clock) deadline = clock;
                std::this_thread::sleep_until(deadline);
                continue;
            }
            // Without vsync (or while minimised) keep to the frame interval rather than spin.
            const double interval = d.getFrameInterval() > 0 ? d.getFrameInterval() : 1.0 / 60.0;
            const double spent = double(SDL_GetPerformanceCounter() - now) / freq;
            if (minimised || spent < interval * 0.5)
                SDL_Delay(Uint32(std::max(0.0, (interval - spent) * 1000.0)));
        }
        recorder.finish();
        if (o.dump && launched && !eng::writeSceneDump(*o.dump)) {
            std::fprintf(stderr, "florimbo: cannot write the dump %s\n", o.dump->c_str());
            rc = kExitNotWritten;
        }
        if (d.hasEnded()) reportEnd();
        florimbo::destroyApplication();
        d.setRenderer(nullptr);
        d.reset();
    }
    tearDownServices();
    closeWindow();
    return rc;
}

}  // namespace app
