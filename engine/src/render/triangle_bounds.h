// Keeping the triangles handed to SDL within reach of the surface they are drawn on. Whatever a
// node's size or scale (a damaged skeleton can ask for attachments a million points wide), no
// corner reaches SDL further out than a guard band around the target, none is NaN, and what lies
// wholly outside the target is dropped; SDL's software filler overflows on far larger triangles.
#pragma once

#include <SDL.h>

#include <vector>

namespace eng {

// A rectangle in surface pixels, y down.
struct PixelBox {
    float l, t, r, b;
};

// The target grown on every side by sixteen times its larger side.
PixelBox guardBandOf(const PixelBox& target);

// Whether every corner is finite and inside `band`: such geometry is drawn as it is.
bool withinBand(const SDL_Vertex* v, int count, const PixelBox& band);

// Appends to `out` (three corners a triangle) what of the triangle a, b, c may show: nothing when
// a corner is not finite or it lies wholly outside `target`; else its part inside `band`, as a fan
// of triangles whose texture coordinates and colours are those of the whole triangle at their
// corners.
void clipToBand(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const PixelBox& target,
                const PixelBox& band, std::vector<SDL_Vertex>& out);

// SDL's software triangle filler overflows its fixed-point steps once a triangle's extent in
// pixels times the texture's larger side passes about 2^20: it then draws garbage or crashes.
// Appends the triangle split at its edge midpoints until every piece is well below that, leaving
// out the pieces wholly outside `target`. The triangle must lie within the target's guard band.
void splitForSoftware(std::vector<SDL_Vertex>& verts, std::vector<int>& idx, const SDL_Vertex& a,
                      const SDL_Vertex& b, const SDL_Vertex& c, float texSide, const PixelBox& target);

}  // namespace eng
