// Particle emitters: gravity and radius modes, free / relative / grouped positioning.
#include <algorithm>
#include <cmath>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/renderer.h"
#include "fx/codec.h"
#include "fx/particle_config.h"

namespace eng {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
// Embedded particle images are small sprites; anything bigger is a broken file.
constexpr int kMaxEmbeddedSide = 2048;
// Read limit for the property list, 16 MiB; it has to leave room for an image embedded in the list
// as text.
constexpr size_t kMaxPlistBytes = 16u << 20;
const char* const kSoftDotName = "<engine particle dot>";
// Blend factors as the particle files give them (GL enum values).
constexpr int kGlOne = 1;
constexpr int kGlSrcAlpha = 0x302;

// One live particle. The delta fields are rates per second worked out once at emission, so
// advance() only adds rate times dt. Origin and pos stay separate because radial pull is measured
// from pos alone, and draw() adds the two.
struct Particle {
    Vec2 origin;  // emission offset (source position variance), in the emitter's space
    Vec2 pos;     // travelled from the origin
    Vec2 dir;
    float radialAccel = 0.f, tangentialAccel = 0.f;
    // Used in radius mode only. Both angle and degreesPerSecond hold radians, since emit()
    // converts them; rotation below stays in degrees until draw().
    float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    Color4F color, deltaColor;
    float size = 0.f, deltaSize = 0.f;
    float rotation = 0.f, deltaRotation = 0.f;
    float life = 0.f;
    // Free: the emitter's node-to-world at emission; Relative: its node-to-parent. Grouped
    // particles use the emitter's transform of the moment instead.
    Affine frame;
};

// A random factor between -1 and 1 for the variance fields. Each call takes numbers from the
// shared generator, so adding, dropping or reordering calls in emit() changes what a given seed
// produces.
float spread() { return float(Random::shared().realIn(-1.0, 1.0)); }

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// The picture for emitters whose own texture is missing: a soft round dot.
constexpr int kSoftDotSide = 32;

std::vector<uint8_t> softDotPixels() {
    constexpr int n = kSoftDotSide;
    std::vector<uint8_t> px(size_t(n) * n * 4u);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1..1: with 32 pixels a side, x = 0 gives -0.96875 and x =
            // 31 gives 0.96875, so the dot is symmetric.
            const float dx = (float(x) + 0.5f) / n * 2.f - 1.f, dy = (float(y) + 0.5f) / n * 2.f - 1.f;
            const float a = clamp01(1.f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4u];
            // White throughout, so the particle's own colour decides the tint; only alpha carries
            // the shape, and its square makes the edge fade softly.
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * a * 255.f);
        }
    return px;
}

// Built on first need and found in the cache afterwards; if the cache no longer has it, the next
// call builds it again.
Texture* softDot() {
    if (Texture* t = TextureCache::get().find(kSoftDotName)) return t;
    Ref<Texture> t = make<Texture>(kSoftDotName, kSoftDotSide, kSoftDotSide, softDotPixels());
    t->setRemake(softDotPixels);  // nothing reads it back but another renderer
    return TextureCache::get().add(kSoftDotName, std::move(t));
}

// Resolves a name against the folder of another file: "fx/fire.plist" and "dot.png" give
// "fx/dot.png". An empty name stays empty rather than becoming the folder, because create() takes
// empty to mean that no image file was named.
std::string siblingName(std::string_view file, std::string_view name) {
    const size_t slash = file.rfind('/');
    if (slash == std::string_view::npos || name.empty()) return std::string(name);
    return std::string(file.substr(0, slash + 1)) + std::string(name);
}

}  // namespace

struct ParticleSystem::Impl {
    fx::ParticleConfig cfg;
    std::vector<Particle> particles;
    // Seconds of emission time not yet spent on particles; update() takes one interval off for
    // each particle it emits.
    double emitCounter = 0.0;
    double elapsed = 0.0;
    float emissionRate = 0.f;
    bool active = false;
    ParticlePositionType positionType = ParticlePositionType::Free;
    Ref<Texture> texture;

    // The rate that just keeps the emitter full: 100 particles living 2 s give 50 per second. No
    // life gives rate 0, which update() treats as emitting nothing.
    void recomputeRate() { emissionRate = cfg.life > 0.f ? float(cfg.maxParticles) / cfg.life : 0.f; }
    void emit(const Affine& frame);
    void advance(Particle& p, float dt) const;
};

