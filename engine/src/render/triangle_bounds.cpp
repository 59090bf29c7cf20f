#include "render/triangle_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng {

namespace {

constexpr float kBandSides = 16.f;

// A corner in double precision: clipping a triangle whose corners are 1e12 pixels out must still
// place the cut where it belongs.
struct Corner {
    double x, y, u, v, r, g, b, a;
};

Corner toCorner(const SDL_Vertex& s) {
    return {s.position.x,      s.position.y,      s.tex_coord.x,     s.tex_coord.y,
            double(s.color.r), double(s.color.g), double(s.color.b), double(s.color.a)};
}

Uint8 channel(double c) { return Uint8(std::lround(std::clamp(c, 0.0, 255.0))); }

SDL_Vertex toVertex(const Corner& c, const PixelBox& band) {
    SDL_Vertex s;
    s.position = SDL_FPoint{std::clamp(float(c.x), band.l, band.r), std::clamp(float(c.y), band.t, band.b)};
    s.tex_coord = SDL_FPoint{float(c.u), float(c.v)};
    s.color = SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    return s;
}

Corner lerp(const Corner& p, const Corner& q, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
            mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

// At most the three corners plus one per side of the band.
struct Polygon {
    std::array<Corner, 8> c;
    int n = 0;
};

// Keeps the part of `in` where side(corner) >= 0; side is linear in the position.
template <class Side>
Polygon clipBy(const Polygon& in, Side side) {
    Polygon out;
    for (int i = 0; i < in.n; ++i) {
        const Corner& p = in.c[size_t(i)];
        const Corner& q = in.c[size_t((i + 1) % in.n)];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.c[size_t(out.n++)] = p;
        if ((sp >= 0) != (sq >= 0)) out.c[size_t(out.n++)] = lerp(p, q, sp / (sp - sq));
    }
    return out;
}

bool finite(const SDL_Vertex& v) { return std::isfinite(v.position.x) && std::isfinite(v.position.y); }

bool outside(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const PixelBox& box) {
    const float minX = std::min({a.position.x, b.position.x, c.position.x});
    const float maxX = std::max({a.position.x, b.position.x, c.position.x});
    const float minY = std::min({a.position.y, b.position.y, c.position.y});
    const float maxY = std::max({a.position.y, b.position.y, c.position.y});
    return maxX < box.l || minX > box.r || maxY < box.t || minY > box.b;
}

}  // namespace

PixelBox guardBandOf(const PixelBox& target) {
    // Far enough that no picture of the game (the tallest scrolls through 8192 pixels) is ever
    // cut, so what it draws stays exactly as it was.
    const float grow = kBandSides * std::max({target.r - target.l, target.b - target.t, 1.f});
    return {target.l - grow, target.t - grow, target.r + grow, target.b + grow};
}

bool withinBand(const SDL_Vertex* v, int count, const PixelBox& band) {
    for (int i = 0; i < count; ++i) {
        const SDL_FPoint p = v[i].position;
        // Written so that NaN fails.
        if (!(p.x >= band.l && p.x <= band.r && p.y >= band.t && p.y <= band.b)) return false;
    }
    return true;
}

void clipToBand(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const PixelBox& target,
                const PixelBox& band, std::vector<SDL_Vertex>& out) {
    if (!finite(a) || !finite(b) || !finite(c) || outside(a, b, c, target)) return;
    const SDL_Vertex tri[3] = {a, b, c};
    if (withinBand(tri, 3, band)) {
        out.insert(out.end(), tri, tri + 3);
        return;
    }
    Polygon p;
    for (const SDL_Vertex& v : tri) p.c[size_t(p.n++)] = toCorner(v);
    p = clipBy(p, [&](const Corner& k) { return k.x - double(band.l); });
    p = clipBy(p, [&](const Corner& k) { return double(band.r) - k.x; });
    p = clipBy(p, [&](const Corner& k) { return k.y - double(band.t); });
    p = clipBy(p, [&](const Corner& k) { return double(band.b) - k.y; });
    for (int i = 1; i + 1 < p.n; ++i) {
        out.push_back(toVertex(p.c[0], band));
        out.push_back(toVertex(p.c[size_t(i)], band));
        out.push_back(toVertex(p.c[size_t(i + 1)], band));
    }
}

namespace {

constexpr float kSoftwareSpanLimit = float(1 << 18);
// Pieces of a triangle within the guard band are at most 33 targets wide; this many halvings
// bring any of them under the limit for the largest texture the cache takes (8192 pixels) on a
// target of up to 4096 pixels. Pieces off the target are dropped on the way, so a triangle only
// ever leaves the few thousand pieces that cover the target.
constexpr int kMaxSplitDepth = 15;

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    SDL_Vertex m;
    m.position = SDL_FPoint{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f};
    m.tex_coord = SDL_FPoint{(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f};
    m.color = SDL_Color{Uint8((a.color.r + b.color.r + 1) / 2), Uint8((a.color.g + b.color.g + 1) / 2),
                        Uint8((a.color.b + b.color.b + 1) / 2), Uint8((a.color.a + b.color.a + 1) / 2)};
    return m;
}

float pixelExtent(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const float minX = std::min({a.position.x, b.position.x, c.position.x});
    const float maxX = std::max({a.position.x, b.position.x, c.position.x});
    const float minY = std::min({a.position.y, b.position.y, c.position.y});
    const float maxY = std::max({a.position.y, b.position.y, c.position.y});
    return std::max(maxX - minX, maxY - minY);
}

void split(std::vector<SDL_Vertex>& verts, std::vector<int>& idx, const SDL_Vertex& a, const SDL_Vertex& b,
           const SDL_Vertex& c, float texSide, const PixelBox& target, int depth) {
    if (depth > 0 && outside(a, b, c, target)) return;
    const float extent = pixelExtent(a, b, c);
    if (!(extent * texSide > kSoftwareSpanLimit) || depth >= kMaxSplitDepth) {
        const int base = int(verts.size());
        verts.push_back(a);
        verts.push_back(b);
        verts.push_back(c);
        idx.push_back(base);
        idx.push_back(base + 1);
        idx.push_back(base + 2);
        return;
    }
    const SDL_Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    split(verts, idx, a, ab, ca, texSide, target, depth + 1);
    split(verts, idx, ab, b, bc, texSide, target, depth + 1);
    split(verts, idx, ca, bc, c, texSide, target, depth + 1);
    split(verts, idx, ab, bc, ca, texSide, target, depth + 1);
}

}  // namespace

void splitForSoftware(std::vector<SDL_Vertex>& verts, std::vector<int>& idx, const SDL_Vertex& a,
                      const SDL_Vertex& b, const SDL_Vertex& c, float texSide, const PixelBox& target) {
    split(verts, idx, a, b, c, texSide, target, 0);
}

}  // namespace eng
