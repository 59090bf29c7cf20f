// The window's picture keeps the surface's shape in a window of any shape, centred, and the
// pointer goes through the same rectangle: the corners of the picture are the corners of the
// game's surface, and a press in a bar is no touch.
#include "window_picture.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(WindowPicture, FitsTheShapeCentredInAnyWindow) {
    struct Case {
        const char* name;
        int outW, outH;
        float shapeW, shapeH;
        PictureRect want;
    };
    const Case cases[] = {
        {"same shape", 768, 1024, 768, 1024, {0, 0, 768, 1024}},
        {"wide: bars left and right", 1000, 700, 768, 1024, {237, 0, 525, 700}},
        {"tall: bars above and below", 700, 1050, 768, 1024, {0, 58, 700, 933}},
        {"landscape shape in a portrait window", 768, 1024, 1024, 768, {0, 224, 768, 576}},
        {"HiDPI doubles every figure", 2000, 1400, 768, 1024, {475, 0, 1050, 1400}},
        {"a one-pixel window", 1, 1, 768, 1024, {0, 0, 1, 1}},
        {"a minimised window (no pixels)", 0, 0, 768, 1024, {0, 0, 1, 1}},
        {"no shape: the whole window", 640, 480, 0, 0, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        const PictureRect r = fitPicture(c.outW, c.outH, c.shapeW, c.shapeH);
        EXPECT_EQ(r.x, c.want.x) << c.name;
        EXPECT_EQ(r.y, c.want.y) << c.name;
        EXPECT_EQ(r.w, c.want.w) << c.name;
        EXPECT_EQ(r.h, c.want.h) << c.name;
    }
}

TEST(WindowPicture, PointerMapsThroughThePictureAndNotTheBars) {
    const PictureRect pic = fitPicture(1000, 700, 768, 1024);  // {237, 0, 525, 700}
    const eng::Size surface(768, 1024);                        // a recording's surface
    struct Case {
        const char* name;
        eng::Vec2 drawable;
        bool inside;
        eng::Vec2 surfacePx;
    };
    const Case cases[] = {
        {"top-left corner", {237, 0}, true, {0, 0}},
        {"bottom-right corner", {762, 700}, true, {768, 1024}},
        {"centre", {499.5f, 350}, true, {384, 512}},
        {"left bar: onto the left edge", {100, 350}, false, {0, 512}},
        {"right bar: onto the right edge", {900, 175}, false, {768, 256}},
    };
    for (const Case& c : cases) {
        eng::Vec2 out;
        EXPECT_EQ(drawableToSurface(pic, surface, c.drawable, out), c.inside) << c.name;
        EXPECT_NEAR(out.x, c.surfacePx.x, 0.01f) << c.name;
        EXPECT_NEAR(out.y, c.surfacePx.y, 0.01f) << c.name;
    }
}

}  // namespace
}  // namespace app
