// The florimbo program's engine demo over the asset pack: every skeleton and particle file loads
// without an asset error and is shown on one of its pages, in both orientations; broken files are
// named and the demo goes on. Needs the program built beside the tests; skipped when it is not.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "program_path.h"
#include "render_fixture.h"
#include "run_prefix.h"

namespace rtest {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// What the demo should find: "*.json" with an ".atlas" beside it, and "*.plist".
std::vector<std::string> packFiles(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (!it->is_regular_file()) continue;
        fs::path atlas = p;
        atlas.replace_extension(".atlas");
        if (p.extension() == ".plist" || (p.extension() == ".json" && fs::exists(atlas)))
            out.push_back(p.lexically_relative(root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class DemoGalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (programPath().empty()) GTEST_SKIP() << "the florimbo program is not built";
    }
    // Runs the demo headless; answers the exit code, with standard error in err_.
    int run(const std::string& assets, const std::string& extra) {
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + runPrefix() + "'" + programPath() +
                                "' --headless --start demo --mute --data-dir '" + dir_.path() +
                                "' --assets '" + assets + "' --trace '" + dir_.file("t.jsonl") + "' " +
                                extra + " 2>'" + dir_.file("err.txt") + "'";
        const int st = std::system(cmd.c_str());
        err_ = slurp(dir_.file("err.txt"));
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    TempDir dir_;
    std::string err_;
};

TEST_F(DemoGalleryTest, EveryPackSkeletonAndParticleFileLoadsAndIsShown) {
    const std::vector<std::string> files = packFiles(FLORIMBO_ASSET_DIR);
    if (files.empty()) GTEST_SKIP() << "no asset pack in " << FLORIMBO_ASSET_DIR;
    // The grids differ by orientation, so do the pages.
    for (const char* orientation : {"", "--landscape"}) {
        SCOPED_TRACE(*orientation ? orientation : "portrait");
        ASSERT_EQ(run(FLORIMBO_ASSET_DIR, std::string(orientation) + " --seconds 60"), 0) << err_;
        const auto lines = linesOf(dir_.file("t.jsonl"));
        std::set<std::string> loaded, shown;
        std::set<int> pagesSeen;
        int pages = 0;
        for (const std::string& l : lines) {
            EXPECT_FALSE(has(l, "\"ev\":\"asset-error\"")) << l;
            for (const std::string& f : files) {
                const std::string quoted = "\"" + f + "\"";
                if (has(l, "\"ev\":\"demo-load\"") && has(l, "\"file\":" + quoted)) {
                    EXPECT_TRUE(has(l, "\"ok\":true")) << l;
                    loaded.insert(f);
                }
                if (has(l, "\"ev\":\"demo-page\"") && has(l, quoted)) shown.insert(f);
            }
            if (has(l, "\"ev\":\"demo-page\"")) {
                const size_t p = l.find("\"page\":"), n = l.find("\"pages\":");
                ASSERT_NE(p, std::string::npos) << l;
                ASSERT_NE(n, std::string::npos) << l;
                pagesSeen.insert(std::atoi(l.c_str() + p + 7));
                pages = std::atoi(l.c_str() + n + 8);
            }
        }
        for (const std::string& f : files) {
            EXPECT_TRUE(loaded.count(f)) << f << " was not loaded";
            EXPECT_TRUE(shown.count(f)) << f << " was on no page";
            EXPECT_TRUE(
                has(err_, "loaded " + std::string(f.ends_with(".plist") ? "particles " : "skeleton ") + f))
                << f;
        }
        // The showcase plus at least one gallery page, and every page came round.
        EXPECT_GE(pages, 2);
        EXPECT_EQ(int(pagesSeen.size()), pages);
        EXPECT_FALSE(has(err_, "FAILED")) << err_;
    }
}

TEST_F(DemoGalleryTest, GalleryPageAnimates) {
    if (packFiles(FLORIMBO_ASSET_DIR).empty()) GTEST_SKIP() << "no asset pack";
    // Page 2 (the first gallery page) is up from 5 s to 10 s; two pictures half a second apart
    // differ only if its skeletons or emitters move.
    std::ofstream(dir_.file("s.txt")) << "wait 6\nscreenshot " << dir_.file("a.png")
                                      << "\nwait 0.5\nscreenshot " << dir_.file("b.png") << "\n";
    ASSERT_EQ(run(FLORIMBO_ASSET_DIR, "--size 192x256 --script '" + dir_.file("s.txt") + "'"), 0) << err_;
    SDL_Surface* a = IMG_Load(dir_.file("a.png").c_str());
    SDL_Surface* b = IMG_Load(dir_.file("b.png").c_str());
    ASSERT_NE(a, nullptr) << IMG_GetError();
    ASSERT_NE(b, nullptr) << IMG_GetError();
    ASSERT_EQ(a->w * a->h, b->w * b->h);
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
    int differing = 0;
    for (int y = 0; y < ca->h; ++y)
        for (int x = 0; x < ca->w; ++x) {
            const auto* pa =
                static_cast<const uint32_t*>(ca->pixels) + size_t(y) * size_t(ca->pitch / 4) + size_t(x);
            const auto* pb =
                static_cast<const uint32_t*>(cb->pixels) + size_t(y) * size_t(cb->pitch / 4) + size_t(x);
            if (*pa != *pb) ++differing;
        }
    EXPECT_GT(differing, 50);
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST_F(DemoGalleryTest, TapTurnsGalleryPagesButMovesTheSunOnTheShowcase) {
    if (packFiles(FLORIMBO_ASSET_DIR).empty()) GTEST_SKIP() << "no asset pack";
    // A tap at 1 s is the sun's; the gallery page up at 5 s turns at the tap at 6 s, and the
    // next one then gets its full time (no turn at 10 s).
    std::ofstream(dir_.file("s.txt")) << "wait 1\ntap 300 300\nwait 5\ntap 300 300\nwait 4.5\n";
    ASSERT_EQ(run(FLORIMBO_ASSET_DIR, "--script '" + dir_.file("s.txt") + "'"), 0) << err_;
    std::vector<std::pair<double, int>> turns;  // (time, page)
    for (const std::string& l : linesOf(dir_.file("t.jsonl")))
        if (has(l, "\"ev\":\"demo-page\""))
            turns.emplace_back(std::atof(l.c_str() + 5), std::atoi(l.c_str() + l.find("\"page\":") + 7));
    ASSERT_EQ(turns.size(), 3u) << err_;
    EXPECT_EQ(turns[0].second, 1);
    EXPECT_EQ(turns[1].second, 2);
    EXPECT_NEAR(turns[1].first, 5.0, 0.1);
    EXPECT_EQ(turns[2].second, 3);
    EXPECT_NEAR(turns[2].first, 6.0, 0.1);
}

TEST_F(DemoGalleryTest, BrokenFilesAreNamedAndTheDemoGoesOn) {
    const std::string assets = dir_.file("pack");
    fs::create_directories(assets + "/sub");
    std::ofstream(assets + "/bad.json") << "{ \"skeleton\": { \"width\": 1e999,";
    std::ofstream(assets + "/bad.atlas") << "no atlas here\n";
    std::ofstream(assets + "/sub/bad.plist") << "<?xml version=\"1.0\"?><plist><dict><key>maxParticles</key>";
    std::ofstream(assets + "/lonely.json") << "{}";  // no atlas: not a skeleton
    ASSERT_EQ(run(assets, "--seconds 12"), 0) << err_;
    EXPECT_TRUE(has(err_, "FAILED to load skeleton bad.json")) << err_;
    EXPECT_TRUE(has(err_, "FAILED to load particles sub/bad.plist")) << err_;
    EXPECT_FALSE(has(err_, "lonely.json")) << err_;
    bool skeletonError = false, plistError = false, brokenOnAPage = false;
    for (const std::string& l : linesOf(dir_.file("t.jsonl"))) {
        if (has(l, "\"ev\":\"asset-error\"")) {
            skeletonError = skeletonError || has(l, "bad.json") || has(l, "bad.atlas");
            plistError = plistError || has(l, "sub/bad.plist");
        }
        if (has(l, "\"ev\":\"demo-load\"")) {
            EXPECT_TRUE(has(l, "\"ok\":false")) << l;
        }
        // Failed files still get their cell, labelled, so the page shows what is wrong.
        if (has(l, "\"ev\":\"demo-page\"") && (has(l, "bad.json") || has(l, "sub/bad.plist")))
            brokenOnAPage = true;
    }
    EXPECT_TRUE(skeletonError);
    EXPECT_TRUE(plistError);
    EXPECT_TRUE(brokenOnAPage);
}

TEST_F(DemoGalleryTest, WithoutAPackOnlyTheShowcaseRuns) {
    fs::create_directories(dir_.file("empty"));
    // A folder that is not there is a wrong option, refused before anything runs.
    EXPECT_EQ(run(dir_.file("missing"), "--seconds 11"), 2) << err_;
    EXPECT_NE(err_.find("no folder"), std::string::npos) << err_;
    for (const std::string& assets : {dir_.file("empty")}) {
        ASSERT_EQ(run(assets, "--seconds 11"), 0) << err_;
        int pageEvents = 0;
        for (const std::string& l : linesOf(dir_.file("t.jsonl")))
            if (has(l, "\"ev\":\"demo-page\"")) {
                ++pageEvents;
                EXPECT_TRUE(has(l, "\"pages\":1")) << l;
            }
        EXPECT_EQ(pageEvents, 1) << assets;  // no page turning with nothing to turn to
    }
}

}  // namespace
}  // namespace rtest
