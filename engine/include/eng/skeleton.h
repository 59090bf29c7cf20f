// Skeletal animation from skeleton JSON (the common Spine export layout) and text atlas files.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/node.h"

namespace eng {

// Bones, region attachments, and rotate / translate / scale, slot colour and attachment
// timelines (linear, stepped and bezier keys). Tracks play in order, a later one laying its keys
// over the earlier ones; there is no cross-fading. A non-looping animation holds its last pose.
// Slot colours belong to the game (an animation changes them only where it keys them).
class SkeletonNode : public Node {
public:
    // A missing or broken file logs one line, emits an asset-error event and gives an empty node.
    static Ref<SkeletonNode> create(std::string_view jsonFile, std::string_view atlasFile, float scale = 1.f);
    // The same from text in memory; the names are used in reports, and page images are looked
    // up next to atlasFile.
    static Ref<SkeletonNode> createFromData(std::string_view jsonText, std::string_view atlasText,
                                            std::string_view jsonFile, std::string_view atlasFile,
                                            float scale = 1.f);
    SkeletonNode();
    ~SkeletonNode() override;

    bool isLoaded() const;
    // The skeleton file it was made from, as asked for (also when it did not load).
    const std::string& getFile() const;
    // Replaces what track `track` plays; false when the animation does not exist.
    bool setAnimation(int track, std::string_view name, bool loop);
    // Queues after the last queued entry of the track; starts `delay` seconds after the one
    // before ends (delay <= 0: right when it ends). A looping entry playing now ends at the end
    // of its current loop; one still queued, after its first. On an empty track the entry
    // starts after `delay` alone.
    bool addAnimation(int track, std::string_view name, bool loop, float delay = 0.f);
    void clearTrack(int track);
    void clearTracks();
    // Length (end time) of an animation in seconds; 0 when missing.
    float animationDuration(std::string_view name) const;
    bool hasAnimation(std::string_view name) const;
    std::vector<std::string> animationNames() const;
    // The animation playing on a track now, "" when none.
    std::string currentAnimation(int track) const;
    // The same for every track up to the highest one ever given an animation.
    std::vector<std::string> currentAnimations() const;

    bool hasSlot(std::string_view name) const;
    std::vector<std::string> slotNames() const;
    // Colour 0..1; alpha 0 hides the slot's attachment. False when the slot does not exist.
    bool setSlotColor(std::string_view slot, Color4F c);
    Color4F getSlotColor(std::string_view slot) const;
    // Every slot's colour, in the order of slotNames() (slots may share a name).
    std::vector<Color4F> slotColors() const;
    void setTimeScale(float s);

    void update(float dt) override;
    void draw(Renderer& r, const Affine& world) override;
    void forEachHeldImage(const std::function<void(Texture*)>& fn) const override;
    void onEnter() override;
    const char* className() const override { return "SkeletonNode"; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
