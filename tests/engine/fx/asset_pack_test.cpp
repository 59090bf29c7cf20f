// Every particle list and skeleton the generated pack ships must load cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "eng/assets.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "eng/scene.h"
#include "eng/skeleton.h"
#include "eng/texture.h"
#include "eng/trace.h"

using namespace eng;

namespace {

// Loads the particle lists and skeletons found under the built-in asset folder and fails on any
// warning logged on the way. The fixture points the asset root at that folder and routes log lines
// of warning level or higher into problems_, which the tests empty before each asset so that a
// message is blamed on the right one. If no matching assets are found, the test is skipped instead
// of failing.
class AssetPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = FLORIMBO_ASSET_DIR;
        Assets::setRoot(root_.string());
        Trace::get().clear();
        setLogSink([this](LogPriority p, std::string_view tag, std::string_view msg) {
            if (p >= LogPriority::Warn) problems_.push_back(std::string(tag) + ": " + std::string(msg));
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to go before the fixture is
        // destroyed.
        setLogSink(nullptr);
        TextureCache::get().clear();
    }
    // Gives paths relative to the root, the form in which assets are named. ext includes the dot.
    // A missing folder yields an empty list, which leads the tests to skip.
    std::vector<std::string> files(const std::string& ext) const {
        std::vector<std::string> out;
        std::error_code ec;
        if (!std::filesystem::is_directory(root_, ec)) return out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
            if (e.is_regular_file() && e.path().extension() == ext)
                out.push_back(std::filesystem::relative(e.path(), root_).string());
        return out;
    }
    std::filesystem::path root_;
    std::vector<std::string> problems_;
};

TEST_F(AssetPackTest, ParticleListsLoadCleanly) {
    const auto lists = files(".plist");
    if (lists.empty()) GTEST_SKIP() << "no particle lists in " << root_;
    HeadlessDriver driver;
    for (const auto& name : lists) {
        SCOPED_TRACE(name);
        problems_.clear();
        auto ps = ParticleSystem::create(name);
        EXPECT_TRUE(ps->isActive());
        EXPECT_TRUE(problems_.empty()) << problems_.front();  // a missing texture is a warning too
    }
}

TEST_F(AssetPackTest, SkeletonsLoadWithEveryRegionAndAnimation) {
    std::vector<std::string> skeletons;
    for (const auto& json : files(".json")) {
        const std::string stem = json.substr(0, json.size() - 5);
        // A JSON file counts as a skeleton only if an atlas with the same stem lies beside it;
        // other JSON files are passed over.
        if (std::filesystem::exists(root_ / (stem + ".atlas"))) skeletons.push_back(stem);
    }
    if (skeletons.empty()) GTEST_SKIP() << "no skeletons in " << root_;
    HeadlessDriver driver;
    for (const auto& stem : skeletons) {
        SCOPED_TRACE(stem);
        problems_.clear();
        auto s = SkeletonNode::create(stem + ".json", stem + ".atlas");
        // An assertion, because the checks below need loaded data. The log may be empty even on
        // failure, so front() is guarded.
        ASSERT_TRUE(s->isLoaded()) << (problems_.empty() ? "" : problems_.front());
        EXPECT_FALSE(s->slotNames().empty());
        for (const auto& anim : s->animationNames()) {
            EXPECT_TRUE(s->setAnimation(0, anim, true));
            s->update(0.1f);
        }
        EXPECT_TRUE(problems_.empty()) << problems_.front();
    }
}

}  // namespace
