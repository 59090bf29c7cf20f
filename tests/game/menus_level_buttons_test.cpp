// The level-button builder: ordering by play count, the new tag, the name banners, every preview's
// nodes and motion, and the random draws that make a seed give the same screen.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "activities/care/outfit_slots.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/renderer.h"
#include "eng/skeleton.h"
#include "eng/texture.h"
#include "menus/level_buttons.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/game_fixture.h"

namespace {

// Length of one driver frame in seconds. Events are seen at frame ends, so the timing checks below
// allow one or one and a half of these.
constexpr double kFrame = 1.0 / 60.0;

// A bare screen holding the ten buttons on a plain layer, spread so none covers another.
class LevelButtonsProbe : public eng::Layer {
public:
    // startScreen takes just a name, so a test hands its settings to createScene through these
    // statics. Set them before start(): they are read once, while the scene is built, and changing
    // them later leaves a living probe as it is.
    static inline LevelButtonOrder order = LevelButtonOrder::LevelOrder;
    static inline std::optional<PerLevel<eng::Vec2>> slots;
    // Position in the button, scale and local z-order of the new tag, in that order.
    static inline NewTagPlacement newTag{{60, 240}, 0.8f, 0};

    static eng::Ref<eng::Scene> createScene() {
        eng::Ref<LevelButtonsProbe> layer(new LevelButtonsProbe());
        LevelButtonsLayout layout;
        layout.container = layer.get();
        layout.buttonScale = 0.5f;
        // Five columns 150 apart and two rows 400 apart. Index 0 lands on (80, 200), index 4 on
        // (680, 200), index 5 on (80, 600) and index 9 on (680, 600). Tests below repeat this
        // formula, so change them together.
        for (int i = 0; i < kLevelCount; ++i)
            layout.positions[size_t(i)] = {80.f + 150.f * float(i % 5), 200.f + 400.f * float(i / 5)};
        layout.order = order;
        layout.slots = slots;
        layout.newTag = newTag;
        layout.onTap = [](eng::Widget*, eng::WidgetTouch) {};
        // Kept on the layer so that a test can reach the nodes and the drawn outfit once the scene
        // is up.
        layer->buttons = buildLevelButtons(layout);
        return eng::wrapInScene(layer.get());
    }
    const char* className() const override { return "LevelButtonsProbe"; }

