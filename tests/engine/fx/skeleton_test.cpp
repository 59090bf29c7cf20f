/*
 * Loads a small skeleton and atlas, plays animations on it and checks the quads it draws. The
 * fixture writes the two page images, the atlas and the JSON before each test; load() makes a
 * SkeletonNode from them, the driver moves its animations on, and drawn() records one draw without
 * moving time. Quads come in slot order, body, hand, gem, so tests pick them by index, and a
 * hidden slot shifts the later ones down. The expected positions are worked out by hand from the
 * bones in kSkeleton, so a change there moves the numbers in many tests.
 */
#include "eng/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/director.h"
#include "eng/headless.h"
#include "eng/scene.h"
#include "fx/atlas.h"
#include "fx/skeleton_data.h"
#include "fx_fixture.h"

using namespace eng;

namespace {

// Two pages; "hand" lies rotated on the first, "gem" is trimmed (smaller than its original).
const char* kAtlas = R"(
sk.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 2, 2
  size: 10, 10
  orig: 10, 10
  offset: 0, 0
  index: -1
hand
  rotate: true
  xy: 20, 2
  size: 10, 4
  orig: 10, 4
  offset: 0, 0
  index: -1

sk2.png
size: 32,32
format: RGBA8888
filter: Nearest,Nearest
repeat: none
gem
  rotate: false
  xy: 0, 0
  size: 4, 4
  orig: 8, 8
  offset: 2, 2
  index: 3
)";

// root -> arm (at 100,0 turned 90 degrees) -> hand (50 along the arm, scaled 2 along it);
// mover for the curve tests.
const char* kSkeleton = R"({
 "skeleton": {"hash": "x", "spine": "3.8.99", "width": 100, "height": 100},
 "bones": [
  {"name": "root"},
  {"name": "arm", "parent": "root", "x": 100, "rotation": 90, "length": 50},
  {"name": "hand", "parent": "arm", "x": 50, "scaleX": 2},
  {"name": "mover", "parent": "root"}
 ],
 "slots": [
  {"name": "bodySlot", "bone": "arm", "attachment": "body"},
  {"name": "handSlot", "bone": "hand", "attachment": "hand", "color": "ff8000ff"},
  {"name": "moverSlot", "bone": "mover", "attachment": "gem"},
  {"name": "emptySlot", "bone": "root"}
 ],
 "skins": [{"name": "default", "attachments": {
  "bodySlot": {"body": {"width": 10, "height": 10}},
  "handSlot": {"hand": {"width": 10, "height": 4}, "other": {"path": "body", "width": 10, "height": 10}},
  "moverSlot": {"gem": {"width": 8, "height": 8}}
 }}],
 "animations": {
  "turn": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.8, "angle": 90}]}},
           "slots": {"bodySlot": {"color": [{"time": 1.0, "color": "ffffffff"}]}}},
  "linear": {"bones": {"mover": {"translate": [{"x": 0}, {"time": 1, "x": 100}]}}},
  "stepped": {"bones": {"mover": {"translate": [{"x": 0, "curve": "stepped"}, {"time": 1, "x": 100}]}}},
  "bezier": {"bones": {"mover": {"translate": [{"x": 0, "curve": [0.42, 0, 0.58, 1]}, {"time": 1, "x": 100}]}}},
  "bezier38": {"bones": {"mover": {"translate": [{"x": 0, "curve": 0.42, "c3": 0.58}, {"time": 1, "x": 100}]}}},
  "straight": {"bones": {"mover": {"translate": [{"x": 0, "curve": [0.3333333, 0.3333333, 0.6666667, 0.6666667]}, {"time": 1, "x": 100}]}}},
  "short": {"bones": {"mover": {"scale": [{"time": 0.5, "x": 2, "y": 2}]}}},
  "fade": {"slots": {"handSlot": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.5, "color": "ffffff00"}]},
                     "bodySlot": {"attachment": [{"time": 0, "name": null}, {"time": 0.5, "name": "body"}]}}},
  "swap": {"slots": {"handSlot": {"attachment": [{"time": 0.25, "name": "other"}]}}},
  "nothing": {}
 }
})";