// Adds one particle with its variances rolled. It does not check the particle limit; update() does
// that before each call.
void ParticleSystem::Impl::emit(const Affine& frame) {
    const fx::ParticleConfig& c = cfg;
    Particle p;
    // Variance may push the life below zero. Such a particle gets life 0 and is removed by the
    // ageing loop of the same update, before it can be drawn.
    p.life = std::max(0.f, c.life + c.lifeVar * spread());
    p.origin = Vec2(c.posVar.x * spread(), c.posVar.y * spread());
    p.frame = frame;

    const Color4F s{clamp01(c.startColor.r + c.startColorVar.r * spread()),
                    clamp01(c.startColor.g + c.startColorVar.g * spread()),
                    clamp01(c.startColor.b + c.startColorVar.b * spread()),
                    clamp01(c.startColor.a + c.startColorVar.a * spread())};
    const Color4F e{clamp01(c.endColor.r + c.endColorVar.r * spread()),
                    clamp01(c.endColor.g + c.endColorVar.g * spread()),
                    clamp01(c.endColor.b + c.endColorVar.b * spread()),
                    clamp01(c.endColor.a + c.endColorVar.a * spread())};
    // Turns a start-to-end difference into a rate per second; the zero case avoids dividing by
    // zero for a particle that dies at once.
    const float inv = p.life > 0.f ? 1.f / p.life : 0.f;
    p.color = s;
    p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};

    p.size = std::max(0.f, c.startSize + c.startSizeVar * spread());
    // Exactly -1 means "keep the start size". It copies the size after its variance, so deltaSize
    // becomes 0 and the particle neither grows nor shrinks.
    const float endSize = c.endSize == -1.f ? p.size : std::max(0.f, c.endSize + c.endSizeVar * spread());
    p.deltaSize = (endSize - p.size) * inv;

    p.rotation = c.startSpin + c.startSpinVar * spread();
    const float endSpin = c.endSpin + c.endSpinVar * spread();
    p.deltaRotation = (endSpin - p.rotation) * inv;

    const float a = (c.angle + c.angleVar * spread()) * kDegToRad;
    if (c.emitterType == 0) {
        const float speed = c.speed + c.speedVar * spread();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * spread();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * spread();
    } else {
        const float startRadius = c.maxRadius + c.maxRadiusVar * spread();
        const float endRadius = c.minRadius + c.minRadiusVar * spread();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * spread()) * kDegToRad;
        // The particle starts opposite to its angle, by the same formula advance() uses, so it
        // does not jump on its first step. Angle 0 and radius 50 give (-50, 0).
        p.pos = Vec2(-std::cos(a) * p.radius, -std::sin(a) * p.radius);
    }
    particles.push_back(p);
}

