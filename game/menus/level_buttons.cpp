/*
 * Builds the ten level buttons shared by the screens that offer levels, each with a plate, a name
 * banner, an animated miniature of its activity and a New tag. buildLevelButtons makes the buttons
 * one by one and lets a single PreviewBuilder fill in each miniature, recording the nodes in the
 * LevelButtons it returns. The chosen character and one random outfit are fixed before the first
 * miniature, so the previews agree with each other. Everything then runs by itself as repeating
 * actions on the nodes. playCountOrder ranks the levels from LevelValue, and placeByPlayCount
 * moves the finished buttons to match.
 */
#include "menus/level_buttons.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "activities/care/outfit_slots.h"
#include "eng/action.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/skeleton.h"
#include "eng/sprite_actions.h"
#include "eng/texture.h"
#include "shell/globals.h"
#include "toolkit/generator_class2.h"

using eng::Vec2;

namespace {

constexpr const char* kTag = "florimbo";

// ---- the previews' art ----
// The previews draw the activities' own art at 0.15 to 0.3 of its size, on buttons scaled by 1.1
// at most: a third of the art's size in each direction (a ninth of its pixels) has every pixel
// they show. The bath's tub sits at 0.6 and keeps its full art.
constexpr int kPreviewArtDivisor = 3;
constexpr int previewArtDivisor(int level) { return level == 1 ? 1 : kPreviewArtDivisor; }

// ---- the button ----
constexpr const char* kCardImage = "LSBack.png";
constexpr Vec2 kBannerAt{138, 280};
// Must be longer than one opening, which takes 3 frames x 0.2 s + 3 s = 3.6 s. The remaining 0.4 s
// is the time the banner stays closed; a shorter cycle would start a second opening over the
// first.
constexpr double kBannerCycle = 4.0;
constexpr double kBannerFrame = 0.2;
constexpr double kNameShown = 3.0;
// Equals the three banner frames of 0.2 s, so the name appears just as the banner is fully open.
// Change it together with kBannerFrame.
constexpr double kNameDelay = 0.6;
constexpr double kNewTagFrame = 0.2;
// Within a button the plate lies lowest, the preview over it, and the banner at z 0 over both. The
// peacock (2) and the vine jumper (1) use higher values and so pass in front of the banner.
constexpr int kPlateZ = -2;
constexpr int kPreviewZ = -1;

// ---- level 1, bath ----
constexpr Vec2 kTubAt{138, 85};
constexpr float kTubScale = 0.6f;
constexpr Vec2 kBatherAtFirst{170, 175};  // character 1 sits higher in the tub
constexpr Vec2 kBatherAtOthers{170, 125};

// ---- level 2, make-up ----
constexpr Vec2 kFaceAt{138, 63};
constexpr float kFaceScale = 0.15f;
// An absolute scale, not a factor: the face breathes between 0.1475 and 0.15, so this has to be
// changed along with kFaceScale.
constexpr float kFaceBreath = 0.1475f;
constexpr int kMakeUpItems = 7;
constexpr int kMakeUpBehindLashes = 3;  // the one item drawn under the face's own layers

// ---- level 3, dress-up ----
constexpr Vec2 kDressedAt{138, 63};
constexpr float kDressedScale = 0.2f;

// ---- level 4, swing ----
constexpr Vec2 kSwingAt{138, 63};
constexpr Vec2 kPetalsAt{115, 245};
constexpr Vec2 kGarlandAt{138, 172};
constexpr float kSwingScale = 0.25f;
constexpr float kPetalLife = 1.5f;

// ---- level 5, garden ----
constexpr Vec2 kFluteAt{138, 95};
constexpr Vec2 kPeacockAt{80, 75};
constexpr float kFluteScale = 0.3f;
constexpr float kPeacockScale = 0.25f;
constexpr int kPeacockZ = 2;

// ---- level 6, block puzzle ----
constexpr Vec2 kPuzzleAt{138, 190};
constexpr float kPuzzleScale = 0.2f;
constexpr Vec2 kFirstBlockAt{200, 700};
constexpr float kBlockStep = 122.f;
constexpr int kBlockRotations[] = {0, 90, 180, 270};
constexpr double kBlockTurnEvery = 1.0;
constexpr double kBlockTurnTime = 0.5;
constexpr uint8_t kFixedPieceOpacity = 253;

// ---- level 7, pot-breaking jumps ----
struct Ledge {
    Vec2 at;
    bool flipped;
    float firstDy;  // the two ledges move in opposite phase
};
constexpr Ledge kLedges[] = {{{67, 133}, false, -50.f}, {{209, 187}, true, 50.f}};
constexpr double kLedgeTime = 3.0;
constexpr Vec2 kPotStart{145, 85};
constexpr Vec2 kPotHops[] = {{25, 50}, {-25, 50}, {-25, 50}, {25, 50}};
constexpr float kPotHopHeight = 20.f;
constexpr float kArcadeScale = 0.25f;

// ---- level 8, vine jumping ----
constexpr Vec2 kVineStops[] = {{60, 150}, {130, 150}, {200, 150}};
constexpr float kVineLeapHeight = 50.f;
constexpr int kJumperZ = 1;

// ---- level 9, board jumping ----
constexpr Vec2 kMiniAt{138, 165};
constexpr const char* kMiniIdle = "Idle_eb_n_hend";
constexpr const char* kMiniCheer = "Random";
struct Board {
    const char* file;
    Vec2 start;
};
constexpr Board kBoards[] = {
    {"V9PipeB1.png", {63, 74}},   {"V9PipeB1.png", {213, 89}}, {"V9PipeB4.png", {63, 104}},
    {"V9PipeB4.png", {213, 119}}, {"V9PipeB1.png", {63, 134}}, {"V9PipeB4.png", {213, 149}},
    {"V9PipeB1.png", {63, 164}},
};
constexpr float kBoardSlide = 75.f;  // towards the middle, from whichever side the board starts
constexpr double kBoardCycle = 12.0;
constexpr Vec2 kClimbPotStart{140, 75};
constexpr int kClimbSteps = 7;
// Matches the vertical spacing of kBoards, whose heights run 74, 89, 104 and so on up to 164, so
// each hop brings the pot level with the next board.
constexpr float kClimbStep = 15.f;
constexpr float kClimbLastStep = 30.f;
constexpr float kClimbHopHeight = 15.f;

// ---- level 10, snake jumping ----
constexpr Vec2 kLakeAt{138, 190};
constexpr float kLakeScale = 0.25f;
constexpr float kLakeScaleX = 0.27f;
constexpr float kLakeScaleY = 0.2f;
constexpr int kWaterLayers = 6;
struct Snake {
    const char* file;
    Vec2 at;
};
constexpr Snake kSnakes[] = {
    {"V10Snake1.png", {125, 690}}, {"V10Snake2.png", {645, 690}}, {"V10Snake1.png", {384, 525}},
    {"V10Snake2.png", {645, 360}}, {"V10Snake1.png", {125, 360}},
};
constexpr float kSnakeScale = 0.7f;
constexpr int kSnakeZ = 10;
constexpr float kSnakeDuck = 25.f;
constexpr double kSnakeEvery = 2.0;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    // vsnprintf cuts the text at 95 characters plus the terminator, so an over-long file name is
    // shortened rather than written past the buffer.
    char text[96];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// A repeat of the largest count: it outlives any screen, and it can sit inside a sequence.
eng::ActionPtr forever(eng::ActionPtr a) { return eng::repeat(std::move(a), eng::kRepeatForever); }

// An eyes-closed overlay shown 0.2 s in every 1.2 s.
eng::ActionPtr blink() {
    return forever(eng::sequence(eng::hide(), eng::delay(1.0), eng::show(), eng::delay(0.2)));
}

// Both scales are absolute and half is the time of one direction, so a call with 1.0 breathes once
// every 2 s. The range should include the node's own scale, or the first step visibly resizes it.
eng::ActionPtr breathe(double half, float low, float high) {
    return forever(eng::sequence(eng::scaleTo(half, low), eng::scaleTo(half, high)));
}

// The banner opens over 0.6 s, shows the name for 3 s and closes for the rest of its cycle.
void openBanner(eng::Sprite* banner, eng::Sprite* name) {
    banner->runAction(eng::sequence(
        eng::frameAnimation({"LSNameAn2.png", "LSNameAn3.png", "LSNameAn4.png"}, kBannerFrame),
        eng::delay(kNameShown), eng::callFunc([banner] { banner->setImage("LSNameAn1.png"); })));
    // Runs beside the banner's own sequence with the same timing: shown at 0.6 s and hidden at 3.6
    // s, the moment the banner returns to its closed image.
    name->runAction(eng::sequence(eng::delay(kNameDelay), eng::show(), eng::delay(kNameShown), eng::hide()));
}

// Draws the miniatures, one level per build call. The level methods hang their nodes on the
// current button and pass them through keep, which lists them in that level's thumbnail. The
// builder lives only as long as buildLevelButtons runs, so an action that outlasts it must capture
// copies, never this or out_.
class PreviewBuilder {
public:
    PreviewBuilder(LevelButtons& out, int character) : out_(out), c_(character) {}

