// Images whose header asks for more memory than the pack could ever need are refused before
// decoding, whatever their real format behind the name; the cache as a whole keeps to a budget.
#include <png.h>
// jpeglib.h needs FILE declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <fstream>

#include "eng/sprite.h"
#include "render_fixture.h"

namespace rtest {
namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xffffu);
    put16(b, at + 2, v >> 16);
}

// A 118-byte 24-bit BMP whose header claims w x h (its pixels are not there).
Bytes bmpClaiming(uint32_t w, uint32_t h) {
    Bytes b(118, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, 118);
    put32(b, 10, 54);  // pixels start after the two headers
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    put16(b, 26, 1);
    put16(b, 28, 24);
    return b;
}

// A real, readable BMP of w x h grey pixels.
Bytes bmpOf(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 90, 90, 90));
    Bytes out(size_t(w) * size_t(h) * 4u + 1024u);
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    SDL_SaveBMP_RW(s, rw, 0);
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

// A real grey PNG of w x h, written a row at a time: an 8192 x 8192 one is a few hundred KB.
Bytes pngOf(uint32_t w, uint32_t h) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    Bytes row(w, 128);
    for (uint32_t y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A real 16 x 16 JPEG whose frame header is then made to claim w x h.
Bytes jpegClaiming(uint16_t w, uint16_t h) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16 * 3];
    std::memset(row, 200, sizeof row);
    JSAMPROW rows[1] = {row};
    while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes b(mem, mem + size);
    std::free(mem);
    for (size_t i = 2; i + 8 < b.size(); ++i)
        if (b[i] == 0xff && b[i + 1] == 0xc0) {  // baseline frame: length, precision, height, width
            b[i + 5] = uint8_t(h >> 8);
            b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8);
            b[i + 8] = uint8_t(w);
            break;
        }
    return b;
}

// The largest single allocation asked of SDL (its surfaces), and a refusal of anything past
// 512 MiB so that an unmended decoder does not really take gigabytes.
struct SdlAllocations {
    static inline size_t largest = 0;
    static inline SDL_malloc_func realMalloc = nullptr;
    static inline SDL_calloc_func realCalloc = nullptr;
    static inline SDL_realloc_func realRealloc = nullptr;
    static inline SDL_free_func realFree = nullptr;
    static constexpr size_t kRefused = size_t(512) << 20;

    static bool note(size_t n) {
        largest = std::max(largest, n);
        return n <= kRefused;
    }
    static void* mallocFn(size_t n) { return note(n) ? realMalloc(n) : nullptr; }
    static void* callocFn(size_t k, size_t n) {
        return note(n != 0 && k > SIZE_MAX / n ? SIZE_MAX : k * n) ? realCalloc(k, n) : nullptr;
    }
    static void* reallocFn(void* p, size_t n) { return note(n) ? realRealloc(p, n) : nullptr; }
    static void freeFn(void* p) { realFree(p); }

    SdlAllocations() {
        SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        SDL_SetMemoryFunctions(mallocFn, callocFn, reallocFn, freeFn);
        largest = 0;
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree); }
};

