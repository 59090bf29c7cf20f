#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/scene_dump.h"
#include "eng/sdl_renderer.h"
#include "florimbo.h"
#include "runner.h"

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

}  // namespace

int runWindow(const Options& o) {
    if (!displayAvailable()) return -1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        eng::logf(eng::LogPriority::Info, "florimbo", "no display (%s); running headless", SDL_GetError());
        return -1;
    }
    int w = o.width, h = o.height;
    if (!o.sizeGiven) fitToScreen(w, h);
    SDL_Window* win = SDL_CreateWindow("Florimbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        eng::logf(eng::LogPriority::Info, "florimbo", "cannot open a window (%s); running headless",
                  SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    SDL_Renderer* sr = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sr) sr = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!sr) {
        eng::logf(eng::LogPriority::Error, "florimbo", "no renderer for the window: %s", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return -1;
    }
    if (!setUpServices(o, false)) {
        SDL_DestroyRenderer(sr);
        SDL_DestroyWindow(win);
        return 2;
    }
    {
        auto renderer = std::make_unique<eng::SdlRenderer>(sr);
        eng::Director& d = eng::Director::get();
        d.reset();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(sr, &pw, &ph);
        d.setSurfaceSize(eng::Size(float(pw), float(ph)));
        d.setRenderer(renderer.get());
        eng::Program* program = launch(o);

        // Mouse positions come in window points; the surface may have more pixels (HiDPI).
        auto toPixel = [&](int x, int y) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(win, &ww, &wh);
            SDL_GetRendererOutputSize(sr, &pw, &ph);
            return eng::Vec2(float(x) * float(pw) / float(std::max(1, ww)),
                             float(y) * float(ph) / float(std::max(1, wh)));
        };
        bool quit = false, touching = false, background = false;
        const double limit = o.seconds ? *o.seconds : -1.0;
        Uint64 last = SDL_GetPerformanceCounter();
        const double freq = double(SDL_GetPerformanceFrequency());
        while (!quit && !d.hasEnded()) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        quit = true;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (e.button.button == SDL_BUTTON_LEFT && !touching) {
                            touching = true;
                            d.queueTouch(eng::TouchPhase::Began, toPixel(e.button.x, e.button.y));
                        }
                        break;
                    case SDL_MOUSEMOTION:
                        if (touching) d.queueTouch(eng::TouchPhase::Moved, toPixel(e.motion.x, e.motion.y));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT && touching) {
                            touching = false;
                            d.queueTouch(eng::TouchPhase::Ended, toPixel(e.button.x, e.button.y));
                        }
                        break;
                    case SDL_KEYDOWN:
                    case SDL_KEYUP:
                        if (e.key.repeat == 0 &&
                            (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE))
                            d.queueKey(eng::keys::kBack, e.type == SDL_KEYDOWN);
                        break;
                    case SDL_WINDOWEVENT:
                        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background) {
                            background = true;
                            if (touching) {
                                touching = false;
                                d.queueTouch(eng::TouchPhase::Cancelled, eng::Vec2());
                            }
                            if (program)
                                program->onBackground();
                            else
                                d.stopAnimation();
                        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                    e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                                   background) {
                            background = false;
                            if (program)
                                program->onForeground();
                            else
                                d.startAnimation();
                        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                            SDL_GetRendererOutputSize(sr, &pw, &ph);
                            d.setSurfaceSize(eng::Size(float(pw), float(ph)));
                        }
                        break;
                    default:
                        break;
                }
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            const double dt = std::min(0.1, double(now - last) / freq);
            last = now;
            renderer->beginFrame();
            d.step(dt);
            renderer->endFrame();
            drawHostOverlay(sr, o);
            SDL_RenderPresent(sr);
            if (limit >= 0 && d.getTime() >= limit) quit = true;
            // Without vsync (or while minimised) keep to the frame interval rather than spin.
            const double interval = d.getFrameInterval() > 0 ? d.getFrameInterval() : 1.0 / 60.0;
            const double spent = double(SDL_GetPerformanceCounter() - now) / freq;
            if (background || spent < interval * 0.5)
                SDL_Delay(Uint32(std::max(0.0, (interval - spent) * 1000.0)));
        }
        if (o.dump) eng::writeSceneDump(*o.dump);
        if (d.hasEnded()) reportEnd();
        florimbo::destroyApplication();
        d.setRenderer(nullptr);
        d.reset();
    }
    tearDownServices();
    SDL_DestroyRenderer(sr);
    SDL_DestroyWindow(win);
    // SDL_Quit also closes SDL's D-Bus connection, which would otherwise show up as a leak.
    SDL_Quit();
    return 0;
}

}  // namespace app
