// Small off-screen renders for pixel checks: a temp asset folder with generated PNGs and a
// software surface whose design size matches its pixels unless a test says otherwise.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/scene.h"
#include "eng/sdl_renderer.h"
#include "eng/texture.h"
#include "eng/trace.h"
#include "temp_dir.h"

namespace rtest {

inline constexpr eng::Color4B kRed{255, 0, 0, 255};
inline constexpr eng::Color4B kGreen{0, 255, 0, 255};
inline constexpr eng::Color4B kBlue{0, 0, 255, 255};
inline constexpr eng::Color4B kWhite{255, 255, 255, 255};
inline constexpr eng::Color4B kBlack{0, 0, 0, 255};

using ::TempDir;

// Writes a w x h PNG whose pixel (x, y) (origin top-left) is paint(x, y).
template <class F>
inline void writePng(const std::string& path, int w, int h, F paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = paint(x, y);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

inline void writeSolid(const std::string& path, int w, int h, eng::Color4B c) {
    writePng(path, w, h, [c](int, int) { return c; });
}

// Colours match within a tolerance (blending rounds differently between renderers).
inline ::testing::AssertionResult near(eng::Color4B got, eng::Color4B want, int tol = 6) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Assets::setRoot(dir_.path());
        eng::TextureCache::get().clear();
        eng::Trace::get().clear();
        writeSolid(dir_.file("red16.png"), 16, 16, kRed);
        writeSolid(dir_.file("green16.png"), 16, 16, kGreen);
        writeSolid(dir_.file("red32.png"), 32, 32, kRed);
        writeSolid(dir_.file("white16.png"), 16, 16, kWhite);
        // Left half red, right half blue: shows rotation and mirroring.
        writePng(dir_.file("halves.png"), 32, 8, [](int x, int) { return x < 16 ? kRed : kBlue; });
        // Bottom half red, top half blue (image rows run top to bottom).
        writePng(dir_.file("vhalves.png"), 8, 32, [](int, int y) { return y >= 16 ? kRed : kBlue; });
        setSurface(64, 64, 64, 64);
    }
    void TearDown() override {
        renderer_.reset();
        driver_.reset();
        eng::TextureCache::get().clear();
    }
    // A surface of w x h pixels over a design area of dw x dh units.
    void setSurface(int w, int h, float dw, float dh) {
        renderer_.reset();
        driver_.reset();
        driver_ = std::make_unique<eng::HeadlessDriver>(eng::Size(float(w), float(h)));
        eng::Director::get().setDesignSize(eng::Size(dw, dh));
        renderer_ = eng::SdlRenderer::createOffscreen(w, h);
        ASSERT_NE(renderer_, nullptr);
    }
    // Draws the tree under root (a plain node standing for the scene) onto a black surface.
    void render(eng::Node* root, eng::Color4B clear = kBlack) {
        renderer_->beginFrame(clear);
        root->visit(*renderer_, eng::Affine::identity());
        renderer_->endFrame();
    }
    // Pixel at design point (x, y) of a 1:1 surface, y up.
    eng::Color4B at(float x, float y) const {
        const eng::Vec2 p = eng::Director::get().designToPixel(eng::Vec2(x, y));
        return renderer_->pixel(int(p.x), int(p.y));
    }
    eng::Color4B px(int x, int y) const { return renderer_->pixel(x, y); }
    bool traced(const std::string& needle) const {
        for (const std::string& l : eng::Trace::get().lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

    TempDir dir_;
    std::unique_ptr<eng::HeadlessDriver> driver_;
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

}  // namespace rtest