// Moves and fades one particle by dt seconds. The caller has already taken dt off its life and
// calls this only for survivors.
void ParticleSystem::Impl::advance(Particle& p, float dt) const {
    if (cfg.emitterType == 0) {
        Vec2 radial;
        const float len = p.pos.length();
        // A particle exactly on its origin has no outward direction, so the division is skipped
        // and neither radial nor tangential pull is worked out from it.
        if (len > 0.f) radial = p.pos / len;
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + cfg.gravity;
        // Velocity changes before position, so this frame's acceleration already counts in this
        // frame's movement. Swapping the two lines would alter every path.
        p.dir += acc * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// Always returns an emitter. If the list cannot be read or parsed, the emitter keeps the default
// configuration with a limit of 0 particles, stays inactive and has no update scheduled.
Ref<ParticleSystem> ParticleSystem::create(std::string_view plistFile) {
    Ref<ParticleSystem> ps = make<ParticleSystem>();
    ps->file_ = std::string(plistFile);
    auto bytes = Assets::read(plistFile, kMaxPlistBytes);
    if (!bytes) return ps;  // read() has logged and traced it
    std::string why;
    auto cfg = fx::parseParticleConfig(bytes->data(), bytes->size(), why);
    if (!cfg) {
        Assets::reportError(plistFile, why);
        return ps;
    }
    Impl& im = *ps->impl_;
    im.cfg = std::move(*cfg);
    // Room for the full limit up front, so emission within that limit does not reallocate during
    // play.
    im.particles.reserve(size_t(im.cfg.maxParticles));
    im.recomputeRate();

    // The image: a file next to the list if there is one, else the embedded copy.
    const std::string texName = siblingName(plistFile, im.cfg.textureFileName);
    Texture* tex = texName.empty() ? nullptr : TextureCache::get().find(texName);
    if (!tex && !texName.empty() && Assets::exists(texName)) tex = TextureCache::get().load(texName);
    if (!tex && !im.cfg.textureImage.empty()) {
        // The embedded image is cached under the file name it stands in for, so a later emitter
        // naming the same file finds it. Without a name the key comes from the list, such as
        // "fx/fire.plist#texture".
        const std::string key = texName.empty() ? std::string(plistFile) + "#texture" : texName;
        std::string err;
        if (Ref<Texture> t = decodeImage(im.cfg.textureImage, key, kMaxEmbeddedSide, err)) {
            // The embedded file is small next to its pixels; it decodes again if they are read.
            t->setRemake([bytes = im.cfg.textureImage, key]() {
                std::string why;
                Ref<Texture> again = decodeImage(bytes, key, kMaxEmbeddedSide, why);
                return again ? again->pixels() : std::vector<uint8_t>();
            });
            tex = TextureCache::get().add(key, std::move(t));
        } else
            Assets::reportError(plistFile, "embedded texture: " + err);
    } else if (!tex && !im.cfg.textureError.empty()) {
        // An unpacking error is reported only here, once cache and file have both failed; if
        // either supplied the image, the broken embedded copy does not matter.
        Assets::reportError(plistFile, im.cfg.textureError);
    } else if (!tex && !texName.empty()) {
        Assets::reportError(texName, "particle texture missing");
    }
    // The remake callback captured its own copy of these bytes, so the configuration's copy can
    // go. This must stay after the decoding above.
    im.cfg.textureImage.clear();
    im.cfg.textureImage.shrink_to_fit();
    // May still be null after a failure; draw() then falls back to the soft dot.
    im.texture = tex;
    im.active = im.cfg.maxParticles > 0;
    ps->scheduleUpdate();
    return ps;
}

ParticleSystem::ParticleSystem() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
ParticleSystem::~ParticleSystem() = default;

// Restarts the clock but leaves living particles alone. Scheduling again is needed because
// update() unschedules itself once the emitter has finished and emptied.
void ParticleSystem::start() {
    impl_->active = impl_->cfg.maxParticles > 0;
    impl_->elapsed = 0.0;
    impl_->emitCounter = 0.0;
    scheduleUpdate();
}

// Ends emission only. Living particles keep moving until their life runs out, and update() stays
// scheduled until then.
void ParticleSystem::stop() {
    impl_->active = false;
    impl_->elapsed = impl_->cfg.duration;
    impl_->emitCounter = 0.0;
}

void ParticleSystem::reset() {
    impl_->particles.clear();
    start();
}

bool ParticleSystem::isActive() const { return impl_->active; }
size_t ParticleSystem::particleCount() const { return impl_->particles.size(); }

// Negative or non-finite means endless, stored as -1. Zero is a real duration: the first update
// still runs its emission step, then stops.
void ParticleSystem::setDuration(float seconds) {
    impl_->cfg.duration = (seconds < 0.f || !std::isfinite(seconds)) ? -1.f : seconds;
}
float ParticleSystem::getDuration() const { return impl_->cfg.duration; }

// Affects particles emitted from now on. With 100 particles loaded at 2 s the rate is 50 per
// second; setting 4 s keeps that rate, so the limit of 100 is reached after about 2 s and holds
// emission back.
void ParticleSystem::setLife(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) seconds = 0.f;
    impl_->cfg.life = seconds;
    // The rate fixed at load stays; only an emitter loaded with no life takes one from here.
    if (impl_->emissionRate <= 0.f) impl_->recomputeRate();
}
float ParticleSystem::getLife() const { return impl_->cfg.life; }
void ParticleSystem::setLifeVar(float seconds) {
    impl_->cfg.lifeVar = std::isfinite(seconds) ? seconds : 0.f;
}

void ParticleSystem::setTexture(Texture* tex) { impl_->texture = tex; }
Texture* ParticleSystem::getTexture() const { return impl_->texture.get(); }

// Best set before anything is emitted: living particles keep the frame taken under the type of
// their birth, while draw() reads it by the current type.
void ParticleSystem::setPositionType(ParticlePositionType t) { impl_->positionType = t; }
ParticlePositionType ParticleSystem::getPositionType() const { return impl_->positionType; }

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (impl_->active || !impl_->particles.empty()) scheduleUpdate();
}

