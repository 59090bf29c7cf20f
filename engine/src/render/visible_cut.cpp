#include "render/visible_cut.h"

#include <algorithm>
#include <cmath>

#include "eng/texture.h"

namespace eng {

QuadCut cutToVisible(const Texture& tex, const Vertex in[4], Vertex out[4]) {
    const float u0 = in[0].uv.x, u1 = in[1].uv.x, vb = in[0].uv.y, vt = in[3].uv.y;
    if (in[1].uv.y != vb || in[2].uv.x != u1 || in[2].uv.y != vt || in[3].uv.x != u0 || u0 == u1 || vb == vt)
        return QuadCut::Unchanged;
    for (int i = 1; i < 4; ++i) {
        const Color4B& a = in[0].color;
        const Color4B& b = in[i].color;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) return QuadCut::Unchanged;
    }
    const Vec2 du = in[1].pos - in[0].pos, dv = in[3].pos - in[0].pos;
    const Vec2 off = in[2].pos - (in[0].pos + du + dv);
    const float extent = std::fabs(du.x) + std::fabs(du.y) + std::fabs(dv.x) + std::fabs(dv.y);
    if (!(std::fabs(off.x) + std::fabs(off.y) <= 1e-3f * extent)) return QuadCut::Unchanged;
    if (tex.pixelWidth() <= 0 || tex.pixelHeight() <= 0) return QuadCut::Unchanged;

    const Rect px = tex.visibleBounds();
    if (px.size.width <= 0.f || px.size.height <= 0.f) return QuadCut::Nothing;
    // The bounds are in the texture's pixel grid, which a reduced copy keeps smaller than its size.
    const float tw = float(tex.pixelWidth()), th = float(tex.pixelHeight());
    const float loU = std::min(u0, u1), hiU = std::max(u0, u1), loV = std::min(vb, vt),
                hiV = std::max(vb, vt);
    const float cu0 = std::max(loU, (px.minX() - 1.f) / tw), cu1 = std::min(hiU, (px.maxX() + 1.f) / tw);
    const float cv0 = std::max(loV, (px.minY() - 1.f) / th), cv1 = std::min(hiV, (px.maxY() + 1.f) / th);
    if (!(cu0 < cu1) || !(cv0 < cv1)) return QuadCut::Nothing;
    // Moving the corners for a sliver is not worth the change.
    if ((cu1 - cu0) * (cv1 - cv0) > 0.9f * (hiU - loU) * (hiV - loV)) return QuadCut::Unchanged;
    for (int i = 0; i < 4; ++i) {
        const float u = std::clamp(in[i].uv.x, cu0, cu1), v = std::clamp(in[i].uv.y, cv0, cv1);
        out[i] = in[i];
        out[i].uv = Vec2(u, v);
        out[i].pos = in[0].pos + du * ((u - u0) / (u1 - u0)) + dv * ((v - vb) / (vt - vb));
    }
    return QuadCut::Cut;
}

}  // namespace eng
