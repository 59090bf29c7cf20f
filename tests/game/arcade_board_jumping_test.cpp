// Board jumping on Box2D: the bodies the world is built from, the boards coming in, the jump and
// its check, the fail timer, the camera, the two ends and the popup, the world's lifetime, and
// a whole game won by a player who taps from where the boards are, over several seeds.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "activities/arcade/board_jumping.h"
#include "bridge/desktop_host.h"
#include "eng/director.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "shell/screen_registry.h"
#include "support/board_jumper.h"
#include "support/damaged_pack.h"
#include "support/game_fixture.h"
#include "toolkit/generator_class2.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Away from the header and from the popup's buttons.
constexpr eng::Vec2 kTapPoint{560.f, 300.f};
constexpr float kPtm = View9B2::kPointsPerMetre;

class BoardJumpTest : public GameTest {
protected:
    View9B2* start() {
        eng::Scene* scene = startScreen("View9B2");
        if (scene == nullptr || scene->getChildrenCount() != 1) return nullptr;
        game = dynamic_cast<View9B2*>(scene->getChildren()[0].get());
        return game;
    }
    // The intro runs its 7 s; answers the time play started.
    double waitForPlay() {
        EXPECT_TRUE(driver->runUntil([&] { return game->playing(); }, 8.0));
        return driver->time();
    }
    bool waitUnlocked(double maxSeconds = 3.0) {
        return driver->runUntil([&] { return !game->contentLocked(); }, maxSeconds);
    }
    static eng::Vec2 onScreen(const eng::Node* n) {
        const eng::Rect box = n->getBoundingBox();
        return n->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    }
    int count(const std::vector<std::string>& v, const std::string& s) const {
        return int(std::count(v.begin(), v.end(), s));
    }

    struct Played {
        int jumps = 0;
        double lastBoardAt = 0;  // when the last board came
        double endedAt = 0;
    };
    // Plays until the game ends (or `maxSeconds` pass), jumping for each board as the player
    // says.
    Played playByPositions(double maxSeconds = 90.0) {
        Played p;
        int jumpedFor = 0;  // boards the pot has jumped for
        int seen = game->boardsMade();
        const double until = driver->time() + maxSeconds;
        while (!game->gameOver() && driver->time() < until) {
            if (game->boardsMade() != seen) {
                seen = game->boardsMade();
                p.lastBoardAt = driver->time();
            }
            if (!game->contentLocked() && jumpedFor < game->boardsMade()) {
                const auto plan = board_jumper::planJump(*game);
                if (plan && plan->tapIn < kFrame) {
                    jumpedFor = game->boardsMade();
                    driver->tap(kTapPoint);
                    ++p.jumps;
                    continue;
                }
            }
            driver->frames(1);
        }
        p.endedAt = driver->time();
        return p;
    }

    View9B2* game = nullptr;
};

// ---------------- the world and its bodies ----------------

