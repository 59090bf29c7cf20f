// The sizes the design draws the pictures at whose size places or measures something else: the
// pictures others are laid out in, the ones a tool must touch, and the boards whose size is their
// physics box. A missing image is 0 x 0 and a damaged or substituted one can be 1 x 1 or
// thousands wide; what is built from such a size falls back to the design's.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "eng/geometry.h"

namespace eng {
class Button;
class Sprite;
}  // namespace eng

// The design's size of an image in the table, or nullopt for any other image.
std::optional<eng::Size> designSizeOf(std::string_view file);

// Every image in the table.
std::vector<std::string_view> designSizedImages();

// `art` when it is plausible for `design` (each side finite and between half and twice the
// design's), else `design` after a log line naming the file.
eng::Size plausibleSize(eng::Size art, eng::Size design, std::string_view file);

// Gives a sprite whose image is in the table the design's size when its own is not plausible, so
// what is placed in it or measured by it stays where the design puts it. Answers the size kept.
eng::Size keepDesignSize(eng::Sprite* sprite);

// The same for a button showing `file`: its size is what a tap must hit and what is placed in it.
void keepDesignSize(eng::Button* button, std::string_view file);
