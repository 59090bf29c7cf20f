// The outfit slot model of the dressed-up character skeletons ("VTQ250122_V3Char%i"): which
// garments each character has, which attachment slots make each garment, and how a choice shows
// and hides them. Dress-up, the level thumbnails and the garden all dress these skeletons from the
// one table here; the swing switches its own part families the same way.
//
// A slot family is a stem such as "Crown": its variant slots are "Crown_1" .. "Crown_5" and its
// default slot, where there is one, "Crown_0" (the bare look, shown in the setup pose). A slot is
// shown by setting the alpha of its colour to 1 and hidden by setting it to 0; attachments are
// never changed. A slot that a skeleton lacks is left alone.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class SkeletonNode;
}

namespace outfit_slots {

constexpr int kVariants = 5;

// Where dress-up plays its sparkle burst for a garment.
enum class BurstSpot { Head, Chest, Legs, BothHands };

struct Garment {
    std::string_view name;
    // One family, or a left and a right family that always change together ("" when unused).
    std::array<std::string_view, 2> families;
    // Default slots that any choice of this garment hides for good ("" when unused).
    std::array<std::string_view, 2> defaults;
    BurstSpot burst;
};

// The garments of a character, in the order of its dress-up buttons: 13 for character 2, 11 for
// characters 1 and 3 (who share one table). Any other number gets the table of character 1.
std::span<const Garment> garmentsOf(int character);

// "Crown", 3 -> "Crown_3"; variant 0 names the default slot.
std::string slotName(std::string_view family, int variant);

// Alpha 1 or 0 on the slot's colour, keeping its tint. False when the skeleton has no such slot.
bool setSlotShown(eng::SkeletonNode* skeleton, std::string_view slot, bool shown);
// True when the slot exists and its colour alpha is above one half.
bool isSlotShown(const eng::SkeletonNode* skeleton, std::string_view slot);

// Shows variant `variant` of the family and hides its four others; a variant outside 1..5 hides
// all five. The default slot is left as it is.
void showFamilyVariant(eng::SkeletonNode* skeleton, std::string_view family, int variant);

// Puts variant `variant` (1..5; 0 takes the garment off) of the garment on: every family of it
// shows that variant alone, and its default slots are hidden.
void wearGarment(eng::SkeletonNode* skeleton, const Garment& garment, int variant);

// The bare look of dress-up: every variant slot of the character's garments hidden, the default
// slots left as they are.
void hideAllVariants(eng::SkeletonNode* skeleton, int character);

// A complete outfit: variant `outfit` (1..5) of every garment of the character shown, the other
// variants hidden and every default slot hidden.
void dressInOutfit(eng::SkeletonNode* skeleton, int character, int outfit);

// One draw of an outfit number, 1..5, from the shared random generator.
int randomOutfit();

}  // namespace outfit_slots
