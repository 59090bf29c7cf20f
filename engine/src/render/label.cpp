#include "eng/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "eng/assets.h"
#include "eng/file_read.h"
#include "eng/log.h"

namespace eng {

namespace {

// Labels live on the game thread; Label::heldImageBytes() reads this.
size_t& paintedBytes() {
    static size_t bytes = 0;
    return bytes;
}

// Ends in a slash because `systemFontPath()` appends the relative file name directly.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/";
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

constexpr size_t kMaxFontBytes = 64u << 20;

struct OpenFont {
    TTF_Font* font = nullptr;
    // The font library reads glyphs from these bytes for as long as the font is open.
    std::shared_ptr<const std::vector<unsigned char>> bytes;
};

// Open fonts by (file, point size). Never closed: fonts are few and live for the whole run, and
// keeping them past static destruction avoids closing them after the font library is gone.
std::map<std::pair<std::string, int>, OpenFont>& fonts() {
    static auto* m = new std::map<std::pair<std::string, int>, OpenFont>;
    return *m;
}

// The font file's bytes, read like every other file the game reads (never blocking, regular
// files only), shared by its point sizes. Null when it cannot be read (*why says why).
std::shared_ptr<const std::vector<unsigned char>> fontBytes(const std::string& path, std::string* why) {
    for (const auto& [key, open] : fonts())
        if (key.first == path) return open.bytes;
    FileBytes f = readRegularFile(path, kMaxFontBytes);
    if (f.status != FileStatus::Ok) {
        *why = describe(f.status, f.error);
        return nullptr;
    }
    return std::make_shared<const std::vector<unsigned char>>(std::move(f.bytes));
}

TTF_Font* openFont(const std::string& path, int pt, std::string* why = nullptr) {
    std::string ignored;
    if (!why) why = &ignored;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logf(LogPriority::Error, kEngineTag, "font library: %s", TTF_GetError());
        *why = "no font library";
        return nullptr;
    }
    auto key = std::make_pair(path, pt);
    auto& m = fonts();
    if (auto it = m.find(key); it != m.end()) return it->second.font;
    auto bytes = fontBytes(path, why);
    if (!bytes) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pt) : nullptr;
    if (!f) {
        *why = TTF_GetError();
        return nullptr;
    }
    m.emplace(key, OpenFont{f, std::move(bytes)});
    return f;
}

}  // namespace

void Label::releaseFonts() {
    for (auto& [key, open] : fonts())
        if (TTF_WasInit()) TTF_CloseFont(open.font);
    fonts().clear();
}

namespace {

// A named system font: the DejaVu family by style words in the name, DejaVu Sans otherwise.
std::string systemFontPath(std::string_view name) {
    std::string n;
    // The cast matters: `tolower` is undefined for negative values, which a plain char of a UTF-8
    // name can have.
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    const bool bold = n.find("bold") != std::string::npos;
    std::string file = "dejavu/DejaVuSans";
    // Mono is tested first, and "serif" counts only without "sans", so "Sans Serif" stays on the
    // default face. "Courier Bold" gives dejavu/DejaVuSansMono-Bold.ttf.
    if (n.find("mono") != std::string::npos || n.find("courier") != std::string::npos)
        file = "dejavu/DejaVuSansMono";
    else if (n.find("serif") != std::string::npos && n.find("sans") == std::string::npos)
        file = "dejavu/DejaVuSerif";
    if (bold) file += "-Bold";
    return std::string(kFontDir) + file + ".ttf";
}

// Coverage per pixel from 0 to 1, stored row by row. `at()` does no range check, so callers must
// test coordinates first.
struct Mask {
    int w = 0, h = 0;
    std::vector<float> a;
    Mask(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * size_t(h_), 0.f) {}
    float& at(int x, int y) { return a[size_t(y) * size_t(w) + size_t(x)]; }
};

// Adds a rendered glyph surface's coverage into the mask at (ox, oy).
void stamp(Mask& m, SDL_Surface* s, int ox, int oy) {
    if (!s) return;
    // This format puts the bytes in memory as R, G, B, A on either endianness, so offset 3 below
    // is the alpha.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= m.h) continue;
        // Rows are stepped by pitch, since a surface row may be padded beyond its width times 4.
        const auto* row = static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
        for (int x = 0; x < c->w; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= m.w) continue;
            float& d = m.at(tx, ty);
            // Where glyph images overlap, the larger coverage wins, so the value cannot pass 1 as
            // a sum could.
            d = std::max(d, row[size_t(x) * 4 + 3] / 255.f);
        }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
}

