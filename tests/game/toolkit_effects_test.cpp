// The toolkit's effects: reward burst, hand-placed particles and the slide in and out of props.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/random.h"
#include "eng/scene.h"
#include "shell/globals.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

// Positions are floats; end points are compared to within a hundredth of a unit.
void expectAt(eng::Vec2 actual, eng::Vec2 expected) {
    // Each axis is checked apart, so a failure shows which one is off: 300.005 passes for 300,
    // 300.02 does not.
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

// Gives each test an empty layer inside a running scene, because the delays and slides under test
// advance only as the driver runs frames.
class EffectsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The fixture holds its own reference beside the scene's, so the raw pointers from
        // layer.get() stay valid for the whole test body.
        layer = eng::Layer::create();
        eng::Director::get().runWithScene(eng::wrapInScene(layer.get()));
        driver->frames(1);
        // Whatever the scene's start put in the trace is dropped, so a test's sound lists begin
        // empty.
        clearTrace();
    }
    // Gives null both for no particle system and for several, so a non-null result proves there is
    // exactly one.
    eng::ParticleSystem* onlyParticles() {
        eng::ParticleSystem* found = nullptr;
        int count = 0;
        for (const auto& c : layer->getChildren()) {
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(c.get())) {
                found = p;
                ++count;
            }
        }
        return count == 1 ? found : nullptr;
    }
    eng::Ref<eng::Layer> layer;
};

TEST_F(EffectsTest, CompletionBurstPlaysOneOrTwoSoundsFromTheSharedGenerator) {
    // Both rounds use the same seed, so asking for a voice may add a second sound but must not
    // change the particle or the first sound.
    for (const bool voice : {false, true}) {
        SCOPED_TRACE(voice);
        layer->removeAllChildren();
        clearTrace();
        // The draws, in order: particle 1..2, sound 1..12, voice 1..15.
        eng::Random::shared().seed(77);
        const int k = eng::Random::shared().intIn(1, 2);
        const int m = eng::Random::shared().intIn(1, 12);
        // Drawn in the silent round too, where it goes unused; as the last draw it cannot shift k
        // or m.
        const int v = eng::Random::shared().intIn(1, 15);
        // Seeding again rewinds the generator, so PlayCompPar meets the numbers just read. This
        // holds only while it makes the same draws, with the same ranges, in the same order; an
        // extra draw ahead of them would break the match.
        eng::Random::shared().seed(77);

        Gen.PlayCompPar(layer.get(), {300, 600}, voice);

        eng::ParticleSystem* burst = onlyParticles();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->getFile(), "EventParticle" + std::to_string(k) + ".plist");
        EXPECT_EQ(burst->getLocalZOrder(), 50);
        EXPECT_EQ(burst->getPosition(), eng::Vec2(300, 600));

        std::vector<std::string> expected = {"EventCompleteSFX" + std::to_string(m) + ".mp3"};
        if (voice) expected.push_back("vac_snd_" + std::to_string(v) + ".mp3");
        EXPECT_EQ(soundsPlayed(), expected);
        for (const auto& e : events("sound")) {
            // The fallbacks, true here and -1 below, are failing values, so an entry that lacks
            // the field cannot pass.
            EXPECT_EQ(e.value("loop", true), false);
            EXPECT_DOUBLE_EQ(e.value("volume", -1.0), 1.0);
        }
    }
}

