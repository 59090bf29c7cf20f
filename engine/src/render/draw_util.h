// Shared by the sprite, the progress bar and the label: one textured quad.
#pragma once

#include "eng/geometry.h"

namespace eng {

class Renderer;
class Texture;

// Draws the local box through `world`, showing the texture's pixel rectangle (origin top-left)
// mirrored in x when flipX, modulated by color (rgb tint, alpha = opacity).
void drawTexturedBox(Renderer& r, const Affine& world, const Texture* tex, const Rect& local,
                     const Rect& texPx, bool flipX, Color4B color);

}  // namespace eng