    // The level's button must already be stored in out_, because it is picked up here before the
    // drawing method runs. A number outside 1 to 10 draws nothing.
    void build(int level) {
        thumb_ = &out_.level(level);
        button_ = thumb_->button;
        switch (level) {
            case 1:
                bath();
                break;
            case 2:
                makeUp();
                break;
            case 3:
                dressUp();
                break;
            case 4:
                swing();
                break;
            case 5:
                garden();
                break;
            case 6:
                puzzle();
                break;
            case 7:
                potJumps();
                break;
            case 8:
                vineJumps();
                break;
            case 9:
                boardJumps();
                break;
            case 10:
                snakes();
                break;
            default:
                break;
        }
    }

private:
    template <class N>
    N* keep(N* node) {
        // A null node is passed back but not recorded, so the preview list holds no nulls and
        // callers that can meet one test the returned pointer.
        if (node != nullptr) thumb_->preview.push_back(node);
        return node;
    }
    eng::Sprite* sprite(eng::Node* parent, float scale, const std::string& file, Vec2 at, int z) {
        return keep(Gen.GetSprite(parent, scale, file, at, z));
    }
    // Placed at the parent's centre at scale 1, so a layer drawn on the same canvas as its parent
    // lines up with it and follows its scale and movement.
    eng::Sprite* overlay(eng::Node* parent, const std::string& file, int z = 0) {
        return sprite(parent, 1.f, file, Gen.GetCenter(parent), z);
    }
    eng::SkeletonNode* skeleton(float scale, const std::string& name, Vec2 at, const char* animation, int z) {
        eng::SkeletonNode* s = keep(Gen.GetSpineAnimation(button_, scale, name, at, animation));
        // The z order is set afterwards because the creating call is given none. The result may be
        // null, and callers have to allow for that.
        if (s != nullptr) s->setLocalZOrder(z);
        return s;
    }