// Writes the shared files anew for each test, so a test may delete or replace one without touching
// the others. The recorder is a member and outlives the driver, since the Director holds only its
// address.
class SkeletonTest : public fxtest::FxFixture {
protected:
    void SetUp() override {
        FxFixture::SetUp();
        writeBytes("sk.png", fxtest::tinyPng(64, 32, 255, 255, 255, 255));
        writeBytes("sk2.png", fxtest::tinyPng(32, 32, 255, 255, 255, 255));
        write("sk.atlas", kAtlas);
        write("sk.json", kSkeleton);
        driver_ = std::make_unique<HeadlessDriver>();
        Director::get().setRenderer(&rec_);
        scene_ = Scene::create();
        Director::get().runWithScene(scene_);
        driver_->frames(1);
    }
    void TearDown() override {
        scene_ = nullptr;
        driver_.reset();
        FxFixture::TearDown();
    }
    // The scale goes to the loader, not to the node's own transform, so it acts on the skeleton's
    // lengths as they are read.
    Ref<SkeletonNode> load(float scale = 1.f) {
        Ref<SkeletonNode> s = SkeletonNode::create("sk.json", "sk.atlas", scale);
        scene_->addChild(s);
        return s;
    }
    // Draws straight through the Director without stepping the driver, so animation time stands
    // still and a test can draw twice at the same moment. The list is cleared first to hold this
    // draw alone.
    std::vector<fxtest::RecordingRenderer::Quad> drawn() {
        rec_.quads.clear();
        Director::get().draw();
        return rec_.quads;
    }
    // The quad drawn with the given texture width and centre nearest to nothing in particular:
    // each test slot shows a different page or region size, so sizes tell them apart.
    static float width(const fxtest::RecordingRenderer::Quad& q) {
        return std::max({q.v[0].pos.x, q.v[1].pos.x, q.v[2].pos.x, q.v[3].pos.x}) -
               std::min({q.v[0].pos.x, q.v[1].pos.x, q.v[2].pos.x, q.v[3].pos.x});
    }
    static float height(const fxtest::RecordingRenderer::Quad& q) {
        return std::max({q.v[0].pos.y, q.v[1].pos.y, q.v[2].pos.y, q.v[3].pos.y}) -
               std::min({q.v[0].pos.y, q.v[1].pos.y, q.v[2].pos.y, q.v[3].pos.y});
    }
    std::unique_ptr<HeadlessDriver> driver_;
    fxtest::RecordingRenderer rec_;
    Ref<Scene> scene_;
};

