/*
 * Builds sprites from an image name or a texture and draws each as one textured quad. The setters
 * update the source rectangle and the content size together, because draw() stretches the first
 * over the second. draw() leaves the corner and texture coordinate work to drawTexturedBox(),
 * which needs no sprite. The size check is shared by all sprites, and only setImage() consults it.
 */
#include "eng/sprite.h"

#include <utility>

#include "eng/renderer.h"
#include "render/draw_util.h"

namespace eng {

Ref<Sprite> Sprite::create(std::string_view file) {
    Ref<Sprite> s = make<Sprite>();
    s->setImage(file);
    return s;
}

Ref<Sprite> Sprite::createEmpty() { return make<Sprite>(); }

Ref<Sprite> Sprite::createWithTexture(Texture* tex) {
    Ref<Sprite> s = make<Sprite>();
    s->setTexture(tex);
    return s;
}

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

namespace {
Sprite::SizeCheck gSizeCheck = nullptr;
}

void Sprite::setSizeCheck(SizeCheck check) { gSizeCheck = check; }

void Sprite::setImage(std::string_view file) {
    // A missing file leaves an empty sprite; the name stays so the node can still be found by it.
    Texture* t = TextureCache::get().load(file);
    texture_ = t;
    file_ = std::string(file);
    texRect_ = t ? Rect(0, 0, float(t->width()), float(t->height())) : Rect();
    // The check's answer replaces only the content size; texRect_ stays the whole image, so draw()
    // scales the picture to fit.
    setContentSize(gSizeCheck != nullptr ? gSizeCheck(file_, texRect_.size) : texRect_.size);
}

void Sprite::setTexture(Texture* tex) {
    texture_ = tex;
    // A texture the cache does not hold under its own name leaves file_ empty.
    file_ = (tex && TextureCache::get().find(tex->name()) == tex) ? tex->name() : std::string();
    texRect_ = tex ? Rect(0, 0, float(tex->width()), float(tex->height())) : Rect();
    setContentSize(texRect_.size);
}

void Sprite::setTextureRect(const Rect& pixels) {
    texRect_ = pixels;
    setContentSize(pixels.size);
}

void drawTexturedBox(Renderer& r, const Affine& world, const Texture* tex, const Rect& local,
                     const Rect& texPx, bool flipX, Color4B color) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    const float tw = float(tex->width()), th = float(tex->height());
    // Pixels become fractions of the texture: x from 25 to 75 on a width of 100 gives u 0.25 to
    // 0.75. Rows count from the image's top, so the box's minY edge takes vBottom.
    float u0 = texPx.minX() / tw, u1 = texPx.maxX() / tw;
    const float vTop = texPx.minY() / th, vBottom = texPx.maxY() / th;
    if (flipX) std::swap(u0, u1);
    Vertex v[4];
    v[0] = {world.apply(Vec2(local.minX(), local.minY())), color, Vec2(u0, vBottom)};
    v[1] = {world.apply(Vec2(local.maxX(), local.minY())), color, Vec2(u1, vBottom)};
    v[2] = {world.apply(Vec2(local.maxX(), local.maxY())), color, Vec2(u1, vTop)};
    v[3] = {world.apply(Vec2(local.minX(), local.maxY())), color, Vec2(u0, vTop)};
    r.drawQuad(tex, v);
}

void Sprite::draw(Renderer& r, const Affine& world) {
    const Size cs = getContentSize();
    if (!texture_ || cs.width <= 0.f || cs.height <= 0.f || getOpacity() == 0) return;
    const Color3B c = getColor();
    drawTexturedBox(r, world, texture_.get(), Rect(0, 0, cs.width, cs.height), texRect_, flippedX_,
                    Color4B{c.r, c.g, c.b, getOpacity()});
}

}  // namespace eng
