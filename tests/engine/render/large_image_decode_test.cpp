#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "eng/log.h"
#include "eng/sprite.h"
#include "render_fixture.h"

// Live bytes handed out by operator new, and their highest mark, for the memory a decode needs.
namespace {
std::atomic<long long> gLive{0}, gPeak{0};

void* counted(size_t n) {
    // The size sits in front of the block so the delete knows what goes.
    auto* p = static_cast<size_t*>(std::malloc(n + sizeof(std::max_align_t)));
    if (p == nullptr) throw std::bad_alloc();
    *p = n;
    const long long live = gLive.fetch_add((long long)n) + (long long)n;
    long long peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return reinterpret_cast<char*>(p) + sizeof(std::max_align_t);
}

void uncounted(void* q) noexcept {
    if (q == nullptr) return;
    auto* p = reinterpret_cast<size_t*>(static_cast<char*>(q) - sizeof(std::max_align_t));
    gLive.fetch_sub((long long)*p);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace rtest {
namespace {

using eng::Sprite;
using eng::TextureCache;

// Large images (atlas pages, full-screen layers) decode on workers without ever holding the whole
// image beside the part of it that is kept.
class LargeImageDecodeTest : public RenderTest {
protected:
    static constexpr int kW = 2048, kH = 1024;
    static constexpr long long kWhole = (long long)kW * kH * 4;
    struct Case {
        const char* name;
        int x0, y0, x1, y1;  // the part that shows (none when empty)
        bool trims;
    };
    static constexpr Case kCases[] = {
        {"top_left", 0, 0, 700, 400, true},  // a picture in a corner of its page
        {"middle", 300, 500, 420, 910, true},
        {"nothing", 0, 0, 0, 0, true},  // kept as one transparent pixel
        {"whole", 0, 0, kW, kH, false},
    };
    void SetUp() override {
        RenderTest::SetUp();
        for (const Case& c : kCases)
            writePng(dir_.file(std::string(c.name) + ".png"), kW, kH, [&](int x, int y) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                return in ? eng::Color4B{uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y),
                                         uint8_t(1 + (x + y) % 255)}
                          : eng::Color4B{0, 0, 0, 0};
            });
    }
    struct Seen {
        eng::Rect stored, bounds;
        std::vector<uint8_t> px;
    };
    static Seen look(const eng::Texture* t) { return {t->stored(), t->visibleBounds(), t->pixels()}; }
};

TEST_F(LargeImageDecodeTest, DecodeTheSamePixelsAsInTurnWithoutHoldingTheWholeImageBesideThem) {
    for (const Case& c : kCases) {
        const std::string file = std::string(c.name) + ".png";
        const Seen want = look(TextureCache::get().load(file));
        EXPECT_EQ(want.stored.size.width < float(kW), c.trims) << c.name;
        TextureCache::get().clear();

        eng::Ref<Sprite> s;
        const long long before = gLive.load();
        gPeak.store(before);
        {
            eng::ParallelDecodeScope scope;
            s = Sprite::create(file);
        }
        const long long peak = gPeak.load() - before;
        const Seen got = look(s->getTexture());
        EXPECT_EQ(got.stored, want.stored) << c.name;
        EXPECT_EQ(got.bounds, want.bounds) << c.name;
        EXPECT_EQ(got.px, want.px) << c.name;
        // What is kept, the file's bytes and a row or two; never the whole image and its part.
        const long long kept = (long long)want.px.size();
        const long long fileBytes = (long long)std::filesystem::file_size(dir_.file(file));
        EXPECT_LT(peak, kept + fileBytes + (1 << 20)) << c.name << ": " << (peak >> 10) << " KiB at most";
        s = nullptr;
        TextureCache::get().clear();
    }
}

TEST_F(LargeImageDecodeTest, ABodyCutOffIsReportedOnceAndShowsNothing) {
    std::vector<std::string> logs;
    eng::setLogSink([&](eng::LogPriority, std::string_view, std::string_view m) { logs.emplace_back(m); });
    const std::string cut = dir_.file("middle.png");
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) * 6 / 10);
    eng::Ref<Sprite> s;
    {
        eng::ParallelDecodeScope scope;
        s = Sprite::create("middle.png");
        EXPECT_EQ(s->getContentSize(), eng::Size(kW, kH));
    }
    eng::setLogSink(nullptr);
    EXPECT_EQ(s->getTexture()->visibleBounds(), eng::Rect());
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_EQ(TextureCache::get().find("middle.png"), nullptr);
}

}  // namespace
}  // namespace rtest