    void bath() {
        eng::Sprite* tub = sprite(button_, kTubScale, "V1Bath1B.png", kTubAt, kPreviewZ);
        // The child's place is in the tub's space, which is drawn at 0.6: the 50 units between the
        // two positions come to 30 on the button.
        eng::Sprite* child =
            sprite(tub, 1.f, format("V1Char%i1.png", c_), c_ == 1 ? kBatherAtFirst : kBatherAtOthers, 0);
        child->runAction(breathe(1.0, 0.99f, 1.f));
        overlay(child, format("V1Char%i1EB.png", c_))->runAction(blink());
        overlay(tub, "V1Bath1F.png");  // after the child, so the tub's rim covers it
    }

    void makeUp() {
        eng::Sprite* face = sprite(button_, kFaceScale, format("V2Cha%i.png", c_), kFaceAt, kPreviewZ);
        // Anchored at the middle of its bottom edge, the face grows and shrinks upwards while its
        // base stays at kFaceAt.
        face->setAnchorPoint({0.5f, 0.f});
        face->runAction(breathe(1.0, kFaceBreath, kFaceScale));
        overlay(face, format("V2Cha%iEyeB.png", c_), -2);
        overlay(face, format("V2Cha%iLash.png", c_));
        if (c_ != 2) overlay(face, format("V2Char%iBracelet.png", c_));
        // File names join character, item and outfit: character 1, item 3, outfit 2 gives
        // "V2Char1Use3_2.png". Item 3 goes to z -1, between the eye layer at -2 and the lashes at
        // 0.
        for (int n = 1; n <= kMakeUpItems; ++n)
            overlay(face, format("V2Char%iUse%i_%i.png", c_, n, out_.outfit),
                    n == kMakeUpBehindLashes ? -1 : 0);
    }

    // A complete outfit R, which the player may never have put on: every default piece hidden.
    void dressUp() {
        eng::SkeletonNode* dressed =
            skeleton(kDressedScale, format("VTQ250122_V3Char%i", c_), kDressedAt, "Idle_eb_happy", kPreviewZ);
        outfit_slots::dressInOutfit(dressed, c_, out_.outfit);
    }

