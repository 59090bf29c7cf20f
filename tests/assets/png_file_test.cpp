// Pictures of few colours are written indexed; they must decode to exactly the pixels they were
// made from, whatever their colours, transparency and width.
#include "png_file.h"

#include <gtest/gtest.h>

#include <cstring>

using assetgen::decodePng;
using assetgen::indexedPng;
using assetgen::Rgba;

namespace {

// A w x h picture cycling through `colours` colours, a few of them partly or fully transparent
// (two fully transparent ones with different colour channels, which must stay apart).
Rgba picture(int w, int h, int colours) {
    Rgba img;
    img.w = w;
    img.h = h;
    img.px.resize(size_t(w) * size_t(h) * 4u);
    for (int i = 0; i < w * h; ++i) {
        const int c = (i * 7 + i / w) % colours;
        uint8_t* p = img.px.data() + size_t(i) * 4u;
        p[0] = uint8_t(c * 37);
        p[1] = uint8_t(c * 11 + 5);
        p[2] = uint8_t(c / 2);
        p[3] = c % 5 == 1 ? 0 : c % 5 == 2 ? uint8_t(c) : 255;
    }
    return img;
}

struct IndexedCase {
    const char* what;
    int w, h, colours;
    int bitDepth;  // 0: not written indexed
};

const IndexedCase kCases[] = {
    {"one flat colour", 1100, 14, 1, 1}, {"two colours, odd width", 13, 7, 2, 1},
    {"four colours", 9, 9, 4, 2},        {"five colours", 31, 3, 5, 4},
    {"sixteen colours", 17, 5, 16, 4},   {"seventeen colours", 40, 40, 17, 8},
    {"256 colours", 64, 64, 256, 8},     {"257 colours", 64, 64, 257, 0},
    {"one pixel", 1, 1, 1, 1},
};

int ihdrByte(const std::vector<unsigned char>& png, size_t at) { return png.size() > at ? png[at] : -1; }

}  // namespace

TEST(IndexedPng, DecodesToTheSamePixelsAtTheSmallestDepth) {
    for (const IndexedCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const Rgba img = picture(c.w, c.h, c.colours);
        const std::vector<unsigned char> png = indexedPng(img);
        if (c.bitDepth == 0) {
            EXPECT_TRUE(png.empty());
            continue;
        }
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(ihdrByte(png, 24), c.bitDepth);
        EXPECT_EQ(ihdrByte(png, 25), 3);  // colour type: palette
        const Rgba back = decodePng(png, c.what);
        EXPECT_EQ(back.w, c.w);
        EXPECT_EQ(back.h, c.h);
        EXPECT_TRUE(back.px == img.px);
        EXPECT_EQ(indexedPng(img), png);  // the same bytes every time
    }
}

TEST(IndexedPng, WrongSizedPixelsAreNotWritten) {
    Rgba img = picture(4, 4, 2);
    img.px.pop_back();
    EXPECT_TRUE(indexedPng(img).empty());
    EXPECT_TRUE(indexedPng(Rgba{}).empty());
}
