#include "eng/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "eng/director.h"
#include "eng/log.h"
#include "eng/texture.h"
#include "render/triangle_bounds.h"
#include "render/visible_cut.h"

namespace eng {

namespace {

// What a texture keeps of its uploads: one SDL texture per renderer that drew it, and for a
// trimmed texture on the GPU possibly two, the pixels kept and the whole image.
struct Upload {
    SdlRenderer* renderer;
    bool whole;
    SDL_Texture* texture;
    size_t bytes;
};
struct Uploads {
    std::vector<Upload> list;
};

// Renderers alive, so a dying texture can tell each of them to forget it.
std::vector<SdlRenderer*>& liveRenderers() {
    // Never destroyed, so textures dying during static destruction can still look it up.
    static auto* v = new std::vector<SdlRenderer*>;
    return *v;
}

// Whether the first n RGBA pixels are all the same, alpha included.
bool oneColour(const std::vector<uint8_t>& px, size_t n) {
    if (n == 0 || px.size() < n * 4u) return false;
    const uint8_t* p = px.data();
    for (size_t i = 1; i < n; ++i)
        if (std::memcmp(p, p + i * 4u, 4) != 0) return false;
    return true;
}

}  // namespace

struct SdlRenderer::Batch {
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    // Textures this renderer has uploaded, to drop their copies when the renderer goes first.
    std::unordered_set<const Texture*> uploaded;
    bool clipEmpty = false;
};

namespace {

void forgetTexture(Texture* tex) {
    auto* up = static_cast<Uploads*>(tex->backendHandle);
    if (!up) return;
    for (const Upload& u : up->list) {
        SDL_DestroyTexture(u.texture);
        u.renderer->forgetUploadBytes(u.bytes);
    }
    delete up;
    tex->backendHandle = nullptr;
}

}  // namespace

// Called from ~Texture: frees the uploaded copies and unregisters the texture from renderers.
static void onTextureDestroyed(Texture* tex) {
    auto* up = static_cast<Uploads*>(tex->backendHandle);
    if (!up) return;
    for (SdlRenderer* r : liveRenderers()) r->forgetUpload(tex);
    forgetTexture(tex);
}

SdlRenderer::SdlRenderer(SDL_Renderer* target) : renderer_(target), batch_(std::make_unique<Batch>()) {
    Texture::onDestroy = &onTextureDestroyed;
    liveRenderers().push_back(this);
    if (renderer_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        dropsPixels_ = !software_;
        shrinksOneColour_ = !software_;
    }
    batch_->verts.reserve(4096);
    batch_->indices.reserve(6144);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int w, int h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        logf(LogPriority::Error, kEngineTag, "off-screen surface %dx%d refused", w, h);
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logf(LogPriority::Error, kEngineTag, "off-screen surface: %s", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        logf(LogPriority::Error, kEngineTag, "software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto out = std::make_unique<SdlRenderer>(r);
    out->surface_ = s;
    out->ownsRenderer_ = true;
    return out;
}

SdlRenderer::~SdlRenderer() {
    // Drop this renderer's copies from every texture still alive.
    const std::unordered_set<const Texture*> uploaded = std::move(batch_->uploaded);
    for (const Texture* t : uploaded) dropUploads(t);
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (ownsRenderer_ && renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::forgetUpload(const Texture* tex) { batch_->uploaded.erase(tex); }

void SdlRenderer::dropUploads(const Texture* tex) {
    batch_->uploaded.erase(tex);
    auto* up = static_cast<Uploads*>(tex->backendHandle);
    if (!up) return;
    auto& l = up->list;
    for (auto it = l.begin(); it != l.end();) {
        if (it->renderer == this) {
            SDL_DestroyTexture(it->texture);  // SDL first sends what it queued with it
            uploadedBytes_ -= it->bytes;
            it = l.erase(it);
        } else {
            ++it;
        }
    }
    if (l.empty()) {
        delete up;
        const_cast<Texture*>(tex)->backendHandle = nullptr;
    }
}

// The viewport: the whole output unless the owner of a window's renderer letterboxes the picture
// into part of it.
int SdlRenderer::width() const {
    SDL_Rect v{0, 0, 0, 0};
    if (renderer_) SDL_RenderGetViewport(renderer_, &v);
    return v.w;
}

int SdlRenderer::height() const {
    SDL_Rect v{0, 0, 0, 0};
    if (renderer_) SDL_RenderGetViewport(renderer_, &v);
    return v.h;
}

void SdlRenderer::refreshScale() {
    const float w = float(width()), h = float(height());
    Size design = Director::get().getVisibleSize();
    if (design.width <= 0.f || design.height <= 0.f) design = Size(w, h);
    sx_ = design.width > 0.f ? w / design.width : 1.f;
    sy_ = design.height > 0.f ? h / design.height : 1.f;
    outW_ = w;
    outH_ = h;
}

void SdlRenderer::toPixels(Vec2 world, float& px, float& py) const {
    px = world.x * sx_;
    py = outH_ - world.y * sy_;
}

void SdlRenderer::beginFrame(Color4B clear) {
    if (!renderer_) return;
    batch_->verts.clear();
    batch_->indices.clear();
    batchOpen_ = false;
    blend_ = BlendMode::Alpha;
    clips_.clear();
    batch_->clipEmpty = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    refreshScale();
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    drawCalls_ = 0;
}

void SdlRenderer::endFrame() {
    flush();
    if (renderer_) SDL_RenderFlush(renderer_);
}

void SdlRenderer::drawDirectorFrame(Color4B clear) {
    beginFrame(clear);
    Director& d = Director::get();
    Renderer* prev = d.getRenderer();
    d.setRenderer(this);
    d.draw();
    d.setRenderer(prev);
    endFrame();
}

SDL_Texture* SdlRenderer::upload(const Texture* tex, bool whole) {
    whole = whole && tex->trimmed();
    auto* up = static_cast<Uploads*>(tex->backendHandle);
    if (up) {
        for (const Upload& u : up->list)
            if (u.renderer == this && u.whole == whole) return u.texture;
    }
    int w = whole ? tex->pixelWidth() : int(tex->stored().size.width);
    int h = whole ? tex->pixelHeight() : int(tex->stored().size.height);
    if (w <= 0 || h <= 0 || (!whole && tex->pixels().size() < size_t(w) * size_t(h) * 4u)) return nullptr;
    // An image of one colour throughout (a popup's veil) draws the same from a single texel:
    // filtering equal texels gives that colour wherever it samples.
    if (shrinksOneColour_ && !whole && (w > 1 || h > 1) && oneColour(tex->pixels(), size_t(w) * size_t(h))) {
        w = 1;
        h = 1;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        logf(LogPriority::Error, kEngineTag, "texture upload of %s (%dx%d): %s", tex->name().c_str(), w, h,
             SDL_GetError());
        return nullptr;
    }
    if (whole)
        SDL_UpdateTexture(t, nullptr, tex->fullPixels().data(), w * 4);
    else
        SDL_UpdateTexture(t, nullptr, tex->pixels().data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    if (dropsPixels_) const_cast<Texture*>(tex)->dropPixels();
    if (!up) {
        up = new Uploads;
        const_cast<Texture*>(tex)->backendHandle = up;
    }
    const size_t bytes = size_t(w) * size_t(h) * 4u;
    uploadedBytes_ += bytes;
    up->list.push_back({this, whole, t, bytes});
    batch_->uploaded.insert(tex);
    return t;
}

void SdlRenderer::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    if (batch_->verts.empty() || !renderer_) {
        batch_->verts.clear();
        batch_->indices.clear();
        return;
    }
    SDL_Texture* t = batchTex_ ? upload(batchTex_, batchWhole_) : nullptr;
    if (!batchTex_ || t) {
        // Textured geometry blends by the texture's mode, flat geometry by the renderer's.
        const SDL_BlendMode mode = blend_ == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (t)
            SDL_SetTextureBlendMode(t, mode);
        else
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        SDL_RenderGeometry(renderer_, t, batch_->verts.data(), int(batch_->verts.size()),
                           batch_->indices.data(), int(batch_->indices.size()));
        ++drawCalls_;
        if (t && !keepUploads_) dropUploads(batchTex_);
    }
    batch_->verts.clear();
    batch_->indices.clear();
}

namespace {

// Whether every texture coordinate lands on the pixels the texture kept (a float's hair over
// the edge counts as on it).
bool onStoredPixels(const Texture& tex, const Vertex* v, int count) {
    constexpr float kHair = 1e-4f;
    for (int i = 0; i < count; ++i) {
        const Vec2 uv = tex.storedUv(v[i].uv);
        if (!(uv.x >= -kHair && uv.x <= 1.f + kHair && uv.y >= -kHair && uv.y <= 1.f + kHair)) return false;
    }
    return true;
}

}  // namespace

bool SdlRenderer::leavesNoMark(const Vertex* v, int count) const {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    bool anyAlpha = false;
    for (int i = 0; i < count; ++i) {
        float x, y;
        toPixels(v[i].pos, x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        anyAlpha |= v[i].color.a != 0;
    }
    // Fully transparent geometry adds nothing in either blend mode.
    if (!anyAlpha) return true;
    float l = 0.f, t = 0.f, r = outW_, b = outH_;
    if (!clips_.empty()) {
        const ClipPx& c = clips_.back();
        l = float(c.x);
        t = float(c.y);
        r = float(c.x + c.w);
        b = float(c.y + c.h);
    }
    return maxX < l || minX > r || maxY < t || minY > b;
}

void SdlRenderer::drawTriangles(const Texture* tex, const Vertex* v, int count, const int* indices,
                                int indexCount) {
    if (!renderer_ || !v || count <= 0 || batch_->clipEmpty) return;
    if (!batchOpen_) refreshScale();
    // Geometry outside the surface or the clip, or wholly transparent, is dropped before it can
    // break a batch: a scrolling list's hidden items then cost no draw call.
    if (leavesNoMark(v, count)) return;
    // A trimmed texture is drawn from the pixels it kept when every coordinate falls on them (an
    // image's quad cut to what shows always does); SDL refuses coordinates outside 0..1. On the
    // GPU anything else (a skeleton's region reaching into its atlas's empty border) is cut down
    // to those pixels first: drawing it from the whole image would mean decoding the image again
    // in the frame and holding a second, larger copy of it. SDL's software path always takes the
    // whole.
    if (tex && !software_ && tex->trimmed() && !onStoredPixels(*tex, v, count)) {
        std::vector<Vertex> cut;
        if (!cutToStored(*tex, v, count, indices, indexCount, cut)) {
            log(LogPriority::Warn, kEngineTag, "drawTriangles: index out of range, call dropped");
            return;
        }
        if (!cut.empty()) drawTriangles(tex, cut.data(), int(cut.size()), nullptr, 0);
        return;
    }
    const bool stored = tex && !software_ && tex->trimmed() && onStoredPixels(*tex, v, count);
    const bool whole = tex && !stored;
    if (batchOpen_ && (tex != batchTex_ || whole != batchWhole_)) flush();
    if (!batchOpen_) {
        batchOpen_ = true;
        batchTex_ = tex;
        batchWhole_ = whole;
    }
    auto& verts = batch_->verts;
    auto& idx = batch_->indices;
    const int base = int(verts.size());
    for (int i = 0; i < count; ++i) {
        SDL_Vertex sv;
        toPixels(v[i].pos, sv.position.x, sv.position.y);
        sv.color = SDL_Color{v[i].color.r, v[i].color.g, v[i].color.b, v[i].color.a};
        Vec2 uv = v[i].uv;
        if (stored) {
            uv = tex->storedUv(uv);
            uv = Vec2(std::clamp(uv.x, 0.f, 1.f), std::clamp(uv.y, 0.f, 1.f));
        }
        sv.tex_coord = SDL_FPoint{uv.x, uv.y};
        verts.push_back(sv);
    }
    const float texSide = tex ? float(std::max(tex->pixelWidth(), tex->pixelHeight())) : 0.f;
    PixelBox target{0.f, 0.f, outW_, outH_};
    if (!clips_.empty()) {
        const ClipPx& c = clips_.back();
        target = {float(c.x), float(c.y), float(c.x + c.w), float(c.y + c.h)};
    }
    const PixelBox band = guardBandOf(target);
    const bool inBand = withinBand(verts.data() + base, count, band);
    const bool splits = software_ && texSide > 0.f;
    if (splits || !inBand) {
        // Check the indices first, then re-emit the triangles: cut to the guard band when a corner
        // lies far out, and split where SDL's software filler would overflow.
        const int n = indices && indexCount > 0 ? indexCount - indexCount % 3 : count - count % 3;
        for (int i = 0; i < n; ++i) {
            const int k = indices && indexCount > 0 ? indices[i] : i;
            if (k < 0 || k >= count) {
                verts.resize(size_t(base));
                log(LogPriority::Warn, kEngineTag, "drawTriangles: index out of range, call dropped");
                return;
            }
        }
        std::vector<SDL_Vertex> corners(verts.begin() + base, verts.end());
        verts.resize(size_t(base));
        std::vector<SDL_Vertex> pieces;
        for (int i = 0; i + 2 < n; i += 3) {
            auto at = [&](int j) { return corners[size_t(indices && indexCount > 0 ? indices[j] : j)]; };
            pieces.clear();
            if (inBand)
                pieces = {at(i), at(i + 1), at(i + 2)};
            else
                clipToBand(at(i), at(i + 1), at(i + 2), target, band, pieces);
            for (size_t p = 0; p + 2 < pieces.size(); p += 3) {
                if (splits) {
                    splitForSoftware(verts, idx, pieces[p], pieces[p + 1], pieces[p + 2], texSide, target);
                    continue;
                }
                for (size_t q = p; q < p + 3; ++q) {
                    idx.push_back(int(verts.size()));
                    verts.push_back(pieces[q]);
                }
            }
        }
        return;
    }
    if (indices && indexCount > 0) {
        for (int i = 0; i < indexCount; ++i) {
            const int k = indices[i];
            if (k < 0 || k >= count) {
                // A bad index would read past the vertices; drop the whole call instead.
                verts.resize(size_t(base));
                idx.resize(idx.size() - size_t(i));
                log(LogPriority::Warn, kEngineTag, "drawTriangles: index out of range, call dropped");
                return;
            }
            idx.push_back(base + k);
        }
    } else {
        for (int i = 0; i + 2 < count; i += 3) {
            idx.push_back(base + i);
            idx.push_back(base + i + 1);
            idx.push_back(base + i + 2);
        }
    }
}

void SdlRenderer::drawQuad(const Texture* tex, const Vertex v[4]) {
    static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
    if (!software_ && tex) {
        // What leaves no mark is not drawn: here the fully transparent margin of an image (large
        // in the activities' full-screen layers), then in drawTriangles whatever is left that
        // lies outside the surface or the clip. SDL's software path blits axis-aligned quads at
        // whole pixels, so a cut there could move an image by a fraction of a pixel; only the GPU
        // path is cut.
        Vertex cut[4];
        switch (cutToVisible(*tex, v, cut)) {
            case QuadCut::Nothing:
                return;
            case QuadCut::Cut:
                drawTriangles(tex, cut, 4, kQuad, 6);
                return;
            case QuadCut::Unchanged:
                break;
        }
    }
    if (software_ && tex) {
        // SDL's software path turns axis-aligned quads into blits and loses quarter turns on the
        // way (the image comes out unrotated or mirrored). A quad turned by 90 or 270 degrees is
        // moved by a fraction of a pixel so it is drawn as triangles.
        const float ex = (v[1].pos.x - v[0].pos.x) * sx_, ey = (v[1].pos.y - v[0].pos.y) * sy_;
        if (std::fabs(ex) < 1e-4f && std::fabs(ey) > 1e-4f) {
            Vertex w[4] = {v[0], v[1], v[2], v[3]};
            w[1].pos.x += 1.f / (64.f * (sx_ > 0.f ? sx_ : 1.f));
            drawTriangles(tex, w, 4, kQuad, 6);
            return;
        }
    }
    drawTriangles(tex, v, 4, kQuad, 6);
}

void SdlRenderer::applyClip() {
    batch_->clipEmpty = false;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const ClipPx& c = clips_.back();
    if (c.w <= 0 || c.h <= 0) {
        batch_->clipEmpty = true;  // nothing can show; skip draws rather than rely on an empty clip
        return;
    }
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::pushClip(const Rect& world) {
    if (!renderer_) return;
    flush();
    if (!batchOpen_) refreshScale();
    float x0, y0, x1, y1;
    toPixels(Vec2(world.minX(), world.maxY()), x0, y0);
    toPixels(Vec2(world.maxX(), world.minY()), x1, y1);
    auto clampi = [](float f) { return std::isfinite(f) ? int(std::lround(std::clamp(f, -1e7f, 1e7f))) : 0; };
    int l = clampi(std::min(x0, x1)), r = clampi(std::max(x0, x1));
    int t = clampi(std::min(y0, y1)), b = clampi(std::max(y0, y1));
    if (!clips_.empty()) {
        const ClipPx& p = clips_.back();
        l = std::max(l, p.x);
        t = std::max(t, p.y);
        r = std::min(r, p.x + p.w);
        b = std::min(b, p.y + p.h);
    }
    clips_.push_back(ClipPx{l, t, std::max(0, r - l), std::max(0, b - t)});
    applyClip();
}

void SdlRenderer::popClip() {
    if (!renderer_) return;
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlRenderer::setBlendMode(BlendMode m) {
    if (m == blend_) return;
    flush();  // the pending batch keeps the mode it was drawn with
    blend_ = m;
}

void SdlRenderer::fillScreen(Color4B c) {
    if (!renderer_) return;
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    const float w = float(width()), h = float(height());
    const SDL_Color col{c.r, c.g, c.b, c.a};
    SDL_Vertex v[4] = {
        {{0, 0}, col, {0, 0}}, {{w, 0}, col, {0, 0}}, {{w, h}, col, {0, 0}}, {{0, h}, col, {0, 0}}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    ++drawCalls_;
    applyClip();
}

Color4B SdlRenderer::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    if (renderer_) SDL_RenderFlush(renderer_);
    const auto* p =
        static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool SdlRenderer::savePng(const std::string& path) {
    if (!renderer_) return false;
    SDL_RenderFlush(renderer_);
    SDL_Surface* s = surface_;
    SDL_Surface* owned = nullptr;
    if (!s) {
        const int w = width(), h = height();
        owned = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!owned || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, owned->pixels,
                                           owned->pitch) != 0) {
            logf(LogPriority::Error, kEngineTag, "screenshot: %s", SDL_GetError());
            if (owned) SDL_FreeSurface(owned);
            return false;
        }
        s = owned;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) logf(LogPriority::Error, kEngineTag, "cannot write %s: %s", path.c_str(), IMG_GetError());
    if (owned) SDL_FreeSurface(owned);
    return ok;
}

}  // namespace eng
