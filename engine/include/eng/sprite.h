// A node that shows an image (or part of one).
#pragma once

#include <string>
#include <string_view>

#include "eng/node.h"
#include "eng/texture.h"

namespace eng {

class Sprite : public Node {
public:
    // From an image file through the cache. A missing file gives an empty sprite (0 x 0) after
    // one log line and an asset-error event.
    static Ref<Sprite> create(std::string_view file);
    static Ref<Sprite> createEmpty();
    static Ref<Sprite> createWithTexture(Texture* tex);
    Sprite();

    // Changes the image; the content size becomes the new image's size, as the size check has it.
    void setImage(std::string_view file);
    // The program's check of the size an image file came in (0 x 0 when it did not load): answers
    // the size its sprites are laid out at, so a missing or damaged picture cannot move what is
    // placed in it. Null (the default): the image's own size.
    using SizeCheck = Size (*)(std::string_view file, Size decoded);
    static void setSizeCheck(SizeCheck check);
    void setTexture(Texture* tex);
    // Shows only part of the texture (pixels, origin top-left of the image).
    void setTextureRect(const Rect& pixels);
    Texture* getTexture() const { return texture_.get(); }
    // The file the image came from ("" for in-memory textures and sprites made empty). A sprite
    // whose file is missing keeps the name it was asked to show, so it can still be found by it.
    const std::string& getImageFile() const { return file_; }
    std::string_view imageFileName() const override { return file_; }
    void forEachHeldImage(const std::function<void(Texture*)>& fn) const override {
        if (texture_) fn(texture_.get());
    }
    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& r, const Affine& world) override;
    const char* className() const override { return "Sprite"; }

protected:
    Ref<Texture> texture_;
    std::string file_;
    Rect texRect_;
    bool flippedX_ = false;
};

}  // namespace eng
