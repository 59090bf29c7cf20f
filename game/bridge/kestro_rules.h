// The small pieces of arithmetic and text handling behind the ad bridge, kept apart so the
// desktop stand-in and the tests use exactly what the bridge uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "eng/geometry.h"

namespace bridge {

inline constexpr const char* kKestroClass = "com/sdk/kestro/KestroTellurix";
inline constexpr const char* kActivityClass = "org/tellurix/cpp/AppActivity";
inline constexpr const char* kNativeAdClass = "org/tellurix/cpp/KestroNative";

// The SDK answers readiness queries with exactly "YES"; anything else (null included) is no.
bool isYes(const std::optional<std::string>& text);

// Leading white space, optional sign, decimal digits; stops at the first other character.
// No digits gives 0; values past the int range are clamped to it.
int parseLeadingInt(std::string_view text);

struct PixelRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The surface-pixel rectangle (origin top-left) of a w x h box centred on design point (x, y),
// under the exact-fit scales of `surface` over `design`; each value truncated toward zero.
PixelRect designBoxToPixels(float x, float y, float w, float h, eng::Size surface, eng::Size design);

}  // namespace bridge
