// Particle systems from property-list files (the common particle-designer layout).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "eng/node.h"
#include "eng/renderer.h"
#include "eng/texture.h"

namespace eng {

// The default is Free. A change applies to particles emitted from then on (Grouped ones always
// follow the emitter of the moment).
enum class ParticlePositionType {
    Free,      // particles stay where they were emitted, in world space
    Relative,  // they move with the emitter's parent (not with the emitter itself)
    Grouped,   // they move, turn and scale with the emitter
};

class ParticleSystem : public Node {
public:
    // A missing or broken file logs one line, emits an asset-error event and gives an emitter
    // that shows nothing. A loaded emitter emits from its first frame, maxParticles / life
    // particles a second; the node's rotation turns the emission. A missing texture is reported
    // and soft dots are drawn instead. A blend of (source alpha or one, one) draws additively;
    // every other pair draws with plain alpha blending.
    static Ref<ParticleSystem> create(std::string_view plistFile);
    ParticleSystem();
    ~ParticleSystem() override;

    void start();  // (re)starts emission
    // Stops emitting; live particles finish their life. Once none is left the emitter leaves
    // the frame loop until started again.
    void stop();
    void reset();           // clears particles and restarts emission
    bool isActive() const;  // emitting
    size_t particleCount() const;
    // Seconds of emission; -1 emits for ever.
    void setDuration(float seconds);
    float getDuration() const;
    void setLife(float seconds);
    float getLife() const;
    void setLifeVar(float seconds);
    void setTexture(Texture* tex);
    Texture* getTexture() const;
    void setPositionType(ParticlePositionType t);
    ParticlePositionType getPositionType() const;
    const std::string& getFile() const { return file_; }
    // The blend the file asked for, as the renderer will apply it.
    BlendMode getBlendMode() const;

    void update(float dt) override;
    void draw(Renderer& r, const Affine& world) override;
    void forEachHeldImage(const std::function<void(Texture*)>& fn) const override;
    void onEnter() override;
    const char* className() const override { return "ParticleSystem"; }

    struct Impl;

private:
    std::string file_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