TEST_F(SkeletonTest, ParsesAtlasPagesAndRegions) {
    std::string why;
    auto a = fx::parseAtlas(reinterpret_cast<const uint8_t*>(kAtlas), std::strlen(kAtlas), why);
    ASSERT_TRUE(a) << why;
    // The blank line in the atlas text ends one page and starts the next, and a region refers to
    // its page by index, so gem has page 1.
    ASSERT_EQ(a->pages.size(), 2u);
    EXPECT_EQ(a->pages[1].name, "sk2.png");
    EXPECT_EQ(a->pages[0].width, 64);
    ASSERT_EQ(a->regions.size(), 3u);
    const fx::AtlasRegion* hand = a->find("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->rotate);
    EXPECT_EQ(hand->x, 20);
    // The width of a rotated region is the upright one from the file, 10, although it covers only
    // 4 pixels across on the page.
    EXPECT_EQ(hand->width, 10);
    const fx::AtlasRegion* gem = a->find("gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->page, 1);
    EXPECT_EQ(gem->origWidth, 8);
    EXPECT_EQ(gem->offsetX, 2);
    EXPECT_EQ(gem->index, 3);
}

TEST_F(SkeletonTest, BoneWorldTransformsPlaceTheAttachments) {
    auto s = load();
    ASSERT_TRUE(s->isLoaded());
    // The node's own position is added to every bone: the arm's 100 becomes 110 and its height 0
    // becomes 20.
    s->setPosition(10, 20);
    auto q = drawn();
    ASSERT_EQ(q.size(), 3u);  // draw order = slot order; the empty slot draws nothing
    // body on the arm: at the arm's origin (100, 0), turned a quarter (square, so 10 x 10).
    EXPECT_NEAR(q[0].centre().x, 110.f, 1e-3f);
    EXPECT_NEAR(q[0].centre().y, 20.f, 1e-3f);
    // hand: 50 along the arm, which points up; its own x axis (scaled 2) points up too.
    EXPECT_NEAR(q[1].centre().x, 110.f, 1e-3f);
    EXPECT_NEAR(q[1].centre().y, 70.f, 1e-3f);
    EXPECT_NEAR(height(q[1]), 20.f, 1e-3f);
    EXPECT_NEAR(width(q[1]), 4.f, 1e-3f);
    // slot colour ff8000ff reaches the vertices
    EXPECT_EQ(q[1].v[0].color.r, 255);
    // Hex 80 is 128 and must arrive as 128, with no loss on the way from text to colour to vertex.
    EXPECT_EQ(q[1].v[0].color.g, 128);
    EXPECT_EQ(q[1].v[0].color.b, 0);
    // gem: trimmed 4 x 4 inside an 8 x 8 original, offset (2, 2): centred where the box is.
    EXPECT_NEAR(q[2].centre().x, 10.f, 1e-3f);
    EXPECT_NEAR(q[2].centre().y, 20.f, 1e-3f);
    // The 8 x 8 box is centred on the bone and runs from -4 to 4. The trimmed part starts 2
    // further in and is 4 wide, so it covers -2 to 2 and keeps the bone as its centre.
    EXPECT_NEAR(width(q[2]), 4.f, 1e-3f);
}

TEST_F(SkeletonTest, RegionTextureCoordinatesFollowTheAtlas) {
    auto s = load();
    auto q = drawn();
    ASSERT_EQ(q.size(), 3u);
    // body: xy (2, 2) size 10 on a 64 x 32 page; lower-left corner shows the region's bottom-left.
    EXPECT_NEAR(q[0].v[0].uv.x, 2.f / 64.f, 1e-6f);
    // Page rows count downwards from the top, so the lower edge of the quad takes the larger v: 2
    // + 10 = 12 of 32 rows.
    EXPECT_NEAR(q[0].v[0].uv.y, 12.f / 32.f, 1e-6f);
    EXPECT_NEAR(q[0].v[2].uv.x, 12.f / 64.f, 1e-6f);
    EXPECT_NEAR(q[0].v[2].uv.y, 2.f / 32.f, 1e-6f);
    // hand lies rotated: it covers 4 x 10 page pixels and its lower-left is the page rect's lower-right.
    EXPECT_NEAR(q[1].v[0].uv.x, 24.f / 64.f, 1e-6f);
    EXPECT_NEAR(q[1].v[0].uv.y, 12.f / 32.f, 1e-6f);
    // The rotated hand covers columns 20 to 24 and rows 2 to 12 of the page. Corner 2 lies
    // opposite corner 0 and so takes the other end of both ranges, column 20 and row 2.
    EXPECT_NEAR(q[1].v[2].uv.x, 20.f / 64.f, 1e-6f);
    EXPECT_NEAR(q[1].v[2].uv.y, 2.f / 32.f, 1e-6f);
    EXPECT_NE(q[0].tex, q[2].tex);  // two pages, two textures
}

TEST_F(SkeletonTest, LoadingAtAScaleScalesLengthsAndSizes) {
    auto s = load(0.5f);
    auto q = drawn();
    ASSERT_EQ(q.size(), 3u);
    // At scale 0.5 the arm sits at 50 and the hand 25 along it.
    EXPECT_NEAR(q[1].centre().x, 50.f, 1e-3f);
    EXPECT_NEAR(q[1].centre().y, 25.f, 1e-3f);
    // The bone's own scaleX is a factor and not a length, so it stays 2: 10 x 0.5 x 2 = 10.
    // Scaling it too would give 5.
    EXPECT_NEAR(height(q[1]), 10.f, 1e-3f);
}

TEST_F(SkeletonTest, TimelineCurvesAtGivenTimes) {
    struct Case {
        const char* anim;
        double at;
        float lo, hi;  // where the mover's x must lie
    };
    // Each animation moves the bone's x from 0 to 100 in 1 s, so x reads as a percentage. Linear
    // at 2.0 s shows that the last value is held after the end, and stepped keeps 0 until the
    // second key is reached. The eased curve is slow at both ends, about 13 at 0.25 s and 87 at
    // 0.75 s, while "straight" has its control points on the diagonal and so must match linear.
    const Case cases[] = {
        {"linear", 0.25, 24.9f, 25.1f}, {"linear", 0.5, 49.9f, 50.1f},   {"linear", 2.0, 99.9f, 100.1f},
        {"stepped", 0.5, -0.1f, 0.1f},  {"stepped", 0.95, -0.1f, 0.1f},  {"stepped", 1.0, 99.9f, 100.1f},
        {"bezier", 0.5, 49.5f, 50.5f},  {"bezier", 0.25, 5.f, 20.f},     {"bezier", 0.75, 80.f, 95.f},
        {"bezier38", 0.25, 5.f, 20.f},  {"straight", 0.3, 29.5f, 30.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anim) + " at " + std::to_string(c.at));
        auto s = load();
        ASSERT_TRUE(s->setAnimation(0, c.anim, false));
        driver_->seconds(c.at);
        auto q = drawn();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_GE(q[2].centre().x, c.lo);
        EXPECT_LE(q[2].centre().x, c.hi);
        // The next pass loads a new node, and a node left in the scene would add its three quads
        // to the list.
        s->removeFromParent();
    }
    // The two bezier forms are the same curve.
    float x[2];
    int i = 0;
    for (const char* anim : {"bezier", "bezier38"}) {
        auto s = load();
        s->setAnimation(0, anim, false);
        driver_->seconds(0.3);
        x[i++] = drawn()[2].centre().x;
        s->removeFromParent();
    }
    // The 3.8 form gives only the first and third numbers, 0.42 and 0.58. It equals the
    // four-number form only if the missing second and fourth are taken as 0 and 1.
    EXPECT_FLOAT_EQ(x[0], x[1]);
}

TEST_F(SkeletonTest, RotateTimelineTurnsTheChildBones) {
    auto s = load();
    s->setAnimation(0, "turn", true);
    driver_->seconds(0.4);  // halfway: the arm is at 90 + 45 degrees
    auto q = drawn();
    // The timeline's angle is added to the arm's resting 90 degrees rather than replacing it. Half
    // of 90 is 45, so the arm points at 135 and the hand lies near (64.6, 35.4).
    const float r = 135.f * 0.017453292f;
    EXPECT_NEAR(q[1].centre().x, 100.f + 50.f * std::cos(r), 0.5f);
    EXPECT_NEAR(q[1].centre().y, 50.f * std::sin(r), 0.5f);
    // Looping: 1 s long (its colour key), so at 1.4 s it is again 0.4 s in.
    driver_->seconds(1.0);
    // The length must come from the colour key at 1.0 s, not from the last rotate key at 0.8 s. A
    // loop of 0.8 s would put the arm 0.6 s in, at 157.5 degrees, with the hand near x = 53.8.
    q = drawn();
    EXPECT_NEAR(q[1].centre().x, 100.f + 50.f * std::cos(r), 0.5f);
}

TEST_F(SkeletonTest, AnimationLengthIsTheLastKeyOfAnyTimeline) {
    auto s = load();
    EXPECT_FLOAT_EQ(s->animationDuration("turn"), 1.0f);
    EXPECT_FLOAT_EQ(s->animationDuration("linear"), 1.0f);
    // The only key lies at 0.5 s, and the length runs from 0 to that key, not between the first
    // and last keys.
    EXPECT_FLOAT_EQ(s->animationDuration("short"), 0.5f);
    EXPECT_FLOAT_EQ(s->animationDuration("fade"), 0.5f);
    EXPECT_FLOAT_EQ(s->animationDuration("nothing"), 0.f);
    // An unknown name gives 0 just as the empty animation does, so only hasAnimation() tells the
    // two apart.
    EXPECT_FLOAT_EQ(s->animationDuration("absent"), 0.f);
    EXPECT_TRUE(s->hasAnimation("swap"));
    EXPECT_FALSE(s->hasAnimation("absent"));
    EXPECT_EQ(s->animationNames().size(), 10u);
    // Both calls must refuse an unknown name by returning false, so a caller can notice a misspelt
    // one.
    EXPECT_FALSE(s->setAnimation(0, "absent", true));
    EXPECT_FALSE(s->addAnimation(0, "absent", true));
}

TEST_F(SkeletonTest, QueuedAnimationsStartWhenTheOneBeforeEnds) {
    auto s = load();
    // linear (1 s) then short (0.5 s) after a 0.25 s delay, then turn right when short ends.
    s->setAnimation(0, "linear", false);
    // The delay counts from the end of the animation before it: short starts at 1 + 0.25 = 1.25 s
    // and turn at 1.25 + 0.5 = 1.75 s. During the gap linear remains the current one.
    s->addAnimation(0, "short", false, 0.25f);
    s->addAnimation(0, "turn", true);
    struct Check {
        double until;
        const char* expected;
    };
    // Check times keep at least 0.03 s away from a switch, more than one frame of 1/60 s, so a
    // switch that comes a frame late does not upset them.
    const Check checks[] = {{1.2, "linear"}, {1.3, "short"}, {1.72, "short"}, {1.8, "turn"}, {5.0, "turn"}};
    for (const Check& c : checks) {
        SCOPED_TRACE(c.until);
        // The small 1e-9 keeps rounding in the summed frame times from costing an extra frame.
        driver_->runUntil([&] { return driver_->time() >= c.until - 1e-9; }, 10.0);
        EXPECT_EQ(s->currentAnimation(0), c.expected);
    }
}

TEST_F(SkeletonTest, QueueAfterALoopWaitsForTheEndOfTheCurrentLoop) {
    auto s = load();
    s->setAnimation(0, "linear", true);
    // At 2.5 s the loop is halfway through its third round, so short must wait until about 3 s.
    // Waiting a full length from the moment it was added would make it 3.5 s and fail the second
    // check.
    driver_->seconds(2.5);
    s->addAnimation(0, "short", true);
    driver_->runUntil([&] { return driver_->time() >= 2.95; }, 10.0);
    EXPECT_EQ(s->currentAnimation(0), "linear");
    driver_->runUntil([&] { return driver_->time() >= 3.05; }, 10.0);
    EXPECT_EQ(s->currentAnimation(0), "short");

    // On an empty track, an added animation waits for its delay alone.
    s->addAnimation(1, "nothing", false, 0.5f);
    EXPECT_EQ(s->currentAnimation(1), "");
    driver_->seconds(0.55);
    EXPECT_EQ(s->currentAnimation(1), "nothing");
    // setAnimation drops what was queued.
    s->addAnimation(0, "turn", false);
    s->setAnimation(0, "linear", false);
    // Linear ends after 1 s and turn would have followed it had it still been queued. After 3 s
    // linear is still current, so a finished animation without a loop also stays on its track.
    driver_->seconds(3.0);
    EXPECT_EQ(s->currentAnimation(0), "linear");
}

TEST_F(SkeletonTest, SlotAlphaZeroHidesItsAttachment) {
    auto s = load();
    ASSERT_TRUE(s->hasSlot("handSlot"));
    EXPECT_FALSE(s->setSlotColor("noSuchSlot", Color4F{1, 1, 1, 0}));
    ASSERT_TRUE(s->setSlotColor("handSlot", Color4F{1, 1, 1, 0}));
    EXPECT_EQ(s->getSlotColor("handSlot").a, 0.f);
    // No animation is playing, and the frames show that a colour set by hand is not put back to
    // the setup colour by the update.
    driver_->frames(2);
    auto q = drawn();
    // A slot with alpha 0 yields no quad at all, not a clear one, so the gem moves up to index 1.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[1].centre().x, 0.f, 1e-3f);  // the gem; the hand is gone
    ASSERT_TRUE(s->setSlotColor("handSlot", Color4F{0.5f, 1, 1, 1}));
    q = drawn();
    ASSERT_EQ(q.size(), 3u);
    // Half of 255 is 127.5 and the fraction is dropped, hence 127 and not 128.
    EXPECT_EQ(q[1].v[0].color.r, 127);
    // A node opacity of 0 hides everything.
    s->setOpacity(0);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(SkeletonTest, SlotColourAndAttachmentTimelines) {
    auto s = load();
    s->setAnimation(0, "fade", false);
    // One frame is needed for the timeline's key at time 0 to act on the slot, since drawn() alone
    // does not move the animation.
    driver_->frames(1);
    auto q = drawn();
    ASSERT_EQ(q.size(), 2u);  // body switched off at time 0
    driver_->seconds(0.25);   // 16 frames in
    // One frame and then 15 more make 16, or 0.267 s of the 0.5 s fade, which leaves an alpha of
    // about 0.467.
    EXPECT_NEAR(s->getSlotColor("handSlot").a, 1.0 - (16.0 / 60.0) / 0.5, 1e-3);
    // Another 18 frames bring the time to about 0.567 s, past both keys at 0.5 s. Two quads are
    // drawn again, but now they are body and gem, and the x of 100 in the first proves it.
    driver_->seconds(0.3);
    q = drawn();
    ASSERT_EQ(q.size(), 2u);  // body back, hand faded out
    EXPECT_NEAR(q[0].centre().x, 100.f, 1e-3f);

    // The fade left the hand at alpha 0, and swap has no colour timeline to bring it back. Without
    // this line the exchanged attachment would not be drawn.
    s->setSlotColor("handSlot", Color4F{1, 1, 1, 1});
    s->setAnimation(0, "swap", false);
    driver_->seconds(0.3);
    q = drawn();
    ASSERT_EQ(q.size(), 3u);
    // The attachment "other" takes its picture from the region body through its path, while its
    // place and scale still come from the hand bone.
    EXPECT_NEAR(height(q[1]), 20.f, 1e-3f);  // "other" is 10 x 10, doubled along the hand
    EXPECT_NEAR(width(q[1]), 10.f, 1e-3f);
}

TEST_F(SkeletonTest, OlderSkinObjectFormLoads) {
    std::string json = kSkeleton;
    // Rewrites the skins part of the JSON text from a list of named skins into an object keyed by
    // skin name. This leans on the exact spelling and spacing of kSkeleton, so a change of layout
    // there must be matched here.
    const size_t at = json.find("\"skins\": [");
    const size_t end = json.find("}}],", at);
    // One check covers both searches: if the start is not found, the second search begins past the
    // end of the text and finds nothing either.
    ASSERT_NE(end, std::string::npos);
    std::string skins = json.substr(at, end + 4 - at);
    // The text searched for is 16 characters long and the offset is 15, so inner still begins with
    // the opening brace of the attachments object.
    std::string inner = skins.substr(skins.find("\"attachments\": {") + 15);
    inner = inner.substr(0, inner.size() - 3);  // drop "}]," leaving the attachments object
    json.replace(at, end + 4 - at, "\"skins\": {\"default\": " + inner + "},");
    write("old.json", json);
    auto s = SkeletonNode::create("old.json", "sk.atlas");
    scene_->addChild(s);
    ASSERT_TRUE(s->isLoaded()) << (logs_.empty() ? "" : logs_.back());
    EXPECT_EQ(drawn().size(), 3u);
}

TEST_F(SkeletonTest, BrokenFilesGiveAnEmptyNodeAndAReport) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // The files fail at different depths: broken text, bones that are not a list, a parent or slot
    // bone that is not defined, 200 nested brackets, and a top level that is no object.
    const std::vector<std::pair<std::string, std::string>> jsons = {
        {"truncated.json", std::string(kSkeleton).substr(0, 300)},
        {"nobones.json", R"({"bones": {}, "slots": []})"},
        {"orphan.json", R"({"bones": [{"name": "a", "parent": "ghost"}]})"},
        {"noslotbone.json", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})"},
        {"deep.json", deep},
        {"array.json", "[1, 2, 3]"},
    };
    for (const auto& [name, text] : jsons) write(name, text);
    write("huge.atlas", "p.png\nsize: 100000,100000\n");
    write("junk.atlas", "p.png\nsize: 64,64\nr\n  xy: a, b\n");
    write("noatlas.atlas", "");
    struct Case {
        std::string json, atlas, reported;
    };
    // Each case names the file that must be reported. One of the two is always good here, so the
    // report has to name the right half of the pair.
    std::vector<Case> cases = {{"missing.json", "sk.atlas", "missing.json"},
                               {"sk.json", "missing.atlas", "missing.atlas"},
                               {"sk.json", "huge.atlas", "huge.atlas"},
                               {"sk.json", "junk.atlas", "junk.atlas"},
                               {"sk.json", "noatlas.atlas", "noatlas.atlas"}};
    for (const auto& j : jsons) cases.push_back({j.first, "sk.atlas", j.first});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json + " + " + c.atlas);
        logs_.clear();
        auto s = SkeletonNode::create(c.json, c.atlas);
        scene_->addChild(s);
        EXPECT_FALSE(s->isLoaded());
        // Exactly one message is allowed, so a failed load must not be followed by further reports
        // about the same node.
        EXPECT_EQ(logs_.size(), 1u);
        EXPECT_TRUE(assetErrorFor(c.reported));
        // An empty node must stay usable: calls on it return false, and frames and draws pass
        // without a quad.
        EXPECT_FALSE(s->setAnimation(0, "turn", true));
        EXPECT_FALSE(s->setSlotColor("handSlot", Color4F{}));
        driver_->frames(2);
        EXPECT_TRUE(drawn().empty());
        s->removeFromParent();
    }
}

TEST_F(SkeletonTest, MissingPageImageLeavesBonesButDrawsNothing) {
    // The image is removed before the load, while the atlas still lists its page. The skeleton
    // counts as loaded, the file is reported, and body and hand still draw from the first page.
    std::filesystem::remove(dir_ / "sk2.png");
    auto s = load();
    EXPECT_TRUE(s->isLoaded());
    EXPECT_TRUE(assetErrorFor("sk2.png"));
    EXPECT_EQ(drawn().size(), 2u);  // the gem's page is gone
}

}  // namespace
