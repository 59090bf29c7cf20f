#include "stand_in_screens.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "eng/scene.h"
#include "shell/levels.h"

namespace {

// A factory is a plain function, so each stand-in takes one of a fixed set of slots, each slot
// a function that reads its own name.
constexpr size_t kSlots = 32;
std::array<std::string, kSlots> slotNames;
size_t slotsUsed = 0;

class StandIn : public eng::Layer {
public:
    explicit StandIn(const std::string& name) : name_(name) {}
    const char* className() const override { return name_.c_str(); }

private:
    // An own copy keeps the className pointer valid even after the slot is given another name.
    std::string name_;
};

template <size_t I>
eng::Ref<eng::Scene> makeStandIn() {
    eng::Ref<StandIn> layer(new StandIn(slotNames[I]));
    return eng::wrapInScene(layer.get());
}

template <size_t... I>
constexpr std::array<ScreenFactory, sizeof...(I)> slotFactories(std::index_sequence<I...>) {
    return {&makeStandIn<I>...};
}
constexpr auto kSlotFactories = slotFactories(std::make_index_sequence<kSlots>());

}  // namespace

StandInScreens::StandInScreens(const std::vector<std::string_view>& others) {
    slotsUsed = 0;
    for (const Level& l : kLevels) standIn(l.screen);
    for (std::string_view name : others) standIn(name);
}

StandInScreens::~StandInScreens() {
    for (const auto& [name, f] : saved_) swapScreenFactory(name, f);
    slotsUsed = 0;
}

void StandInScreens::standIn(std::string_view name) {
    if (slotsUsed == kSlots) {
        std::fprintf(stderr, "stand-in screens: more than %zu\n", kSlots);
        std::abort();
    }
    slotNames[slotsUsed] = std::string(name);
    saved_.push_back({std::string(name), swapScreenFactory(name, kSlotFactories[slotsUsed])});
    ++slotsUsed;
}

void StandInScreens::remove(std::string_view name) { swapScreenFactory(name, nullptr); }

void StandInScreens::useReal(std::string_view name) {
    for (const auto& [n, f] : saved_)
        if (n == name && f != nullptr) swapScreenFactory(name, f);
}
