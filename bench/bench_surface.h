// The surface the drawing benchmarks draw on: "opengl" or "software" (a window; run under
// xvfb-run) or "offscreen" (the software surface the headless runner takes its screenshots on).
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "eng/sdl_renderer.h"

struct BenchSurface {
    std::string mode;
    SDL_Window* window = nullptr;  // null off-screen
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::SdlRenderer> renderer;

    BenchSurface() = default;
    BenchSurface(const BenchSurface&) = delete;
    BenchSurface& operator=(const BenchSurface&) = delete;
    ~BenchSurface() { close(); }

    // Every frame ends the same way: present (in a window) and read one pixel back, so queued
    // GPU work is counted.
    void finishFrame() {
        if (window) SDL_RenderPresent(sdl);
        uint32_t px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    }

    // The engine's renderer first: its uploads live in the SDL renderer.
    void close() {
        renderer.reset();
        if (window) {
            if (sdl) SDL_DestroyRenderer(sdl);
            SDL_DestroyWindow(window);
        }
        window = nullptr;
        sdl = nullptr;
    }
};

// FLORIMBO_BENCH_RENDERER, or without it a window when a display is there.
inline std::string benchSurfaceModeFromEnv() {
    const char* env = std::getenv("FLORIMBO_BENCH_RENDERER");
    const char* display = std::getenv("DISPLAY");
    return env ? env : (display && *display ? "opengl" : "offscreen");
}

// Opens the surface of `mode`; false (with a line on stderr) when it cannot be had.
inline bool openBenchSurface(BenchSurface& s, int w, int h, const char* title, const std::string& mode) {
    s.close();
    s.mode = mode;
    if (s.mode == "offscreen") {
        s.renderer = eng::SdlRenderer::createOffscreen(w, h);
        if (!s.renderer) return false;
        s.sdl = s.renderer->sdl();
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "no display: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, s.mode.c_str());
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        s.window = SDL_CreateWindow(title, 0, 0, w, h, s.mode == "opengl" ? SDL_WINDOW_OPENGL : 0);
        if (!s.window) return false;
        s.sdl = SDL_CreateRenderer(s.window, -1,
                                   s.mode == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
        if (!s.sdl) {
            std::fprintf(stderr, "no %s renderer: %s\n", s.mode.c_str(), SDL_GetError());
            return false;
        }
        s.renderer = std::make_unique<eng::SdlRenderer>(s.sdl);
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(s.sdl, &info);
    std::fprintf(stderr, "renderer: %s (%s)\n", info.name, s.mode.c_str());
    return true;
}
