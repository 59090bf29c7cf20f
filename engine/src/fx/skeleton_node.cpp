// Skeleton playback: tracks with queues, the pose of every bone, and region quads per slot.
#include <algorithm>
#include <cmath>
#include <deque>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/skeleton.h"
#include "eng/texture.h"
#include "fx/atlas.h"
#include "fx/skeleton_data.h"

namespace eng {

namespace {

// Passed to Assets::read by create(). createFromData() takes text already in memory and does not
// apply these limits.
constexpr size_t kMaxSkeletonBytes = 32u << 20;
constexpr size_t kMaxAtlasBytes = 4u << 20;
// Tracks are few in practice; a stray large number must not grow the table.
constexpr int kMaxTracks = 32;

// Resolves a page image named in the atlas against the atlas's own folder: "ui/hero.atlas" with
// "hero.png" gives "ui/hero.png". Without a slash in the file the name is returned as it is.
std::string siblingName(std::string_view file, std::string_view name) {
    const size_t slash = file.rfind('/');
    if (slash == std::string_view::npos) return std::string(name);
    return std::string(file.substr(0, slash + 1)) + std::string(name);
}

// Bone and attachment rotations turn counter-clockwise (y up), the opposite of node rotation.
Affine local(float x, float y, float degrees, float sx, float sy) {
    const float r = degrees * 0.017453292519943295f;
    const float cs = std::cos(r), sn = std::sin(r);
    // Scale acts first, then rotation, then the offset, so a point is stretched along the bone's
    // own axes and not its parent's.
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
}

// Brings an angle into -180..180, so interpolating a difference takes the shorter way round: 350
// becomes -10. Both 180 and -180 are left as they are.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return d;
}

// An attachment bound to its atlas page. One that cannot be bound keeps its place with valid
// false, since quads are looked up by attachment index.
struct RegionQuad {
    bool valid = false;
    int page = 0;
    Vec2 corner[4];  // in the bone's space: lower-left, lower-right, upper-right, upper-left
    // Same corner order as above; draw() pairs the two arrays index by index.
    Vec2 uv[4];
};

// One playing or queued animation. The time is not wrapped or clamped here; it keeps growing past
// the duration, and pose() maps it into the animation.
struct Entry {
    int anim = -1;
    bool loop = false;
    double time = 0.0;     // negative while waiting for its delay on an empty track
    double startAt = 0.0;  // queued: the time of the entry before at which this one starts
};

// The queue holds entries only while hasCurrent is set. A finished animation stays current and
// holds its last pose.
struct Track {
    bool hasCurrent = false;
    Entry current;
    std::deque<Entry> queue;
};

// The first five values are relative to the parent bone and are rebuilt by every pose(). World is
// relative to the skeleton node, so draw() still has to put the node's transform in front.
struct BonePose {
    float x, y, rotation, scaleX, scaleY;
    Affine world;
};

// The attachment indexes both the slot's attachments in the data and its row of quads; -1 shows
// nothing.
struct SlotState {
    Color4F color;
    int attachment = -1;
};

}  // namespace

// The bones and slots here run parallel to those in data, and quads has one row per slot. If
// loading fails, data stays empty, so every name lookup finds nothing and no track can be started.
struct SkeletonNode::Impl {
    bool loaded = false;
    std::string jsonFile;  // as asked for, also when it did not load
    fx::SkeletonData data;
    // Indexed by RegionQuad::page, in step with pageSizes. An entry is null when its image did not
    // load.
    std::vector<Ref<Texture>> pages;
    std::vector<Size> pageSizes;
    std::vector<std::vector<RegionQuad>> quads;  // per slot, per skin attachment
    std::vector<BonePose> bones;
    std::vector<SlotState> slots;
    std::vector<Track> tracks;
    float timeScale = 1.f;

    // Accepts the -1 of a failed lookup and answers 0, so callers can pass a find result straight
    // in.
    float duration(int anim) const { return anim < 0 ? 0.f : data.animations[size_t(anim)].duration; }
    void setupPose();
    void applyAnimation(const fx::AnimationData& a, float t);
    void pose();
    void advance(float dt);
    Track* track(int index, bool create);
    // The animation's index, or -1 after a warning naming it.
    int animationOrWarn(std::string_view name) const {
        const int anim = data.findAnimation(std::string(name));
        if (anim < 0)
            logf(LogPriority::Warn, kEngineTag, "skeleton has no animation \"%.*s\"", int(name.size()),
                 name.data());
        return anim;
    }
};