TEST_F(BoardJumpTest, WorldHoldsThePotAndTheGroundAsTheTablesSay) {
    ASSERT_NE(start(), nullptr);
    const b2World* world = game->world();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetGravity(), b2Vec2(0.f, -10.f));
    EXPECT_EQ(game->bodyCount(), 2);
    EXPECT_EQ(View9B2::worldsAlive(), 1);

    eng::Sprite* pot = game->pot();
    EXPECT_EQ(pot->getImageFile(), "V9PopPot.png");
    EXPECT_EQ(pot->getTag(), 2);
    EXPECT_EQ(pot->getLocalZOrder(), 1);
    EXPECT_EQ(pot->getParent(), game);

    struct Expect {
        const char* name;
        b2Body* body;
        b2BodyType type;
        b2Shape::Type shape;
        b2Vec2 position;
        float density, friction, gravityScale;
        bool fixedRotation;
        eng::Sprite* image;
    };
    const Expect bodies[] = {
        {"pot",
         game->potBody(),
         b2_dynamicBody,
         b2Shape::e_circle,
         {12.f, 0.f},
         0.1f,
         0.1f,
         3.125f,
         true,
         pot},
        {"ground",
         game->groundBody(),
         b2_staticBody,
         b2Shape::e_polygon,
         {12.f, -50.f / 32.f},
         0.1f,
         1.0f,
         1.f,
         false,
         nullptr},
    };
    for (const Expect& e : bodies) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.body, nullptr);
        EXPECT_EQ(e.body->GetType(), e.type);
        EXPECT_EQ(e.body->GetPosition(), e.position);
        EXPECT_FLOAT_EQ(e.body->GetGravityScale(), e.gravityScale);
        EXPECT_EQ(e.body->IsFixedRotation(), e.fixedRotation);
        // Box2D keeps static bodies asleep whatever their definition says.
        EXPECT_EQ(e.body->IsAwake(), e.type != b2_staticBody);
        EXPECT_TRUE(e.body->IsSleepingAllowed());
        EXPECT_EQ(View9B2::imageOf(e.body), e.image);
        const b2Fixture* f = e.body->GetFixtureList();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetNext(), nullptr);
        EXPECT_EQ(f->GetType(), e.shape);
        EXPECT_FLOAT_EQ(f->GetDensity(), e.density);
        EXPECT_FLOAT_EQ(f->GetFriction(), e.friction);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.f);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 1);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    }
    const auto* circle = static_cast<const b2CircleShape*>(game->potBody()->GetFixtureList()->GetShape());
    EXPECT_FLOAT_EQ(circle->m_radius, 1.25f);
    EXPECT_EQ(circle->m_p, b2Vec2(0.f, 0.f));
    // The ground is a flat line 4000 points wide.
    const auto* line = static_cast<const b2PolygonShape*>(game->groundBody()->GetFixtureList()->GetShape());
    ASSERT_EQ(line->m_count, 4);
    b2AABB box;
    line->ComputeAABB(&box, b2Transform(b2Vec2(0.f, 0.f), b2Rot(0.f)), 0);
    EXPECT_FLOAT_EQ(box.upperBound.x - box.lowerBound.x, 125.f + 2 * 0.01f);
    EXPECT_FLOAT_EQ(box.upperBound.y - box.lowerBound.y, 2 * 0.01f);
    EXPECT_FLOAT_EQ(line->m_radius, 0.01f);

    // Nothing moves during the intro: the world is not stepped yet.
    driver->seconds(5.0);
    EXPECT_EQ(game->potBody()->GetPosition(), b2Vec2(12.f, 0.f));
}

TEST_F(BoardJumpTest, EveryBoardComesHigherFromItsSideWithItsImageAndBody) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    // Called by hand, one after the other, so that nothing moves in between.
    struct Width {
        int image;
        float w;
    };
    const Width widths[] = {{1, 300.f}, {2, 240.f}, {3, 200.f}, {4, 160.f}};
    int fromLeft = 0;
    for (int made = 0; made < View9B2::kLastBoard; ++made) {
        SCOPED_TRACE("board " + std::to_string(made + 1));
        game->spwanPipe();
        ASSERT_EQ(game->boardsMade(), made + 1);
        ASSERT_EQ(int(game->boardBodies().size()), made + 1);
        b2Body* body = game->boardBodies().back();
        eng::Sprite* image = View9B2::imageOf(body);
        ASSERT_NE(image, nullptr);
        const std::string file = image->getImageFile();
        ASSERT_EQ(file.rfind("V9PipeB", 0), 0u) << file;
        const int kind = file[7] - '0';
        if (made == 0) {
            EXPECT_EQ(kind, 2);
        } else if (made <= 20) {
            EXPECT_TRUE(kind == 2 || kind == 3) << kind;
        } else {
            EXPECT_TRUE(kind == 1 || kind == 3 || kind == 4) << kind;
        }
        const eng::Size size = image->getContentSize();
        EXPECT_FLOAT_EQ(size.width, widths[kind - 1].w);
        EXPECT_FLOAT_EQ(size.height, 50.f);
        EXPECT_EQ(image->getTag(), 1);
        EXPECT_EQ(image->getLocalZOrder(), 0);

        const bool left = body->GetLinearVelocity().x > 0.f;
        fromLeft += left;
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, left ? 12.5f : -12.5f);
        EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.f);
        const eng::Vec2 at(left ? -size.width : size.width + 768.f, 51.f * float(made) - size.height / 2.f);
        EXPECT_EQ(image->getPosition(), at);
        EXPECT_FLOAT_EQ(body->GetPosition().x * kPtm, at.x);
        EXPECT_FLOAT_EQ(body->GetPosition().y * kPtm, at.y);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(body->GetGravityScale(), 0.f);
        EXPECT_FALSE(body->IsFixedRotation());
        EXPECT_TRUE(body->IsAwake());
        const b2Fixture* f = body->GetFixtureList();
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.6f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.4f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.f);
        const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
        EXPECT_FLOAT_EQ(box->m_radius, 0.01f);
        EXPECT_FLOAT_EQ(box->m_vertices[2].x, size.width / 64.f);
        EXPECT_FLOAT_EQ(box->m_vertices[2].y, size.height / 64.f);
    }
    // Both sides come.
    EXPECT_GT(fromLeft, 5);
    EXPECT_LT(fromLeft, View9B2::kLastBoard - 5);
    EXPECT_EQ(game->bodyCount(), 2 + View9B2::kLastBoard);
    EXPECT_FALSE(game->gameOver());
    // The next one due wins.
    game->spwanPipe();
    EXPECT_TRUE(game->won());
    EXPECT_EQ(game->boardsMade(), View9B2::kLastBoard);
}

