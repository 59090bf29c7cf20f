// The SDL2 renderer: nodes' quads as textured triangles through SDL_RenderGeometry, batched by
// texture. The same class draws into a window's renderer or into an off-screen software surface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

class SdlRenderer : public Renderer {
public:
    // Draws through an existing SDL renderer (a window's); does not own it.
    explicit SdlRenderer(SDL_Renderer* target);
    // An off-screen software surface of w x h pixels, owned by the renderer; null on failure.
    static std::unique_ptr<SdlRenderer> createOffscreen(int w, int h);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // False: each image's copy on this renderer goes as soon as its draw call is sent, so a
    // one-off picture (a screenshot) holds one copy at a time rather than one of each image.
    void setKeepUploads(bool keep) { keepUploads_ = keep; }
    // True (the default on the GPU): once an image file's pixels are uploaded, the texture lets
    // its own copy go (Texture::dropPixels), so the window does not hold every image twice. The
    // software renderer keeps them: it uploads again for every screenshot.
    void setDropsPixelsAfterUpload(bool drop) { dropsPixels_ = drop; }
    // True (the default on the GPU): an image of one colour throughout is uploaded as a single
    // texel, which draws the same. The software renderer uploads every image as it is.
    void setShrinksOneColourImages(bool shrink) { shrinksOneColour_ = shrink; }
    // Bytes of the copies of images this renderer holds (RGBA, as uploaded).
    size_t uploadedBytes() const { return uploadedBytes_; }

    // Clears to the colour and resets the clip stack; call before drawing a frame.
    void beginFrame(Color4B clear = {0, 0, 0, 255});
    // Sends the pending batch; call after drawing a frame (before presenting or reading pixels).
    void endFrame();
    // Clears, draws the director's current picture and flushes.
    void drawDirectorFrame(Color4B clear = {0, 0, 0, 255});

    void drawQuad(const Texture* tex, const Vertex v[4]) override;
    void drawTriangles(const Texture* tex, const Vertex* v, int count, const int* indices,
                       int indexCount) override;
    void pushClip(const Rect& world) override;
    void popClip() override;
    void fillScreen(Color4B c) override;
    // Sends the pending batch first when the mode changes, so each batch has one mode.
    void setBlendMode(BlendMode m) override;

    // Size in pixels of what is drawn into: the SDL renderer's viewport (the whole output unless
    // its owner set one); the design area is stretched over it.
    int width() const;
    int height() const;
    // Off-screen only: the surface (RGBA, rows top to bottom) and saving it as PNG.
    SDL_Surface* surface() const { return surface_; }
    bool savePng(const std::string& path);
    // Off-screen only: the pixel at (x, y), origin top-left, as RGBA.
    Color4B pixel(int x, int y) const;

    // Draw calls sent since the last beginFrame (one per flushed batch), for tests and benches.
    // Geometry that leaves no mark (off the surface or the clip, or wholly transparent) is
    // dropped and neither draws nor splits a batch.
    int drawCalls() const { return drawCalls_; }
    SDL_Renderer* sdl() const { return renderer_; }
    // Engine internal: a texture with a copy on this renderer is going away.
    void forgetUpload(const Texture* tex);
    void forgetUploadBytes(size_t bytes) { uploadedBytes_ -= bytes; }

private:
    struct ClipPx {
        int x, y, w, h;
    };
    void flush();
    // The texture's copy on this renderer: the whole image, or only the pixels a trimmed texture
    // kept (Texture::stored()).
    SDL_Texture* upload(const Texture* tex, bool whole);
    void applyClip();
    void toPixels(Vec2 world, float& px, float& py) const;
    // True for geometry that cannot change a pixel: wholly outside the surface or the current
    // clip, or with every vertex fully transparent. (drawQuad first cuts an image's quad down to
    // the texels that show, render/visible_cut.h.)
    bool leavesNoMark(const Vertex* v, int count) const;
    void refreshScale();

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // owned when off-screen
    bool ownsRenderer_ = false;
    bool software_ = false;
    // Destroys this renderer's copies of the texture.
    void dropUploads(const Texture* tex);
    bool keepUploads_ = true;
    bool dropsPixels_ = false;
    bool shrinksOneColour_ = false;
    size_t uploadedBytes_ = 0;
    const Texture* batchTex_ = nullptr;
    bool batchWhole_ = false;
    bool batchOpen_ = false;
    struct Batch;
    std::unique_ptr<Batch> batch_;
    std::vector<ClipPx> clips_;
    float sx_ = 1.f, sy_ = 1.f, outW_ = 0.f, outH_ = 0.f;
    int drawCalls_ = 0;
};

}  // namespace eng