// Resets bones and attachments but not slot colors. Colors are set once at load and then change
// only through setSlotColor() or a color timeline, so a color set by hand survives the next frame.
void SkeletonNode::Impl::setupPose() {
    for (size_t i = 0; i < bones.size(); ++i) {
        const fx::BoneData& b = data.bones[i];
        bones[i].x = b.x;
        bones[i].y = b.y;
        bones[i].rotation = b.rotation;
        bones[i].scaleX = b.scaleX;
        bones[i].scaleY = b.scaleY;
    }
    for (size_t i = 0; i < slots.size(); ++i) slots[i].attachment = data.slots[i].attachment;
}

// Writes the pose at time t over what is already there, without blending: where two tracks key the
// same bone property, the later call wins. Bone values are built from the setup pose and not from
// the current one, so repeated calls do not accumulate.
void SkeletonNode::Impl::applyAnimation(const fx::AnimationData& a, float t) {
    for (const fx::BoneTimeline& tl : a.bones) {
        const int k = fx::keyAt(tl.keys, t);
        if (k < 0) continue;  // before the first key the setup pose holds
        const fx::Key& k0 = tl.keys[size_t(k)];
        float v0 = k0.v[0], v1 = k0.v[1];
        // At or past the last key there is nothing to interpolate towards, and that key's value
        // holds.
        if (size_t(k) + 1 < tl.keys.size()) {
            const fx::Key& k1 = tl.keys[size_t(k) + 1];
            const float span = k1.time - k0.time;
            // The fraction of the way to the next key, shaped by the earlier key's curve: keys at
            // 0.5 and 1.5 with t at 1.0 hand 0.5 to the curve. The span test avoids a division by
            // zero.
            const float p = span > 0.f ? k0.curve.apply(std::clamp((t - k0.time) / span, 0.f, 1.f)) : 1.f;
            if (tl.kind == fx::BoneTimeline::Rotate) {
                // Turns the shorter way: from 170 to -170 the raw difference is -340, wrapped to
                // 20, so halfway is 180 and not 0.
                v0 += wrapDegrees(k1.v[0] - k0.v[0]) * p;
            } else {
                v0 += (k1.v[0] - k0.v[0]) * p;
                v1 += (k1.v[1] - k0.v[1]) * p;
            }
        }
        BonePose& b = bones[size_t(tl.bone)];
        const fx::BoneData& setup = data.bones[size_t(tl.bone)];
        // Rotation and translation keys are offsets added to the setup pose, while scale keys are
        // factors: a setup scale of 2 with a key of 0.5 gives 1.
        switch (tl.kind) {
            case fx::BoneTimeline::Rotate:
                b.rotation = setup.rotation + v0;
                break;
            case fx::BoneTimeline::Translate:
                b.x = setup.x + v0;
                b.y = setup.y + v1;
                break;
            case fx::BoneTimeline::Scale:
                b.scaleX = setup.scaleX * v0;
                b.scaleY = setup.scaleY * v1;
                break;
        }
    }
    for (const fx::ColorTimeline& tl : a.colors) {
        const int k = fx::keyAt(tl.keys, t);
        // Before the first key the slot keeps whatever color it has, which may be one from
        // setSlotColor() and not the setup color.
        if (k < 0) continue;
        const fx::Key& k0 = tl.keys[size_t(k)];
        float c[4] = {k0.v[0], k0.v[1], k0.v[2], k0.v[3]};
        if (size_t(k) + 1 < tl.keys.size()) {
            const fx::Key& k1 = tl.keys[size_t(k) + 1];
            const float span = k1.time - k0.time;
            const float p = span > 0.f ? k0.curve.apply(std::clamp((t - k0.time) / span, 0.f, 1.f)) : 1.f;
            for (int i = 0; i < 4; ++i) c[i] += (k1.v[i] - k0.v[i]) * p;
        }
        // Key colors are absolute and replace the slot's color, so a color set by hand is
        // overwritten at the next pose() while such a timeline plays.
        slots[size_t(tl.slot)].color = {c[0], c[1], c[2], c[3]};
    }
    for (const fx::AttachmentTimeline& tl : a.attachments) {
        const int k = fx::keyAt(tl.keys, t);
        // Attachments switch at their key with no interpolation. A key holding -1 hides the slot's
        // image.
        if (k >= 0) slots[size_t(tl.slot)].attachment = tl.keys[size_t(k)].attachment;
    }
}