// Three box passes approximate a gaussian.
void blur(Mask& m, int radius) {
    if (radius <= 0) return;
    // The horizontal step reads the mask and writes here; the vertical step reads here and writes
    // back. Blurring in place would feed already averaged values into the running sums.
    std::vector<float> tmp(m.a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m.h; ++y) {
            float sum = 0.f;
            for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < m.w) ? m.at(x, y) : 0.f;
            for (int x = 0; x < m.w; ++x) {
                // The sum slides instead of being recomputed, so cost does not grow with the
                // radius. With radius 1, moving on from x = 2 drops cell 1 and adds cell 4. Cells
                // outside the mask count as zero but the divisor stays the full window, so
                // coverage fades at the borders.
                tmp[size_t(y) * size_t(m.w) + size_t(x)] = sum / float(2 * radius + 1);
                const int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= m.at(out, y);
                if (in < m.w) sum += m.at(in, y);
            }
        }
        for (int x = 0; x < m.w; ++x) {
            float sum = 0.f;
            for (int y = -radius; y <= radius; ++y)
                sum += (y >= 0 && y < m.h) ? tmp[size_t(y) * size_t(m.w) + size_t(x)] : 0.f;
            for (int y = 0; y < m.h; ++y) {
                m.at(x, y) = sum / float(2 * radius + 1);
                const int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= tmp[size_t(out) * size_t(m.w) + size_t(x)];
                if (in < m.h) sum += tmp[size_t(in) * size_t(m.w) + size_t(x)];
            }
        }
    }
}

// Straight-alpha "over" of colour c with coverage from the mask (shifted by dx, dy) into rgba.
void composite(std::vector<float>& rgba, int w, int h, const Mask& m, Color4B c, int dx, int dy,
               float gain = 1.f) {
    const float cr = c.r / 255.f, cg = c.g / 255.f, cb = c.b / 255.f, ca = c.a / 255.f;
    for (int y = 0; y < h; ++y) {
        // Each target pixel looks back by the shift, so a positive dy moves the layer down and a
        // positive dx moves it right.
        const int sy = y - dy;
        if (sy < 0 || sy >= m.h) continue;
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx;
            if (sx < 0 || sx >= m.w) continue;
            // Gain strengthens coverage and is capped before the colour's alpha applies: coverage
            // 0.7 with gain 2 becomes 1, and the layer still cannot exceed its own opacity.
            const float sa = std::min(1.f, m.a[size_t(sy) * size_t(m.w) + size_t(sx)] * gain) * ca;
            // Besides saving work, this keeps oa above zero for the divisions below.
            if (sa <= 0.f) continue;
            float* d = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4u];
            const float da = d[3];
            // Half-opaque over half-opaque gives 0.5 + 0.5 * 0.5 = 0.75; the new colour then
            // weighs 0.5 / 0.75, two thirds, and the old one a third.
            const float oa = sa + da * (1.f - sa);
            d[0] = (cr * sa + d[0] * da * (1.f - sa)) / oa;
            d[1] = (cg * sa + d[1] * da * (1.f - sa)) / oa;
            d[2] = (cb * sa + d[2] * da * (1.f - sa)) / oa;
            d[3] = oa;
        }
    }
}

