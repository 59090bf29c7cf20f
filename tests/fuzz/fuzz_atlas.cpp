// Text atlases: any bytes give an atlas or a reason; page sizes stay within the cap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fx/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto atlas = eng::fx::parseAtlas(data, size, why);
    if (!atlas) return 0;
    for (const auto& p : atlas->pages)
        if (p.width > eng::fx::kMaxAtlasPageSide || p.height > eng::fx::kMaxAtlasPageSide) __builtin_trap();
    for (const auto& r : atlas->regions)
        if (r.page < 0 || size_t(r.page) >= atlas->pages.size()) __builtin_trap();
    return 0;
}