    void swing() {
        skeleton(kSwingScale, format("VTQ250122_V4Char%i", c_), kSwingAt, "Swing", kPreviewZ);
        eng::Ref<eng::ParticleSystem> petals = eng::ParticleSystem::create("V4FlowerPar1.plist");
        petals->setScale(kSwingScale);
        petals->setPositionType(eng::ParticlePositionType::Grouped);
        petals->setPosition(kPetalsAt);
        button_->addChild(petals.get(), kPreviewZ);
        keep(petals.get());
        // Replaces the particle life that came with the plist.
        petals->setLife(kPetalLife);
        // If the outfit's petal image cannot be loaded, the system keeps the texture it already
        // has.
        if (eng::Texture* tex = eng::TextureCache::get().load(format("V4FlowerPar%i.png", out_.outfit)))
            petals->setTexture(tex);
        sprite(button_, kSwingScale, format("V4Use2_%i.png", out_.outfit), kGarlandAt, kPreviewZ);
    }

    void garden() {
        skeleton(kFluteScale, "VTQ250122_V5Char", kFluteAt, "Fluit_s_4", kPreviewZ);
        eng::SkeletonNode* peacock =
            skeleton(kPeacockScale, "VTQ250122_V5Peacock", kPeacockAt, "Ramdom", kPeacockZ);
        // The minus sign mirrors the peacock; the magnitude repeats kPeacockScale so that its
        // proportions stay the same.
        if (peacock != nullptr) peacock->setScaleX(-kPeacockScale);  // faces the flute player
    }

    void puzzle() {
        // The holder has opacity 0 and serves as a scaled frame: the blocks are placed in
        // full-size coordinates, and a step of 122 becomes 24.4 on the button.
        eng::Sprite* holder =
            keep(Gen.GetSprite(button_, kPuzzleScale, "LSBG1.png", kPuzzleAt, kPreviewZ, 0));
        auto& blocks = out_.puzzleBlocks;
        eng::Random& random = eng::Random::shared();
        for (size_t i = 0; i < blocks.size(); ++i) {
            const int kind = random.intIn(1, 3);
            eng::Sprite* b = keep(Gen.GetSprite(holder, 1.f, format("V6Block%i.png", kind), kFirstBlockAt));
            b->setRotation(float(kBlockRotations[random.intIn(0, 3)]));
            // Block 0 keeps kFirstBlockAt. From there block 3 lands at (566, 700), block 4 starts
            // the next row at (200, 578) and block 15 ends the grid at (566, 334). Index i - 4 is
            // read only when i is 4, 8 or 12.
            if (i >= 1) {
                // Row by row from the top left: a new row starts under the first block of the last.
                const Vec2 left = blocks[i - 1]->getPosition();
                b->setPosition(i % 4 == 0 ? Vec2(blocks[i - 4]->getPositionX(), left.y - kBlockStep)
                                          : Vec2(left.x + kBlockStep, left.y));
            }
            blocks[i] = b;
        }
        // The path's two fixed ends, outside the grid; they never turn.
        const Vec2 last = blocks[15]->getPosition();
        const Vec2 second = blocks[1]->getPosition();
        // One step below block 15, at (566, 212); the other end goes one step above block 1, at
        // (322, 822).
        keep(
            Gen.GetSprite(holder, 1.f, "V6Block0.png", {last.x, last.y - kBlockStep}, 0, kFixedPieceOpacity));
        keep(Gen.GetSprite(holder, 1.f, "V6Block4.png", {second.x, second.y + kBlockStep}, 0,
                           kFixedPieceOpacity));
        // The array of pointers is copied into the action, since out_ refers to a local of
        // buildLevelButtons that the action outlives. The blocks are children of the holder that
        // runs it. A turn takes 0.5 s of each 1 s, so it is finished before the next pick and the
        // block rests on a quarter turn again.
        holder->runAction(forever(eng::sequence(eng::callFunc([blocks = out_.puzzleBlocks] {
                                                    const int i = eng::Random::shared().intIn(0, 15);
                                                    blocks[size_t(i)]->runAction(
                                                        eng::rotateBy(kBlockTurnTime, 90.f));
                                                }),
                                                eng::delay(kBlockTurnEvery))));
    }

