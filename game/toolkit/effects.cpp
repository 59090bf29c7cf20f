// Recurring feedback: the reward burst, hand-placed particles and the slide in and out of props.
#include <utility>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/random.h"
#include "shell/globals.h"
#include "toolkit/file_names.h"
#include "toolkit/generator_class2.h"
#include "toolkit/sounds.h"

namespace {

// Beyond the screen edge on the side `direction` names, keeping the other coordinate of `from`.
// Directions outside 1..4 answer nothing.
bool offscreenPoint(int direction, eng::Vec2 from, eng::Vec2& out) {
    // Right and top take far, left and bottom take near, the same values on both axes. With
    // ToolPosI5 at 100 that is 2100 and -1100.
    const float far = static_cast<float>(ToolPosI5) + 2000.f;
    const float near = -1000.f - static_cast<float>(ToolPosI5);
    switch (direction) {
        case 1:
            out = {near, from.y};
            return true;
        case 2:
            out = {far, from.y};
            return true;
        case 3:
            out = {from.x, far};
            return true;
        case 4:
            out = {from.x, near};
            return true;
        default:
            // out is left untouched here, so the caller supplies its own fallback when the answer
            // is false.
            return false;
    }
}

// A pause, then the move with (optionally) its sound starting together.
void slide(eng::Node* node, eng::Vec2 to, float duration, float delay, bool sound, const char* soundFile) {
    // Back easing draws away a little before the move and runs a little past the target before
    // settling on it. Actions already running on the node are not stopped.
    eng::ActionPtr move = eng::easeBackInOut(eng::moveTo(duration, to));
    eng::ActionPtr body;
    if (sound) {
        // The callback runs after this function has returned, so it owns a copy of the name
        // instead of the pointer.
        std::string file = soundFile;
        body = eng::spawn(eng::callFunc([file] { playOnce(file); }), std::move(move));
    } else {
        body = std::move(move);
    }
    node->runAction(eng::sequence(eng::delay(delay), std::move(body)));
}

}  // namespace

// Without a parent nothing happens, not even a sound. The numbers for particle, effect and voice
// are drawn from the shared generator in that order, the third only with voice.
void GeneratorClass2::PlayCompPar(eng::Node* parent, eng::Vec2 pos, bool voice) {
    if (parent == nullptr) return;
    eng::Random& random = eng::Random::shared();
    const int k = random.intIn(1, 2);
    eng::Ref<eng::ParticleSystem> burst = eng::ParticleSystem::create(numbered("EventParticle%d.plist", k));
    burst->setPosition(pos);
    parent->addChild(burst.get(), 50);

    const int m = random.intIn(1, 12);
    playOnce(numbered("EventCompleteSFX%d.mp3", m));
    if (voice) {
        const int v = random.intIn(1, 15);
        playOnce(numbered("vac_snd_%d.mp3", v));
    }
}

// The returned pointer is borrowed: the parent holds the system once the local Ref is gone. A null
// parent gives null.
eng::ParticleSystem* GeneratorClass2::PlayParAny(eng::Node* parent, std::string_view file, eng::Vec2 pos,
                                                 bool relative, int z, float duration, int rotation) {
    if (parent == nullptr) return nullptr;
    eng::Ref<eng::ParticleSystem> particles = eng::ParticleSystem::create(file);
    particles->setPosition(pos);
    particles->setDuration(duration);
    parent->addChild(particles.get(), z);
    particles->setRotation(static_cast<float>(rotation));
    particles->setTag(kParticleTag);
    particles->setPositionType(relative ? eng::ParticlePositionType::Relative
                                        : eng::ParticlePositionType::Free);
    return particles.get();
}

void GeneratorClass2::ObjEntryEffect(eng::Node* node, eng::Vec2 target, int direction, float duration,
                                     float delay, bool sound) {
    if (node == nullptr) return;
    eng::Vec2 start;
    // The start is set at once, so the node waits beyond the edge through the delay. With an
    // unknown direction it slides from where it stands.
    if (offscreenPoint(direction, target, start)) node->setPosition(start);
    slide(node, target, duration, delay, sound, "entry_sfx.mp3");
}

void GeneratorClass2::ObjExitEffect(eng::Node* node, int direction, float duration, float delay, bool sound) {
    if (node == nullptr) return;
    eng::Vec2 end;
    // An unknown direction sends the node to its parent's origin. After the slide it stays
    // attached at the end point.
    if (!offscreenPoint(direction, node->getPosition(), end)) end = {0.f, 0.f};
    slide(node, end, duration, delay, sound, "exit_sfx.mp3");
}
