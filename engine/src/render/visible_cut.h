// Cutting an image's quad down to the part of its texture that shows.
#pragma once

#include <vector>

#include "eng/renderer.h"

namespace eng {

class Texture;

enum class QuadCut { Unchanged, Cut, Nothing };

// `in` is an image's quad as sprites draw it: a parallelogram v0 (u0, vBottom), v1 (u1, vBottom),
// v2 (u1, vTop), v3 (u0, vTop) of one colour. Answers Cut with `out` filled when the texture's
// visible pixels (one texel of margin kept, so linear filtering at the new edges samples what it
// did before) cover clearly less of the quad's window, Nothing when none of them is in it, and
// Unchanged for any other quad or when the cut would save little. What is left out is fully
// transparent and adds nothing in either blend mode, so the picture stays the same.
QuadCut cutToVisible(const Texture& tex, const Vertex in[4], Vertex out[4]);

// Triangles (indexed when indices is not null) of a trimmed texture cut down to the part of the
// image whose pixels it kept (Texture::stored()), as plain triangles in `out`: each new corner
// keeps its triangle's mapping from texture to screen, and what is left out samples only the
// fully transparent texels outside, so it adds nothing in either blend mode. Lets a renderer draw
// a skeleton's regions from the pixels kept instead of needing the whole image. False (and `out`
// empty) when an index is out of range.
bool cutToStored(const Texture& tex, const Vertex* v, int count, const int* indices, int indexCount,
                 std::vector<Vertex>& out);

}  // namespace eng