    void potJumps() {
        for (const Ledge& l : kLedges) {
            eng::Sprite* ledge = sprite(button_, kArcadeScale, "V7Obsticle2.png", l.at, kPreviewZ);
            ledge->setFlippedX(l.flipped);
            // Two equal and opposite moves bring the ledge back to its start every 6 s, so it does
            // not drift however long it repeats.
            ledge->runAction(forever(eng::sequence(eng::moveBy(kLedgeTime, {0, l.firstDy}),
                                                   eng::moveBy(kLedgeTime, {0, -l.firstDy}))));
        }
        eng::Sprite* pot = sprite(button_, kArcadeScale, "V7MainPot1.png", kPotStart, kPreviewZ);
        // Four hops of 1 s take the pot from (145, 85) through (170, 135), (145, 185) and (120,
        // 235) to (145, 285). The hops are relative, so after a 1 s rest place must put it back,
        // or each round would start 200 higher.
        std::vector<eng::ActionPtr> cycle;
        for (Vec2 hop : kPotHops) cycle.push_back(eng::jumpBy(1.0, hop, kPotHopHeight, 1));
        cycle.push_back(eng::delay(1.0));
        cycle.push_back(eng::place(kPotStart));
        pot->runAction(forever(eng::sequence(std::move(cycle))));
    }

    void vineJumps() {
        const Vec2 a = kVineStops[0], b = kVineStops[1], c = kVineStops[2];
        eng::Sprite* standing = sprite(button_, kArcadeScale, "V8Char1.png", a, kJumperZ);
        overlay(standing, "V8Char1EB.png")->runAction(blink());
        eng::Sprite* leaping = sprite(button_, kArcadeScale, "V8Char2.png", a, kJumperZ);
        // Hidden during the shared first second, while the standing figure waits at the first
        // stop. The eyes and hand are its children and vanish with it.
        leaping->setVisible(false);
        overlay(leaping, "V8Char2EB.png")->runAction(blink());
        overlay(leaping, "V8Char2Hand.png");

        // Two five-second cycles in step: the leaping pose shows exactly while the standing one
        // is hidden.
        standing->runAction(eng::sequence(
            eng::delay(1.0),
            forever(eng::sequence(eng::hide(), eng::delay(1.0), eng::place(b), eng::show(), eng::delay(1.0),
                                  eng::hide(), eng::delay(1.0), eng::place(c), eng::show(), eng::delay(1.0),
                                  eng::place(a), eng::delay(1.0)))));
        // Within a cycle it leaps in seconds 0 to 1 and 2 to 3, and returns to the first stop
        // while hidden. A changed duration here needs the same change in the standing sequence, or
        // the two poses drift apart.
        leaping->runAction(eng::sequence(
            eng::delay(1.0),
            forever(eng::sequence(eng::show(), eng::jumpTo(1.0, b, kVineLeapHeight, 1), eng::hide(),
                                  eng::delay(1.0), eng::show(), eng::jumpTo(1.0, c, kVineLeapHeight, 1),
                                  eng::hide(), eng::delay(1.0), eng::place(a), eng::delay(1.0)))));
    }

