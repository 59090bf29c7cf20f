// Triangles cut to the guard band around the target before they reach SDL: what lies far out is
// cut away with the texture coordinates and colours it had, what lies wholly outside or is not a
// number is dropped, and geometry of a normal size passes untouched.
#include "render/triangle_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using eng::PixelBox;

constexpr PixelBox kTarget{0.f, 0.f, 768.f, 1024.f};

SDL_Vertex vertex(float x, float y, float u, float v, Uint8 grey = 255) {
    return SDL_Vertex{SDL_FPoint{x, y}, SDL_Color{grey, grey, grey, 255}, SDL_FPoint{u, v}};
}

// The texture coordinate the pieces give the point (x, y), or NaN when no piece covers it (within
// `slack` of a piece's edge, in barycentric weight).
SDL_FPoint uvAt(const std::vector<SDL_Vertex>& tris, float x, float y, double slack) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const SDL_Vertex &a = tris[i], &b = tris[i + 1], &c = tris[i + 2];
        const double ax = a.position.x, ay = a.position.y, bx = b.position.x, by = b.position.y;
        const double cx = c.position.x, cy = c.position.y;
        const double d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
        if (std::fabs(d) < 1e-9) continue;
        const double wa = ((by - cy) * (x - cx) + (cx - bx) * (y - cy)) / d;
        const double wb = ((cy - ay) * (x - cx) + (ax - cx) * (y - cy)) / d;
        const double wc = 1.0 - wa - wb;
        if (wa < -slack || wb < -slack || wc < -slack) continue;
        return {float(wa * a.tex_coord.x + wb * b.tex_coord.x + wc * c.tex_coord.x),
                float(wa * a.tex_coord.y + wb * b.tex_coord.y + wc * c.tex_coord.y)};
    }
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    return {kNaN, kNaN};
}

TEST(TriangleBounds, FarCornersAreCutToTheBandWithTheirTextureAndNothingOutsideShows) {
    const PixelBox band = eng::guardBandOf(kTarget);
    EXPECT_FLOAT_EQ(band.l, -16384.f);
    EXPECT_FLOAT_EQ(band.b, 17408.f);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        SDL_Vertex a, b, c;
        size_t pieces;  // triangles out; 0 = dropped
    } cases[] = {
        {"inside, untouched", vertex(10, 10, 0, 0), vertex(700, 20, 1, 0), vertex(300, 900, 0, 1), 1},
        {"over the edge but within the band", vertex(-9000, 10, 0, 0), vertex(15000, 20, 1, 0),
         vertex(300, 17000, 0, 1), 1},
        {"wholly outside", vertex(2000, 10, 0, 0), vertex(3000, 20, 1, 0), vertex(2500, 900, 0, 1), 0},
        {"wholly outside, past the band", vertex(-1e5f, 10, 0, 0), vertex(-2e5f, 20, 1, 0),
         vertex(-1.5e5f, 900, 0, 1), 0},
        {"wholly outside, far", vertex(-1e9f, -1e9f, 0, 0), vertex(-1e9f + 5, -1e9f, 1, 0),
         vertex(-1e9f, -1e9f + 5, 0, 1), 0},
        {"a NaN corner", vertex(10, 10, 0, 0), vertex(kNaN, 20, 1, 0), vertex(300, 900, 0, 1), 0},
        {"an infinite corner", vertex(10, 10, 0, 0), vertex(kInf, 20, 1, 0), vertex(300, 900, 0, 1), 0},
        // A quad's half a million times the screen around it (a 1e6-point attachment).
        {"huge, over the whole target", vertex(-1e6f, -1e6f, 0, 0), vertex(1e6f, -1e6f, 1, 0),
         vertex(1e6f, 1e6f, 1, 1), 1},
        {"huge, one corner in the target", vertex(400, 500, 0, 0), vertex(1e12f, 500, 1, 0),
         vertex(400, 1e12f, 0, 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SDL_Vertex> out;
        eng::clipToBand(c.a, c.b, c.c, kTarget, band, out);
        ASSERT_EQ(out.size() % 3, 0u);
        if (c.pieces == 0) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(eng::withinBand(out.data(), int(out.size()), band));
        // Every point of the target the triangle covers keeps the texture coordinate it had.
        const SDL_Vertex tri[3] = {c.a, c.b, c.c};
        const std::vector<SDL_Vertex> whole(tri, tri + 3);
        for (float x : {1.f, 200.f, 401.f, 767.f})
            for (float y : {1.f, 501.f, 1023.f}) {
                const SDL_FPoint want = uvAt(whole, x, y, 0.0), got = uvAt(out, x, y, 1e-6);
                if (std::isnan(want.x)) continue;
                ASSERT_FALSE(std::isnan(got.x)) << x << ", " << y << " lost";
                EXPECT_NEAR(got.x, want.x, 1e-5) << x << ", " << y;
                EXPECT_NEAR(got.y, want.y, 1e-5) << x << ", " << y;
            }
        if (std::string(c.what).find("untouched") != std::string::npos ||
            std::string(c.what).find("within the band") != std::string::npos) {
            ASSERT_EQ(out.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(out[size_t(i)].position.x, tri[i].position.x);
                EXPECT_EQ(out[size_t(i)].position.y, tri[i].position.y);
            }
        }
    }
}

// The software split leaves out pieces wholly outside the target and keeps every piece small
// enough for SDL, whatever the triangle within the band.
TEST(TriangleBounds, SoftwareSplitKeepsPiecesSmallAndOnTheTarget) {
    const PixelBox band = eng::guardBandOf(kTarget);
    const float texSide = 8192.f;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    eng::splitForSoftware(verts, idx, vertex(band.l, band.t, 0, 0), vertex(band.r, band.t, 1, 0),
                          vertex(band.r, band.b, 1, 1), texSide, kTarget);
    ASSERT_FALSE(idx.empty());
    ASSERT_EQ(idx.size() % 3, 0u);
    for (size_t i = 0; i < idx.size(); i += 3) {
        float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
        for (size_t k = i; k < i + 3; ++k) {
            const SDL_FPoint p = verts[size_t(idx[k])].position;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        ASSERT_LE(std::max(maxX - minX, maxY - minY) * texSide, float(1 << 18));
        ASSERT_FALSE(maxX < kTarget.l || minX > kTarget.r || maxY < kTarget.t || minY > kTarget.b);
    }
}

}  // namespace
