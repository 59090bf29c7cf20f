// Text labels from a TrueType font file or a named system font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/sprite.h"

struct _TTF_Font;

namespace eng {

struct LabelLayout;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class Label : public Sprite {
public:
    // A missing font logs one line and falls back to the engine's default font.
    static Ref<Label> createWithTTF(std::string_view text, std::string_view fontFile, float size,
                                    Size dimensions = {}, HAlign h = HAlign::Left, VAlign v = VAlign::Top);
    static Ref<Label> createWithSystemFont(std::string_view text, std::string_view fontName, float size,
                                           Size dimensions = {}, HAlign h = HAlign::Left,
                                           VAlign v = VAlign::Top);
    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color4B c);
    void enableOutline(Color4B c, int width);
    void enableGlow(Color4B c);
    void enableShadow(Color4B c, Vec2 offset, int blur);
    void setAlignment(HAlign h);
    void draw(Renderer& r, const Affine& world) override;
    const char* className() const override { return "Label"; }

    Label();
    ~Label() override;

    // Closes the fonts kept open for labels; the next label opens its font file again (for a pack
    // whose files have changed, as in tests of damaged packs). Labels already made keep their text.
    static void releaseFonts();
    // Bytes of the pictures that live labels have painted (RGBA, each the size it is drawn): images
    // a screen holds beside the texture cache's, on the GPU in a window.
    static size_t heldImageBytes();

private:
    static Ref<Label> build(std::string_view text, std::string_view font, bool systemFont, float size,
                            Size dimensions, HAlign h, VAlign v);
    enum class LayoutResult { Fits, Empty, TooLarge };
    LayoutResult layOut(_TTF_Font* f, LabelLayout& out) const;
    // Settles the size (and reports a missing font); the pixels follow on the next draw.
    void rebuild();
    void renderPixels();
    // The label's pixels as they are now (W x H), or nothing when it cannot be drawn.
    std::vector<uint8_t> paint(int& W, int& H) const;
    void detachTexture();
    std::string text_, font_;
    std::string fontPath_;  // the font file rebuild() settled on
    bool pixelsPending_ = false;
    size_t countedBytes_ = 0;  // this label's share of heldImageBytes()
    float size_ = 12.f;
    bool systemFont_ = false;
    Size dims_;
    HAlign h_ = HAlign::Left;
    VAlign v_ = VAlign::Top;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 0};
    int outlineWidth_ = 0;
    bool glow_ = false;
    Color4B glowColor_{};
    bool shadow_ = false;
    Color4B shadowColor_{};
    Vec2 shadowOffset_;
    int shadowBlur_ = 0;
};

}  // namespace eng