TEST_F(BoardJumpTest, BoardsNobodyJumpsForSlideAcrossWithoutFalling) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    // The pot is lifted out of the way, so nothing stops the boards.
    game->potBody()->SetTransform(b2Vec2(12.f, 40.f), 0.f);
    game->potBody()->SetGravityScale(0.f);
    ASSERT_TRUE(driver->runUntil([&] { return game->boardsMade() == 3; }, 6.0));
    driver->seconds(3.0);
    for (size_t i = 0; i < game->boardBodies().size(); ++i) {
        b2Body* b = game->boardBodies()[i];
        eng::Sprite* image = View9B2::imageOf(b);
        const float startY = 51.f * float(i) - 25.f;
        EXPECT_NEAR(image->getPositionY(), startY, 1.f);
        EXPECT_FLOAT_EQ(std::abs(b->GetLinearVelocity().x), 12.5f);
    }
    // The first one is long gone off the screen.
    const float x = View9B2::imageOf(game->boardBodies()[0])->getPositionX();
    EXPECT_TRUE(x < -300.f || x > 1068.f) << x;
}

// ---------------- the intro, the jump and the ways to lose ----------------

TEST_F(BoardJumpTest, IntroShowsTheInstructionThenUnlocksASecondAfterPlayStarts) {
    ASSERT_NE(start(), nullptr);
    const double t0 = driver->time();
    EXPECT_TRUE(game->contentLocked());
    EXPECT_FLOAT_EQ(game->popupBoard()->getScale(), 0.f);
    EXPECT_EQ(game->popupBoard()->getOpacity(), 254);
    EXPECT_EQ(game->backdrop()->getOpacity(), 0);
    ASSERT_TRUE(driver->runUntil([&] { return game->backdrop()->getOpacity() == 255; }, 2.0));
    EXPECT_NEAR(driver->time() - t0, 1.5, 2 * kFrame);
    EXPECT_FLOAT_EQ(game->popupBoard()->getScale(), 1.f);
    EXPECT_EQ(count(soundsPlayed(), "ZoomIn2.mp3"), 1);
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 1.f);
    EXPECT_FLOAT_EQ(game->replayButton()->getScale(), 0.f);
    // Taps during the intro do nothing.
    driver->tap(kTapPoint);
    EXPECT_EQ(count(soundsPlayed(), "ZoomIn1.mp3"), 0);

    const double play = waitForPlay();
    EXPECT_NEAR(play - t0, 7.0, 2 * kFrame);
    EXPECT_EQ(count(soundsPlayed(), "ZoomOut1.mp3"), 1);
    EXPECT_NEAR(game->popupBoard()->getScale(), 0.f, 1e-6f);
    EXPECT_EQ(game->backdrop()->getOpacity(), 0);
    // The board now carries the result: the buttons grown, the instruction gone.
    EXPECT_FLOAT_EQ(game->instruction()->getScale(), 0.f);
    for (eng::Sprite* b : {game->replayButton(), game->popupMoreButton(), game->popupNextButton()})
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    EXPECT_TRUE(game->contentLocked());
    ASSERT_TRUE(waitUnlocked());
    EXPECT_NEAR(driver->time() - play, 1.0, 2 * kFrame);
    EXPECT_EQ(game->boardsMade(), 1);
}