    LevelButtons buttons;
};
// The name here must match the string that start() passes to startScreen.
FLORIMBO_SCREEN(LevelButtonsProbe);

// Records what a subtree draws, so "has it moved" is asked of the picture itself.
class RecordingRenderer : public eng::Renderer {
public:
    // One flat run of numbers for the whole picture: a texture mark, then five floats per vertex.
    // A quad adds 1 + 4 * 5 = 21 entries, and comparing two vectors compares the pictures.
    std::vector<float> out;
    void drawQuad(const eng::Texture* tex, const eng::Vertex v[4]) override { add(tex, v, 4); }
    // The indices are left out, so two meshes with the same vertices joined differently count as
    // the same picture.
    void drawTriangles(const eng::Texture* tex, const eng::Vertex* v, int count, const int*, int) override {
        add(tex, v, count);
    }
    // Clipping and screen fills leave no trace: a change in them alone is not seen as motion.
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    void fillScreen(eng::Color4B) override {}

private:
    void add(const eng::Texture* tex, const eng::Vertex* v, int count) {
        // The low 16 bits of the address fit a float exactly, so swapping an image changes the
        // picture even when no vertex moves. The mark has meaning just within one run of the
        // program, and equal pictures from two screens need each image to be at the same address
        // both times.
        out.push_back(float(reinterpret_cast<uintptr_t>(tex) & 0xffff));
        for (int i = 0; i < count; ++i) {
            // Of the colour only alpha is kept, so a fade counts as a change and a tint does not.
            out.insert(out.end(), {v[i].pos.x, v[i].pos.y, v[i].uv.x, v[i].uv.y, float(v[i].color.a)});
        }
    }
};

// What the preview of a thumbnail draws now.
std::vector<float> previewPicture(const LevelThumbnail& t) {
    RecordingRenderer r;
    const eng::Affine world = t.button->nodeToWorldTransform();
    // Visiting a node draws its subtree too, so nodes nested in another preview node are skipped
    // here or they would be recorded twice. The plate, banner and new tag are not in the preview
    // list unless a preview puts them there, so a blinking tag cannot pass for a moving preview.
    for (eng::Node* n : t.preview)
        if (n->getParent() == t.button) n->visit(r, world);
    return r.out;
}

// A node as the tables below name it: a sprite by its image, a skeleton by the animation it plays,
// a particle system by its file.
std::string describe(const eng::Node* n) {
    // The prefixes keep an animation name or a particle file from being mistaken for an image name
    // in the tables.
    if (auto* s = dynamic_cast<const eng::SkeletonNode*>(n)) return "anim:" + s->currentAnimation(0);
    if (auto* p = dynamic_cast<const eng::ParticleSystem*>(n)) return "plist:" + p->getFile();
    return std::string(n->imageFileName());
}

// '#' stands for the character, '@' for the outfit number.
std::string subst(std::string pattern, int c, int r) {
    auto put = [&](char key, int v) {
        // Each pass searches from the start again and swaps one key. It ends because the digits
        // put in never contain a key. With c = 1 and r = 4, "V2Char#Use3_@.png" becomes
        // "V2Char1Use3_4.png".
        for (size_t at; (at = pattern.find(key)) != std::string::npos;)
            pattern.replace(at, 1, std::to_string(v));
    };
    put('#', c);
    put('@', r);
    return pattern;
}

// Each level's preview nodes in creation order; a trailing * accepts any puzzle block kind 1 to 3.
std::vector<std::string> expectedPreview(int level, int c) {
    // The order matters as much as the names: the preview test compares node by node, and other
    // tests pick nodes by index, such as the two fixed puzzle pieces at 17 and 18.
    switch (level) {
        case 1:
            return {"V1Bath1B.png", "V1Char#1.png", "V1Char#1EB.png", "V1Bath1F.png"};
        case 2: {
            std::vector<std::string> v = {"V2Cha#.png", "V2Cha#EyeB.png", "V2Cha#Lash.png"};
            // Character 2 has no bracelet node, so its list has 10 entries where characters 1 and
            // 3 have 11, and the later indices shift by one.
            if (c != 2) v.push_back("V2Char#Bracelet.png");
            for (int n = 1; n <= 7; ++n) v.push_back("V2Char#Use" + std::to_string(n) + "_@.png");
            return v;
        }
        case 3:
            return {"anim:Idle_eb_happy"};
        case 4:
            return {"anim:Swing", "plist:V4FlowerPar1.plist", "V4Use2_@.png"};
        case 5:
            return {"anim:Fluit_s_4", "anim:Ramdom"};
        case 6: {
            // The holder is entry 0, the sixteen turning blocks are 1 to 16 and the two fixed
            // pieces 17 and 18. The block kinds are drawn at random, hence the trailing star.
            std::vector<std::string> v = {"LSBG1.png"};
            for (int i = 0; i < 16; ++i) v.push_back("V6Block*");
            v.insert(v.end(), {"V6Block0.png", "V6Block4.png"});
            return v;
        }
        case 7:
            return {"V7Obsticle2.png", "V7Obsticle2.png", "V7MainPot1.png"};
        case 8:
            return {"V8Char1.png", "V8Char1EB.png", "V8Char2.png", "V8Char2EB.png", "V8Char2Hand.png"};
        case 9:
            return {"anim:Idle_eb_n_hend", "V9PipeB1.png", "V9PipeB1.png", "V9PipeB4.png", "V9PipeB4.png",
                    "V9PipeB1.png",        "V9PipeB4.png", "V9PipeB1.png", "V9PopPot.png"};
        case 10: {
            std::vector<std::string> v = {"LSBG1.png"};
            for (int i = 0; i < 6; ++i) v.push_back("V10Water" + std::to_string(i) + ".png");
            v.push_back("V10mountain.png");
            v.insert(v.end(),
                     {"V10Snake1.png", "V10Snake2.png", "V10Snake1.png", "V10Snake2.png", "V10Snake1.png"});
            return v;
        }
        default:
            return {};
    }
}

class LevelButtonsTest : public GameTest {
protected:
    // The probe's settings are static and outlive a test, so they go back to their defaults here.
    // Without this, an order or slots set by one test would shape the screen of the next one.
    void TearDown() override {
        LevelButtonsProbe::order = LevelButtonOrder::LevelOrder;
        LevelButtonsProbe::slots.reset();
        LevelButtonsProbe::newTag = {{60, 240}, 0.8f, 0};
        GameTest::TearDown();
    }

