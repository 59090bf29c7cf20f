// The sizes the design draws the pictures at whose size places or measures something else: the
// pictures others are laid out in, the ones a tool or a tap must touch, and the boards whose size
// is their physics box. A missing image is 0 x 0 and a damaged or substituted one can be 1 x 1 or
// thousands wide; every sprite showing one of these files is laid out at the design's size
// instead (the check is installed into the engine's sprites when the game library loads).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "eng/geometry.h"

// The design's size of an image in the table, or nullopt for any other image.
std::optional<eng::Size> designSizeOf(std::string_view file);

// Every image in the table.
std::vector<std::string_view> designSizedImages();

// `art` when it is plausible for `design` (each side finite and between half and twice the
// design's), else `design` after a log line naming the file.
eng::Size plausibleSize(eng::Size art, eng::Size design, std::string_view file);

// The size a sprite showing `file` is laid out at, the image having come in at `decoded`.
eng::Size checkedImageSize(std::string_view file, eng::Size decoded);