// Rebuilds the whole pose from the setup pose and the track times, so it can be called at any
// moment and gives the same bones for the same times. Whatever changes a track calls it
// afterwards, since draw() only reads the result.
void SkeletonNode::Impl::pose() {
    setupPose();
    // Later tracks lay their keys over earlier ones.
    for (const Track& tr : tracks) {
        // An entry still waiting for its delay has no effect, so earlier tracks or the setup pose
        // show through.
        if (!tr.hasCurrent || tr.current.time < 0.0) continue;
        const fx::AnimationData& a = data.animations[size_t(tr.current.anim)];
        double t = tr.current.time;
        // With a duration of 1 and a time of 2.5, a looping entry samples 0.5 and any other holds
        // at 1. A looping animation of zero length takes the second branch, because fmod by zero
        // would give NaN.
        if (tr.current.loop && a.duration > 0.f)
            t = std::fmod(t, double(a.duration));
        else
            t = std::min(t, double(a.duration));
        applyAnimation(a, float(t));
    }
    // One forward pass is enough because a parent always comes before its children, so its world
    // transform is already up to date.
    for (size_t i = 0; i < bones.size(); ++i) {
        BonePose& b = bones[i];
        const Affine l = local(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        const int parent = data.bones[i].parent;
        b.world = parent >= 0 ? bones[size_t(parent)].world * l : l;
    }
}

// Moves the track clocks only; the caller must run pose() afterwards for the change to show.
void SkeletonNode::Impl::advance(float dt) {
    for (Track& tr : tracks) {
        if (!tr.hasCurrent) continue;
        tr.current.time += double(dt);
        // Several queued entries may start in one long frame; each keeps the time left over.
        while (!tr.queue.empty() && tr.current.time >= tr.queue.front().startAt) {
            // If the next entry starts at 1.0 and the clock has reached 1.3, that entry begins at
            // 0.3. The loop then tests this time against the following entry, whose startAt is
            // measured on the new clock.
            const double carry = tr.current.time - tr.queue.front().startAt;
            tr.current = tr.queue.front();
            tr.queue.pop_front();
            tr.current.time = carry;
        }
    }
}

// Returns null, with a warning, outside 0 to kMaxTracks - 1. Creating track 3 in an empty table
// also makes idle tracks 0 to 2. The pointer is good only until the table next grows or is
// cleared.
Track* SkeletonNode::Impl::track(int index, bool create) {
    if (index < 0 || index >= kMaxTracks) {
        logf(LogPriority::Warn, kEngineTag, "skeleton track %d out of range", index);
        return nullptr;
    }
    if (size_t(index) >= tracks.size()) {
        if (!create) return nullptr;
        tracks.resize(size_t(index) + 1);
    }
    return &tracks[size_t(index)];
}

// Always returns a node. If either file cannot be read the node is empty, but it still remembers
// the name for getFile().
Ref<SkeletonNode> SkeletonNode::create(std::string_view jsonFile, std::string_view atlasFile, float scale) {
    auto atlasBytes = Assets::read(atlasFile, kMaxAtlasBytes);
    auto jsonBytes = Assets::read(jsonFile, kMaxSkeletonBytes);
    if (!atlasBytes || !jsonBytes) {  // read() has logged and traced it
        Ref<SkeletonNode> empty = make<SkeletonNode>();
        empty->impl_->jsonFile = std::string(jsonFile);
        return empty;
    }
    return createFromData(
        std::string_view(reinterpret_cast<const char*>(jsonBytes->data()), jsonBytes->size()),
        std::string_view(reinterpret_cast<const char*>(atlasBytes->data()), atlasBytes->size()), jsonFile,
        atlasFile, scale);
}

// Returns a node even on failure; isLoaded() tells the difference. Both texts are parsed before
// anything is stored, so a node that failed has no pages, bones or slots.
Ref<SkeletonNode> SkeletonNode::createFromData(std::string_view jsonText, std::string_view atlasText,
                                               std::string_view jsonFile, std::string_view atlasFile,
                                               float scale) {
    Ref<SkeletonNode> node = make<SkeletonNode>();
    Impl& im = *node->impl_;
    im.jsonFile = std::string(jsonFile);
    std::string why;
    auto atlas = fx::parseAtlas(reinterpret_cast<const uint8_t*>(atlasText.data()), atlasText.size(), why);
    if (!atlas) {
        Assets::reportError(atlasFile, why);
        return node;
    }
    auto data =
        fx::parseSkeleton(reinterpret_cast<const uint8_t*>(jsonText.data()), jsonText.size(), scale, why);
    if (!data) {
        Assets::reportError(jsonFile, why);
        return node;
    }
    im.data = std::move(*data);

    for (const fx::AtlasPage& p : atlas->pages) {
        Texture* t = TextureCache::get().load(siblingName(atlasFile, p.name));  // logs when missing
        // Pushed even when null, to keep page numbers from the atlas lined up with this list.
        im.pages.emplace_back(t);
        Size sz(float(p.width), float(p.height));
        // The size written in the atlas wins, and the texture's own size fills in only when the
        // atlas gives none. With neither, the page stays at zero size and its regions are not
        // bound.
        if ((sz.width <= 0.f || sz.height <= 0.f) && t) sz = t->size();
        im.pageSizes.push_back(sz);
    }

    // Bind every region attachment to its quad once, so drawing is only transforms.
    im.quads.resize(im.data.slots.size());
    for (size_t s = 0; s < im.data.slots.size(); ++s) {
        for (const fx::RegionAttachment& a : im.data.slots[s].attachments) {
            RegionQuad q;
            const fx::AtlasRegion* r = atlas->find(a.path);
            if (!r) {
                logf(LogPriority::Warn, kEngineTag, "%.*s: region \"%s\" is not in %.*s",
                     int(jsonFile.size()), jsonFile.data(), a.path.c_str(), int(atlasFile.size()),
                     atlasFile.data());
            } else if (size_t(r->page) < im.pageSizes.size() && im.pageSizes[size_t(r->page)].width > 0.f &&
                       im.pageSizes[size_t(r->page)].height > 0.f && r->origWidth > 0 && r->origHeight > 0) {
                const Size ps = im.pageSizes[size_t(r->page)];
                // Units per pixel of the untrimmed image. An attachment 50 wide on a 100 pixel
                // original gives 0.5; if trimming left 80 pixels starting at 10, the quad runs
                // from -25 + 5 = -20 to -20 + 40 = 20.
                const float kx = a.width / float(r->origWidth), ky = a.height / float(r->origHeight);
                const float l = -a.width * 0.5f + float(r->offsetX) * kx;
                const float b = -a.height * 0.5f + float(r->offsetY) * ky;
                const float rt = l + float(r->width) * kx, tp = b + float(r->height) * ky;
                const Affine m = local(a.x, a.y, a.rotation, a.scaleX, a.scaleY);
                q.corner[0] = m.apply(Vec2(l, b));
                q.corner[1] = m.apply(Vec2(rt, b));
                q.corner[2] = m.apply(Vec2(rt, tp));
                q.corner[3] = m.apply(Vec2(l, tp));
                // A rotated region lies turned a quarter counter-clockwise on the page.
                const float pw = float(r->rotate ? r->height : r->width),
                            ph = float(r->rotate ? r->width : r->height);
                // Texture v grows down the page, so v1 is the lower edge of the region.
                const float u0 = float(r->x) / ps.width, v0 = float(r->y) / ps.height;
                const float u1 = (float(r->x) + pw) / ps.width, v1 = (float(r->y) + ph) / ps.height;
                // Going from lower-left to lower-right in the image means going up the page. A 30
                // by 20 region at (10, 40) on a 100 by 100 page covers u 0.1 to 0.3 and v 0.4 to
                // 0.7; its lower-left is (0.3, 0.7) and its lower-right (0.3, 0.4).
                if (r->rotate) {
                    q.uv[0] = Vec2(u1, v1);
                    q.uv[1] = Vec2(u1, v0);
                    q.uv[2] = Vec2(u0, v0);
                    q.uv[3] = Vec2(u0, v1);
                } else {
                    q.uv[0] = Vec2(u0, v1);
                    q.uv[1] = Vec2(u1, v1);
                    q.uv[2] = Vec2(u1, v0);
                    q.uv[3] = Vec2(u0, v0);
                }
                q.page = r->page;
                q.valid = true;
            }
            // Invalid quads are pushed too, so quads[s][i] always belongs to attachment i of slot
            // s.
            im.quads[s].push_back(q);
        }
    }

    // Both lists must have their size before pose() runs, since it loops over them. Posing here
    // lets the node draw its setup pose before the first update.
    im.bones.resize(im.data.bones.size());
    im.slots.resize(im.data.slots.size());
    for (size_t i = 0; i < im.slots.size(); ++i) im.slots[i].color = im.data.slots[i].color;
    im.loaded = true;
    im.pose();
    node->scheduleUpdate();
    return node;
}

SkeletonNode::SkeletonNode() : impl_(std::make_unique<Impl>()) {}
SkeletonNode::~SkeletonNode() = default;

bool SkeletonNode::isLoaded() const { return impl_->loaded; }

const std::string& SkeletonNode::getFile() const { return impl_->jsonFile; }

// Starts the animation at once and drops whatever was queued on the track. The name is checked
// first, so an unknown one leaves the track table untouched.
bool SkeletonNode::setAnimation(int track, std::string_view name, bool loop) {
    Impl& im = *impl_;
    const int anim = im.animationOrWarn(name);
    if (anim < 0) return false;
    Track* tr = im.track(track, true);
    if (!tr) return false;
    tr->hasCurrent = true;
    tr->current = Entry{anim, loop, 0.0, 0.0};
    tr->queue.clear();
    im.pose();
    return true;
}

bool SkeletonNode::addAnimation(int track, std::string_view name, bool loop, float delay) {
    Impl& im = *impl_;
    const int anim = im.animationOrWarn(name);
    if (anim < 0) return false;
    Track* tr = im.track(track, true);
    if (!tr) return false;
    // A negative, infinite or NaN delay counts as none.
    const double wait = std::isfinite(delay) && delay > 0.f ? double(delay) : 0.0;
    if (!tr->hasCurrent) {
        // Nothing to follow: start after the delay alone.
        tr->hasCurrent = true;
        // The clock starts below zero and advance() brings it up: a delay of 0.5 starts at -0.5.
        // pose() skips the entry until the clock reaches 0.
        tr->current = Entry{anim, loop, -wait, 0.0};
        im.pose();
        return true;
    }
    // Measured on the clock of the entry this one follows, the same clock advance() compares with
    // startAt.
    double end;
    if (tr->queue.empty()) {
        // Follows what plays now: the end of its current loop, or its end (now, if past it).
        const Entry& cur = tr->current;
        const double d = im.duration(cur.anim);
        if (cur.time < 0.0)
            end = d;  // still waiting for its delay: its clock reaches 0 when it starts
        else if (cur.loop && d > 0.0)
            end = d * (std::floor(cur.time / d) + 1.0);
        else
            end = std::max(d, cur.time);
    } else {
        // That entry's clock will start near 0, so its duration is where it ends; if it loops, it
        // plays one round before this one is due.
        end = im.duration(tr->queue.back().anim);
    }
    tr->queue.push_back(Entry{anim, loop, 0.0, end + wait});
    return true;
}

void SkeletonNode::clearTrack(int track) {
    // An index with no track is ignored without a warning. The cleared track keeps its place, so
    // the numbers of the others do not shift.
    if (track < 0 || size_t(track) >= impl_->tracks.size()) return;
    impl_->tracks[size_t(track)] = Track{};
    impl_->pose();
}

void SkeletonNode::clearTracks() {
    impl_->tracks.clear();
    impl_->pose();
}

// 0 for an unknown name, the same as for an animation of zero length.
float SkeletonNode::animationDuration(std::string_view name) const {
    return impl_->duration(impl_->data.findAnimation(std::string(name)));
}

bool SkeletonNode::hasAnimation(std::string_view name) const {
    return impl_->data.findAnimation(std::string(name)) >= 0;
}

std::vector<std::string> SkeletonNode::animationNames() const {
    std::vector<std::string> out;
    for (const auto& a : impl_->data.animations) out.push_back(a.name);
    return out;
}

// Empty while the track is idle or its entry still waits for its delay. An animation that has run
// to its end is still reported, because it stays current.
std::string SkeletonNode::currentAnimation(int track) const {
    if (track < 0 || size_t(track) >= impl_->tracks.size()) return {};
    const Track& tr = impl_->tracks[size_t(track)];
    if (!tr.hasCurrent || tr.current.time < 0.0) return {};
    return impl_->data.animations[size_t(tr.current.anim)].name;
}

// Position in the result is the track number, so idle tracks appear as empty strings.
std::vector<std::string> SkeletonNode::currentAnimations() const {
    std::vector<std::string> out;
    for (size_t t = 0; t < impl_->tracks.size(); ++t) out.push_back(currentAnimation(int(t)));
    return out;
}

bool SkeletonNode::hasSlot(std::string_view name) const {
    return impl_->data.findSlot(std::string(name)) >= 0;
}

std::vector<std::string> SkeletonNode::slotNames() const {
    std::vector<std::string> out;
    for (const auto& s : impl_->data.slots) out.push_back(s.name);
    return out;
}

bool SkeletonNode::setSlotColor(std::string_view slot, Color4F c) {
    const int i = impl_->data.findSlot(std::string(slot));
    if (i < 0) return false;
    // Non-finite components become 1, which also keeps NaN out of std::clamp.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; };
    impl_->slots[size_t(i)].color = {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
    return true;
}

Color4F SkeletonNode::getSlotColor(std::string_view slot) const {
    const int i = impl_->data.findSlot(std::string(slot));
    return i < 0 ? Color4F{} : impl_->slots[size_t(i)].color;
}

std::vector<Color4F> SkeletonNode::slotColors() const {
    std::vector<Color4F> out;
    for (const SlotState& s : impl_->slots) out.push_back(s.color);
    return out;
}

// Zero freezes playback. Negative or non-finite values fall back to normal speed, so clocks never
// run backwards.
void SkeletonNode::setTimeScale(float s) { impl_->timeScale = std::isfinite(s) && s >= 0.f ? s : 1.f; }

void SkeletonNode::onEnter() {
    Node::onEnter();
    if (impl_->loaded) scheduleUpdate();
}

void SkeletonNode::update(float dt) {
    Impl& im = *impl_;
    // Written as a negated test so that a NaN dt is refused along with zero and negative ones.
    if (!im.loaded || !(dt > 0.f)) return;
    im.advance(dt * im.timeScale);
    im.pose();
}

void SkeletonNode::forEachHeldImage(const std::function<void(Texture*)>& fn) const {
    for (const Ref<Texture>& page : impl_->pages)
        if (page) fn(page.get());
}

// Draws one quad per visible slot in the order of the data, so later slots cover earlier ones. It
// changes no state and relies on the last pose().
void SkeletonNode::draw(Renderer& r, const Affine& world) {
    Impl& im = *impl_;
    if (!im.loaded || getOpacity() == 0) return;
    const Color3B tint = getColor();
    const float op = float(getOpacity()) / 255.f;
    for (size_t s = 0; s < im.slots.size(); ++s) {
        const SlotState& st = im.slots[s];
        if (st.attachment < 0 || st.color.a <= 0.f) continue;  // alpha 0 hides the attachment
        const RegionQuad& q = im.quads[s][size_t(st.attachment)];
        if (!q.valid) continue;
        const Texture* tex = im.pages[size_t(q.page)].get();
        // A quad can be valid without a texture, when the atlas gave the page's size but its image
        // did not load.
        if (!tex) continue;
        // Clamped before the conversion because a float outside the byte range has no defined
        // result. Node color tints red, green and blue, while node opacity scales alpha only: 0.5
        // at half opacity gives about 63.
        const Color4B col{uint8_t(std::clamp(st.color.r, 0.f, 1.f) * float(tint.r)),
                          uint8_t(std::clamp(st.color.g, 0.f, 1.f) * float(tint.g)),
                          uint8_t(std::clamp(st.color.b, 0.f, 1.f) * float(tint.b)),
                          uint8_t(std::clamp(st.color.a, 0.f, 1.f) * op * 255.f)};
        // A small alpha can be cut to 0 by the conversion even though the test above let it
        // through.
        if (col.a == 0) continue;
        const Affine m = world * im.bones[size_t(im.data.slots[s].bone)].world;
        Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {m.apply(q.corner[i]), col, q.uv[i]};
        r.drawQuad(tex, v);
    }
}

}  // namespace eng
