// Reducing an image to fewer pixels by averaging the area each new pixel covers. Plain code with
// no engine types, so the asset pack generator writes its reduced copies with the very same
// filter as the engine uses when a pack has none.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

// One side of an image reduced to 1/divisor, rounded up (a divisor below 1 counts as 1).
int reducedSide(int side, int divisor);

// The w x h RGBA8 image (straight alpha, sRGB, rows top to bottom) as outW x outH pixels, each the
// average of the source box it covers, w/outW by h/outH pixels (partly covered pixels weigh by
// the part covered). The average is taken in linear light with premultiplied alpha, so thin lines
// keep their brightness and transparent pixels give no colour to the edges beside them. Empty for
// sizes that are not positive or an output larger than the source.
std::vector<uint8_t> areaReduce(const uint8_t* rgba, int w, int h, int outW, int outH);

}  // namespace eng