    void boardJumps() {
        eng::SkeletonNode* mini = skeleton(kArcadeScale, "VTQ250122_mini", kMiniAt, kMiniIdle, kPreviewZ);
        out_.miniSkeleton = mini;
        // One board slides in under the climbing pot every second; each is out for 11 s of its 12.
        for (size_t i = 0; i < std::size(kBoards); ++i) {
            const Board& bd = kBoards[i];
            eng::Sprite* board = sprite(button_, kArcadeScale, bd.file, bd.start, kPreviewZ);
            board->setVisible(false);
            // Boards start at x = 63 or 213, and 75 towards the middle brings either kind to 138,
            // under the pot.
            const float dx = bd.start.x < 138.f ? kBoardSlide : -kBoardSlide;
            std::vector<eng::ActionPtr> cycle;
            if (i > 0) cycle.push_back(eng::delay(double(i)));
            cycle.push_back(eng::show());
            cycle.push_back(eng::moveBy(1.0, {dx, 0}));
            // Fills the cycle up to 12 s whatever the board's own wait: board 3 waits 3 s, slides
            // for 1 s and stays for 8 s. Equal cycles keep the boards in step and make them vanish
            // together.
            cycle.push_back(eng::delay(kBoardCycle - 1.0 - double(i)));
            cycle.push_back(eng::hide());
            cycle.push_back(eng::place(bd.start));
            board->runAction(forever(eng::sequence(std::move(cycle))));
        }

        eng::Sprite* pot = sprite(button_, kArcadeScale, "V9PopPot.png", kClimbPotStart, kPreviewZ);
        // The climb lasts 0.5 + 7 x 1.0 + 0.5 + 4.0 = 12 s, the same as kBoardCycle, and the two
        // must stay equal. Hop s lands at second s + 1, just as board s finishes its slide. The
        // last hop ends at 75 + 7 x 15 + 30 = 210.
        std::vector<eng::ActionPtr> climb;
        climb.push_back(eng::delay(0.5));
        for (int s = 0; s < kClimbSteps; ++s) {
            climb.push_back(eng::jumpBy(0.5, {0, kClimbStep}, kClimbHopHeight, 1));
            climb.push_back(eng::delay(0.5));
        }
        climb.push_back(eng::jumpBy(0.5, {0, kClimbLastStep}, kClimbHopHeight, 1));
        // At 8 s the pot reaches the figure, which cheers for the 4 s the pot is hidden. The test
        // is needed because the skeleton may not have been created.
        climb.push_back(eng::callFunc([mini] {
            if (mini != nullptr) mini->setAnimation(0, kMiniCheer, true);
        }));
        climb.push_back(eng::hide());
        climb.push_back(eng::place(kClimbPotStart));
        climb.push_back(eng::delay(4.0));
        climb.push_back(eng::callFunc([mini] {
            if (mini != nullptr) mini->setAnimation(0, kMiniIdle, true);
        }));
        climb.push_back(eng::show());
        pot->runAction(forever(eng::sequence(std::move(climb))));
    }

    void snakes() {
        eng::Sprite* lake = keep(Gen.GetSprite(button_, kLakeScale, "LSBG1.png", kLakeAt, kPreviewZ));
        // Like the puzzle's holder, the lake is a scaled frame of opacity 0 for the layers placed
        // in it, here squeezed to 0.27 across and 0.2 down.
        lake->setOpacity(0);
        lake->setScaleX(kLakeScaleX);
        lake->setScaleY(kLakeScaleY);
        // Water layers take z 0 to 5. The mountain, added later at z 0, comes over layer 0 and
        // under the other five, and the snakes at 10 lie over them all.
        for (int i = 0; i < kWaterLayers; ++i) overlay(lake, format("V10Water%i.png", i), i);
        overlay(lake, "V10mountain.png");
        for (size_t i = 0; i < std::size(kSnakes); ++i)
            out_.snakes[i] = sprite(lake, kSnakeScale, kSnakes[i].file, kSnakes[i].at, kSnakeZ);
        // Copies the pointers for the same reason as the puzzle. A duck takes 1 s down and 1 s up,
        // exactly the 2 s between picks, so a snake chosen twice running starts from its resting
        // place.
        lake->runAction(forever(eng::sequence(eng::callFunc([snakes = out_.snakes] {
                                                  const int i = eng::Random::shared().intIn(0, 4);
                                                  snakes[size_t(i)]->runAction(
                                                      eng::sequence(eng::moveBy(1.0, {0, -kSnakeDuck}),
                                                                    eng::moveBy(1.0, {0, kSnakeDuck})));
                                              }),
                                              eng::delay(kSnakeEvery))));
    }

    LevelButtons& out_;
    int c_;
    // Both pointers are null until build sets them, and they move on to the next level with each
    // call.
    LevelThumbnail* thumb_ = nullptr;
    eng::Button* button_ = nullptr;
};

}  // namespace

