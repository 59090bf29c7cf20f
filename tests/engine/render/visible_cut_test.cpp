// Textures' visible bounds, the pixels a trimmed texture keeps, and image quads cut down to them:
// the cut keeps every vertex on the quad's own mapping from texture to screen and keeps every
// texel that could show.
#include "render/visible_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "eng/texture.h"
#include "render/area_filter.h"

namespace {

using eng::QuadCut;
using eng::Rect;
using eng::Vec2;
using eng::Vertex;

// A w x h texture whose pixels inside `visible` (origin top-left) have the alpha given, the rest 0.
eng::Ref<eng::Texture> texture(int w, int h, std::vector<Rect> visible, uint8_t alpha = 255) {
    // Starts fully transparent, so pixels outside the rectangles have zero in their colour
    // channels too. The trimming test needs this to get identical pixels back.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4u, 0);
    // Maximum edges are exclusive: Rect(5, 7, 1, 1) fills the single pixel at x 5, y 7.
    for (const Rect& r : visible)
        for (int y = int(r.minY()); y < int(r.maxY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4u];
                p[0] = 200, p[1] = 100, p[2] = 50, p[3] = alpha;
            }
    return eng::make<eng::Texture>("cut", w, h, std::move(px));
}

TEST(VisibleBounds, SmallestRectangleHoldingEveryPixelThatShows) {
    struct Case {
        const char* what;
        std::vector<Rect> visible;
        uint8_t alpha;
        // Two islands give one rectangle around both: x from 2 to 40 + 1 = 41 and y from 4 to 30 +
        // 2 = 32, hence 39 x 28. With nothing showing, the result is the empty Rect.
        Rect want;
    } cases[] = {
        {"nothing shows", {}, 255, Rect()},
        {"one pixel", {Rect(5, 7, 1, 1)}, 255, Rect(5, 7, 1, 1)},
        {"alpha 1 counts", {Rect(5, 7, 1, 1)}, 1, Rect(5, 7, 1, 1)},
        {"two islands", {Rect(2, 30, 3, 2), Rect(40, 4, 1, 5)}, 255, Rect(2, 4, 39, 28)},
        {"everything", {Rect(0, 0, 64, 48)}, 255, Rect(0, 0, 64, 48)},
    };
    for (const Case& c : cases) {
        const Rect b = texture(64, 48, c.visible, c.alpha)->visibleBounds();
        EXPECT_EQ(b.origin.x, c.want.origin.x) << c.what;
        EXPECT_EQ(b.origin.y, c.want.origin.y) << c.what;
        EXPECT_EQ(b.size.width, c.want.size.width) << c.what;
        EXPECT_EQ(b.size.height, c.want.size.height) << c.what;
    }
}

TEST(TrimmedTexture, KeepsWhatShowsWithAMarginAndGivesTheSamePixelsBack) {
    struct Case {
        const char* what;
        std::vector<Rect> visible;
        // One pixel of margin goes on each side and stops at the image's edge: x 40..60 becomes
        // 39..61, but 0..10 becomes 0..11. An image that shows nothing keeps a single pixel. In
        // the last case the margin would leave 98 x 78 of 100 x 80, too little gain, so it stays
        // whole.
        Rect wantStored;  // the whole 100 x 80 when it is not worth trimming
    } cases[] = {
        {"a picture in the middle", {Rect(40, 10, 20, 10)}, Rect(39, 9, 22, 12)},
        {"two pictures far apart", {Rect(5, 5, 4, 4), Rect(70, 60, 10, 10)}, Rect(4, 4, 77, 67)},
        {"against the corner", {Rect(0, 0, 10, 10)}, Rect(0, 0, 11, 11)},
        {"nothing shows", {}, Rect(0, 0, 1, 1)},
        {"most of the image shows", {Rect(2, 2, 96, 76)}, Rect(0, 0, 100, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tex = texture(100, 80, c.visible, 180);
        // Copied before trimming, because pixels() returns just the stored part afterwards.
        const std::vector<uint8_t> original = tex->pixels();
        tex->trimToVisible();
        EXPECT_EQ(tex->stored(), c.wantStored);
        // Width and height still describe the whole image, so sprite sizes and texture coordinates
        // worked out from them stay valid after trimming.
        EXPECT_EQ(tex->width(), 100);
        EXPECT_EQ(tex->height(), 80);
        EXPECT_EQ(tex->pixels().size(), size_t(c.wantStored.size.width * c.wantStored.size.height * 4));
        EXPECT_EQ(tex->fullPixels(), original);
        // Each pixel centre of the whole image, through storedUv, lands on the same pixel kept.
        const Rect st = tex->stored();
        for (int y = int(st.minY()); y < int(st.maxY()); ++y)
            for (int x = int(st.minX()); x < int(st.maxX()); ++x) {
                // Pixel centres keep the floor below away from rounding at pixel borders. With
                // columns 39..61 stored, x 39 maps to 0.5 / 22, which scales back to 0.5 and
                // floors to column 0.
                const Vec2 uv = tex->storedUv(Vec2((x + 0.5f) / 100.f, (y + 0.5f) / 80.f));
                const int sx = int(std::floor(uv.x * st.size.width)),
                          sy = int(std::floor(uv.y * st.size.height));
                // An assertion, so a wrong mapping stops the test at its first pixel and does not
                // report thousands.
                ASSERT_EQ(sx, x - int(st.minX()));
                ASSERT_EQ(sy, y - int(st.minY()));
            }
    }
}

// The quad a sprite draws: `window` of the texture (pixels, origin top-left) over a box placed by
// `world`, mirrored when flipX.
struct Quad {
    Vertex v[4];
};
Quad imageQuad(const eng::Texture& tex, Rect window, const eng::Affine& world, bool flipX = false,
               eng::Color4B colour = {255, 255, 255, 255}) {
    // Coordinates are fractions of the whole image, not of the part a trimmed texture stores.
    const float tw = float(tex.width()), th = float(tex.height());
    float u0 = window.minX() / tw, u1 = window.maxX() / tw;
    // Mirroring exchanges the u values and leaves the corner positions alone, so u falls from v[0]
    // to v[1].
    if (flipX) std::swap(u0, u1);
    const float vTop = window.minY() / th, vBottom = window.maxY() / th;
    const float w = window.size.width, h = window.size.height;
    Quad q;
    // Corners run bottom-left, bottom-right, top-right, top-left with y up. Texture rows count
    // downwards, so the bottom corners take the larger v.
    q.v[0] = {world.apply(Vec2(0, 0)), colour, Vec2(u0, vBottom)};
    q.v[1] = {world.apply(Vec2(w, 0)), colour, Vec2(u1, vBottom)};
    q.v[2] = {world.apply(Vec2(w, h)), colour, Vec2(u1, vTop)};
    q.v[3] = {world.apply(Vec2(0, h)), colour, Vec2(u0, vTop)};
    return q;
}

// Where the original quad puts texture point (u, v).
Vec2 mapped(const Quad& q, Vec2 uv) {
    const Vertex* v = q.v;
    // Works for mirrored quads as well, since both differences change sign: with u running from 1
    // to 0, u 0.61 lies (0.61 - 1) / (0 - 1) = 0.39 along the edge. A window without width or
    // height would divide by zero.
    const float fu = (uv.x - v[0].uv.x) / (v[1].uv.x - v[0].uv.x);
    const float fv = (uv.y - v[0].uv.y) / (v[3].uv.y - v[0].uv.y);
    // Built from one corner and its two edges, so v[2] is not consulted; this describes the whole
    // quad only while it is a parallelogram.
    return v[0].pos + (v[1].pos - v[0].pos) * fu + (v[3].pos - v[0].pos) * fv;
}

eng::Affine placed(float x, float y, float degrees, float sx, float sy) {
    return eng::Affine::translation(x, y) * eng::Affine::rotationClockwise(degrees) *
           eng::Affine::scaling(sx, sy);
}

TEST(VisibleCut, CutQuadsKeepTheirMappingAndEveryTexelThatCanShow) {
    // 100 x 80 with pixels showing in x 40..59, y 10..19 only.
    const auto tex = texture(100, 80, {Rect(40, 10, 20, 10)});
    struct Case {
        const char* what;
        Rect window;
        eng::Affine world;
        bool flipX;
    } cases[] = {
        {"whole image, unscaled", Rect(0, 0, 100, 80), placed(10, 20, 0, 1, 1), false},
        {"mirrored", Rect(0, 0, 100, 80), placed(10, 20, 0, 1, 1), true},
        {"turned and stretched", Rect(0, 0, 100, 80), placed(300, 200, 30, 2.5f, 0.8f), false},
        {"turned a quarter, mirrored", Rect(0, 0, 100, 80), placed(300, 200, 90, 1.5f, 1.5f), true},
        {"part of the image", Rect(30, 0, 70, 40), placed(0, 0, 0, 1, 1), false},
        {"window ending where the pixels start", Rect(0, 0, 40, 80), placed(0, 0, 0, 1, 1), false},
    };
    for (const Case& c : cases) {
        const Quad q = imageQuad(*tex, c.window, c.world, c.flipX);
        Vertex out[4];
        // Must stop here on another result, as the checks below read the corners that a cut
        // writes.
        ASSERT_EQ(eng::cutToVisible(*tex, q.v, out), QuadCut::Cut) << c.what;
        // The limits start reversed, so the first corner replaces them and the loop finds the true
        // range within 0..1.
        float lu = 1, hu = 0, lv = 1, hv = 0;
        for (int i = 0; i < 4; ++i) {
            // A cut may move a corner only along the original mapping. Feeding its new texture
            // point through the uncut quad must give its new position, or the picture would shift
            // or stretch.
            const Vec2 want = mapped(q, out[i].uv);
            EXPECT_NEAR(out[i].pos.x, want.x, 1e-3) << c.what << " corner " << i;
            EXPECT_NEAR(out[i].pos.y, want.y, 1e-3) << c.what << " corner " << i;
            EXPECT_EQ(out[i].color.a, q.v[i].color.a) << c.what;
            lu = std::min(lu, out[i].uv.x), hu = std::max(hu, out[i].uv.x);
            lv = std::min(lv, out[i].uv.y), hv = std::max(hv, out[i].uv.y);
        }
        // The kept window: the visible pixels with one texel around them, inside the quad's.
        const float wantLu = std::max(c.window.minX(), 39.f) / 100,
                    wantHu = std::min(c.window.maxX(), 61.f) / 100;
        // The window limits the result: one that ends at column 40 keeps the strip 39..40, the
        // margin beside the first visible column, because smoothed sampling at that edge can still
        // pick up colour.
        const float wantLv = std::max(c.window.minY(), 9.f) / 80,
                    wantHv = std::min(c.window.maxY(), 21.f) / 80;
        EXPECT_FLOAT_EQ(lu, wantLu) << c.what;
        EXPECT_FLOAT_EQ(hu, wantHu) << c.what;
        EXPECT_FLOAT_EQ(lv, wantLv) << c.what;
        EXPECT_FLOAT_EQ(hv, wantHv) << c.what;
        // Corners keep their sides: u0's corners stay on u0's side after a mirror too.
        EXPECT_EQ(out[0].uv.x < out[1].uv.x, q.v[0].uv.x < q.v[1].uv.x) << c.what;
    }
}

TEST(VisibleCut, QuadsThatShowNothingOrCannotBeCutSafely) {
    const auto tex = texture(100, 80, {Rect(40, 10, 20, 10)});
    // With one texel of margin the visible part spans the full 100 x 80, so a cut would gain
    // nothing.
    const auto mostlyVisible = texture(100, 80, {Rect(1, 1, 98, 78)});
    const auto empty = texture(100, 80, {});
    const eng::Affine at = placed(10, 20, 0, 1, 1);
    struct Case {
        const char* what;
        const eng::Texture* tex;
        Quad quad;
        // A window ending at column 39 merely touches the kept range 39..61 and shows nothing,
        // while one ending at 40, in the test above, is still cut.
        QuadCut want;
    } cases[] = {
        {"texture with no pixel showing", empty.get(), imageQuad(*empty, Rect(0, 0, 100, 80), at),
         QuadCut::Nothing},
        {"window one texel short of the pixels", tex.get(), imageQuad(*tex, Rect(0, 0, 39, 80), at),
         QuadCut::Nothing},
        {"little to cut", mostlyVisible.get(), imageQuad(*mostlyVisible, Rect(0, 0, 100, 80), at),
         QuadCut::Unchanged},
    };
    // Copied into a vector so that the altered quads can join. The cases hold plain texture
    // pointers, which the three references above keep valid through the loop.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Corners of different colours would need their colours mixed at the new corners.
    Case tinted{"corners of different colours", tex.get(), imageQuad(*tex, Rect(0, 0, 100, 80), at),
                QuadCut::Unchanged};
    tinted.quad.v[2].color = {255, 0, 0, 255};
    all.push_back(tinted);
    Case bent{"not a parallelogram", tex.get(), imageQuad(*tex, Rect(0, 0, 100, 80), at), QuadCut::Unchanged};
    // Moves the top-right corner alone, so opposite edges no longer match and positions computed
    // from two edges would be wrong on the far side.
    bent.quad.v[2].pos.x += 25;
    all.push_back(bent);
    Case skewedUv{"texture corners in another order", tex.get(), imageQuad(*tex, Rect(0, 0, 100, 80), at),
                  QuadCut::Unchanged};
    // After the swap u stays constant from v[0] to v[1] and changes towards v[3], so the axes no
    // longer follow the edges that a cut relies on.
    std::swap(skewedUv.quad.v[1].uv, skewedUv.quad.v[3].uv);
    all.push_back(skewedUv);
    for (const Case& c : all) {
        Vertex out[4];
        // Only the verdict is compared; the corners in out are not read for these results.
        EXPECT_EQ(eng::cutToVisible(*c.tex, c.quad.v, out), c.want) << c.what;
    }
}

// A reduced copy keeps its visible bounds in its own, smaller pixel grid; its quads are cut to the
// same part of the image as the full image's, and keep every texel that shows.
TEST(VisibleCut, AReducedCopyCutsToThePartItsFullImageShows) {
    const auto full = texture(90, 60, {Rect(30, 15, 30, 15)});
    const std::vector<uint8_t> px = full->pixels();
    const auto small =
        eng::make<eng::Texture>("cut small", 90, 60, 30, 20, eng::areaReduce(px.data(), 90, 60, 30, 20));
    EXPECT_EQ(small->visibleBounds(), Rect(10, 5, 10, 5));
    for (const eng::Texture* t : {full.get(), small.get()}) {
        SCOPED_TRACE(t->name());
        const Quad q = imageQuad(*t, Rect(0, 0, 90, 60), placed(5, 5, 0, 1, 1));
        Vertex out[4];
        ASSERT_EQ(eng::cutToVisible(*t, q.v, out), QuadCut::Cut);
        const float u0 = std::min(out[0].uv.x, out[1].uv.x), u1 = std::max(out[0].uv.x, out[1].uv.x);
        const float v0 = std::min(out[0].uv.y, out[3].uv.y), v1 = std::max(out[0].uv.y, out[3].uv.y);
        // The part that shows (u 1/3 to 2/3, v 1/4 to 1/2), with at most a grid pixel around it.
        EXPECT_LE(u0, 30.f / 90.f);
        EXPECT_GE(u1, 60.f / 90.f);
        EXPECT_LE(v0, 15.f / 60.f);
        EXPECT_GE(v1, 30.f / 60.f);
        EXPECT_GE(u0, 30.f / 90.f - 1.01f / float(t->pixelWidth()));
        EXPECT_LE(u1, 60.f / 90.f + 1.01f / float(t->pixelWidth()));
    }
}

// Triangles of a trimmed texture cut to the pixels it kept: a skeleton's region reaching into its
// atlas's empty border is then drawn from those pixels, with the same mapping and nothing that
// shows left out.
TEST(StoredCut, KeepsEachTrianglesMappingAndExactlyItsPartOnThePixelsKept) {
    const auto tex = texture(100, 80, {Rect(40, 10, 20, 10)});
    tex->trimToVisible();
    ASSERT_EQ(tex->stored(), Rect(39, 9, 22, 12));
    const float su0 = 0.39f, su1 = 0.61f, sv0 = 9.f / 80.f, sv1 = 21.f / 80.f;
    // A triangle's corners by texture coordinate; the screen position is 300 * uv turned a
    // quarter and moved, so any corner can be checked against its own uv.
    auto screen = [](Vec2 uv) { return Vec2(50.f - 300.f * uv.y, 20.f + 300.f * uv.x); };
    auto corner = [&](float u, float v) {
        return Vertex{screen(Vec2(u, v)), {200, 100, 50, 255}, Vec2(u, v)};
    };
    auto area = [](const Vertex& a, const Vertex& b, const Vertex& c) {
        return std::fabs((b.uv.x - a.uv.x) * (c.uv.y - a.uv.y) - (c.uv.x - a.uv.x) * (b.uv.y - a.uv.y)) / 2.f;
    };
    struct Case {
        const char* what;
        std::vector<Vertex> tri;
        float wantArea;  // of the triangle's part on the stored pixels, in uv units
    } cases[] = {
        {"inside", {corner(0.4f, 0.12f), corner(0.6f, 0.12f), corner(0.4f, 0.25f)}, 0.2f * 0.13f / 2.f},
        {"outside", {corner(0.f, 0.f), corner(0.3f, 0.f), corner(0.f, 0.5f)}, 0.f},
        // Reaching into the empty border on the right: what is left is the tip up to u = 0.61.
        {"over the right edge",
         {corner(0.5f, 0.15f), corner(0.8f, 0.15f), corner(0.8f, 0.2f)},
         0.11f * (0.11f * 0.05f / 0.3f) / 2.f},
        {"around all of it",
         {corner(-1.f, -1.f), corner(3.f, -1.f), corner(-1.f, 3.f)},
         (su1 - su0) * (sv1 - sv0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vertex> out;
        ASSERT_TRUE(eng::cutToStored(*tex, c.tri.data(), 3, nullptr, 0, out));
        ASSERT_EQ(out.size() % 3, 0u);
        float got = 0.f;
        for (size_t i = 0; i + 2 < out.size(); i += 3) got += area(out[i], out[i + 1], out[i + 2]);
        EXPECT_NEAR(got, c.wantArea, 1e-5f);
        for (const Vertex& o : out) {
            const Vec2 st = tex->storedUv(o.uv);
            EXPECT_TRUE(st.x >= -1e-5f && st.x <= 1.f + 1e-5f && st.y >= -1e-5f && st.y <= 1.f + 1e-5f)
                << o.uv.x << "," << o.uv.y;
            const Vec2 want = screen(o.uv);
            EXPECT_NEAR(o.pos.x, want.x, 1e-3f);
            EXPECT_NEAR(o.pos.y, want.y, 1e-3f);
            EXPECT_EQ(o.color.a, 255);
        }
    }
}

TEST(StoredCut, FollowsTheIndicesAndRefusesOneOutOfRange) {
    const auto tex = texture(100, 80, {Rect(40, 10, 20, 10)});
    tex->trimToVisible();
    // A region quad as a skeleton sends it: four corners, two triangles by index, its lower half
    // (v past 21/80) on the empty border.
    const Vertex quad[4] = {{Vec2(0, 0), {255, 255, 255, 255}, Vec2(0.4f, 0.4f)},
                            {Vec2(10, 0), {255, 255, 255, 255}, Vec2(0.5f, 0.4f)},
                            {Vec2(10, 10), {255, 255, 255, 255}, Vec2(0.5f, 0.15f)},
                            {Vec2(0, 10), {255, 255, 255, 255}, Vec2(0.4f, 0.15f)}};
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    std::vector<Vertex> out;
    ASSERT_TRUE(eng::cutToStored(*tex, quad, 4, idx, 6, out));
    float minY = 1e9f, maxY = -1e9f;
    for (const Vertex& o : out) {
        minY = std::min(minY, o.pos.y);
        maxY = std::max(maxY, o.pos.y);
    }
    // v 0.4 -> y 0, v 0.15 -> y 10: the cut at v = 21/80 lies at y = 10 * (0.4 - 0.2625) / 0.25.
    EXPECT_NEAR(minY, 5.5f, 1e-3f);
    EXPECT_NEAR(maxY, 10.f, 1e-4f);
    const int bad[3] = {0, 1, 4};
    EXPECT_FALSE(eng::cutToStored(*tex, quad, 4, bad, 3, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