    // Builds a fresh probe from the current statics, play counts and random state, and returns it,
    // or null when no scene with exactly one child came up. Callers set all their inputs first and
    // check the result before using it.
    LevelButtonsProbe* start() {
        // A probe replacing a probe has the same name: wait for the new scene itself.
        eng::Scene* old = driver->scene();
        eng::Scene* scene = startScreen("LevelButtonsProbe");
        if (scene != nullptr && scene == old && driver->runUntil([&] { return driver->scene() != old; }, 1.0))
            scene = driver->scene();
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        // The cast is unchecked and rests on createScene wrapping a single probe layer.
        return static_cast<LevelButtonsProbe*>(scene->getChildren()[0].get());
    }

    // LevelValue counts levels from 1 while PerLevel is indexed from 0, so counts[0] goes to
    // LevelValue[1]. Call it before start(), since order and new tags are settled during the
    // build.
    static void setCounts(const PerLevel<int>& counts) {
        for (int k = 1; k <= kLevelCount; ++k) LevelValue[k] = counts[size_t(k - 1)];
    }
};

// ---------------- ordering by play count ----------------

struct OrderCase {
    const char* what;
    // Indexed by level: counts[i] is the play count of level i + 1.
    PerLevel<int> counts;
    // Indexed by place: order[i] is the level number that stands at place i, the reverse way round
    // from counts.
    PerLevel<int> order;
};

TEST(LevelButtonOrderTest, LeastPlayedFirstAndTiesKeepLevelOrder) {
    // In "mixed" the unplayed levels 2, 3, 5, 6, 7, 8 and 9 come first in level order, then level
    // 4 with one play, level 10 with two and level 1 with three. "extremes" puts INT_MIN next to
    // INT_MAX, where comparing by subtraction would overflow.
    const OrderCase cases[] = {
        {"all equal", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"all equal and played", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"mixed", {3, 0, 0, 1, 0, 0, 0, 0, 0, 2}, {2, 3, 5, 6, 7, 8, 9, 4, 10, 1}},
        {"one level played twice", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 6, 7, 8, 9, 10, 5}},
        {"falling counts", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        // Counts that only a damaged save can hold must still give each level exactly one place;
        // -1 in particular must not be taken for "already placed".
        {"a count of -1", {0, 0, 0, -1, 0, 0, 0, 0, 0, 0}, {4, 1, 2, 3, 5, 6, 7, 8, 9, 10}},
        {"several -1", {-1, 5, -1, 0, -1, 0, 0, 0, 0, 0}, {1, 3, 5, 4, 6, 7, 8, 9, 10, 2}},
        {"extremes", {INT_MAX, INT_MIN, 0, INT_MAX, 0, 0, 0, 0, 0, INT_MIN}, {2, 10, 3, 5, 6, 7, 8, 9, 1, 4}},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(playCountOrder(c.counts), c.order) << c.what;
    }
}

TEST_F(LevelButtonsTest, ByPlayCountPutsEachButtonWithItsPreviewInItsSlot) {
    // The same counts as the "mixed" case above, so the expected order is known from there.
    setCounts({3, 0, 0, 1, 0, 0, 0, 0, 0, 2});
    PerLevel<eng::Vec2> slots;
    // These slots differ from all of the layout's first positions, so a button left at its first
    // place cannot pass. The x runs from 126.47 to 126.47 + 9 * 252.94 = 2402.93.
    for (int i = 0; i < kLevelCount; ++i) slots[size_t(i)] = {126.47f + 252.94f * float(i), 218.5f};
    LevelButtonsProbe::order = LevelButtonOrder::ByPlayCount;
    LevelButtonsProbe::slots = slots;
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelButtons& b = probe->buttons;

    const PerLevel<int> expected = {2, 3, 5, 6, 7, 8, 9, 4, 10, 1};
    EXPECT_EQ(b.order, expected);
    for (int i = 0; i < kLevelCount; ++i) {
        // Two numberings meet here: i is the place on the screen and level the button that belongs
        // there. Level 2 is expected in slot 0 and level 1 in slot 9.
        const int level = expected[size_t(i)];
        const LevelThumbnail& t = b.level(level);
        // The tag names the level, not the place, so it must not change when the buttons are
        // reordered.
        EXPECT_EQ(t.button->getTag(), level);
        EXPECT_EQ(t.button->getPosition(), slots[size_t(i)]) << "level " << level;
        // Everything of the level travels with its button.
        for (eng::Node* n : {static_cast<eng::Node*>(t.plate), static_cast<eng::Node*>(t.banner),
                             static_cast<eng::Node*>(t.newTag), t.preview.front()})
            EXPECT_EQ(n->getParent(), t.button) << "level " << level;
    }

    // Unset slots mean the first positions: the level popup's way.
    LevelButtonsProbe::slots.reset();
    // Play counts and ByPlayCount still hold from above; only the slots are gone. The least played
    // level therefore takes the first layout position and the most played one the last.
    probe = start();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->buttons.button(2)->getPosition(), eng::Vec2(80, 200));   // P0, level 1's first place
    EXPECT_EQ(probe->buttons.button(1)->getPosition(), eng::Vec2(680, 600));  // P9
}