// Splits on line breaks and, with a width, wraps at spaces.
std::vector<std::string> layoutLines(TTF_Font* f, const std::string& text, int wrapWidth) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Without a width the line keeps its spacing exactly. The wrapping path below splits into
        // words, so leading and repeated spaces collapse.
        if (wrapWidth <= 0) {
            out.push_back(line);
            continue;
        }
        std::string cur;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            std::string trial = cur.empty() ? w : cur + " " + w;
            int tw = 0, th = 0;
            TTF_SizeUTF8(f, trial.c_str(), &tw, &th);
            // A word wider than the limit gets a line of its own instead of being broken; the test
            // on cur prevents an empty line before it.
            if (tw > wrapWidth && !cur.empty()) {
                out.push_back(cur);
                cur = w;
            } else {
                cur = std::move(trial);
            }
        }
        // Runs for a blank source line too, which keeps empty lines in wrapped text.
        out.push_back(cur);
    }
    // `getline` does not report the empty line after a final break, so "a\n" needs this to count
    // as two lines.
    if (!text.empty() && text.back() == '\n') out.push_back("");
    return out;
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
Label::~Label() { detachTexture(); }

// Fills the fields directly and rebuilds once at the end, when font, size and box are all known.
Ref<Label> Label::build(std::string_view text, std::string_view font, bool systemFont, float size,
                        Size dimensions, HAlign h, VAlign v) {
    Ref<Label> l = make<Label>();
    l->text_ = std::string(text);
    l->font_ = std::string(font);
    l->systemFont_ = systemFont;
    l->size_ = size;
    l->dims_ = dimensions;
    l->h_ = h;
    l->v_ = v;
    l->rebuild();
    return l;
}

Ref<Label> Label::createWithTTF(std::string_view text, std::string_view fontFile, float size, Size dimensions,
                                HAlign h, VAlign v) {
    return build(text, fontFile, false, size, dimensions, h, v);
}

Ref<Label> Label::createWithSystemFont(std::string_view text, std::string_view fontName, float size,
                                       Size dimensions, HAlign h, VAlign v) {
    return build(text, fontName, true, size, dimensions, h, v);
}

void Label::setString(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    rebuild();
}

void Label::setTextColor(Color4B c) {
    textColor_ = c;
    rebuild();
}

void Label::enableOutline(Color4B c, int width) {
    outlineColor_ = c;
    // Zero turns the outline off. The cap also bounds the padding that `layOut()` adds around the
    // text.
    outlineWidth_ = std::clamp(width, 0, 64);
    rebuild();
}

void Label::enableGlow(Color4B c) {
    glow_ = true;
    glowColor_ = c;
    rebuild();
}

void Label::enableShadow(Color4B c, Vec2 offset, int blur) {
    shadow_ = true;
    shadowColor_ = c;
    // Non-finite offsets become 0 and the rest are bounded, so rounding them to int in `layOut()`
    // is well defined.
    auto clampOff = [](float f) { return std::isfinite(f) ? std::clamp(f, -256.f, 256.f) : 0.f; };
    shadowOffset_ = Vec2(clampOff(offset.x), clampOff(offset.y));
    shadowBlur_ = std::clamp(blur, 0, 64);
    rebuild();
}

void Label::setAlignment(HAlign h) {
    h_ = h;
    rebuild();
}

// Where each line of a label goes inside its bitmap, and the bitmap's size.
struct LabelLayout {
    // Parallel lists: widths[i] is the pixel width of lines[i], and 0 for an empty line.
    std::vector<std::string> lines;
    std::vector<int> widths;
    int skip = 1, boxW = 0, top = 0, pad = 0, W = 0, H = 0;
    int outline = 0, glowRadius = 0, shadowX = 0, shadowY = 0;
};

namespace {
// Gives 18 for 17.6 and 12 for a non-finite size. Measuring and rendering both use it, so they ask
// the font map for the same key.
int pointSize(float size) { return std::isfinite(size) ? std::clamp(int(std::lround(size)), 1, 512) : 12; }
}  // namespace