TEST_F(BoardJumpTest, WithoutATapTheGameIsLostTenSecondsAfterPlayStarts) {
    ASSERT_NE(start(), nullptr);
    const double play = waitForPlay();
    ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 11.0));
    EXPECT_NEAR(driver->time() - play, 10.0, 2 * kFrame);
    EXPECT_FALSE(game->won());
    EXPECT_EQ(game->boardsMade(), 5);
    // The physics freezes and no board comes any more.
    std::vector<eng::Vec2> frozen;
    for (b2Body* b : game->boardBodies()) frozen.push_back(View9B2::imageOf(b)->getPosition());
    const eng::Vec2 potAt = game->pot()->getPosition();
    // The popup opens: the backdrop fades in and the board grows, to "ZoomOut1.mp3".
    driver->seconds(0.55);
    EXPECT_EQ(count(soundsPlayed(), "ZoomOut1.mp3"), 2);
    EXPECT_EQ(game->backdrop()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(game->popupBoard()->getScale(), 1.f);
    driver->seconds(3.0);
    EXPECT_EQ(game->boardsMade(), 5);
    EXPECT_EQ(game->pot()->getPosition(), potAt);
    for (size_t i = 0; i < frozen.size(); ++i)
        EXPECT_EQ(View9B2::imageOf(game->boardBodies()[i])->getPosition(), frozen[i]);
    // Taps away from the popup's buttons do nothing now.
    driver->tap(kTapPoint);
    EXPECT_EQ(count(soundsPlayed(), "ZoomIn1.mp3"), 0);
}

TEST_F(BoardJumpTest, JumpWithNothingToLandOnIsLostAfterItsSecond) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    ASSERT_TRUE(waitUnlocked());
    // Resting on the ground; the first board is still far off.
    const eng::Vec2 from = game->pot()->getPosition();
    EXPECT_NEAR(from.y, -50.f + 40.f, 1.f);
    clearTrace();
    driver->press(kTapPoint);
    const double tapped = driver->time();
    // 410 points a second up, less the one step of gravity of the frame the tap came in.
    EXPECT_NEAR(game->potBody()->GetLinearVelocity().y, 12.8125f - 31.25f * kFrame, 1e-4f);
    driver->release(kTapPoint);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"ZoomIn1.mp3"});
    EXPECT_TRUE(game->contentLocked());
    // Up 84 points at the top of the jump, less what stepping at 60 frames a second takes off.
    float top = from.y;
    for (int i = 0; i < 30; ++i) {
        driver->frames(1);
        top = std::max(top, game->pot()->getPositionY());
    }
    EXPECT_NEAR(top - from.y, 84.f - 410.f * kFrame / 2, 1.f);
    // A second tap while the pot is still checking its jump does nothing.
    driver->tap(kTapPoint);
    EXPECT_EQ(count(soundsPlayed(), "ZoomIn1.mp3"), 1);
    ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 1.5));
    EXPECT_NEAR(driver->time() - tapped, 1.0, 2 * kFrame);
    EXPECT_FALSE(game->won());
    EXPECT_NEAR(game->pot()->getPositionY(), from.y, 1.f);
}

// A pot that comes down on the board stops it and drops with it onto what lies below; the
// check then finds the pot a board higher and unlocks.
TEST_F(BoardJumpTest, LandingOnAMovingBoardStopsItAndClimbsOneBoard) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    ASSERT_TRUE(waitUnlocked());
    const eng::Vec2 from = game->pot()->getPosition();  // on the ground
    Played p = playByPositions(2.0);
    ASSERT_EQ(p.jumps, 1);
    ASSERT_TRUE(waitUnlocked(1.5));
    EXPECT_FALSE(game->gameOver());
    b2Body* board = game->boardBodies().front();
    EXPECT_NEAR(board->GetLinearVelocity().x, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(board->GetGravityScale(), 3.125f);
    driver->seconds(0.5);
    // The board's 50 points, and the skins Box2D keeps between the bodies.
    EXPECT_NEAR(game->pot()->getPositionY() - from.y, 50.6f, 0.5f);
    EXPECT_NEAR(View9B2::imageOf(board)->getPositionX(), from.x, 120.f);
}