// Order within a frame: emit, check the duration, then age everything. New particles are therefore
// aged by the full dt in the frame they appear, and slots freed by ageing are refilled in the next
// update at the earliest.
void ParticleSystem::update(float dt) {
    Impl& im = *impl_;
    // Written as a negated test so that NaN becomes 0 along with negative times.
    if (!(dt > 0.f)) dt = 0.f;
    if (im.active && im.emissionRate > 0.f) {
        Affine frame;
        if (im.positionType == ParticlePositionType::Free)
            frame = nodeToWorldTransform();
        else if (im.positionType == ParticlePositionType::Relative)
            frame = nodeToParentTransform();
        const double interval = 1.0 / double(im.emissionRate);
        const size_t cap = size_t(im.cfg.maxParticles);
        // The remainder carries over between frames: at 50 per second the interval is 0.02 s, so a
        // frame of 0.05 s emits two and leaves 0.01 s for the next.
        im.emitCounter += dt;
        while (im.particles.size() < cap && im.emitCounter >= interval) {
            im.emit(frame);
            im.emitCounter -= interval;
        }
        // A full emitter does not save up particles for later.
        if (im.particles.size() >= cap && im.emitCounter > interval) im.emitCounter = interval;
    }
    if (im.active) {
        im.elapsed += dt;
        // Summed frame times can end just short of the duration, and the small tolerance saves an
        // extra frame of emission.
        if (im.cfg.duration >= 0.f && im.elapsed >= double(im.cfg.duration) - 1e-9) stop();
    }
    for (size_t i = 0; i < im.particles.size();) {
        Particle& p = im.particles[i];
        p.life -= dt;
        if (p.life > 0.f) {
            im.advance(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, and i stays put so that it is aged too. From A, B,
            // C with A dead, the list becomes C, B and C is handled next. Removal is cheap, but
            // drawing order is not kept.
            p = im.particles.back();
            im.particles.pop_back();
        }
    }
    // A finished, empty emitter costs nothing per frame until it is started again.
    if (!im.active && im.particles.empty()) unscheduleUpdate();
}

// Reduces the file's factor pair to the two modes used here: a destination of GL_ONE with a source
// of GL_ONE or GL_SRC_ALPHA adds light, and every other pair blends by alpha.
BlendMode ParticleSystem::getBlendMode() const {
    const fx::ParticleConfig& c = impl_->cfg;
    return c.blendDst == kGlOne && (c.blendSrc == kGlOne || c.blendSrc == kGlSrcAlpha) ? BlendMode::Additive
                                                                                       : BlendMode::Alpha;
}

// Reports only the texture the emitter itself holds; the soft dot is fetched while drawing and is
// never stored here.
void ParticleSystem::forEachHeldImage(const std::function<void(Texture*)>& fn) const {
    if (impl_->texture) fn(impl_->texture.get());
}

void ParticleSystem::draw(Renderer& r, const Affine& world) {
    Impl& im = *impl_;
    if (im.particles.empty() || getOpacity() == 0) return;
    // The emitter's own blend for its particles only; whatever is drawn next gets the old one.
    struct BlendScope {
        Renderer& r;
        BlendMode old;
        // The old mode is read in the initialiser list, before the body replaces it.
        BlendScope(Renderer& rr, BlendMode m) : r(rr), old(rr.getBlendMode()) { r.setBlendMode(m); }
        ~BlendScope() { r.setBlendMode(old); }
    } scope(r, getBlendMode());
    const Texture* tex = im.texture ? im.texture.get() : softDot();
    const Color3B tint = getColor();
    const float op = float(getOpacity()) / 255.f;
    Affine parentWorld;
    if (im.positionType == ParticlePositionType::Relative && getParent())
        parentWorld = getParent()->nodeToWorldTransform();
    for (const Particle& p : im.particles) {
        Affine m;
        switch (im.positionType) {
            case ParticlePositionType::Free:
                // Fixed where it was born: later movement of the emitter or its parents does not
                // carry it along.
                m = p.frame;
                break;
            case ParticlePositionType::Relative:
                // The parent's current transform over the emitter's old one: particles follow the
                // parent but not the emitter's own later movement.
                m = parentWorld * p.frame;
                break;
            case ParticlePositionType::Grouped:
                m = world;
                break;
        }
        const Vec2 c = p.origin + p.pos;
        const float h = p.size * 0.5f;
        // Positive rotation turns clockwise, as node rotation does.
        const float rad = -p.rotation * kDegToRad;
        const float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
        // Half-side vectors of the turned square. Size 10 unrotated gives (5, 0) and (0, 5); at
        // rotation 90 they become (0, -5) and (5, 0), a clockwise quarter turn.
        const Vec2 ax(cs, sn), ay(-sn, cs);
        const Color4B col{
            uint8_t(clamp01(p.color.r) * float(tint.r)), uint8_t(clamp01(p.color.g) * float(tint.g)),
            uint8_t(clamp01(p.color.b) * float(tint.b)), uint8_t(clamp01(p.color.a) * op * 255.f)};
        // Tested after conversion to 8 bits, so a particle whose alpha rounds down to 0 costs no
        // quad.
        if (col.a == 0 || h <= 0.f) continue;
        Vertex v[4];
        // Corners run lower-left, lower-right, upper-right, upper-left before rotation. The second
        // texture coordinate is 1 at the bottom because y points up here while image rows run
        // downwards.
        v[0] = {m.apply(c - ax - ay), col, Vec2(0.f, 1.f)};
        v[1] = {m.apply(c + ax - ay), col, Vec2(1.f, 1.f)};
        v[2] = {m.apply(c + ax + ay), col, Vec2(1.f, 0.f)};
        v[3] = {m.apply(c - ax + ay), col, Vec2(0.f, 0.f)};
        r.drawQuad(tex, v);
    }
}

}  // namespace eng
