/*
 * Trims textured geometry to the part of its texture that holds something to draw, moving
 * positions along with texture coordinates so that what remains stays in place. One path shrinks a
 * single quad to the texture's visible bounds and tells the caller whether to draw the new
 * corners, the old ones or nothing. The other clips a list of triangles, one side at a time,
 * against the rectangle the texture reports as stored, and emits plain triangles without indices.
 * Both convert pixel bounds to texture coordinates by dividing by the texture's pixel size.
 */
#include "render/visible_cut.h"

#include <algorithm>
#include <cmath>

#include "eng/texture.h"

namespace eng {

// `out` is written only when the result is Cut. It must not overlap `in`, since in[0].pos is still
// read after out[0] has been stored.
QuadCut cutToVisible(const Texture& tex, const Vertex in[4], Vertex out[4]) {
    const float u0 = in[0].uv.x, u1 = in[1].uv.x, vb = in[0].uv.y, vt = in[3].uv.y;
    // Corners 0 and 1 must share one v, 2 and 3 the other, and the two u values must pair up
    // likewise. The unequal spans also keep the divisions in the last loop away from zero.
    if (in[1].uv.y != vb || in[2].uv.x != u1 || in[2].uv.y != vt || in[3].uv.x != u0 || u0 == u1 || vb == vt)
        return QuadCut::Unchanged;
    // Corners keep their own colour when they move, which is right only if all four are equal; a
    // gradient would shift.
    for (int i = 1; i < 4; ++i) {
        const Color4B& a = in[0].color;
        const Color4B& b = in[i].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return QuadCut::Unchanged;
    }
    const Vec2 du = in[1].pos - in[0].pos, dv = in[3].pos - in[0].pos;
    const Vec2 off = in[2].pos - (in[0].pos + du + dv);
    const float extent = std::fabs(du.x) + std::fabs(du.y) + std::fabs(dv.x) + std::fabs(dv.y);
    // The fourth corner must complete a parallelogram, because new positions are built from two
    // edges alone. With an extent of 200 it may be off by 0.2. The negated test also sends NaN to
    // Unchanged.
    if (!(std::fabs(off.x) + std::fabs(off.y) <= 1e-3f * extent)) return QuadCut::Unchanged;
    if (tex.pixelWidth() <= 0 || tex.pixelHeight() <= 0) return QuadCut::Unchanged;

    const Rect px = tex.visibleBounds();
    if (px.size.width <= 0.f || px.size.height <= 0.f) return QuadCut::Nothing;
    // The bounds are in the texture's pixel grid, which a reduced copy keeps smaller than its size.
    const float tw = float(tex.pixelWidth()), th = float(tex.pixelHeight());
    const float loU = std::min(u0, u1), hiU = std::max(u0, u1), loV = std::min(vb, vt),
                hiV = std::max(vb, vt);
    // One pixel of margin stays around the bounds: at width 100, visible pixels 20 to 60 give 0.19
    // to 0.61.
    const float cu0 = std::max(loU, (px.minX() - 1.f) / tw), cu1 = std::min(hiU, (px.maxX() + 1.f) / tw);
    const float cv0 = std::max(loV, (px.minY() - 1.f) / th), cv1 = std::min(hiV, (px.maxY() + 1.f) / th);
    if (!(cu0 < cu1) || !(cv0 < cv1)) return QuadCut::Nothing;
    // Moving the corners for a sliver is not worth the change.
    if ((cu1 - cu0) * (cv1 - cv0) > 0.9f * (hiU - loU) * (hiV - loV)) return QuadCut::Unchanged;
    for (int i = 0; i < 4; ++i) {
        const float u = std::clamp(in[i].uv.x, cu0, cu1), v = std::clamp(in[i].uv.y, cv0, cv1);
        out[i] = in[i];
        out[i].uv = Vec2(u, v);
        // Fractions run from corner 0, so mirrored quads work too: with u0 = 1 and u1 = 0, u =
        // 0.61 lies 0.39 along du.
        out[i].pos = in[0].pos + du * ((u - u0) / (u1 - u0)) + dv * ((v - vb) / (vt - vb));
    }
    return QuadCut::Cut;
}

namespace {

Vertex lerp(const Vertex& a, const Vertex& b, float t) {
    auto mix = [t](uint8_t x, uint8_t y) {
        return uint8_t(std::lround(std::clamp(float(x) + (float(y) - float(x)) * t, 0.f, 255.f)));
    };
    Vertex out;
    out.pos = a.pos + (b.pos - a.pos) * t;
    out.uv = a.uv + (b.uv - a.uv) * t;
    out.color = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                 mix(a.color.a, b.color.a)};
    return out;
}

// One side of the kept rectangle in texture space: keeps the corners with sign * (coordinate -
// edge) >= 0 and adds the crossings.
void clipSide(std::vector<Vertex>& poly, std::vector<Vertex>& scratch, bool onU, float edge, float sign) {
    scratch.clear();
    auto inside = [&](const Vertex& p) { return sign * ((onU ? p.uv.x : p.uv.y) - edge) >= 0.f; };
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % n];
        const bool ina = inside(a), inb = inside(b);
        if (ina) scratch.push_back(a);
        if (ina != inb) {
            const float ca = onU ? a.uv.x : a.uv.y, cb = onU ? b.uv.x : b.uv.y;
            // The divisor can't be zero, as the two ends lie on different sides of the edge. From
            // 0.2 to 0.6 with the edge at 0.3, t is 0.25.
            Vertex c = lerp(a, b, (edge - ca) / (cb - ca));
            // Exactly on the edge, whatever the rounding of the crossing.
            (onU ? c.uv.x : c.uv.y) = edge;
            scratch.push_back(c);
        }
    }
    poly.swap(scratch);
}

}  // namespace

// Returns false only for an index out of range, with `out` left empty. True with an empty `out`
// means no triangle survived or the texture has no size.
bool cutToStored(const Texture& tex, const Vertex* v, int count, const int* indices, int indexCount,
                 std::vector<Vertex>& out) {
    out.clear();
    const bool indexed = indices && indexCount > 0;
    // An incomplete last triangle is dropped: 8 indices count as 6, and the two left over aren't
    // checked either.
    const int n = indexed ? indexCount - indexCount % 3 : count - count % 3;
    if (indexed)
        for (int i = 0; i < n; ++i)
            if (indices[i] < 0 || indices[i] >= count) return false;
    const Rect st = tex.stored();
    const float tw = float(tex.pixelWidth()), th = float(tex.pixelHeight());
    if (!(tw > 0.f) || !(th > 0.f)) return true;
    const float u0 = st.minX() / tw, u1 = st.maxX() / tw, v0 = st.minY() / th, v1 = st.maxY() / th;
    std::vector<Vertex> poly, scratch;
    for (int i = 0; i + 2 < n; i += 3) {
        auto at = [&](int j) { return v[indexed ? indices[j] : j]; };
        poly = {at(i), at(i + 1), at(i + 2)};
        clipSide(poly, scratch, true, u0, 1.f);
        if (poly.size() >= 3) clipSide(poly, scratch, true, u1, -1.f);
        if (poly.size() >= 3) clipSide(poly, scratch, false, v0, 1.f);
        if (poly.size() >= 3) clipSide(poly, scratch, false, v1, -1.f);
        // The cut of a triangle by a rectangle is convex: a fan covers it.
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            out.push_back(poly[0]);
            out.push_back(poly[k]);
            out.push_back(poly[k + 1]);
        }
    }
    return true;
}

}  // namespace eng
