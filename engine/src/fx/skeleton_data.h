// Skeleton setup pose, skin and animations from skeleton JSON (the common 3.8 export layout),
// read from bytes so the fuzzers need no director.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eng/geometry.h"

namespace eng::fx {

// Deeper JSON than this is no skeleton; refusing it keeps recursion in the parser bounded.
inline constexpr int kMaxJsonDepth = 64;
inline constexpr size_t kMaxBones = 2000;
inline constexpr size_t kMaxSlots = 2000;
inline constexpr size_t kMaxAnimations = 2000;

struct BoneData {
    std::string name;
    int parent = -1;  // always before the bone itself
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, length = 0.f;
};

struct RegionAttachment {
    std::string name;
    std::string path;  // the atlas region it shows
    float x = 0.f, y = 0.f, rotation = 0.f, width = 0.f, height = 0.f, scaleX = 1.f, scaleY = 1.f;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color;
    int attachment = -1;                        // index into the slot's skin attachments, -1 for none
    std::vector<RegionAttachment> attachments;  // the default skin's entries for this slot
};

struct Curve {
    enum Kind : uint8_t { Linear, Stepped, Bezier } kind = Linear;
    float c1 = 0.f, c2 = 0.f, c3 = 1.f, c4 = 1.f;
    // Maps a fraction of the time between two keys to a fraction of the change.
    float apply(float t) const;
};

struct Key {
    float time = 0.f;
    float v[4] = {0.f, 0.f, 0.f, 0.f};  // angle | x, y | r, g, b, a
    Curve curve;
};

struct BoneTimeline {
    enum Kind : uint8_t { Rotate, Translate, Scale } kind = Rotate;
    int bone = 0;
    std::vector<Key> keys;
};

struct ColorTimeline {
    int slot = 0;
    std::vector<Key> keys;
};

struct AttachmentKey {
    float time = 0.f;
    int attachment = -1;  // -1: none
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

struct AnimationData {
    std::string name;
    float duration = 0.f;  // the last key time of any timeline
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<AnimationData> animations;
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    int findAnimation(const std::string& name) const;
};

// Lengths and offsets are multiplied by `scale`. nullopt with `why` filled in when the bytes
// are not a usable skeleton.
std::optional<SkeletonData> parseSkeleton(const uint8_t* data, size_t size, float scale, std::string& why);

// Index of the last key at or before t (keys sorted by time), -1 when t is before the first.
template <class K>
int keyAt(const std::vector<K>& keys, float t) {
    int lo = 0, hi = int(keys.size()) - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (keys[size_t(mid)].time <= t) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

}  // namespace eng::fx