TEST_F(LevelButtonsTest, LevelOrderLeavesTheButtonsWhereTheyWereFirstPlaced) {
    // Uneven counts on purpose: with equal ones the two order modes would give the same result and
    // the test would prove nothing.
    setCounts({3, 0, 0, 1, 0, 0, 0, 0, 0, 2});
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    for (int k = 1; k <= kLevelCount; ++k) {
        EXPECT_EQ(probe->buttons.order[size_t(k - 1)], k);
        EXPECT_EQ(probe->buttons.button(k)->getPosition(),
                  eng::Vec2(80.f + 150.f * float((k - 1) % 5), 200.f + 400.f * float((k - 1) / 5)));
        EXPECT_EQ(probe->buttons.button(k)->getScale(), 0.5f);
    }
}

// ---------------- new tag ----------------

TEST_F(LevelButtonsTest, NewTagMarksExactlyTheUnplayedLevelsForTheWholeScreen) {
    // Levels 1, 3, 5, 6, 8 and 9 have no plays and must show the tag; 2, 4, 7 and 10 must not.
    setCounts({0, 1, 0, 7, 0, 0, 2, 0, 0, 1});
    // None of the x, scale and z-order equals the probe's default, so the checks below show that
    // these values reach the tags.
    LevelButtonsProbe::newTag = {{55, 240}, 0.7f, 3};
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelButtons& b = probe->buttons;
    PerLevel<bool> shown{};
    for (int k = 1; k <= kLevelCount; ++k) {
        eng::Sprite* tag = b.level(k).newTag;
        // Remembered here because the counts are changed below, after which LevelValue no longer
        // tells which tags should show.
        shown[size_t(k - 1)] = LevelValue[k] == 0;
        EXPECT_EQ(tag->isVisible(), shown[size_t(k - 1)]) << "level " << k;
        EXPECT_EQ(tag->getPosition(), eng::Vec2(55, 240));
        EXPECT_FLOAT_EQ(tag->getScale(), 0.7f);
        EXPECT_EQ(tag->getLocalZOrder(), 3);
    }
    // Counts that change while the screen lives (a level chosen elsewhere) change no tag.
    LevelValue[1] = 4;
    // Level 1 now counts as played and level 2 as unplayed, the reverse of the build, so a tag
    // that followed the counts would flip within the 600 frames.
    LevelValue[2] = 0;
    std::vector<std::string> frames;
    for (int step = 0; step < 600; ++step) {
        driver->frames(1);
        for (int k = 1; k <= kLevelCount; ++k)
            ASSERT_EQ(b.level(k).newTag->isVisible(), shown[size_t(k - 1)])
                << "level " << k << " frame " << step;
        frames.push_back(b.level(1).newTag->getImageFile());
    }
    // The tag blinks through its three pictures, 0.2 s each.
    EXPECT_EQ(frames[5], "NewTag_1.png");
    // Samples are taken in the middle of a picture, away from the changes: entry 17 is 18 frames
    // or 0.3 s in, within the second picture's 0.2 to 0.4 s. Entry 41 is at 0.7 s, past the 0.6 s
    // round, so the first picture is back.
    EXPECT_EQ(frames[17], "NewTag_2.png");
    EXPECT_EQ(frames[29], "NewTag_3.png");
    EXPECT_EQ(frames[41], "NewTag_1.png");
}

