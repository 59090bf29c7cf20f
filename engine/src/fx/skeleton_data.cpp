/*
 * Turns skeleton JSON bytes into a SkeletonData in which names have become vector indices, and
 * samples the easing curves between keys. parseSkeleton reads bones, then slots, then one skin,
 * then animations; that order matters because each stage looks names up in what the earlier ones
 * stored. The small readers replace missing or mistyped fields with fallbacks, while broken
 * structure, such as a slot without a known bone, ends the parse with a reason in `why`.
 * Curve::apply is used later, at playback, on the keys gathered here.
 */
#include "fx/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "fx/codec.h"

namespace eng::fx {

using nlohmann::json;

namespace {

// Bracket depth outside strings; nlohmann builds the whole tree, so a hostile nesting is
// refused before it is parsed.
bool nestingWithin(const uint8_t* data, size_t size, int maxDepth) {
    // Brackets inside strings must not count, so the scan follows quotes and backslash escapes: in
    // "a\"[" the escaped quote does not end the string and the bracket is ignored.
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Depth is raised before the test, so exactly maxDepth open brackets pass and one more
            // is refused.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A missing key and a value of the wrong type both give the fallback. The double is narrowed by
// toFloat, which is handed the same fallback.
float num(const json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    return toFloat(it->get<double>(), fallback);
}

// Missing and non-string values, null included, come back as an empty string, so callers cannot
// tell them from a field that is present but empty.
std::string str(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Returns 0 to 15, or -1 for a character that is no hex digit; parseColor relies on the negative
// value to reject the whole string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb"); the fallback when malformed.
Color4F parseColor(const std::string& s, Color4F fallback) {
    if (s.size() != 8 && s.size() != 6) return fallback;
    // Alpha starts at 1 because the six-digit form fills three channels. "ff8000" runs the loop
    // three times and gives 1, 128/255 (about 0.502), 0 and the untouched alpha 1.
    float ch[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return fallback;
        ch[i] = float(hi * 16 + lo) / 255.f;
    }
    return {ch[0], ch[1], ch[2], ch[3]};
}

// Reads the easing that leads from this key to the next. Absent or unrecognised forms stay Linear;
// "stepped" holds the value; a number or an array of at least four entries gives Bezier control
// points.
Curve parseCurve(const json& key) {
    Curve c;
    auto it = key.find("curve");
    if (it == key.end()) return c;
    if (it->is_string()) {
        if (it->get<std::string>() == "stepped") c.kind = Curve::Stepped;
        return c;
    }
    // In this form "curve" itself holds c1 and the other three points are separate fields of the
    // key. A missing one takes its end of the 0, 0, 1, 1 default.
    if (it->is_number()) {
        c.kind = Curve::Bezier;
        c.c1 = num(key, "curve", 0.f);
        c.c2 = num(key, "c2", 0.f);
        c.c3 = num(key, "c3", 1.f);
        c.c4 = num(key, "c4", 1.f);
    } else if (it->is_array() && it->size() >= 4) {
        float v[4] = {0.f, 0.f, 1.f, 1.f};
        for (size_t i = 0; i < 4; ++i)
            if ((*it)[i].is_number()) v[i] = toFloat((*it)[i].get<double>(), v[i]);
        c.kind = Curve::Bezier;
        c.c1 = v[0];
        c.c2 = v[1];
        c.c3 = v[2];
        c.c4 = v[3];
    }
    // Time must run forward along the curve, or the inverse below has no answer.
    c.c1 = std::clamp(c.c1, 0.f, 1.f);
    // Only the time coordinates c1 and c3 are limited. c2 and c4 stay free, so a curve may
    // overshoot and yield fractions below 0 or above 1.
    c.c3 = std::clamp(c.c3, 0.f, 1.f);
    return c;
}

template <class K>
void sortKeys(std::vector<K>& keys) {
    // keyAt does a binary search and the readers take the duration from keys.back(), so both need
    // ascending times. Stability keeps keys of equal time in file order, and keyAt then settles on
    // the later one.
    std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
}

// The result is stored as an attachment index, where -1 means the slot shows nothing, so a name
// that is not found simply hides the slot.
int findAttachment(const SlotData& slot, const std::string& name) {
    for (size_t i = 0; i < slot.attachments.size(); ++i)
        if (slot.attachments[i].name == name) return int(i);
    return -1;
}

// Needs sk.slots to be filled already, as the outer keys are slot names; entries for unknown slots
// are skipped. `scale` applies to offsets and sizes, not to rotation or the scale factors.
void readSkinAttachments(const json& attachments, SkeletonData& sk, float scale) {
    if (!attachments.is_object()) return;
    for (auto s = attachments.begin(); s != attachments.end(); ++s) {
        const int slot = sk.findSlot(s.key());
        if (slot < 0 || !s->is_object()) continue;
        for (auto a = s->begin(); a != s->end(); ++a) {
            if (!a->is_object()) continue;
            const std::string type = str(*a, "type");
            if (!type.empty() && type != "region") continue;  // meshes and the rest are not drawn here
            RegionAttachment r;
            r.name = a.key();
            // The atlas region is looked up by "path", then "name", then the attachment's own key,
            // so r.path falls back to the key when neither field is given.
            r.path = str(*a, "path");
            if (r.path.empty()) r.path = str(*a, "name");
            if (r.path.empty()) r.path = r.name;
            r.x = num(*a, "x", 0.f) * scale;
            r.y = num(*a, "y", 0.f) * scale;
            r.rotation = num(*a, "rotation", 0.f);
            r.width = num(*a, "width", 0.f) * scale;
            r.height = num(*a, "height", 0.f) * scale;
            r.scaleX = num(*a, "scaleX", 1.f);
            r.scaleY = num(*a, "scaleY", 1.f);
            SlotData& sd = sk.slots[size_t(slot)];
            // Replacing an entry in place keeps names unique within the slot and leaves the
            // indices of the other attachments unchanged.
            const int existing = findAttachment(sd, r.name);
            if (existing >= 0)
                sd.attachments[size_t(existing)] = std::move(r);
            else
                sd.attachments.push_back(std::move(r));
        }
    }
}

// Bones must have been read first, since timelines store bone indices. Timelines for unknown bones
// are skipped, and those kept widen anim.duration.
void readBoneTimelines(const json& bones, const SkeletonData& sk, float scale, AnimationData& anim) {
    if (!bones.is_object()) return;
    for (auto b = bones.begin(); b != bones.end(); ++b) {
        const int bone = sk.findBone(b.key());
        if (bone < 0 || !b->is_object()) continue;
        for (auto t = b->begin(); t != b->end(); ++t) {
            BoneTimeline tl;
            tl.bone = bone;
            if (t.key() == "rotate")
                tl.kind = BoneTimeline::Rotate;
            else if (t.key() == "translate")
                tl.kind = BoneTimeline::Translate;
            else if (t.key() == "scale")
                tl.kind = BoneTimeline::Scale;
            else
                continue;  // shear and the rest are not played
            if (!t->is_array()) continue;
            for (const json& k : *t) {
                if (!k.is_object()) continue;
                Key key;
                // Negative times are raised to 0, so a key cannot lie before the start of the
                // animation.
                key.time = std::max(0.f, num(k, "time", 0.f));
                switch (tl.kind) {
                    case BoneTimeline::Rotate:
                        // Older exports call the angle "angle", some write it as "value".
                        key.v[0] = num(k, "angle", num(k, "value", 0.f));
                        break;
                    case BoneTimeline::Translate:
                        // Translate keys are offsets added to the setup position, hence scaled
                        // like it and 0 when absent. Scale keys below are factors, so they default
                        // to 1 and are not multiplied by `scale`.
                        key.v[0] = num(k, "x", 0.f) * scale;
                        key.v[1] = num(k, "y", 0.f) * scale;
                        break;
                    case BoneTimeline::Scale:
                        key.v[0] = num(k, "x", 1.f);
                        key.v[1] = num(k, "y", 1.f);
                        break;
                }
                key.curve = parseCurve(k);
                tl.keys.push_back(key);
            }
            // Dropping empty timelines is what makes keys.back() valid below, and it means each
            // stored timeline holds at least one key.
            if (tl.keys.empty()) continue;
            sortKeys(tl.keys);
            anim.duration = std::max(anim.duration, tl.keys.back().time);
            anim.bones.push_back(std::move(tl));
        }
    }
}

// Must run after the skin is read: attachment keys are turned into indices in the slot's
// attachment list here, so that list has to be complete.
void readSlotTimelines(const json& slots, const SkeletonData& sk, AnimationData& anim) {
    if (!slots.is_object()) return;
    for (auto s = slots.begin(); s != slots.end(); ++s) {
        const int slot = sk.findSlot(s.key());
        if (slot < 0 || !s->is_object()) continue;
        const SlotData& sd = sk.slots[size_t(slot)];
        for (auto t = s->begin(); t != s->end(); ++t) {
            if (!t->is_array()) continue;
            if (t.key() == "color") {
                ColorTimeline tl;
                tl.slot = slot;
                for (const json& k : *t) {
                    if (!k.is_object()) continue;
                    Key key;
                    key.time = std::max(0.f, num(k, "time", 0.f));
                    // A malformed or missing colour becomes the default Color4F rather than
                    // dropping the key, so the key still takes its place in time.
                    const Color4F c = parseColor(str(k, "color"), Color4F{});
                    key.v[0] = c.r;
                    key.v[1] = c.g;
                    key.v[2] = c.b;
                    key.v[3] = c.a;
                    key.curve = parseCurve(k);
                    tl.keys.push_back(key);
                }
                if (tl.keys.empty()) continue;
                sortKeys(tl.keys);
                anim.duration = std::max(anim.duration, tl.keys.back().time);
                anim.colors.push_back(std::move(tl));
            } else if (t.key() == "attachment") {
                AttachmentTimeline tl;
                tl.slot = slot;
                for (const json& k : *t) {
                    if (!k.is_object()) continue;
                    AttachmentKey key;
                    key.time = std::max(0.f, num(k, "time", 0.f));
                    // A null or unknown name normally resolves to -1, which is how a key hides the
                    // slot from its time on.
                    key.attachment = findAttachment(sd, str(k, "name"));
                    tl.keys.push_back(key);
                }
                if (tl.keys.empty()) continue;
                sortKeys(tl.keys);
                anim.duration = std::max(anim.duration, tl.keys.back().time);
                anim.attachments.push_back(std::move(tl));
            }
        }
    }
}

// Other timelines (draw order, events, deform) still end the animation when they key later.
void extendByKeys(const json& timelines, AnimationData& anim) {
    if (!timelines.is_array()) return;
    for (const json& k : timelines)
        if (k.is_object()) anim.duration = std::max(anim.duration, num(k, "time", 0.f));
}

}  // namespace

float Curve::apply(float t) const {
    // A stepped key contributes none of the change, so its value holds until keyAt moves on to the
    // next key.
    if (kind == Stepped) return 0.f;
    if (kind == Linear) return t;
    // Solve x(s) = t on the cubic through (0,0), (c1,c2), (c3,c4), (1,1), then read y(s).
    auto bez = [](float p1, float p2, float s) {
        const float u = 1.f - s;
        return 3.f * u * u * s * p1 + 3.f * u * s * s * p2 + s * s * s;
    };
    // Bisection works because x(s) rises from 0 to 1 when c1 and c3 lie within 0..1. Each of the
    // 24 rounds halves the bracket, leaving it about 6e-8 wide. With points (0.5, 0) and (0.5, 0),
    // t = 0.5 leads to s near 0.5 and a result near 0.125, a slow start.
    float lo = 0.f, hi = 1.f, s = t;
    for (int i = 0; i < 24; ++i) {
        s = 0.5f * (lo + hi);
        if (bez(c1, c3, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(c2, c4, s);
}

// Linear search in which the first match wins when names repeat; -1 when there is none. During
// parsing it sees just the bones stored so far.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findAnimation(const std::string& name) const {
    for (size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == name) return int(i);
    return -1;
}

std::optional<SkeletonData> parseSkeleton(const uint8_t* data, size_t size, float scale, std::string& why) {
    if (!data || size == 0) {
        why = "empty file";
        return std::nullopt;
    }
    // A scale that is zero, negative or not finite is replaced by 1 instead of failing the parse.
    if (!std::isfinite(scale) || scale <= 0.f) scale = 1.f;
    if (!nestingWithin(data, size, kMaxJsonDepth)) {
        why = "nested too deeply";
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text gives a discarded value that is
    // tested next.
    const json root = json::parse(data, data + size, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    SkeletonData sk;

    auto bones = root.find("bones");
    if (bones == root.end() || !bones->is_array() || bones->empty()) {
        why = "no bones";
        return std::nullopt;
    }
    if (bones->size() > kMaxBones) {
        why = "too many bones";
        return std::nullopt;
    }
    for (const json& b : *bones) {
        if (!b.is_object()) {
            why = "a bone is not an object";
            return std::nullopt;
        }
        BoneData bd;
        bd.name = str(b, "name");
        const std::string parent = str(b, "parent");
        if (!parent.empty()) {
            // The bone is not stored yet, so a parent listed later, or the bone naming itself, is
            // not found and fails the parse. Each parent index is therefore lower than its
            // child's, which lets the pose code resolve bones in one forward pass.
            bd.parent = sk.findBone(parent);
            if (bd.parent < 0) {
                why = "bone \"" + bd.name + "\" comes before its parent \"" + parent + "\"";
                return std::nullopt;
            }
        }
        bd.x = num(b, "x", 0.f) * scale;
        bd.y = num(b, "y", 0.f) * scale;
        bd.rotation = num(b, "rotation", 0.f);
        bd.scaleX = num(b, "scaleX", 1.f);
        bd.scaleY = num(b, "scaleY", 1.f);
        bd.length = num(b, "length", 0.f) * scale;
        sk.bones.push_back(std::move(bd));
    }

    auto slots = root.find("slots");
    if (slots != root.end() && slots->is_array()) {
        if (slots->size() > kMaxSlots) {
            why = "too many slots";
            return std::nullopt;
        }
        for (const json& s : *slots) {
            if (!s.is_object()) continue;
            SlotData sd;
            sd.name = str(s, "name");
            // An unknown bone is fatal here because drawing uses this index directly to fetch the
            // bone's transform.
            sd.bone = sk.findBone(str(s, "bone"));
            if (sd.bone < 0) {
                why = "slot \"" + sd.name + "\" has no bone";
                return std::nullopt;
            }
            sd.color = parseColor(str(s, "color"), Color4F{});
            sk.slots.push_back(std::move(sd));
        }
    }
    // Setup attachments are named per slot; bound to indices once the skin is read.
    std::vector<std::string> setupAttachment(sk.slots.size());
    if (slots != root.end() && slots->is_array()) {
        // `i` advances for object entries alone, matching the loop above that skipped the others,
        // so setupAttachment[i] belongs to sk.slots[i].
        size_t i = 0;
        for (const json& s : *slots) {
            if (!s.is_object()) continue;
            setupAttachment[i++] = str(s, "attachment");
        }
    }

    // Skins: the array form [{"name": "default", "attachments": {...}}] or the older
    // {"default": {...}}. Only the default skin (or the first, when none is called so) is used.
    auto skins = root.find("skins");
    if (skins != root.end()) {
        const json* chosen = nullptr;
        if (skins->is_array()) {
            for (const json& s : *skins)
                if (s.is_object() && str(s, "name") == "default") chosen = &s;
            if (!chosen && !skins->empty() && (*skins)[0].is_object()) chosen = &(*skins)[0];
            if (chosen) {
                // In the array form the slot map sits under "attachments"; in the older object
                // form below, the skin's value is the slot map itself.
                auto att = chosen->find("attachments");
                if (att != chosen->end()) readSkinAttachments(*att, sk, scale);
            }
        } else if (skins->is_object() && !skins->empty()) {
            auto def = skins->find("default");
            // nlohmann keeps object keys sorted, so begin() is the first skin by name, not by
            // position in the file.
            readSkinAttachments(def != skins->end() ? *def : skins->begin().value(), sk, scale);
        }
    }
    // Slots that name no attachment keep -1, and so do those whose name the chosen skin lacks.
    for (size_t i = 0; i < sk.slots.size(); ++i)
        if (!setupAttachment[i].empty())
            sk.slots[i].attachment = findAttachment(sk.slots[i], setupAttachment[i]);

    auto anims = root.find("animations");
    if (anims != root.end() && anims->is_object()) {
        if (anims->size() > kMaxAnimations) {
            why = "too many animations";
            return std::nullopt;
        }
        // Animations are stored in key order, and one without playable timelines is still kept,
        // with whatever duration its other keys give.
        for (auto a = anims->begin(); a != anims->end(); ++a) {
            if (!a->is_object()) continue;
            AnimationData anim;
            anim.name = a.key();
            if (auto b = a->find("bones"); b != a->end()) readBoneTimelines(*b, sk, scale, anim);
            if (auto s = a->find("slots"); s != a->end()) readSlotTimelines(*s, sk, anim);
            if (auto d = a->find("drawOrder"); d != a->end()) extendByKeys(*d, anim);
            if (auto e = a->find("events"); e != a->end()) extendByKeys(*e, anim);
            sk.animations.push_back(std::move(anim));
        }
    }
    return sk;
}

}  // namespace eng::fx
