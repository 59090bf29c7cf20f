#include "menus/hero_cycle.h"

#include <array>

namespace {

constexpr std::array<const char*, 5> kClips = {"Fluit_idle", "Fluit_idle_eb", "Fluit_s_2", "Fluit_s_3",
                                               "Fluit_s_4"};
constexpr const char* kCycleKey = "heroCycle";

}  // namespace

void runHeroCycle(eng::Node* owner, eng::SkeletonNode* hero) {
    if (owner == nullptr || hero == nullptr) return;
    hero->setAnimation(0, kClips[0], false);
    float total = hero->animationDuration(kClips[0]);
    for (size_t i = 1; i < kClips.size(); ++i) {
        hero->addAnimation(0, kClips[i], false, 0.f);
        total += hero->animationDuration(kClips[i]);
    }
    // A skeleton without the clips (a broken file) has no length; wait a second rather than
    // rescheduling every frame.
    if (total <= 0.f) total = 1.f;
    // The handles are non-owning; the timer dies with the owner, which holds the hero.
    owner->scheduleOnce([owner, hero](float) { runHeroCycle(owner, hero); }, total, kCycleKey);
}
