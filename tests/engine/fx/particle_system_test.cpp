/*
 * Drives particle emitters through a headless engine and checks how they are read from file,
 * timed, placed and drawn. A test writes a plist into the fixture's folder, loads it as an emitter
 * under the running scene, and steps simulated time with the driver. Results are then read from
 * the emitter itself or from the quads caught by a recording renderer. Expected counts follow from
 * one rule: the emission rate is the particle maximum divided by the life, both as loaded. The
 * driver, renderer and scene are shared through the fixture and set up before each test body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/node_internals.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/scene.h"
#include "fx/particle_config.h"
#include "fx_fixture.h"

using namespace eng;
using fxtest::plist;

namespace {

// A still emitter: particles sit where they are born, so positions show the positioning mode.
std::vector<std::pair<std::string, std::string>> stillEmitter(int maxParticles, double life,
                                                              double duration) {
    // The order of these entries matters, because tests replace some by index: 3 is the emitter
    // type and 5 the speed. A new key belongs at the end, or those tests would overwrite the wrong
    // entry.
    return {{"maxParticles", std::to_string(maxParticles)},
            {"particleLifespan", std::to_string(life)},
            {"duration", std::to_string(duration)},
            {"emitterType", "0"},
            {"angle", "0"},
            {"speed", "0"},
            {"startParticleSize", "8"},
            {"finishParticleSize", "-1"},
            {"startColorAlpha", "1"},
            {"finishColorAlpha", "1"}};
}

class ParticleTest : public fxtest::FxFixture {
protected:
    void SetUp() override {
        FxFixture::SetUp();
        driver_ = std::make_unique<HeadlessDriver>();
        // Set before the first frame, so that whatever the scene draws ends up in rec_ as quads.
        Director::get().setRenderer(&rec_);
        scene_ = Scene::create();
        Director::get().runWithScene(scene_);
        // Steps once with an empty scene, so a test's own timing starts from a scene that has
        // already run.
        driver_->frames(1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the scene reference goes first, then the driver, then the base
        // fixture. Left to the destructors, rec_ would go before driver_, since members are
        // destroyed in reverse order of declaration.
        scene_ = nullptr;
        driver_.reset();
        FxFixture::TearDown();
    }
    // Adds the emitter to the given parent, or to the scene when there is none. The returned
    // reference keeps it usable after removeFromParent. A file that cannot be read still gives an
    // emitter object, which the bad-file test relies on.
    Ref<ParticleSystem> load(const std::string& name, Node* parent = nullptr) {
        Ref<ParticleSystem> ps = ParticleSystem::create(name);
        (parent ? parent : scene_.get())->addChild(ps);
        return ps;
    }
    // Quads drawn by the next frame.
    std::vector<fxtest::RecordingRenderer::Quad> drawnNextFrame() {
        // Clearing first leaves just the quads of the one frame stepped here. That frame also
        // moves time on, and it covers the whole scene, not a single emitter.
        rec_.quads.clear();
        driver_->frames(1);
        return rec_.quads;
    }
    std::unique_ptr<HeadlessDriver> driver_;
    fxtest::RecordingRenderer rec_;
    Ref<Scene> scene_;
};

TEST_F(ParticleTest, ReadsGravityAndRadiusModes) {
    const std::string gravity = plist({{"maxParticles", "120"},
                                       {"particleLifespan", "1.5"},
                                       {"particleLifespanVariance", "0.25"},
                                       {"duration", "-1"},
                                       {"emitterType", "0"},
                                       {"angle", "90"},
                                       {"angleVariance", "10"},
                                       {"speed", "200"},
                                       {"gravityx", "3"},
                                       {"gravityy", "-400"},
                                       {"radialAcceleration", "5"},
                                       {"tangentialAccelVariance", "7"},
                                       {"sourcePositionVariancex", "12"},
                                       {"startParticleSize", "30"},
                                       {"finishParticleSize", "-1"},
                                       {"startColorRed", "0.5"},
                                       {"finishColorVarianceAlpha", "0.25"},
                                       {"blendFuncDestination", "1"},
                                       {"textureFileName", "dot.png"}});
    const std::string radius = plist({{"maxParticles", "50"},
                                      {"particleLifespan", "2"},
                                      {"emitterType", "1"},
                                      {"maxRadius", "200"},
                                      {"maxRadiusVariance", "20"},
                                      {"minRadius", "10"},
                                      {"rotatePerSecond", "90"},
                                      {"rotatePerSecondVariance", "30"},
                                      {"duration", "0.5"}});
    std::string why;
    // The parser takes raw bytes with a length. A failed parse tests false, and the reason in
    // `why` is then printed by the assertion.
    auto g = fx::parseParticleConfig(reinterpret_cast<const uint8_t*>(gravity.data()), gravity.size(), why);
    ASSERT_TRUE(g) << why;
    EXPECT_EQ(g->maxParticles, 120);
    EXPECT_FLOAT_EQ(g->life, 1.5f);
    EXPECT_FLOAT_EQ(g->lifeVar, 0.25f);
    // The parser passes -1 on as it stands, for the duration here and the end size below. What it
    // means is left to the emitter, which keeps emitting with such a duration.
    EXPECT_EQ(g->duration, -1.f);
    EXPECT_EQ(g->emitterType, 0);
    EXPECT_FLOAT_EQ(g->gravity.y, -400.f);
    EXPECT_FLOAT_EQ(g->gravity.x, 3.f);
    EXPECT_FLOAT_EQ(g->tangentialAccelVar, 7.f);
    EXPECT_FLOAT_EQ(g->posVar.x, 12.f);
    EXPECT_EQ(g->endSize, -1.f);
    EXPECT_FLOAT_EQ(g->startColor.r, 0.5f);
    EXPECT_FLOAT_EQ(g->startColor.g, 1.f);  // absent keys keep their defaults
    EXPECT_FLOAT_EQ(g->endColorVar.a, 0.25f);
    EXPECT_EQ(g->blendDst, 1);
    EXPECT_EQ(g->textureFileName, "dot.png");

    auto r = fx::parseParticleConfig(reinterpret_cast<const uint8_t*>(radius.data()), radius.size(), why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->emitterType, 1);
    EXPECT_FLOAT_EQ(r->maxRadius, 200.f);
    EXPECT_FLOAT_EQ(r->maxRadiusVar, 20.f);
    EXPECT_FLOAT_EQ(r->minRadius, 10.f);
    EXPECT_FLOAT_EQ(r->rotatePerSecond, 90.f);
    EXPECT_FLOAT_EQ(r->duration, 0.5f);
}

TEST_F(ParticleTest, RadiusModeCirclesInwardsFromMaxRadius) {
    auto kv = stillEmitter(1, 10, -1);
    kv[3] = {"emitterType", "1"};
    kv.push_back({"maxRadius", "100"});
    kv.push_back({"minRadius", "100"});
    // The list already holds an angle of 0 from stillEmitter, so this test needs the later of two
    // equal keys to win. With 0 the particle would sit on the opposite side, at x = 300.
    kv.push_back({"angle", "180"});  // at angle 180 the particle starts on the +x side
    kv.push_back({"rotatePerSecond", "0"});
    write("r.plist", plist(kv));
    auto ps = load("r.plist");
    ps->setPosition(400, 400);
    // One particle per 10 seconds of life is a rate of 0.1 a second, so the first is born at about
    // 10 s. With equal radii and no rotation it stays 100 units from the emitter: 400 + 100 = 500.
    driver_->seconds(10.5);
    auto q = drawnNextFrame();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].centre().x, 500.f, 0.5f);
    EXPECT_NEAR(q[0].centre().y, 400.f, 0.5f);
}

TEST_F(ParticleTest, EmbeddedTextureIsUnpackedFromGzipOrZlib) {
    const auto png = fxtest::tinyPng(4, 2, 255, 0, 0, 255);
    // compressBound gives the worst-case size for the buffer; compress then stores the real length
    // in zlen, and the resize cuts off the unused tail.
    uLongf zlen = compressBound(uLong(png.size()));
    std::vector<uint8_t> zlib(zlen);
    compress(zlib.data(), &zlen, png.data(), uLong(png.size()));
    zlib.resize(zlen);
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {{"gzip", fxtest::gzipBytes(png)},
                                                                             {"zlib", zlib}};
    for (const auto& [label, packed] : cases) {
        SCOPED_TRACE(label);
        auto kv = stillEmitter(10, 1, -1);
        kv.push_back({"textureFileName", label + ".png"});  // not on disk: the embedded copy is used
        kv.push_back({"textureImageData", fxtest::base64(packed)});
        write(label + ".plist", plist(kv));
        auto ps = load(label + ".plist");
        ASSERT_NE(ps->getTexture(), nullptr);
        EXPECT_EQ(ps->getTexture()->width(), 4);
        EXPECT_EQ(ps->getTexture()->height(), 2);
        EXPECT_EQ(ps->getTexture()->pixels()[0], 255);
        // Not finding the named file is no error when the embedded data supplies the image.
        EXPECT_FALSE(assetErrorFor(label + ".png"));
    }
}

TEST_F(ParticleTest, ImagesMadeInMemoryAreMadeAgainOnceLetGo) {
    // The window lets an image's pixels go once on the GPU; these have no file to decode from.
    auto embedded = stillEmitter(10, 1, -1);
    embedded.push_back({"textureFileName", "dot.png"});
    embedded.push_back(
        {"textureImageData", fxtest::base64(fxtest::gzipBytes(fxtest::tinyPng(4, 2, 9, 200, 30, 128)))});
    write("embedded.plist", plist(embedded));
    auto missing = stillEmitter(10, 1, -1);
    missing.push_back({"textureFileName", "nowhere.png"});  // the soft dot stands in
    write("missing.plist", plist(missing));
    for (const char* file : {"embedded.plist", "missing.plist"}) {
        SCOPED_TRACE(file);
        auto ps = load(file);
        driver_->seconds(0.5);
        const auto q = drawnNextFrame();  // what the renderer is given to upload
        ASSERT_FALSE(q.empty());
        auto* t = const_cast<eng::Texture*>(q[0].tex);
        ASSERT_NE(t, nullptr);
        // Must be a copy taken before the drop. The later call to pixels() has to rebuild the
        // data, and a reference would only compare the texture with itself.
        const std::vector<uint8_t> want = t->pixels();
        t->dropPixels();
        EXPECT_TRUE(t->pixelsDropped());
        EXPECT_EQ(t->pixels(), want);
    }
}

TEST_F(ParticleTest, EmitsMaxOverLifePerSecondAndCapsAtMax) {
    write("e.plist", plist(stillEmitter(60, 2, -1)));  // 30 a second
    auto ps = load("e.plist");
    driver_->seconds(1.0);
    // One particle of slack allows for a birth falling just before or after the last frame step.
    EXPECT_NEAR(double(ps->particleCount()), 30.0, 1.0);
    driver_->seconds(1.0);
    EXPECT_NEAR(double(ps->particleCount()), 60.0, 1.0);
    driver_->seconds(5.0);
    EXPECT_LE(ps->particleCount(), 60u);
    // At the cap a death and the birth that replaces it need not fall in the same frame, so 59 is
    // accepted as well as 60.
    EXPECT_GE(ps->particleCount(), 59u);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(ParticleTest, FiniteDurationStopsEmittingAndThenCostsNothing) {
    write("d.plist", plist(stillEmitter(60, 1, 0.5)));  // 60 a second for half a second
    auto ps = load("d.plist");
    driver_->seconds(0.5);
    EXPECT_FALSE(ps->isActive());
    EXPECT_NEAR(double(ps->particleCount()), 30.0, 1.0);
    // Emission has ended, but the emitter must stay in the frame loop while particles live, or
    // they would never age and die.
    EXPECT_TRUE(eng::NodeInternals::of(*ps).update);
    // The last particles are born at about 0.5 s and die at about 1.5 s; this step ends at 1.6 s.
    driver_->seconds(1.1);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_FALSE(eng::NodeInternals::of(*ps).update) << "a finished, empty emitter must leave the frame loop";
    // Starting again must put the emitter back in the frame loop and count its duration afresh:
    // after 0.25 s it is still within its half second and has made 60 * 0.25 = 15 particles.
    ps->start();
    driver_->seconds(0.25);
    EXPECT_TRUE(ps->isActive());
    EXPECT_NEAR(double(ps->particleCount()), 15.0, 1.0);
}

TEST_F(ParticleTest, DurationSetAfterLoadOverridesTheFile) {
    write("f.plist", plist(stillEmitter(60, 1, -1)));
    auto ps = load("f.plist");
    EXPECT_EQ(ps->getDuration(), -1.f);
    driver_->seconds(10.0);
    EXPECT_TRUE(ps->isActive());
    ps->setDuration(0.2f);
    // Clears the live particles at once and begins a new run, which then lasts the duration just
    // set: 60 a second for 0.2 s makes 12.
    ps->reset();
    EXPECT_EQ(ps->particleCount(), 0u);
    driver_->seconds(0.2);
    EXPECT_FALSE(ps->isActive());
    EXPECT_NEAR(double(ps->particleCount()), 12.0, 1.0);
}

TEST_F(ParticleTest, StopLetsLiveParticlesFinishTheirLife) {
    write("s.plist", plist(stillEmitter(60, 1, -1)));
    auto ps = load("s.plist");
    driver_->seconds(0.5);
    ps->stop();
    const size_t live = ps->particleCount();
    EXPECT_GT(live, 20u);
    driver_->seconds(0.6);  // the first-born die at 1 s, the last-born live on to 1.5 s
    EXPECT_FALSE(ps->isActive());
    EXPECT_LT(ps->particleCount(), live);
    EXPECT_GT(ps->particleCount(), 0u);
    // Now 1.55 s in all, just past the 1.5 s at which the last-born particle dies.
    driver_->seconds(0.45);
    EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(ParticleTest, LifeChangedAfterLoadAppliesToNewParticles) {
    write("l.plist", plist(stillEmitter(10, 1, -1)));  // 10 a second
    auto ps = load("l.plist");
    ps->setLife(0.5f);
    EXPECT_FLOAT_EQ(ps->getLife(), 0.5f);
    // Long enough for births and deaths to balance: 10 a second * 0.5 s = 5. Had the rate been
    // worked out again from the new life, it would be 20 a second and the count 10.
    driver_->seconds(2.0);
    EXPECT_NEAR(double(ps->particleCount()), 5.0, 1.0);  // the rate stays, each lives half as long
}

// Where a particle born at the emitter shows after the emitter or its parent moves.
TEST_F(ParticleTest, PositionTypesFollowEmitterOrParentOrNeither) {
    struct Case {
        ParticlePositionType type;
        bool moveParent;
        Vec2 expected;
    };
    // The particle is born at (100, 100) + (50, 50) = (150, 150). Moving the emitter to (250, 50)
    // gives (350, 150) if the particle follows it; moving the parent to (0, 200) gives (50, 250)
    // if it follows that. Free follows neither, Grouped follows both, and Relative follows the
    // parent alone.
    const Case cases[] = {
        {ParticlePositionType::Free, false, {150, 150}},
        {ParticlePositionType::Free, true, {150, 150}},
        {ParticlePositionType::Grouped, false, {350, 150}},
        {ParticlePositionType::Grouped, true, {50, 250}},
        {ParticlePositionType::Relative, false, {150, 150}},
        {ParticlePositionType::Relative, true, {50, 250}},
    };
    write("p.plist", plist(stillEmitter(1, 100, -1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type) * 10 + int(c.moveParent));
        Ref<Node> holder = Node::create();
        holder->setPosition(100, 100);
        scene_->addChild(holder);
        auto ps = load("p.plist", holder);
        ps->setPositionType(c.type);
        ps->setPosition(50, 50);
        // The birth comes at about 100 s, so the particle is half a second old when the emitter or
        // its parent is moved.
        driver_->seconds(100.5);  // one particle a hundred seconds
        ASSERT_EQ(ps->particleCount(), 1u);
        if (c.moveParent)
            holder->setPosition(0, 200);
        else
            ps->setPosition(250, 50);
        auto q = drawnNextFrame();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].centre().x, c.expected.x, 0.01f);
        EXPECT_NEAR(q[0].centre().y, c.expected.y, 0.01f);
        // Takes the emitter out along with its holder, so the next case again finds exactly one
        // quad.
        holder->removeFromParent();
    }
}

TEST_F(ParticleTest, EmitterRotationTurnsTheEmission) {
    auto kv = stillEmitter(1, 100, -1);
    kv[5] = {"speed", "10"};  // angle 0: to the right in the emitter's own space
    write("rot.plist", plist(kv));
    for (auto type : {ParticlePositionType::Free, ParticlePositionType::Grouped}) {
        SCOPED_TRACE(int(type));
        auto ps = load("rot.plist");
        ps->setPositionType(type);
        ps->setPosition(300, 300);
        ps->setRotation(90.f);  // clockwise on screen: right becomes down
        // Born at about 100 s, the particle has flown for some 10 s at 10 units a second when
        // drawn. That is about 100 units down from y = 300, well under the 250 checked below,
        // while x hardly changes.
        driver_->seconds(110.0);
        auto q = drawnNextFrame();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].centre().x, 300.f, 1.f);
        EXPECT_LT(q[0].centre().y, 250.f);
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, MissingTextureStillDrawsSoftDotsAndReportsTheFile) {
    auto kv = stillEmitter(10, 1, -1);
    kv.push_back({"textureFileName", "nowhere.png"});
    write("t.plist", plist(kv));
    auto ps = load("t.plist");
    EXPECT_TRUE(assetErrorFor("nowhere.png"));
    // The soft dot is used for drawing only; getTexture still answers null, so a caller can tell
    // that the file's own texture is absent.
    EXPECT_EQ(ps->getTexture(), nullptr);
    driver_->seconds(0.5);
    auto q = drawnNextFrame();
    ASSERT_FALSE(q.empty());
    EXPECT_NE(q[0].tex, nullptr);

    // A texture set later replaces it.
    Ref<Texture> red = make<Texture>("red", 2, 2, std::vector<uint8_t>(16, 200));
    // The emitter is already running with live particles, and the very next frame must draw with
    // the new texture.
    ps->setTexture(red);
    q = drawnNextFrame();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0].tex, red.get());
}

TEST_F(ParticleTest, TextureNameCannotLeaveTheAssetFolder) {
    auto kv = stillEmitter(10, 1, -1);
    // The name climbs two folders up from a plist that lies one folder deep. The emitter must end
    // up without a texture and the log must mention the name.
    kv.push_back({"textureFileName", "../../etc/passwd"});
    write("sub/x.plist", plist(kv));
    auto ps = load("sub/x.plist");
    EXPECT_EQ(ps->getTexture(), nullptr);
    EXPECT_TRUE(logged("passwd"));
}

TEST_F(ParticleTest, BadFilesGiveAnEmptyEmitterAndOneReport) {
    const std::string good = plist(stillEmitter(60, 1, -1));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"truncated.plist", good.substr(0, good.size() / 2)},
        {"wrongtype.plist", plist({{"maxParticles", "plenty"}, {"particleLifespan", "1"}})},
        {"notnumber.plist", "<plist><dict><key>maxParticles</key><real>1x</real></dict></plist>"},
        {"notplist.plist", "<html><body/></html>"},
        {"empty.plist", ""},
    };
    for (const auto& [name, text] : files) write(name, text);
    // This name is never written to disk, so it covers the absent file beside the malformed ones.
    std::vector<std::string> names = {"missing.plist"};
    for (const auto& f : files) names.push_back(f.first);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Emptied for each file, so the count below belongs to this one alone. It is read after
        // half a second of frames, which also shows that the report is not repeated every frame.
        logs_.clear();
        auto ps = load(name);
        EXPECT_FALSE(ps->isActive());
        driver_->seconds(0.5);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_TRUE(drawnNextFrame().empty());
        EXPECT_EQ(logs_.size(), 1u);
        EXPECT_TRUE(assetErrorFor(name));
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, AbsurdParticleCountIsCapped) {
    // A million particles living a millisecond asks for a billion a second, so a few frames are
    // enough to run into the limit.
    auto kv = stillEmitter(1000000, 0.001, -1);
    write("huge.plist", plist(kv));
    auto ps = load("huge.plist");
    driver_->frames(3);
    EXPECT_LE(ps->particleCount(), size_t(fx::kMaxParticles));
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto kv = stillEmitter(20, 1, -1);
    kv[5] = {"speed", "100"};
    kv.push_back({"angleVariance", "180"});
    kv.push_back({"speedVariance", "50"});
    write("v.plist", plist(kv));
    std::vector<float> runs[2];
    for (auto& out : runs) {
        // Seeded before the load, so any random draws made while loading are repeated too. The
        // generator is shared, which is why each run must start it anew.
        Random::shared().seed(42);
        auto ps = load("v.plist");
        driver_->seconds(0.5);
        for (auto& q : drawnNextFrame()) out.push_back(q.centre().x);
        // An emitter left behind would add its quads to the second run and could draw from the
        // shared generator as well.
        ps->removeFromParent();
    }
    // Two empty runs would compare equal and prove nothing. The comparison after it is exact, with
    // no tolerance, because the same seed must give the very same floats.
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
