// 2,000 rotated, scaled, semi-transparent sprites from 4 textures on a 768 x 1024 surface:
// the engine's batched renderer against one plain SDL_RenderCopyEx per sprite, same picture.
//
// FLORIMBO_BENCH_RENDERER picks the SDL renderer: "opengl" (a window; run under xvfb-run -a),
// "software" (a window with SDL's software renderer) or "offscreen" (a software surface, no
// display needed). Default: opengl when a display is there, offscreen otherwise.
// The program prints "ratio ours/plain" at the end: below 1.0 means the engine is faster.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_surface.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/sdl_renderer.h"
#include "eng/sprite.h"
#include "eng/texture.h"

namespace {

constexpr int kW = 768, kH = 1024, kSprites = 2000, kTextures = 4, kTexSize = 64;

// One sprite of the shared picture. Both sides draw from the same list of these, so they differ
// only in how the drawing is done. y counts upwards from the bottom edge, and drawPlain() turns it
// over for SDL.
struct SpriteSpec {
    int tex;
    float x, y, scale, rotation;
    uint8_t opacity;
};

// Holds one picture in two forms: a node tree for drawOurs() and a list with plain SDL textures
// for drawPlain(), both filled by setUp() from the same pixels and specs.
struct Bench {
    BenchSurface surface;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::vector<eng::Ref<eng::Texture>> textures;
    std::vector<SDL_Texture*> plainTextures;
    std::vector<SpriteSpec> specs;
    eng::Ref<eng::Node> root;
    // Sums over every timed frame of a side. The library may call a benchmark several times while
    // it looks for an iteration count, and those calls add up here too.
    double oursSeconds = 0, plainSeconds = 0;
    long oursIters = 0, plainIters = 0;

    bool setUp() {
        driver = std::make_unique<eng::HeadlessDriver>(eng::Size(kW, kH));
        eng::Director::get().setDesignSize(eng::Size(kW, kH));
        if (!openBenchSurface(surface, kW, kH, "render bench", benchSurfaceModeFromEnv())) return false;

        // Four soft discs of different colours.
        const uint8_t colours[kTextures][3] = {{240, 90, 80}, {90, 200, 110}, {90, 120, 240}, {240, 210, 70}};
        for (int t = 0; t < kTextures; ++t) {
            std::vector<uint8_t> px(kTexSize * kTexSize * 4);
            for (int y = 0; y < kTexSize; ++y)
                for (int x = 0; x < kTexSize; ++x) {
                    // 31.5 is the middle of pixel indices 0 to 63, so the disc is centred between
                    // the two middle pixels.
                    const float d = std::hypot(x - 31.5f, y - 31.5f);
                    uint8_t* p = &px[size_t(y * kTexSize + x) * 4];
                    p[0] = colours[t][0];
                    p[1] = colours[t][1];
                    p[2] = uint8_t(colours[t][2] * (x < 32 ? 1.f : 0.6f));  // asymmetric: rotation shows
                    // Opaque up to a distance of 31, then fading to nothing at 32: d = 31.5 gives
                    // 0.5 * 255 = 127, and the corner at d = 44.5 is clamped to 0.
                    p[3] = uint8_t(std::clamp(32.f - d, 0.f, 1.f) * 255);
                }
            textures.push_back(eng::make<eng::Texture>("bench" + std::to_string(t), kTexSize, kTexSize, px));
            // RGBA32 means the bytes lie in the order R, G, B, A on either endianness, which
            // matches how px was filled.
            SDL_Texture* st = SDL_CreateTexture(surface.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                kTexSize, kTexSize);
            SDL_UpdateTexture(st, nullptr, px.data(), kTexSize * 4);
            SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(st, SDL_ScaleModeLinear);
            plainTextures.push_back(st);
        }
        // Sprites grouped by texture, as a scene's many copies of one image usually are.
        std::mt19937 rng(7);
        // The fixed seed gives the same sprites on each run with the same standard library, so
        // runs can be compared.
        std::uniform_real_distribution<float> ux(0, kW), uy(0, kH), us(0.5f, 1.5f), ur(0, 360);
        std::uniform_int_distribution<int> uo(60, 220);
        for (int i = 0; i < kSprites; ++i)
            specs.push_back({i * kTextures / kSprites, ux(rng), uy(rng), us(rng), ur(rng), uint8_t(uo(rng))});
        root = eng::Node::create();
        // Children go in by the order of specs, the order drawPlain() walks, because overlapping
        // translucent sprites look different when their order changes.
        for (const SpriteSpec& s : specs) {
            auto sp = eng::Sprite::createWithTexture(textures[size_t(s.tex)].get());
            sp->setPosition(s.x, s.y);
            sp->setScale(s.scale);
            sp->setRotation(s.rotation);
            sp->setOpacity(s.opacity);
            root->addChild(sp);
        }
        return true;
    }

