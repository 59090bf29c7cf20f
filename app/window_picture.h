// Where the game's picture sits in the window: the surface's shape scaled to fit the window's
// drawable area, centred, with black bars on the sides that are left over. The pointer maps
// through the same rectangle, so a click lands on what is drawn under it whatever the window's
// shape.
#pragma once

#include "eng/geometry.h"

namespace app {

struct PictureRect {
    int x = 0, y = 0, w = 1, h = 1;  // in the window's drawable pixels, origin top-left
};

// The largest rectangle of the shape shapeW x shapeH inside a drawable area of outW x outH,
// centred; never empty.
PictureRect fitPicture(int outW, int outH, float shapeW, float shapeH);

// A drawable pixel to a surface pixel of the game (the picture scaled to surfaceSize). Answers
// false when the pixel lies outside the picture, in a bar; `out` then gets the nearest point
// on the picture's edge.
bool drawableToSurface(const PictureRect& pic, eng::Size surface, eng::Vec2 drawable, eng::Vec2& out);

}  // namespace app
