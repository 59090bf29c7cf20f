/*
 * Dresses a character's skeleton by showing and hiding slots through their alpha. Two tables list
 * the garments of each kind of character, with the slot families that come in numbered variants
 * and the default slots to hide. Dressing walks the character's table, shows one variant in every
 * family, hides the others and then the defaults. All changes go through setSlotShown, which skips
 * slots the skeleton lacks. Nothing is remembered here: the slot colours are the only state.
 */
#include "activities/care/outfit_slots.h"

#include "eng/random.h"
#include "eng/skeleton.h"

namespace outfit_slots {

namespace {

using enum BurstSpot;

// Characters 1 and 3.
constexpr Garment kBoyGarments[] = {
    {"crown", {"Crown", ""}, {"", ""}, Head},
    {"tilak", {"Tilak", ""}, {"Tilak_0", ""}, Head},
    {"eyes", {"Iball", ""}, {"Iball_0", ""}, Head},
    {"short necklace", {"Short_n", ""}, {"Short_n_0", ""}, Chest},
    {"long necklace", {"Long_n", ""}, {"", ""}, Chest},
    {"earrings", {"Earings", ""}, {"Earings_0", ""}, Head},
    {"arm bands", {"bajuband_l_h", "bajuband_r_h"}, {"bajuband_r_h_0", "bajuband_l_h_0"}, BothHands},
    {"bracelets", {"Bracelet_l_h", "Bracelet_r_h"}, {"Bracelet_l_h_0", "Bracelet_r_h_0"}, BothHands},
    {"dhoti", {"Dhoti", ""}, {"Dhoti_0", ""}, Legs},
    {"dupatta", {"Dupatta_l", "Dupatta_r"}, {"", ""}, Chest},
    {"flower garland", {"Flower_mala", ""}, {"", ""}, Chest},
};

// Character 2.
constexpr Garment kGirlGarments[] = {
    {"crown", {"Crown", ""}, {"", ""}, Head},
    {"bindi", {"Bindi", ""}, {"Bindi_0", ""}, Head},
    {"eyes", {"Iball", ""}, {"Iball_0", ""}, Head},
    {"short necklace", {"Short_n", ""}, {"Short_n_0", ""}, Chest},
    {"long necklace", {"Long_n", ""}, {"", ""}, Chest},
    {"earrings", {"Earings", ""}, {"Earings_0", ""}, Head},
    {"bracelets", {"Bracelet_l_h", "Bracelet_r_h"}, {"Bracelet_r_h_0", "Bracelet_l_h_0"}, BothHands},
    {"nose ring", {"N_r", ""}, {"", ""}, Head},
    {"top", {"Top", ""}, {"Top_0", ""}, Chest},
    {"skirt", {"Gagro", ""}, {"Gagro_0", ""}, Legs},
    {"dupatta", {"Dupatta", ""}, {"Dupatta_0", ""}, Chest},
    {"head scarf", {"Chunri", ""}, {"", ""}, Head},
    {"flower garland", {"Flower_mala", ""}, {"", ""}, Chest},
};

void hideDefaults(eng::SkeletonNode* skeleton, const Garment& garment) {
    for (std::string_view slot : garment.defaults)
        if (!slot.empty()) setSlotShown(skeleton, slot, false);
}

}  // namespace

std::span<const Garment> garmentsOf(int character) {
    // Every number other than 2 gets the boys' table. Both tables are constants, so the returned
    // span stays valid.
    if (character == 2) return kGirlGarments;
    return kBoyGarments;
}

// "Crown" and 3 give "Crown_3".
std::string slotName(std::string_view family, int variant) {
    std::string name(family);
    name += '_';
    name += std::to_string(variant);
    return name;
}

bool setSlotShown(eng::SkeletonNode* skeleton, std::string_view slot, bool shown) {
    // A missing skeleton or slot is no error, so one table can serve skeletons that lack some of
    // its slots.
    if (skeleton == nullptr || !skeleton->hasSlot(slot)) return false;
    eng::Color4F c = skeleton->getSlotColor(slot);
    // Only the alpha changes; the slot keeps its tint.
    c.a = shown ? 1.f : 0.f;
    return skeleton->setSlotColor(slot, c);
}

bool isSlotShown(const eng::SkeletonNode* skeleton, std::string_view slot) {
    return skeleton != nullptr && skeleton->hasSlot(slot) && skeleton->getSlotColor(slot).a > 0.5f;
}

void showFamilyVariant(eng::SkeletonNode* skeleton, std::string_view family, int variant) {
    if (family.empty()) return;
    // Variants start at 1, so passing 0 matches none and hides the whole family.
    for (int i = 1; i <= kVariants; ++i) setSlotShown(skeleton, slotName(family, i), i == variant);
}

void wearGarment(eng::SkeletonNode* skeleton, const Garment& garment, int variant) {
    for (std::string_view family : garment.families) showFamilyVariant(skeleton, family, variant);
    // Default slots such as "Tilak_0" lie outside the numbers 1 to kVariants, so the variant loop
    // does not reach them.
    hideDefaults(skeleton, garment);
}

// Leaves the default slots as they are.
void hideAllVariants(eng::SkeletonNode* skeleton, int character) {
    for (const Garment& g : garmentsOf(character))
        for (std::string_view family : g.families) showFamilyVariant(skeleton, family, 0);
}

void dressInOutfit(eng::SkeletonNode* skeleton, int character, int outfit) {
    for (const Garment& g : garmentsOf(character)) wearGarment(skeleton, g, outfit);
}

int randomOutfit() { return eng::Random::shared().intIn(1, kVariants); }

}  // namespace outfit_slots