// Fills L from the current fields without changing the label. On Empty the bitmap size is not yet
// set, so callers may use it only after Fits.
Label::LayoutResult Label::layOut(TTF_Font* f, LabelLayout& L) const {
    const int pt = pointSize(size_);
    L.lines = layoutLines(f, text_, int(dims_.width));
    L.skip = std::max(1, TTF_FontLineSkip(f));
    const int fh = std::max(1, TTF_FontHeight(f));
    int textW = 0;
    L.widths.clear();
    for (const std::string& l : L.lines) {
        int w = 0, h = 0;
        if (!l.empty()) TTF_SizeUTF8(f, l.c_str(), &w, &h);
        L.widths.push_back(w);
        textW = std::max(textW, w);
    }
    // The last line counts its full height and the others the line skip: three lines with skip 20
    // and height 18 take 2 * 20 + 18 = 58.
    const int textH = L.lines.empty() ? 0 : L.skip * int(L.lines.size() - 1) + fh;
    if (text_.empty() || textW <= 0) return LayoutResult::Empty;
    // The requested box is a minimum: text 130 wide in a box of 100 gets 130, so nothing is cut
    // off.
    L.boxW = dims_.width > 0 ? std::max(textW, int(dims_.width)) : textW;
    const int boxH = dims_.height > 0 ? std::max(textH, int(dims_.height)) : textH;
    L.outline = outlineWidth_;
    L.glowRadius = glow_ ? std::max(2, pt / 6) : 0;
    L.shadowX = shadow_ ? int(std::lround(shadowOffset_.x)) : 0;
    L.shadowY = shadow_ ? -int(std::lround(shadowOffset_.y)) : 0;  // y runs up in the world
    const int shadowPad = shadow_ ? shadowBlur_ * 2 + std::max(std::abs(L.shadowX), std::abs(L.shadowY)) : 0;
    // Shadow and glow both start from the outlined shape, so the outline adds to the larger of the
    // two. Outline 2, glow radius 4, shadow blur 3 and largest shift 5 give 2 + max(8, 11) = 13 on
    // each side.
    L.pad = L.outline + std::max(L.glowRadius * 2, shadowPad);
    L.W = L.boxW + 2 * L.pad;
    L.H = boxH + 2 * L.pad;
    // Widened before multiplying so the product is not computed in int. The limit is 67,108,864
    // pixels; 8192 by 8192 just fits.
    if (size_t(L.W) * size_t(L.H) > (size_t(1) << 26)) return LayoutResult::TooLarge;
    L.top = dims_.height > 0 && v_ != VAlign::Top ? (v_ == VAlign::Center ? (boxH - textH) / 2 : boxH - textH)
                                                  : 0;
    return LayoutResult::Fits;
}

// The size is settled at once, so layout code can read it; the pixels wait for the first draw,
// as labels are usually set up by several calls in a row (outline, glow, alignment, ...).
void Label::rebuild() {
    pixelsPending_ = false;
    detachTexture();
    const int pt = pointSize(size_);
    std::string path;
    bool fromAssets = false;
    std::error_code ec;
    if (systemFont_) {
        // A font file of that name in the assets wins over the system's.
        if (Assets::exists(font_)) {
            path = Assets::resolve(font_).value_or("");
            fromAssets = !path.empty();
        }
        if (path.empty()) path = systemFontPath(font_);
    } else if (auto p = Assets::resolve(font_); p && std::filesystem::is_regular_file(*p, ec)) {
        path = *p;
        fromAssets = true;
    } else {
        Assets::reportError(font_, "font not found; using the default font");
    }
    std::string why;
    TTF_Font* f = path.empty() ? nullptr : openFont(path, pt, &why);
    fontPath_ = path;
    if (!f) {
        // A broken font file of the pack is an asset error like a missing one.
        if (fromAssets)
            Assets::reportError(font_, "unusable font (" + why + "); using the default font");
        else if (!path.empty())
            logf(LogPriority::Warn, kEngineTag, "font %s unusable (%s); using the default font", path.c_str(),
                 why.c_str());
        f = openFont(kDefaultFont, pt);
        fontPath_ = kDefaultFont;
    }
    if (!f) {
        logf(LogPriority::Error, kEngineTag, "no usable font for label \"%s\"", text_.c_str());
        setTexture(nullptr);
        setContentSize(dims_);
        return;
    }
    LabelLayout L;
    switch (layOut(f, L)) {
        case LayoutResult::Empty:
            setTexture(nullptr);
            setContentSize(dims_);
            return;
        case LayoutResult::TooLarge:
            logf(LogPriority::Warn, kEngineTag, "label \"%.32s\" too large to draw", text_.c_str());
            setTexture(nullptr);
            return;
        case LayoutResult::Fits:
            break;
    }
    setContentSize(Size(float(L.W), float(L.H)));
    pixelsPending_ = true;
}