TEST_F(EffectsTest, CompletionBurstCoversEveryFileAndIsSilentWithSoundOff) {
    // With the volume at zero the sounds are still traced, so the loop below can check their
    // silence and gather their names as well.
    MUSIC = 0.f;
    // One slot more than the highest number, so file numbers index directly; slot 0 stays unused
    // and the counts at the end skip it.
    std::vector<bool> seenSfx(13), seenVoice(16), seenParticle(3);
    // With even draws, one given voice out of 15 is missed in all 400 calls with a chance of
    // (14/15)^400, about 1e-12, so the coverage check does not depend on a lucky seed.
    for (int i = 0; i < 400; ++i) Gen.PlayCompPar(layer.get(), {0, 0}, true);
    for (const auto& c : layer->getChildren()) {
        const std::string f = static_cast<eng::ParticleSystem*>(c.get())->getFile();
        const int n = f == "EventParticle1.plist" ? 1 : f == "EventParticle2.plist" ? 2 : 0;
        ASSERT_NE(n, 0) << f;
        seenParticle[static_cast<size_t>(n)] = true;
    }
    for (const auto& e : events("sound")) {
        EXPECT_DOUBLE_EQ(e.value("volume", -1.0), 0.0);
        const std::string f = e.value("file", "");
        int n = 0;
        if (std::sscanf(f.c_str(), "EventCompleteSFX%d.mp3", &n) == 1) {
            // The range is asserted before n is used as an index, so an unexpected number stops
            // the test instead of writing outside the vector.
            ASSERT_TRUE(n >= 1 && n <= 12) << f;
            seenSfx[static_cast<size_t>(n)] = true;
        } else if (std::sscanf(f.c_str(), "vac_snd_%d.mp3", &n) == 1) {
            ASSERT_TRUE(n >= 1 && n <= 15) << f;
            seenVoice[static_cast<size_t>(n)] = true;
        } else {
            ADD_FAILURE() << f;
        }
    }
    EXPECT_EQ(std::count(seenParticle.begin() + 1, seenParticle.end(), true), 2);
    EXPECT_EQ(std::count(seenSfx.begin() + 1, seenSfx.end(), true), 12);
    EXPECT_EQ(std::count(seenVoice.begin() + 1, seenVoice.end(), true), 15);
}

TEST_F(EffectsTest, HandPlacedParticles) {
    struct Case {
        bool relative;
        eng::ParticlePositionType type;
    };
    for (const Case c :
         {Case{true, eng::ParticlePositionType::Relative}, Case{false, eng::ParticlePositionType::Free}}) {
        // Without this, the tag lookup in the second round could find the first round's particles,
        // which carry the same 369.
        layer->removeAllChildren();
        eng::ParticleSystem* p =
            Gen.PlayParAny(layer.get(), "V1BathFlowerPar.plist", {120, 240}, c.relative, 12, 2.5f, 45);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParent(), layer.get());
        EXPECT_EQ(p->getFile(), "V1BathFlowerPar.plist");
        EXPECT_EQ(p->getPosition(), eng::Vec2(120, 240));
        EXPECT_EQ(p->getLocalZOrder(), 12);
        EXPECT_EQ(p->getDuration(), 2.5f);
        EXPECT_EQ(p->getRotation(), 45.f);
        EXPECT_EQ(p->getTag(), 369);
        EXPECT_EQ(p->getPositionType(), c.type);
        EXPECT_EQ(layer->getChildByTag(369), p);  // callers find it again by the tag
    }
    // A duration of -1 must arrive unchanged, not clamped to zero.
    eng::ParticleSystem* forever =
        Gen.PlayParAny(layer.get(), "V1BathFlowerPar.plist", {}, false, 0, -1.f, 0);
    EXPECT_EQ(forever->getDuration(), -1.f);
    EXPECT_EQ(Gen.PlayParAny(nullptr, "V1BathFlowerPar.plist", {}, false, 0, 1.f, 0), nullptr);
}

struct EntryCase {
    int direction;
    eng::Vec2 start;  // with ToolPosI5 = 120 and target (300, 400); the node starts at (5, 6)
};

class EntryTest : public EffectsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTest, StartsBeyondTheEdgeAndEndsOnTheTarget) {
    const EntryCase c = GetParam();
    // Set before the effect is called, since the starting points beyond the edge depend on this
    // global.
    ToolPosI5 = 120;
    eng::Sprite* prop = Gen.GetSprite(layer.get(), 1.f, "Indication.png", {5, 6});
    Gen.ObjEntryEffect(prop, {300, 400}, c.direction, 0.5f, 0.2f, false);
    // No frame has run yet: the call itself moves the prop to its start, so it is not drawn at its
    // old place first.
    EXPECT_EQ(prop->getPosition(), c.start);
    driver->frames(10);  // still in the pause
    EXPECT_EQ(prop->getPosition(), c.start);
    // Ten frames and 0.6 s make about 0.77 s, past the 0.2 s pause plus the 0.5 s slide.
    driver->seconds(0.5 + 0.1);
    expectAt(prop->getPosition(), {300, 400});
    EXPECT_TRUE(soundsPlayed().empty());
}