    // Visits the tree directly, without a director step, so scene updates stay out of the figure.
    // It ends with the same finishFrame() as drawPlain(), so both sides pay for it.
    void drawOurs() {
        eng::SdlRenderer& ours = *surface.renderer;
        ours.beginFrame({0, 0, 0, 255});
        root->visit(ours, eng::Affine::identity());
        ours.endFrame();
        surface.finishFrame();
    }

    void drawPlain() {
        SDL_Renderer* sdl = surface.sdl;
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const SpriteSpec& s : specs) {
            SDL_Texture* t = plainTextures[size_t(s.tex)];
            const float size = kTexSize * s.scale;
            // SDL places a rectangle by its top left corner with y downwards. At scale 1 and y =
            // 1000, the top is 1024 - 1000 - 32 = -8, partly above the surface. The null centre
            // below makes it rotate about its middle.
            const SDL_FRect dst{s.x - size / 2, (kH - s.y) - size / 2, size, size};
            // The alpha belongs to the texture and not to the copy, so it has to be set again
            // before each sprite that shares the texture.
            SDL_SetTextureAlphaMod(t, s.opacity);
            SDL_RenderCopyExF(sdl, t, nullptr, &dst, s.rotation, nullptr, SDL_FLIP_NONE);
        }
        surface.finishFrame();
    }

    // Also runs after a failed setUp(). The plain textures must go before the SDL renderer does,
    // since destroying a renderer frees its textures and their pointers would then dangle.
    void tearDown() {
        root = nullptr;
        for (SDL_Texture* t : plainTextures) SDL_DestroyTexture(t);
        plainTextures.clear();
        surface.renderer.reset();
        textures.clear();
        driver.reset();
        surface.close();
    }
};

// Stays null when setUp() fails. The benchmarks are registered before main() starts, so this is
// how they learn that there is nothing to draw on.
Bench* g = nullptr;

void timed(benchmark::State& state, bool engineSide) {
    if (!g) {
        state.SkipWithError("no renderer");
        return;
    }
    auto draw = [engineSide] { engineSide ? g->drawOurs() : g->drawPlain(); };
    // References into Bench, so the totals outlive this call and main() can divide them. The
    // warm-up draw below is counted in neither.
    double& seconds = engineSide ? g->oursSeconds : g->plainSeconds;
    long& iters = engineSide ? g->oursIters : g->plainIters;
    draw();  // warm-up: uploads, first-use costs
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++iters;
    }
    state.counters["sprites"] = kSprites;
    if (engineSide) state.counters["draw_calls"] = g->surface.renderer->drawCalls();
}

void BM_EngineRenderer(benchmark::State& state) { timed(state, true); }
BENCHMARK(BM_EngineRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainRenderCopyEx(benchmark::State& state) { timed(state, false); }
BENCHMARK(BM_PlainRenderCopyEx)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench b;
    if (b.setUp()) g = &b;
    benchmark::RunSpecifiedBenchmarks();
    // A command-line filter can leave one side without iterations. The check then skips the line
    // and avoids dividing by zero.
    if (g && b.oursIters > 0 && b.plainIters > 0) {
        const double ours = b.oursSeconds / double(b.oursIters),
                     plain = b.plainSeconds / double(b.plainIters);
        std::printf("ratio ours/plain (%s): %.3f  (ours %.3f ms, plain %.3f ms per frame)\n",
                    b.surface.mode.c_str(), ours / plain, ours * 1e3, plain * 1e3);
    }
    b.tearDown();
    benchmark::Shutdown();
    return 0;
}