// ---------------- name banners ----------------

TEST_F(LevelButtonsTest, BannersOpenEveryFourSecondsOutOfStepAndShowTheNameForThree) {
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelButtons& b = probe->buttons;
    const double t0 = driver->time();
    PerLevel<std::vector<double>> shownAt, hiddenAt, closedAt;
    PerLevel<bool> wasShown{};
    PerLevel<std::string> image;
    // Starts as the closed picture, so a banner that has not opened yet is not recorded as having
    // just closed.
    image.fill("LSNameAn1.png");
    // Long enough for three openings even of the slowest banner: first name by 2.1 s, then about
    // 6.1 s and 10.1 s.
    while (driver->time() - t0 < 13.0) {
        driver->frames(1);
        const double t = driver->time() - t0;
        for (int k = 1; k <= kLevelCount; ++k) {
            const size_t i = size_t(k - 1);
            const bool now = b.level(k).name->isVisible();
            // Changes are recorded, not states: a time goes in just when the visibility differs
            // from the frame before.
            if (now && !wasShown[i]) shownAt[i].push_back(t);
            if (!now && wasShown[i]) hiddenAt[i].push_back(t);
            wasShown[i] = now;
            const std::string& img = b.level(k).banner->getImageFile();
            // Counts a return to the closed picture from another one, which happens once per
            // cycle.
            if (img == "LSNameAn1.png" && image[i] != img) closedAt[i].push_back(t);
            image[i] = img;
        }
    }
    std::vector<double> firsts;
    for (int k = 1; k <= kLevelCount; ++k) {
        const size_t i = size_t(k - 1);
        ASSERT_GE(shownAt[i].size(), 3u) << "level " << k;
        // First pause 0.5 to 1.5 s, then the opening's 0.6 s.
        EXPECT_GE(shownAt[i][0], 0.5 + 0.6 - kFrame) << "level " << k;
        EXPECT_LE(shownAt[i][0], 1.5 + 0.6 + kFrame) << "level " << k;
        firsts.push_back(shownAt[i][0]);
        // The last opening is left out because its closing may fall after the 13 s: a name shown
        // at 10.1 s goes at 13.1 s. The ASSERT_GE above leaves at least two full cycles to
        // compare.
        for (size_t n = 0; n + 1 < shownAt[i].size(); ++n) {
            // Of the 4 s, the name shows for 3 s and the opening takes 0.6 s, which leaves 0.4 s
            // closed before the next cycle.
            EXPECT_NEAR(shownAt[i][n + 1] - shownAt[i][n], 4.0, 1.5 * kFrame) << "level " << k;
            EXPECT_NEAR(hiddenAt[i][n] - shownAt[i][n], 3.0, 1.5 * kFrame) << "level " << k;
            // Closed again when the name goes: 0.6 s opening plus 3 s, from the cycle's start.
            EXPECT_NEAR(closedAt[i][n] - shownAt[i][n], 3.0, 1.5 * kFrame) << "level " << k;
        }
        EXPECT_EQ(b.level(k).name->getParent(), b.level(k).banner);
        EXPECT_EQ(b.level(k).name->getImageFile(), "LSName" + std::to_string(k) + ".png");
    }
    // Sorted so that last minus first is the spread of the first openings. It must pass 0.1 s, out
    // of a possible 1 s given by the random first pause.
    std::sort(firsts.begin(), firsts.end());
    EXPECT_GT(firsts.back() - firsts.front(), 0.1) << "the banners open in step";
}

// ---------------- previews ----------------

