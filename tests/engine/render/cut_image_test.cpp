// A PNG that ends early, wherever it ends, is refused with a reason, or, when only its end marker
// is missing, read whole. SDL_image, which reads the
// kinds of PNG the engine's own reader leaves to it, took a short read for a whole one: an indexed
// picture with transparency cut inside its transparency chunk was read again for ever.
#include <png.h>

#include <cstring>

#include "render_fixture.h"

namespace rtest {
namespace {

using Bytes = std::vector<uint8_t>;

// A 16 x 12 picture of four colours, two of them partly transparent, encoded as `format`.
Bytes encoded(png_uint_32 format) {
    const uint8_t colours[4][4] = {{200, 30, 30, 255}, {30, 200, 30, 128}, {30, 30, 200, 0}, {9, 9, 9, 255}};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 16;
    image.height = 12;
    image.format = format;
    Bytes px, colormap;
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        image.colormap_entries = 4;
        colormap.assign(&colours[0][0], &colours[0][0] + 16);
        for (int i = 0; i < 16 * 12; ++i) px.push_back(uint8_t(i % 4));
    } else {
        const size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format),
                     size = PNG_IMAGE_SAMPLE_COMPONENT_SIZE(format);
        for (int i = 0; i < 16 * 12; ++i)
            for (size_t c = 0; c < channels * size; ++c) px.push_back(colours[i % 4][(c / size) % 4]);
    }
    png_alloc_size_t n = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &n, 0, px.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    Bytes out(n);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &n, 0, px.data(), 0,
                                          colormap.empty() ? nullptr : colormap.data()));
    out.resize(n);
    return out;
}

}  // namespace

TEST(CutImageTest, APngCutAnywhereIsRefusedWithAReason) {
    const struct {
        const char* what;
        png_uint_32 format;
    } kinds[] = {
        {"indexed with transparency", PNG_FORMAT_RGBA_COLORMAP},
        {"RGBA", PNG_FORMAT_RGBA},
        {"16-bit linear, read by SDL_image", PNG_FORMAT_LINEAR_RGB_ALPHA},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.what);
        const Bytes whole = encoded(k.format);
        std::string why;
        const eng::Ref<eng::Texture> full = eng::decodeImage(whole, "whole.png", 8192, why);
        ASSERT_NE(full, nullptr) << why;
        for (size_t cut = 8; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            const Bytes part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            why.clear();
            const eng::Ref<eng::Texture> t = eng::decodeImage(part, "cut.png", 8192, why);
            if (t) {
                EXPECT_GE(cut, whole.size() - 12);  // all but the end chunk
                EXPECT_EQ(t->fullPixels(), full->fullPixels());
            } else {
                EXPECT_FALSE(why.empty());
            }
        }
    }
}

}  // namespace rtest