class ImageLimitsTest : public RenderTest {
protected:
    void TearDown() override {
        eng::TextureCache::get().setByteBudget(eng::TextureCache::kDefaultByteBudget);
        RenderTest::TearDown();
    }
    void writeFile(const std::string& name, const Bytes& b) {
        std::ofstream(dir_.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    bool assetError(const std::string& file) const {
        for (const std::string& l : eng::Trace::get().lines())
            if (l.find("\"ev\":\"asset-error\"") != std::string::npos && l.find(file) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ImageLimitsTest, HeadersAreAskedFirstWhateverTheFormatBehindTheName) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool decodes;
        const char* why;  // part of the refusal
    };
    const Case cases[] = {
        {"a 118-byte BMP claiming 30000x30000", bmpClaiming(30000, 30000), false, "out of range"},
        {"a BMP claiming 30000 wide, 1 high", bmpClaiming(30000, 1), false, "out of range"},
        {"a JPEG claiming 30000x30000", jpegClaiming(30000, 30000), false, "out of range"},
        {"a real 8192x8192 PNG", pngOf(8192, 8192), false, "out of range"},
        {"a real 4096x4096 PNG", pngOf(4096, 4096), false, "out of range"},
        {"a GIF, whose size is not read first", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
         false, "unsupported"},
        {"a PNG as large as the pack's largest backdrop", pngOf(4096, 1310), true, ""},
        {"a real BMP", bmpOf(20, 12), true, ""},
        {"a real JPEG", jpegClaiming(16, 16), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdlAllocations seen;
        std::string why;
        const eng::Ref<eng::Texture> t = eng::decodeImage(c.bytes, "MSBG.png", 8192, why);
        EXPECT_EQ(t != nullptr, c.decodes) << why;
        if (!c.decodes) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
        // Nothing near the claimed size was ever asked for.
        EXPECT_LT(SdlAllocations::largest, size_t(40) << 20);
    }
}

TEST_F(ImageLimitsTest, TheCacheRefusesBombsInTurnAndOnWorkers) {
    writeFile("MSBG.png", bmpClaiming(30000, 30000));
    writeFile("huge.png", pngOf(8192, 8192));
    for (const bool workers : {false, true}) {
        SCOPED_TRACE(workers ? "on workers" : "in turn");
        eng::Trace::get().clear();
        eng::Assets::forgetReported();
        eng::Ref<eng::Sprite> bmp, png;
        {
            std::unique_ptr<eng::ParallelDecodeScope> scope;
            if (workers) scope = std::make_unique<eng::ParallelDecodeScope>();
            SdlAllocations seen;
            bmp = eng::Sprite::create("MSBG.png");
            png = eng::Sprite::create("huge.png");
            EXPECT_LT(SdlAllocations::largest, size_t(40) << 20);
        }
        // The usual fallback of an image that does not load: an empty sprite.
        EXPECT_EQ(bmp->getContentSize(), eng::Size(0, 0));
        EXPECT_EQ(png->getContentSize(), eng::Size(0, 0));
        EXPECT_TRUE(assetError("MSBG.png"));
        EXPECT_TRUE(assetError("huge.png"));
        EXPECT_EQ(eng::TextureCache::get().heldBytes(), 0u);
    }
}

TEST_F(ImageLimitsTest, OverTheBudgetUnusedImagesGoFirstThenLoadsAreRefused) {
    constexpr size_t kImage = 64 * 64 * 4;
    for (const char* n : {"a.png", "b.png", "c.png", "d.png", "e.png"})
        writeSolid(dir_.file(n), 64, 64, kRed);
    auto& cache = eng::TextureCache::get();
    cache.setByteBudget(3 * kImage);
    const eng::Ref<eng::Sprite> a = eng::Sprite::create("a.png"), b = eng::Sprite::create("b.png");
    eng::Sprite::create("c.png");  // shown by nothing once made
    EXPECT_EQ(cache.heldBytes(), 3 * kImage);

    // A fourth fits once the unused one has gone.
    const eng::Ref<eng::Sprite> d = eng::Sprite::create("d.png");
    EXPECT_EQ(d->getContentSize(), eng::Size(64, 64));
    EXPECT_EQ(cache.find("c.png"), nullptr);
    EXPECT_NE(cache.find("a.png"), nullptr);
    EXPECT_FALSE(assetError("c.png") || assetError("d.png"));

    // A fifth while the three are shown: refused, as an image that does not load.
    const eng::Ref<eng::Sprite> e = eng::Sprite::create("e.png");
    EXPECT_EQ(e->getContentSize(), eng::Size(0, 0));
    EXPECT_TRUE(assetError("e.png"));
    EXPECT_EQ(cache.heldBytes(), 3 * kImage);
    // Not kept as broken: it loads once there is room.
    cache.setByteBudget(4 * kImage);
    EXPECT_EQ(eng::Sprite::create("e.png")->getContentSize(), eng::Size(64, 64));
}

}  // namespace
}  // namespace rtest