// ---------------- the win ----------------

class BoardJumpWinTest : public BoardJumpTest, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(BoardJumpWinTest, EveryJumpLandsAndThe34thBoardWins) {
    eng::Random::shared().seed(GetParam());
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    const Played p = playByPositions();
    ASSERT_TRUE(game->won()) << "lost after " << game->boardsMade() << " boards, " << p.jumps << " jumps";
    EXPECT_EQ(p.jumps, View9B2::kLastBoard);
    EXPECT_EQ(game->boardsMade(), View9B2::kLastBoard);
    EXPECT_NEAR(p.endedAt - p.lastBoardAt, 2.0, 2 * kFrame);
    // The stack: the pot sits on 34 boards.
    EXPECT_GT(game->pot()->getPositionY(), 33 * 50.f);
    // The camera followed to its floor, the header with it.
    EXPECT_EQ(game->getPositionY(), -950.f);
    const float header = 60.f * 19;
    EXPECT_NEAR(game->levelButton()->getPositionY(), 960.f + header, 0.05f);
    EXPECT_NEAR(game->backdrop()->getPositionY(), 512.f + header, 0.05f);

    // The figure is happy, the celebration runs high above, and Next comes 4 s later on the
    // Level button's row.
    EXPECT_EQ(game->figure()->currentAnimation(0), "Random");
    EXPECT_EQ(count(soundsPlayed(), "Level Complete particle.mp3"), 1);
    int high = 0;
    for (const auto& c : game->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(c.get()) &&
            c->getPosition() == eng::Vec2(384.f, 130.f + 2248.f))
            ++high;
    EXPECT_EQ(high, 2);
    driver->seconds(4.0 - 3 * kFrame);
    EXPECT_EQ(game->nextButton()->getPosition(), kHiddenPosition);
    driver->seconds(4 * kFrame);
    EXPECT_EQ(game->nextButton()->getPosition(), eng::Vec2(700.f, game->levelButton()->getPositionY()));
    EXPECT_EQ(game->nextButton()->getOpacity(), 255);

