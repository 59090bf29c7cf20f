// The level buttons' previews at the size they are drawn: the four screens that show them read the
// pack's reduced copies of the activities' art (the bath's, drawn large, stays full), and the level
// popup, which lets go of images nothing shows as it opens, keeps those it shows.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/random.h"
#include "eng/skeleton.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "menus/ad_popup.h"
#include "menus/level_buttons.h"
#include "menus/level_screen.h"
#include "menus/loading_screen.h"
#include "menus/popup_level_screen.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string>& resolved() {
    static std::set<std::string> names;
    return names;
}
void record(std::string_view name) { resolved().emplace(name); }

// Notes every file name a screen resolves while it lives.
struct Observing {
    Observing() {
        resolved().clear();
        eng::Assets::setResolveObserver(&record);
    }
    ~Observing() { eng::Assets::setResolveObserver(nullptr); }
};

const LevelButtons* buttonsOf(eng::Scene* scene) {
    eng::Node* layer = scene->getChildren().front().get();
    if (auto* s = dynamic_cast<LevelScreen*>(layer)) return &s->thumbnails();
    if (auto* s = dynamic_cast<PopupLevelScreen*>(layer)) return &s->buttons();
    if (auto* s = dynamic_cast<LoadingScreen*>(layer)) return &s->levelButtons();
    if (auto* s = dynamic_cast<Ad_Popup*>(layer)) return &s->buttons();
    return nullptr;
}

using PreviewsTest = GameTest;

// Every character and every outfit: each preview sprite but the bath's draws a copy at a third of
// its image's size and measures as the image; every copy read is in the pack (none is made by the
// engine) and nothing is reported missing.
TEST_F(PreviewsTest, TheFourScreensReadThePacksReducedCopies) {
    const char* screens[] = {"LevelScreen", "PopupLevelScreen", "LoadingScreen", "Ad_Popup"};
    std::set<int> outfits;
    eng::TextureCache::get().clear();  // every copy is read, none found from a test before
    Observing observing;
    for (int character = 1; character <= 3; ++character) {
        RSCENENO = character;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            for (const char* screen : screens) {
                SCOPED_TRACE(std::string(screen) + ", character " + std::to_string(character));
                eng::Random::shared().seed(seed);
                eng::Ref<eng::Scene> scene = makeScreen(screen);
                ASSERT_NE(scene, nullptr);
                const LevelButtons* buttons = buttonsOf(scene.get());
                ASSERT_NE(buttons, nullptr);
                outfits.insert(buttons->outfit);
                for (int k = 1; k <= kLevelCount; ++k) {
                    for (const eng::Node* n : buttons->level(k).preview) {
                        const auto* s = dynamic_cast<const eng::Sprite*>(n);
                        if (s == nullptr || s->getTexture() == nullptr) continue;
                        const eng::Texture& t = *s->getTexture();
                        SCOPED_TRACE(s->getImageFile());
                        EXPECT_EQ(t.reduced(), k != 1);
                        EXPECT_EQ(s->getContentSize(), t.size());
                        if (k != 1) {
                            EXPECT_EQ(t.pixelWidth(), (t.width() + 2) / 3);
                            EXPECT_EQ(t.pixelHeight(), (t.height() + 2) / 3);
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(outfits.size(), 5u) << "not every outfit was seen";
    EXPECT_TRUE(events("asset-error").empty());
    int copies = 0;
    for (const std::string& name : resolved()) {
        if (name.rfind("reduced/", 0) != 0) continue;
        ++copies;
        EXPECT_TRUE(fs::exists(fs::path(FLORIMBO_ASSET_DIR) / name)) << name << " is not in the pack";
        EXPECT_TRUE(name.find("/V1Bath") == std::string::npos && name.find("/V1Char") == std::string::npos)
            << "the bath draws its art large: " << name;
    }
    // The skeletons' pages come reduced too.
    EXPECT_EQ(resolved().count("reduced/3/VTQ250122_V3Char1.png"), 1u);
    EXPECT_GT(copies, 100);
}

// Images still in the cache that nothing shows (a screen just let go of, its drop not yet handled)
// are what the popup is about to show: it takes them from the cache and lets go of the others only
// once it holds what it shows, so none of the images it shows is read again.
TEST_F(PreviewsTest, TheLevelPopupOpensFromTheImagesInTheCache) {
    eng::Random::shared().seed(kSeed);
    eng::Ref<eng::Scene> first = makeScreen("PopupLevelScreen");
    ASSERT_NE(first, nullptr);
    first = nullptr;  // let go of; its images stay cached
    ASSERT_GT(eng::TextureCache::get().count(), 50u);

    eng::Random::shared().seed(kSeed);
    Observing observing;
    eng::Ref<eng::Scene> again = makeScreen("PopupLevelScreen");
    ASSERT_NE(again, nullptr);
    int shown = 0;
    std::vector<const eng::Node*> todo{again.get()};
    while (!todo.empty()) {
        const eng::Node* n = todo.back();
        todo.pop_back();
        for (const auto& c : n->getChildren()) todo.push_back(c.get());
        const auto* s = dynamic_cast<const eng::Sprite*>(n);
        if (s == nullptr || s->getTexture() == nullptr) continue;
        ++shown;
        const std::string& file = s->getImageFile();
        EXPECT_EQ(resolved().count(file), 0u) << file << " was read again";
        EXPECT_EQ(resolved().count(eng::TextureCache::reducedName(file, 3)), 0u) << file << " was read again";
    }
    EXPECT_GT(shown, 100);
}

// The generator writes the copies with the engine's own filter from the pixels the engine decodes:
// a pack without them (one drawn by an artist) shows exactly the same previews.
TEST_F(PreviewsTest, ThePacksCopiesAreWhatTheEngineMakesWithout) {
    const fs::path pack = FLORIMBO_ASSET_DIR;
    const fs::path bare = fs::path(dataDir()) / "bare";
    fs::create_directories(bare);
    for (const auto& e : fs::directory_iterator(pack))
        if (e.path().filename() != "reduced")
            fs::create_directory_symlink(e.path(), bare / e.path().filename());
    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(pack / "reduced" / "3"))
        copies.push_back(e.path().filename().string());
    ASSERT_GT(copies.size(), 100u);
    for (const std::string& file : copies) {
        SCOPED_TRACE(file);
        eng::TextureCache::get().clear();
        eng::Assets::setRoot(pack.string());
        const eng::Texture* fromPack = eng::TextureCache::get().loadReduced(file, 3);
        ASSERT_NE(fromPack, nullptr);
        const std::vector<uint8_t> packed = fromPack->fullPixels();
        const int packedWidth = fromPack->pixelWidth();
        eng::TextureCache::get().clear();
        eng::Assets::setRoot(bare.string());
        const eng::Texture* made = eng::TextureCache::get().loadReduced(file, 3);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->pixelWidth(), packedWidth);
        EXPECT_TRUE(made->fullPixels() == packed) << "the pack's copy differs from the one made";
    }
    eng::Assets::setRoot(pack.string());
    EXPECT_TRUE(events("asset-error").empty());
}

}  // namespace
