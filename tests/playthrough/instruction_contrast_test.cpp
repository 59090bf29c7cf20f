// The instruction popups of the vine, board and snake games, as the program draws them: their
// white lines stand out from the board behind them (a contrast ratio of at least 4.5 : 1, the
// measure for text a child must read at a glance), measured on the screenshot.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_path.h"
#include "run_prefix.h"

namespace {

namespace fs = std::filesystem;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const std::array<double, 3>& rgb) {
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = rgb[size_t(i)] / 255.0;
        l += weight[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
}

double contrast(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measure {
    int textPixels = 0;
    std::array<double, 3> text{}, board{};
};

// The text is the pure white of the lines; the board behind it is the commonest colour within the
// lines' box that lies at least 6 pixels from any of their white (clear of outline, glow and shadow).
Measure measure(const std::string& png, int x0, int y0, int x1, int y1) {
    Measure m;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, png.c_str())) return m;
    img.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&img);
        return m;
    }
    const int w = int(img.width), h = int(img.height);
    auto rgb = [&](int x, int y) {
        const unsigned char* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3u;
        return std::array<int, 3>{int(p[0]), int(p[1]), int(p[2])};
    };
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    std::vector<std::pair<int, int>> white;
    int bx0 = x1, by0 = y1, bx1 = x0, by1 = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = rgb(x, y);
            if (c[0] >= 250 && c[1] >= 250 && c[2] >= 250) {
                white.push_back({x, y});
                bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x),
                by1 = std::max(by1, y);
            }
        }
    m.textPixels = int(white.size());
    if (white.empty()) return m;
    m.text = {255, 255, 255};
    std::vector<bool> nearText(size_t(w * y1), false);
    for (auto [x, y] : white)
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < y1)
                    nearText[size_t((y + dy) * w + x + dx)] = true;
    std::map<std::array<int, 3>, int> counts;
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
            if (!nearText[size_t(y * w + x)]) ++counts[rgb(x, y)];
    int best = 0;
    for (const auto& [c, n] : counts)
        if (n > best) best = n, m.board = {double(c[0]), double(c[1]), double(c[2])};
    return m;
}

}  // namespace

TEST(InstructionPopups, WhiteLinesStandOutFromTheBoard) {
    const std::string program = programPath();
    if (program.empty()) GTEST_SKIP() << "the florimbo program is not built";
    struct Case {
        const char* game;
        const char* args;
    };
    // The board grows from 1 s to 1.5 s after the start and stays until 6 s.
    for (const Case& c : {Case{"vines", "--start View8 --seed 8"}, Case{"boards", "--start View9B2 --seed 1"},
                          Case{"snakes", "--start View10 --level 10 --seed 10"}}) {
        SCOPED_TRACE(c.game);
        const fs::path dir = fs::temp_directory_path() /
                             ("florimbo-contrast-" + std::string(c.game) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "shot.script") << "wait 2.5\nscreenshot shot.png\n";
        const std::string cmd =
            "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + runPrefix() + "'" + program +
            "' --headless --mute --data-dir data --script shot.script " + c.args + " >/dev/null 2>&1";
        const int st = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
        // the board's panel, inside its light frame, on the 768 x 1024 screen
        const Measure m = measure((dir / "shot.png").string(), 200, 360, 568, 664);
        fs::remove_all(dir);
        ASSERT_GT(m.textPixels, 500) << "no white lines on the board";
        const double ratio = contrast(m.text, m.board);
        std::printf("%s: board behind the lines rgb(%g, %g, %g), white lines, contrast %.2f : 1\n", c.game,
                    m.board[0], m.board[1], m.board[2], ratio);
        EXPECT_GE(ratio, 4.5) << "board rgb(" << m.board[0] << ", " << m.board[1] << ", " << m.board[2]
                              << ")";
    }
}
