// Skeleton JSON played back: whatever a file holds, loading it, playing and queueing every
// animation, and drawing the poses stays within bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/skeleton.h"

namespace {

// One page (no image on disk: drawing skips it) with the region names the seeds use.
constexpr std::string_view kAtlas =
    "page.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 2, 2\n  size: 10, 10\n  orig: 10, 10\n  offset: 0, 0\n  index: -1\n"
    "hand\n  rotate: true\n  xy: 20, 2\n  size: 10, 4\n  orig: 12, 6\n  offset: 1, 1\n  index: -1\n"
    "gem\n  xy: 0, 40\n  size: 4, 4\n  orig: 8, 8\n  offset: 2, 2\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    eng::Ref<eng::SkeletonNode> s =
        eng::SkeletonNode::createFromData(json, kAtlas, "fuzz.json", "fuzz.atlas", 0.5f);
    if (!s->isLoaded()) return 0;
    eng::NullRenderer r;
    const auto names = s->animationNames();
    for (size_t i = 0; i < names.size() && i < 16; ++i) {
        s->setAnimation(int(i % 3), names[i], i % 2 == 0);
        s->addAnimation(int(i % 3), names[(i + 1) % names.size()], false, 0.1f);
        for (int f = 0; f < 8; ++f) s->update(0.13f);
        s->draw(r, eng::Affine::identity());
    }
    for (const auto& slot : s->slotNames()) s->setSlotColor(slot, eng::Color4F{1, 1, 1, 0.5f});
    s->draw(r, eng::Affine::identity());
    return 0;
}