    // Nothing moves or plays any more; taps do nothing.
    const eng::Vec2 potAt = game->pot()->getPosition();
    clearTrace();
    driver->tap(kTapPoint);
    driver->seconds(2.0);
    EXPECT_EQ(count(soundsPlayed(), "ZoomIn1.mp3"), 0);
    EXPECT_EQ(game->pot()->getPosition(), potAt);
    EXPECT_EQ(game->boardsMade(), View9B2::kLastBoard);
    EXPECT_EQ(game->backdrop()->getOpacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BoardJumpWinTest, ::testing::Values(1u, 7u, 42u, 20240611u, 0xC0FFEEu),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

// The Game button hops on its own place; the camera gives it a new one, and it must stay there
// rather than hop back down and off the screen.
TEST_F(BoardJumpTest, GameButtonStaysWithTheHeaderWhenTheCameraMoves) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    const Played p = playByPositions(16 * 2.0);
    driver->seconds(0.6);
    ASSERT_FALSE(game->gameOver());
    ASSERT_LT(game->getPositionY(), -100.f) << p.jumps << " jumps";
    const float steps = game->getPositionY() / -50.f;
    const float moved = 850.f + 60.f * steps;
    float lowest = 1e9f;
    for (int i = 0; i < 150; ++i) {
        driver->frames(1);
        lowest = std::min(lowest, game->gameButton()->getPositionY());
    }
    EXPECT_GE(lowest, moved - 0.01f);
}

// ---------------- the popup ----------------

struct PopupCase {
    const char* name;
    int button;  // 0 Replay, 1 More, 2 Next
    const char* scene;
    int levelAfter;
    int moreApps;
};

class BoardJumpPopupTest : public BoardJumpTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(BoardJumpPopupTest, LostPopupButtons) {
    const PopupCase& c = GetParam();
    LEVEL_NO = 9;
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 11.0));
    eng::Sprite* buttons[] = {game->replayButton(), game->popupMoreButton(), game->popupNextButton()};
    eng::Sprite* button = buttons[c.button];
    // While the backdrop is still fading in, the popup takes no tap.
    driver->frames(5);
    driver->tap(onScreen(button));
    EXPECT_EQ(desktopHostState().moreAppsShown, 0);
    EXPECT_EQ(LEVEL_NO, 9);
    ASSERT_TRUE(driver->runUntil([&] { return game->backdrop()->getOpacity() == 255; }, 1.0));
    driver->seconds(0.2);
    clearTrace();
    driver->tap(onScreen(button));
    EXPECT_EQ(count(soundsPlayed(), "Other button.mp3"), 1);
    EXPECT_EQ(desktopHostState().moreAppsShown, c.moreApps);
    EXPECT_EQ(LEVEL_NO, c.levelAfter);
    EXPECT_EQ(game->backdrop()->getOpacity(), c.scene != nullptr ? 254 : 255);
    if (c.scene == nullptr || !hasScreen(c.scene)) {
        driver->seconds(0.2);
        EXPECT_LT(button->getScale(), 0.9f);  // the press pulse
    }
    if (c.scene == nullptr) {
        EXPECT_TRUE(sceneChanges().empty());
        return;
    }
    if (!hasScreen(c.scene)) {
        const auto& logs = logLines();
        EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                                [&](const std::string& l) { return l.find(c.scene) != std::string::npos; }));
        return;
    }
    const auto scenes = events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front().value("name", ""), c.scene);
    EXPECT_DOUBLE_EQ(scenes.front().value("fade", -1.0), 0.5);
    // The popup took one press: a second tap on it does nothing.
    clearTrace();
    driver->tap(onScreen(button));
    EXPECT_TRUE(soundsPlayed().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, BoardJumpPopupTest,
                         ::testing::Values(PopupCase{"Replay", 0, "View9B2", 9, 0},
                                           PopupCase{"More", 1, nullptr, 9, 1},
                                           PopupCase{"Next", 2, "LoadingScreen", 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------- the world's lifetime ----------------

TEST_F(BoardJumpTest, ReplayBuildsAFreshWorldAndTheOldOneDiesWithItsLayer) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 11.0));
    ASSERT_EQ(game->bodyCount(), 2 + 5);
    ASSERT_TRUE(driver->runUntil([&] { return game->backdrop()->getOpacity() == 255; }, 1.0));
    View9B2* old = game;
    driver->tap(onScreen(game->replayButton()));
    // The fade takes 0.5 s; the old layer leaves with it.
    ASSERT_TRUE(driver->runUntil([&] { return !eng::Director::get().isInTransition(); }, 1.0));
    driver->frames(2);
    eng::Scene* scene = driver->scene();
    ASSERT_NE(scene, nullptr);
    auto* fresh = dynamic_cast<View9B2*>(scene->getChildren()[0].get());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, old);
    EXPECT_EQ(View9B2::worldsAlive(), 1);
    EXPECT_EQ(fresh->bodyCount(), 2);
    EXPECT_EQ(fresh->boardsMade(), 0);
    EXPECT_FALSE(fresh->gameOver());
    EXPECT_EQ(fresh->potBody()->GetPosition(), b2Vec2(12.f, 0.f));
    // The new game plays on its own world.
    game = fresh;
    waitForPlay();
    ASSERT_TRUE(driver->runUntil([&] { return game->boardsMade() == 1; }, 1.5));
    EXPECT_EQ(game->bodyCount(), 3);
}

// The layer goes while the pot is in the air over a board: the world goes with it, and nothing
// calls back into the layer afterwards (ASan would see it).
TEST_F(BoardJumpTest, LayerTornDownMidFallLeavesNoWorldBehind) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    const Played p = playByPositions(2.0);
    ASSERT_EQ(p.jumps, 1);
    // Truly falling, not resting at a speed of rounding noise (whose sign differs between CPUs).
    ASSERT_TRUE(driver->runUntil([&] { return game->potBody()->GetLinearVelocity().y < -0.5f; }, 1.5));
    eng::Director::get().replaceScene(eng::Scene::create("Elsewhere"));
    game = nullptr;
    driver->frames(3);
    EXPECT_EQ(driver->sceneName(), "Elsewhere");
    EXPECT_EQ(View9B2::worldsAlive(), 0);
    driver->seconds(2.0);
}

