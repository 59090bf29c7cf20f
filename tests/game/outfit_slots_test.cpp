// The outfit slot model against the pack's character skeletons: the garment tables, showing and
// hiding through slot alpha, defaults hidden for good, and complete random outfits.
#include "activities/care/outfit_slots.h"

#include <set>
#include <string>
#include <vector>

#include "eng/random.h"
#include "eng/skeleton.h"
#include "support/game_fixture.h"

namespace {

using outfit_slots::Garment;

// The families and default slots a garment uses, without the unused places.
std::vector<std::string> familiesOf(const Garment& g) {
    // Unused places in the fixed-size table are empty and are dropped here, so the loops below
    // never build a slot name from an empty family.
    std::vector<std::string> out;
    for (std::string_view f : g.families)
        if (!f.empty()) out.emplace_back(f);
    return out;
}
std::vector<std::string> defaultsOf(const Garment& g) {
    std::vector<std::string> out;
    for (std::string_view d : g.defaults)
        if (!d.empty()) out.emplace_back(d);
    return out;
}

using outfit_slots::kVariants;
using outfit_slots::slotName;

// Each test builds its own skeleton, changes it through outfit_slots and reads the result back
// from the slots, so no state has to be reset between cases.
class OutfitSlotsTest : public GameTest {
protected:
    // Character 2 loads VTQ250122_V3Char2.json with the atlas of the same base name. Every call
    // creates a new node in its setup pose; the caller must keep the Ref while it passes the raw
    // pointer on.
    static eng::Ref<eng::SkeletonNode> skeletonOf(int character) {
        const std::string base = "VTQ250122_V3Char" + std::to_string(character);
        return eng::SkeletonNode::create(base + ".json", base + ".atlas");
    }
    static bool shown(const eng::Ref<eng::SkeletonNode>& s, const std::string& slot) {
        return outfit_slots::isSlotShown(s.get(), slot);
    }
    // The variant of a family shown now: 0 for none, -1 when more than one is.
    static int shownVariant(const eng::Ref<eng::SkeletonNode>& s, std::string_view family) {
        // With variants 2 and 4 both shown, found goes 0, 2, -1. Once it is -1 it stays there,
        // because only 0 lets a variant number in, so a third shown variant cannot hide the clash.
        int found = 0;
        for (int i = 1; i <= kVariants; ++i)
            if (shown(s, slotName(family, i))) found = found == 0 ? i : -1;
        return found;
    }
    static const Garment& garment(int character, std::string_view name) {
        for (const Garment& g : outfit_slots::garmentsOf(character))
            if (g.name == name) return g;
        // ADD_FAILURE marks the test failed but does not stop it, so a mistyped name still needs a
        // valid reference to return; the first garment serves for that.
        ADD_FAILURE() << "no garment " << name;
        return outfit_slots::garmentsOf(character)[0];
    }
};

TEST_F(OutfitSlotsTest, EachCharacterHasItsGarmentTable) {
    struct Case {
        int character;
        size_t garments;
        const char* second;  // the forehead mark differs
    };
    for (const Case& c : {Case{1, 11, "tilak"}, Case{2, 13, "bindi"}, Case{3, 11, "tilak"},
                          // an unknown character falls back to the first table rather than nothing
                          Case{0, 11, "tilak"}, Case{9, 11, "tilak"}}) {
        SCOPED_TRACE(c.character);
        const auto table = outfit_slots::garmentsOf(c.character);
        // An assertion rather than an expectation, since table[1] below must not be read from a
        // table that is too short.
        ASSERT_EQ(table.size(), c.garments);
        EXPECT_EQ(table[1].name, c.second);
        for (const Garment& g : table) EXPECT_FALSE(g.families[0].empty()) << g.name;
    }
}

TEST_F(OutfitSlotsTest, EverySkeletonHasEverySlotItsTableNamesWithTheBareLookInItsSetupPose) {
    for (int character = 1; character <= 3; ++character) {
        SCOPED_TRACE(character);
        auto skel = skeletonOf(character);
        // Without a loaded skeleton every slot check below would fail, burying the real cause.
        ASSERT_TRUE(skel->isLoaded());
        for (const Garment& g : outfit_slots::garmentsOf(character)) {
            for (const std::string& family : familiesOf(g)) {
                for (int i = 1; i <= kVariants; ++i) {
                    const std::string slot = slotName(family, i);
                    // Presence is checked apart from visibility: a slot that does not exist also
                    // counts as not shown, so the next check alone would pass on a misspelt
                    // family.
                    EXPECT_TRUE(skel->hasSlot(slot)) << slot;
                    EXPECT_FALSE(shown(skel, slot)) << slot << " shows before any choice";
                }
            }
            for (const std::string& slot : defaultsOf(g)) {
                EXPECT_TRUE(skel->hasSlot(slot)) << slot;
                EXPECT_TRUE(shown(skel, slot)) << slot << " is part of the bare look";
            }
        }
    }
    EXPECT_TRUE(events("asset-error").empty());
}

TEST_F(OutfitSlotsTest, WearingCyclesOneVariantOnBothSidesAndHidesTheDefaultsForGood) {
    struct Case {
        int character;
        const char* garment;
    };
    for (const Case& c : {Case{1, "arm bands"}, Case{3, "bracelets"}, Case{2, "bracelets"}, Case{2, "top"},
                          Case{1, "crown"}}) {
        SCOPED_TRACE(std::to_string(c.character) + " " + c.garment);
        // One skeleton goes through the whole cycle, so each step must also clear the variant left
        // by the step before, such as 5 when the cycle returns to 1.
        auto skel = skeletonOf(c.character);
        const Garment& g = garment(c.character, c.garment);
        // Variants 1 to 5, then back to 1, then taken off: the default never comes back.
        for (int v : {1, 2, 3, 4, 5, 1, 0}) {
            outfit_slots::wearGarment(skel.get(), g, v);
            for (const std::string& family : familiesOf(g))
                EXPECT_EQ(shownVariant(skel, family), v) << family << " at " << v;
            // Checked at 0 as well: taking a garment off leaves neither a variant nor the default.
            for (const std::string& slot : defaultsOf(g))
                EXPECT_FALSE(shown(skel, slot)) << slot << " at " << v;
        }
    }
}

TEST_F(OutfitSlotsTest, WearingOneGarmentLeavesTheOthersAsTheyAre) {
    auto skel = skeletonOf(1);
    outfit_slots::wearGarment(skel.get(), garment(1, "dhoti"), 4);
    outfit_slots::wearGarment(skel.get(), garment(1, "crown"), 2);
    EXPECT_EQ(shownVariant(skel, "Dhoti"), 4);
    EXPECT_FALSE(shown(skel, "Dhoti_0"));
    // The defaults of garments not worn must survive, which shows that wearing works on one table
    // entry and not on the whole character.
    EXPECT_TRUE(shown(skel, "Tilak_0"));
    EXPECT_TRUE(shown(skel, "Bracelet_l_h_0"));
    EXPECT_EQ(shownVariant(skel, "Tilak"), 0);
}

TEST_F(OutfitSlotsTest, HidingAllVariantsLeavesTheDefaultSlotsAsTheyAre) {
    auto skel = skeletonOf(2);
    outfit_slots::wearGarment(skel.get(), garment(2, "skirt"), 3);
    outfit_slots::wearGarment(skel.get(), garment(2, "head scarf"), 5);
    // Skirt and head scarf go back to 0 here, but only variants are touched: a default hidden
    // earlier stays hidden and one still showing stays shown.
    outfit_slots::hideAllVariants(skel.get(), 2);
    for (const Garment& g : outfit_slots::garmentsOf(2))
        for (const std::string& family : familiesOf(g)) EXPECT_EQ(shownVariant(skel, family), 0) << family;
    EXPECT_FALSE(shown(skel, "Gagro_0"));  // taken off by the skirt, not put back
    EXPECT_TRUE(shown(skel, "Top_0"));
    EXPECT_TRUE(shown(skel, "Bindi_0"));
}

TEST_F(OutfitSlotsTest, AnOutfitShowsOneWholeSetAndNoDefault) {
    for (int character = 1; character <= 3; ++character) {
        for (int outfit = 1; outfit <= kVariants; ++outfit) {
            SCOPED_TRACE(std::to_string(character) + " outfit " + std::to_string(outfit));
            // A fresh skeleton for each outfit, because defaults hidden by outfit 1 would stay
            // hidden and let outfit 2 pass without hiding them itself.
            auto skel = skeletonOf(character);
            outfit_slots::dressInOutfit(skel.get(), character, outfit);
            for (const Garment& g : outfit_slots::garmentsOf(character)) {
                for (const std::string& family : familiesOf(g))
                    EXPECT_EQ(shownVariant(skel, family), outfit) << family;
                for (const std::string& slot : defaultsOf(g)) EXPECT_FALSE(shown(skel, slot)) << slot;
            }
        }
    }
}

TEST_F(OutfitSlotsTest, ShowingAndHidingKeepsTheSlotsTint) {
    auto skel = skeletonOf(1);
    // Tints the slot and makes it visible by alpha 1 in one step. Showing variant 3 must then
    // bring only the alpha to 0, and showing variant 2 must bring it back to 1 with red, green and
    // blue unchanged.
    ASSERT_TRUE(skel->setSlotColor("Crown_2", {0.25f, 0.5f, 0.75f, 1.f}));
    outfit_slots::showFamilyVariant(skel.get(), "Crown", 3);
    EXPECT_EQ(skel->getSlotColor("Crown_2"), (eng::Color4F{0.25f, 0.5f, 0.75f, 0.f}));
    outfit_slots::showFamilyVariant(skel.get(), "Crown", 2);
    EXPECT_EQ(skel->getSlotColor("Crown_2"), (eng::Color4F{0.25f, 0.5f, 0.75f, 1.f}));
}

TEST_F(OutfitSlotsTest, MissingSlotsAndSkeletonsAreLeftAlone) {
    auto skel = skeletonOf(1);
    // Character 1 has no nose ring: the girl's table on his skeleton changes only what exists.
    outfit_slots::dressInOutfit(skel.get(), 2, 2);
    EXPECT_FALSE(skel->hasSlot("N_r_2"));
    EXPECT_EQ(shownVariant(skel, "Crown"), 2);
    // Hiding defaults follows the table passed in, not the skeleton, so a default that only his
    // own table names stays visible.
    EXPECT_TRUE(shown(skel, "Tilak_0"));  // not in the girl's table

    // The return value tells whether there was a slot to change; a missing slot and a null
    // skeleton both give false.
    EXPECT_FALSE(outfit_slots::setSlotShown(skel.get(), "No_such_slot", true));
    EXPECT_FALSE(outfit_slots::setSlotShown(nullptr, "Crown_1", true));
    EXPECT_FALSE(outfit_slots::isSlotShown(nullptr, "Crown_1"));
    // Nothing to compare for these two calls: they pass by returning without a crash on a null
    // skeleton.
    outfit_slots::dressInOutfit(nullptr, 1, 1);
    outfit_slots::hideAllVariants(nullptr, 2);

    // A skeleton whose file failed to load has no slots at all.
    auto broken = eng::SkeletonNode::create("missing.json", "missing.atlas");
    // Unlike the null case, this is a real node without slots, so every slot the outfit names has
    // to be skipped.
    outfit_slots::dressInOutfit(broken.get(), 1, 3);
    EXPECT_FALSE(outfit_slots::isSlotShown(broken.get(), "Crown_3"));
}

TEST_F(OutfitSlotsTest, RandomOutfitsCoverOneToFive) {
    std::set<int> seen;
    // If the five values are equally likely, the chance that 200 draws miss one is about 2 in
    // 10^19. Comparing whole sets also catches a value outside the range, such as 0, which would
    // undress the character.
    for (int i = 0; i < 200; ++i) seen.insert(outfit_slots::randomOutfit());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
}

}  // namespace