void Label::renderPixels() {
    pixelsPending_ = false;
    detachTexture();
    int W = 0, H = 0;
    std::vector<uint8_t> px = paint(W, H);
    if (px.empty()) return;
    // The size was set by rebuild(), and may have been changed since; only the image is new.
    countedBytes_ = px.size();
    paintedBytes() += countedBytes_;
    texture_ = make<Texture>("label", W, H, std::move(px));
    // Nothing reads a label's pixels but a renderer, so the window lets them go once they are on
    // the GPU; another renderer gets them painted again.
    texture_->setRemake([this, W, H]() {
        int w = 0, h = 0;
        std::vector<uint8_t> again = paint(w, h);
        return w == W && h == H ? again : std::vector<uint8_t>();
    });
    file_.clear();
    texRect_ = Rect(0, 0, float(W), float(H));
}

void Label::detachTexture() {
    // The remake paints this label as it is now: of no use to a texture it no longer shows, and
    // unsafe once the label is gone.
    if (texture_) texture_->setRemake(nullptr);
    paintedBytes() -= countedBytes_;
    countedBytes_ = 0;
}

size_t Label::heldImageBytes() { return paintedBytes(); }

std::vector<uint8_t> Label::paint(int& W, int& H) const {
    const int pt = pointSize(size_);
    // The fonts may have been closed since (releaseFonts); the label keeps its text regardless.
    TTF_Font* f = openFont(fontPath_, pt);
    if (!f) f = openFont(kDefaultFont, pt);
    LabelLayout L;
    if (!f || layOut(f, L) != LayoutResult::Fits) return {};
    W = L.W;
    H = L.H;
    const int ow = L.outline;

    Mask fill(W, H), outline(W, H);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < L.lines.size(); ++i) {
        if (L.lines[i].empty()) continue;
        const int lx = h_ == HAlign::Left     ? 0
                       : h_ == HAlign::Center ? (L.boxW - L.widths[i]) / 2
                                              : L.boxW - L.widths[i];
        const int x = L.pad + lx, y = L.pad + L.top + L.skip * int(i);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, L.lines[i].c_str(), white);
        stamp(fill, s, x, y);
        if (s) SDL_FreeSurface(s);
        if (ow > 0) {
            TTF_SetFontOutline(f, ow);
            SDL_Surface* o = TTF_RenderUTF8_Blended(f, L.lines[i].c_str(), white);
            TTF_SetFontOutline(f, 0);
            stamp(outline, o, x - ow, y - ow);
            if (o) SDL_FreeSurface(o);
        }
    }

    std::vector<float> rgba(size_t(W) * size_t(H) * 4u, 0.f);
    const Mask& body = ow > 0 ? outline : fill;
    if (shadow_) {
        Mask sh = body;
        blur(sh, shadowBlur_);
        composite(rgba, W, H, sh, shadowColor_, L.shadowX, L.shadowY);
    }
    if (glow_) {
        Mask g = body;
        blur(g, L.glowRadius);
        composite(rgba, W, H, g, glowColor_, 0, 0, 2.f);
    }
    if (ow > 0) composite(rgba, W, H, outline, outlineColor_, 0, 0);
    composite(rgba, W, H, fill, textColor_, 0, 0);

    std::vector<uint8_t> px(rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        px[i] = uint8_t(std::lround(std::clamp(rgba[i], 0.f, 1.f) * 255.f));
    return px;
}

// Pixels must come first, as the sprite draws from the texture they produce. A label that is not
// drawn costs no rendering.
void Label::draw(Renderer& r, const Affine& world) {
    if (pixelsPending_) renderPixels();
    Sprite::draw(r, world);
}

}  // namespace eng
