// The drawing interface nodes draw through. Coordinates are world (design) units; the renderer
// maps them to surface pixels.
#pragma once

#include <cstdint>

#include "eng/geometry.h"

namespace eng {

class Texture;

// How the draws that follow are combined with what is already there. Alpha: the usual
// source-over (straight alpha). Additive: the source, weighted by its alpha, is added to the
// destination (glowing particles).
enum class BlendMode { Alpha, Additive };

struct Vertex {
    Vec2 pos;  // world space
    Color4B color;
    Vec2 uv;  // 0..1 over the texture
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Two triangles (v0 v1 v2, v2 v3 v0); texture may be null for a flat colour.
    virtual void drawQuad(const Texture* tex, const Vertex v[4]) = 0;
    virtual void drawTriangles(const Texture* tex, const Vertex* v, int count, const int* indices,
                               int indexCount) = 0;
    // Clip to a world-space rectangle (intersected with the current clip); pops restore it.
    virtual void pushClip(const Rect& world) = 0;
    virtual void popClip() = 0;
    // Whole-surface fill, for fade transitions (always alpha-blended).
    virtual void fillScreen(Color4B c) = 0;
    // Applies to the draws that follow until set again; a frame starts with Alpha. Whoever sets
    // another mode puts the previous one back when done.
    virtual void setBlendMode(BlendMode m) { blend_ = m; }
    BlendMode getBlendMode() const { return blend_; }

protected:
    BlendMode blend_ = BlendMode::Alpha;
};

// A renderer that draws nothing, for tests that only step the game.
class NullRenderer : public Renderer {
public:
    void drawQuad(const Texture*, const Vertex[4]) override {}
    void drawTriangles(const Texture*, const Vertex*, int, const int*, int) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
    void fillScreen(Color4B) override {}
};

}  // namespace eng