class LevelPreviewTest : public LevelButtonsTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelPreviewTest, EveryPreviewBuildsItsNodesAndKeepsMoving) {
    const int c = GetParam();
    // The chosen character decides images, positions and clothes in the previews, so it is set
    // before the build.
    RSCENENO = c;
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    LevelButtons& b = probe->buttons;
    // The outfit is drawn at random during the build; the expected names below take whatever
    // number came up.
    ASSERT_GE(b.outfit, 1);
    ASSERT_LE(b.outfit, 5);

    PerLevel<std::vector<float>> before;
    for (int k = 1; k <= kLevelCount; ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        const LevelThumbnail& t = b.level(k);
        EXPECT_EQ(t.button->getNormalImage(), "LSBack.png");
        EXPECT_EQ(t.plate->getImageFile(), "LSLvl" + std::to_string(k) + ".png");
        EXPECT_EQ(t.plate->getLocalZOrder(), -2);
        const std::vector<std::string> want = expectedPreview(k, c);
        // Fatal on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(t.preview.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            eng::Node* n = t.preview[i];
            const std::string name = describe(n);
            std::string expected = subst(want[i], c, b.outfit);
            // subst leaves the star alone, so it still marks a name with a random kind after the
            // numbers are filled in.
            if (expected.back() == '*') {
                EXPECT_TRUE(name == "V6Block1.png" || name == "V6Block2.png" || name == "V6Block3.png")
                    << name;
            } else {
                EXPECT_EQ(name, expected) << "node " << i;
            }
            // Every piece of art is in the pack.
            if (auto* s = dynamic_cast<eng::Sprite*>(n)) {
                EXPECT_NE(s->getTexture(), nullptr) << name;
            }
            if (auto* s = dynamic_cast<eng::SkeletonNode*>(n)) {
                EXPECT_TRUE(s->isLoaded()) << name;
            }
            // The previews sit behind the card, except the peacock and the vine jumper.
            if (n->getParent() == t.button) {
                // Nodes nested in another preview node are not looked at, as their z-order counts
                // within that parent and not against the card.
                const int z = n->getLocalZOrder();
                EXPECT_TRUE(z == -1 || (k == 5 && z == 2) || (k == 8 && z == 1)) << name << " z " << z;
            }
        }
        // Taken before any further frame runs, as the starting point for the motion check below.
        // It must not be empty, or a preview that draws nothing at first would count as moved once
        // it drew something.
        before[size_t(k - 1)] = previewPicture(t);
        EXPECT_FALSE(before[size_t(k - 1)].empty());
    }
    // The character rules.
    EXPECT_EQ(b.level(1).preview[1]->getPosition(), c == 1 ? eng::Vec2(170, 175) : eng::Vec2(170, 125));
    auto* petals = dynamic_cast<eng::ParticleSystem*>(b.level(4).preview[1]);
    ASSERT_NE(petals, nullptr);
    // The outfit's petals, in the copy at a third that the previews draw.
    EXPECT_EQ(petals->getTexture(), eng::TextureCache::get().find(eng::TextureCache::reducedName(
                                        "V4FlowerPar" + std::to_string(b.outfit) + ".png", 3)));
    EXPECT_EQ(petals->getPositionType(), eng::ParticlePositionType::Grouped);
    EXPECT_FLOAT_EQ(petals->getLife(), 1.5f);
    // The negative x scale mirrors the second skeleton and shows it at a quarter of its width.
    EXPECT_FLOAT_EQ(b.level(5).preview[1]->getScaleX(), -0.25f);
    // Dressed in outfit R from head to foot, no default piece left.
    auto* dressed = dynamic_cast<eng::SkeletonNode*>(b.level(3).preview[0]);
    ASSERT_NE(dressed, nullptr);
    // The loops skip names the skeleton lacks, so they could pass without checking a thing; the
    // count of shown slots guards against that.
    int shownSlots = 0;
    for (const outfit_slots::Garment& g : outfit_slots::garmentsOf(c)) {
        for (std::string_view family : g.families) {
            if (family.empty()) continue;
            for (int v = 1; v <= outfit_slots::kVariants; ++v) {
                const std::string slot = outfit_slots::slotName(family, v);
                if (!dressed->hasSlot(slot)) continue;
                // Checks both ways: the slot of the drawn outfit is shown and the other variants
                // of the same family are hidden.
                EXPECT_EQ(outfit_slots::isSlotShown(dressed, slot), v == b.outfit) << slot;
                shownSlots += v == b.outfit;
            }
        }
        for (std::string_view slot : g.defaults)
            if (!slot.empty() && dressed->hasSlot(slot)) {
                EXPECT_FALSE(outfit_slots::isSlotShown(dressed, slot)) << slot;
            }
    }
    EXPECT_GE(shownSlots, 10);

    // Two frames later every preview has moved (the puzzle and the lake start their turns and
    // ducks from a callback in the first frame), and it keeps moving while the screen runs.
    driver->frames(2);
    for (int k = 1; k <= kLevelCount; ++k)
        EXPECT_NE(previewPicture(b.level(k)), before[size_t(k - 1)]) << "level " << k << " stands still";
    // Twelve rounds of 2.5 s, each comparing two pictures 1.25 s apart. The variable just counts
    // and labels the rounds; the clock is moved by the seconds() calls. A motion that repeats
    // exactly in 1.25 s would look like standing still.
    for (double from = 0.5; from < 30.0; from += 2.5) {
        PerLevel<std::vector<float>> at;
        for (int k = 1; k <= kLevelCount; ++k) at[size_t(k - 1)] = previewPicture(b.level(k));
        driver->seconds(1.25);
        for (int k = 1; k <= kLevelCount; ++k)
            EXPECT_NE(previewPicture(b.level(k)), at[size_t(k - 1)])
                << "level " << k << " stopped near " << from;
        driver->seconds(1.25);
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, LevelPreviewTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Character" + std::to_string(info.param); });

TEST_F(LevelButtonsTest, PuzzleBlocksFillTheGridAndTurnAQuarterAtATime) {
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelButtons& b = probe->buttons;
    const LevelThumbnail& t = b.level(6);
    eng::Node* holder = t.preview[0];
    EXPECT_EQ(holder->getOpacity(), 0);
    EXPECT_FLOAT_EQ(holder->getScale(), 0.2f);
    // Rows of four, filled left to right and downwards in steps of 122: block 1 is at (322, 700)
    // and block 15 at (566, 334). The fixed pieces checked below sit one step above the former and
    // one step below the latter.
    for (size_t i = 0; i < 16; ++i) {
        eng::Sprite* block = b.puzzleBlocks[i];
        // Shifted by one because the holder takes entry 0 of the preview.
        EXPECT_EQ(block, t.preview[i + 1]);
        EXPECT_EQ(block->getParent(), holder);
        EXPECT_EQ(block->getPosition(), eng::Vec2(200.f + 122.f * float(i % 4), 700.f - 122.f * float(i / 4)))
            << "block " << i;
    }
    EXPECT_EQ(t.preview[17]->getPosition(), eng::Vec2(566, 212));  // under the bottom-right block
    EXPECT_EQ(t.preview[18]->getPosition(), eng::Vec2(322, 822));  // over the second block
    EXPECT_EQ(t.preview[17]->getOpacity(), 253);
    EXPECT_EQ(t.preview[18]->getOpacity(), 253);

    // Every second one block turns by 90 degrees in 0.5 s; between turns all angles rest on
    // quarter turns, and the two fixed pieces never turn.
    auto sum = [&] {
        // Call this between turns only, since it also checks that no block stands at a slant.
        // Adding up all blocks makes the result independent of which block is picked or whether
        // one is picked twice.
        float total = 0.f;
        for (eng::Sprite* s : b.puzzleBlocks) {
            EXPECT_NEAR(std::fmod(s->getRotation(), 90.f), 0.f, 0.01f);
            total += s->getRotation();
        }
        return total;
    };
    // 45 frames are 0.75 s, in the rest between the end of one turn and the start of the next.
    driver->frames(45);  // the first turn has ended
    const float before = sum();
    // 600 frames are ten whole seconds, so the second sum falls in the same rest as the first,
    // with ten turns of 90 degrees or 900 degrees between them.
    driver->frames(600);
    EXPECT_NEAR(sum() - before, 10 * 90.f, 0.1f);
    EXPECT_EQ(t.preview[17]->getRotation(), 0.f);
    EXPECT_EQ(t.preview[18]->getRotation(), 0.f);
}

TEST_F(LevelButtonsTest, VineJumperShowsOnePoseAtATimeAndLeapsBetweenThreeStops) {
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelThumbnail& t = probe->buttons.level(8);
    eng::Node* standing = t.preview[0];
    eng::Node* leaping = t.preview[2];
    std::vector<float> standsAt;
    for (int f = 0; f < 60 * 11; ++f) {
        driver->frames(1);
        ASSERT_NE(standing->isVisible(), leaping->isVisible()) << "frame " << f;
        // A stop goes in once however many frames it lasts, because the same x twice running is
        // dropped.
        if (standing->isVisible() && (standsAt.empty() || standsAt.back() != standing->getPositionX()))
            standsAt.push_back(standing->getPositionX());
    }
    const std::vector<float> stops = {60, 130, 200, 60, 130, 200, 60};
    ASSERT_GE(standsAt.size(), stops.size());
    // Just the first seven stops are compared; the 11 s may hold more. They cover two full rounds
    // and the leap back from 200 to 60.
    EXPECT_EQ(std::vector<float>(standsAt.begin(), standsAt.begin() + long(stops.size())), stops);
}

TEST_F(LevelButtonsTest, BoardClimbCheersAtTheTopAndIdlesAgainEveryTwelveSeconds) {
    LevelButtonsProbe* probe = start();
    ASSERT_NE(probe, nullptr);
    const LevelButtons& b = probe->buttons;
    ASSERT_NE(b.miniSkeleton, nullptr);
    const double t0 = driver->time();
    std::vector<std::pair<double, std::string>> changes;
    std::string now = b.miniSkeleton->currentAnimation(0);
    EXPECT_EQ(now, "Idle_eb_n_hend");
    // 25 s hold two rounds of 12 s: the cheer at 8 and 20 s, the idle at 12 and 24 s. The next
    // change would come at 32 s.
    while (driver->time() - t0 < 25.0) {
        driver->frames(1);
        if (b.miniSkeleton->currentAnimation(0) != now) {
            now = b.miniSkeleton->currentAnimation(0);
            changes.emplace_back(driver->time() - t0, now);
        }
    }
    // An exact count, so a brief extra switch of animation fails too, and the indexing below stays
    // in range.
    ASSERT_EQ(changes.size(), 4u);
    const double at[] = {8.0, 12.0, 20.0, 24.0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(changes[i].first, at[i], 1.5 * kFrame);
        EXPECT_EQ(changes[i].second, i % 2 == 0 ? "Random" : "Idle_eb_n_hend");
    }
}

TEST_F(LevelButtonsTest, TheSameSeedGivesTheSameScreen) {
    // What the seed can alter, as numbers: the outfit, each preview's picture and whether each
    // name shows. The name is added by hand because it hangs on the banner, outside the preview.
    auto picture = [&](LevelButtonsProbe* probe) {
        std::vector<float> all;
        all.push_back(float(probe->buttons.outfit));
        for (int k = 1; k <= kLevelCount; ++k) {
            std::vector<float> p = previewPicture(probe->buttons.level(k));
            all.insert(all.end(), p.begin(), p.end());
            all.push_back(probe->buttons.level(k).name->isVisible());
        }
        return all;
    };
    auto run = [&](uint64_t seed) {
        // Seeded before start(), because the build itself draws the outfit, the block kinds and
        // the banner pauses.
        eng::Random::shared().seed(seed);
        LevelButtonsProbe* probe = start();
        EXPECT_NE(probe, nullptr);
        // 180 frames are 3 s, which takes in the later draws too: several puzzle turns and the
        // first opening of each banner, due by 2.1 s.
        driver->frames(180);
        std::vector<float> p = picture(probe);
        // Nothing of this screen may draw from the generator while the next one is built.
        probe->removeAllChildren();
        driver->frames(1);
        return p;
    };
    run(1);  // from here on every build replaces a screen, so each starts alike
    const std::vector<float> first = run(7);
    EXPECT_EQ(run(7), first);
    // Shows that the picture does depend on the seed; without it a screen that ignored the
    // generator would pass.
    EXPECT_NE(run(8), first);
}

}  // namespace