// Directions 1 and 2 shift only x and keep the target's y of 400; 3 and 4 shift only y and keep x
// at 300. The unknown 0 and 7 leave the prop at (5, 6), from where it still slides to the target.
INSTANTIATE_TEST_SUITE_P(Directions, EntryTest,
                         ::testing::Values(EntryCase{1, {-1120, 400}}, EntryCase{2, {2120, 400}},
                                           EntryCase{3, {300, 2120}}, EntryCase{4, {300, -1120}},
                                           EntryCase{0, {5, 6}}, EntryCase{7, {5, 6}}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             // googletest needs unique names made of letters, digits and
                             // underscores, so a repeated or negative direction would not work
                             // here.
                             return "Direction" + std::to_string(info.param.direction);
                         });

TEST_F(EffectsTest, EntryMovesWithABackEaseAndItsSoundComesAfterTheDelay) {
    ToolPosI5 = 120;
    eng::Sprite* prop = Gen.GetSprite(layer.get(), 1.f, "Indication.png");
    const double t0 = driver->time();
    Gen.ObjEntryEffect(prop, {300, 400}, 3, 1.0f, 0.5f, true);
    // The prop already stands at its start, y = 2120, so highest can exceed that only if the move
    // first goes further out.
    float highest = prop->getPositionY(), lowest = highest;
    // Sampled frame by frame to catch both extremes, until just after the 0.5 s delay and 1 s move
    // are over.
    while (driver->time() - t0 < 1.6) {
        driver->frames(1);
        highest = std::max(highest, prop->getPositionY());
        lowest = std::min(lowest, prop->getPositionY());
    }
    // The back ease pulls back first and overshoots at the end.
    EXPECT_GT(highest, 2120.f);
    EXPECT_LT(lowest, 400.f);
    expectAt(prop->getPosition(), {300, 400});

    const auto sounds = events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].value("file", ""), "entry_sfx.mp3");
    EXPECT_EQ(sounds[0].value("loop", true), false);
    const double at = sounds[0].value("t", -1.0) - t0;
    EXPECT_GE(at, 0.5 - 1e-6);
    // The delay can only end on a frame, so the sound may come up to one frame late; 1e-6 absorbs
    // rounding.
    EXPECT_LE(at, 0.5 + 1.0 / 60.0 + 1e-6);
}

TEST_F(EffectsTest, ExitEndsBeyondTheEdgeFromTheCurrentPosition) {
    ToolPosI5 = 120;
    struct Case {
        int direction;
        eng::Vec2 end;
    };
    // The axis across the movement keeps its value from (150, 250). Unlike an entry, an exit with
    // an unknown direction does not keep the prop's place: 0 and 9 send it to the origin.
    const Case cases[] = {{1, {-1120, 250}}, {2, {2120, 250}}, {3, {150, 2120}},
                          {4, {150, -1120}}, {0, {0, 0}},      {9, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Each round must hear its own single exit sound, not those of the rounds before.
        clearTrace();
        eng::Sprite* prop = Gen.GetSprite(layer.get(), 1.f, "Indication.png", {150, 250});
        Gen.ObjExitEffect(prop, c.direction, 0.4f, 0.1f, true);
        EXPECT_EQ(prop->getPosition(), eng::Vec2(150, 250));  // it leaves from where it is
        driver->seconds(0.6);
        expectAt(prop->getPosition(), c.end);
        EXPECT_TRUE(prop->isVisible());  // not hidden or removed afterwards
        EXPECT_EQ(prop->getParent(), layer.get());
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"exit_sfx.mp3"});
    }
    // Null nodes must be tolerated even with the sound asked for; the check is simply that both
    // calls return.
    Gen.ObjExitEffect(nullptr, 1, 1.f, 0.f, true);
    Gen.ObjEntryEffect(nullptr, {}, 1, 1.f, 0.f, true);
}

}  // namespace