// A board image that is missing, unreadable or of an absurd size still makes a board of the
// design's size: its physics box is never built from 0 x 0, 1 x 1 or thousands of points.
TEST_F(BoardJumpTest, DamagedBoardImageStillMakesABoardOfTheDesignsSize) {
    using damaged_pack::Damage;
    for (Damage d : {Damage::Missing, Damage::Garbage, Damage::Tiny, Damage::Huge}) {
        SCOPED_TRACE(damaged_pack::nameOf(d));
        damaged_pack::Pack pack(dataDir() + "/pack-" + damaged_pack::nameOf(d));
        pack.damage("V9PipeB3.png", d);
        eng::Director::get().reset();
        eng::TextureCache::get().clear();
        eng::Random::shared().seed(1);
        ASSERT_NE(start(), nullptr);
        waitForPlay();
        // Without a tap the game runs to its fail timer with five boards, most of them 3s.
        ASSERT_TRUE(driver->runUntil([&] { return game->gameOver(); }, 12.0));
        int damaged = 0;
        for (b2Body* body : game->boardBodies()) {
            const eng::Sprite* image = View9B2::imageOf(body);
            const bool three = image->getImageFile() == "V9PipeB3.png";
            damaged += three;
            const float w = three ? 200.f : 240.f;
            const auto* box = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
            EXPECT_FLOAT_EQ(box->m_vertices[2].x, w / 64.f) << image->getImageFile();
            EXPECT_FLOAT_EQ(box->m_vertices[2].y, 50.f / 64.f) << image->getImageFile();
            EXPECT_TRUE(std::isfinite(body->GetPosition().x) && std::isfinite(body->GetPosition().y));
        }
        EXPECT_GT(damaged, 0) << "no board of the damaged image came";
        const auto& logs = logLines();
        EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) {
            return l.find("V9PipeB3.png is") != std::string::npos && l.find("200x50") != std::string::npos;
        })) << "no log line for the size";
    }
}

TEST_F(BoardJumpTest, BrokenFrameTimeTakesNoPhysicsStep) {
    ASSERT_NE(start(), nullptr);
    waitForPlay();
    ASSERT_TRUE(driver->runUntil([&] { return game->boardsMade() == 1; }, 1.5));
    driver->frames(1);
    b2Body* board = game->boardBodies().front();
    const b2Vec2 boardAt = board->GetPosition();
    const b2Vec2 potAt = game->potBody()->GetPosition();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -1.f / 60.f, 0.f};
    for (float dt : bad) game->update(dt);
    EXPECT_EQ(game->skippedSteps(), 5);
    EXPECT_EQ(board->GetPosition(), boardAt);
    EXPECT_EQ(game->potBody()->GetPosition(), potAt);
    const auto& logs = logLines();
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.find("frame time") != std::string::npos; }),
              1);
    // The next good frame goes on from where the world was.
    game->update(float(kFrame));
    EXPECT_TRUE(std::isfinite(board->GetPosition().x));
    EXPECT_NEAR((board->GetPosition().x - boardAt.x) * kPtm, (boardAt.x > 12.f ? -400.f : 400.f) * kFrame,
                0.5f);
}

TEST_F(BoardJumpTest, HeaderSitsWhereThisGameWantsIt) {
    struct Case {
        eng::Size surface;
        eng::Vec2 level, more, game;
        float scaleX, scaleY;
    };
    const float btn = 130.f;
    const Case cases[] = {
        {{768, 1024}, {70, 960}, {170, 960}, {70, 850}, 1.f, 0.8f},
        {{1024, 768}, {btn + 960, 700}, {170 - btn, 700}, {70, 850}, 0.8f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface.width);
        setSurface(c.surface);
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(game->levelButton()->getPosition(), c.level);
        EXPECT_EQ(game->moreButton()->getPosition(), c.more);
        EXPECT_EQ(game->gameButton()->getPosition(), c.game);
        // No banner room: the layer keeps its place and centre pivot.
        driver->seconds(2.0);
        EXPECT_FLOAT_EQ(game->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(game->getScaleY(), c.scaleY);
        EXPECT_EQ(game->getPosition(), eng::Vec2(0.f, 0.f));
        EXPECT_EQ(game->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    }
}

}  // namespace