// Least played first, with ties in level order. Counts of 2, 0, 1, 0 followed by six 5s give 2, 4,
// 3, 1, 5, 6, 7, 8, 9, 10. The sorted copy holds the same values as counts, so each pass finds a
// free level and no entry stays 0.
PerLevel<int> playCountOrder(std::span<const int, kLevelCount> counts) {
    PerLevel<int> sorted{};
    std::copy(counts.begin(), counts.end(), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    // A level is taken by a flag of its own, not by overwriting its count with a marker value:
    // any int can come out of a save file, the marker included.
    std::array<bool, kLevelCount> taken{};
    PerLevel<int> order{};
    for (size_t i = 0; i < sorted.size(); ++i) {
        for (size_t n = 0; n < counts.size(); ++n) {
            if (!taken[n] && counts[n] == sorted[i]) {
                taken[n] = true;
                order[i] = int(n) + 1;
                break;
            }
        }
    }
    return order;
}

PerLevel<int> playCountOrder() {
    // LevelValue is indexed by level number, so the span starts at element 1 and entry 0 takes no
    // part.
    return playCountOrder(std::span<const int, kLevelCount>(&LevelValue[1], kLevelCount));
}

// Ranks the levels afresh from LevelValue at each call and gives slot i to the level of rank i. A
// missing button leaves its slot empty.
void placeByPlayCount(LevelButtons& buttons, const PerLevel<eng::Vec2>& slots) {
    buttons.order = playCountOrder();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (eng::Button* b = buttons.button(buttons.order[i])) b->setPosition(slots[i]);
    }
}

LevelButtons buildLevelButtons(const LevelButtonsLayout& layout) {
    LevelButtons out;
    // Without a container the caller gets a LevelButtons with nothing built, and the error is only
    // logged.
    if (layout.container == nullptr) {
        eng::logf(eng::LogPriority::Error, kTag, "level buttons asked for without a container");
        return out;
    }
    eng::Random& random = eng::Random::shared();
    // One outfit for the whole build: the make-up, dress-up and swing previews share it.
    out.outfit = random.intIn(1, 5);
    auto* list = dynamic_cast<eng::ScrollList*>(layout.container);
    PreviewBuilder previews(out, RSCENENO);

    for (int k = 1; k <= kLevelCount; ++k) {
        LevelThumbnail& t = out.level(k);
        // The local reference keeps the button alive until the container takes it below; the
        // thumbnail stores a plain pointer.
        eng::Ref<eng::Button> button = eng::Button::create(kCardImage, "", "");
        t.button = button.get();
        button->setPosition(layout.positions[size_t(k - 1)]);
        button->setScale(layout.buttonScale);
        if (layout.onTap) button->addTouchEventListener(layout.onTap);
        // The tag carries the level number to the tap handler, which reads it back with getTag.
        button->setTag(k);
        if (list != nullptr) {
            list->addItem(button.get());
        } else {
            layout.container->addChild(button.get());
        }

        t.plate = Gen.GetSprite(t.button, 1.f, format("LSLvl%i.png", k), Gen.GetCenter(t.button), kPlateZ);
        t.banner = Gen.GetSprite(t.button, 1.f, "LSNameAn1.png", kBannerAt);
        t.name = Gen.GetSprite(t.banner, 1.f, format("LSName%i.png", k), Gen.GetCenter(t.banner));
        t.name->setVisible(false);

        // Each banner waits its own 0.5 to 1.5 s first, so the ten open out of step.
        const float firstPause = float(0.5 + random.realIn(0.0, 1.0));
        // The repeating action captures these two pointers by value, because t refers into a local
        // that is gone once the function has returned.
        eng::Sprite* banner = t.banner;
        eng::Sprite* name = t.name;
        t.banner->runAction(
            eng::sequence(eng::delay(firstPause),
                          forever(eng::sequence(eng::callFunc([banner, name] { openBanner(banner, name); }),
                                                eng::delay(kBannerCycle)))));

        {
            // The braces limit the reduced loading to the preview, so the New tag below is loaded
            // outside this scope.
            const eng::ReducedImageScope small(previewArtDivisor(k));
            previews.build(k);
        }

        const NewTagPlacement& tag = layout.newTag;
        t.newTag = Gen.GetSprite(t.button, tag.scale, "NewTag_1.png", tag.position, tag.z);
        // One recorded play hides the tag. Its animation is started either way, so making it
        // visible again is enough to bring it back.
        if (LevelValue[k] >= 1) t.newTag->setVisible(false);
        t.newTag->runAction(
            forever(eng::frameAnimation({"NewTag_1.png", "NewTag_2.png", "NewTag_3.png"}, kNewTagFrame)));
    }

    // Gives order a valid value for layouts that keep the level order; ByPlayCount replaces it.
    for (int k = 1; k <= kLevelCount; ++k) out.order[size_t(k - 1)] = k;
    // Without separate slots the layout's own positions are reused, now handed out by rank instead
    // of by level number.
    if (layout.order == LevelButtonOrder::ByPlayCount)
        placeByPlayCount(out, layout.slots.value_or(layout.positions));
    return out;
}
