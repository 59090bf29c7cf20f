// Particle systems from property-list files (the common particle-designer layout).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "eng/node.h"
#include "eng/texture.h"

namespace eng {

enum class ParticlePositionType {
    Free,      // particles stay where they were emitted
    Relative,  // they move with the emitter's parent
    Grouped,   // they move with the emitter
};

class ParticleSystem : public Node {
public:
    // A missing or broken file logs one line, emits an asset-error event and gives an emitter
    // that shows nothing.
    static Ref<ParticleSystem> create(std::string_view plistFile);
    ParticleSystem();
    ~ParticleSystem() override;

    void start();  // (re)starts emission
    void stop();   // stops emitting; live particles finish their life
    void reset();  // clears particles and restarts emission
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

    void update(float dt) override;
    void draw(Renderer& r, const Affine& world) override;
    void onEnter() override;
    const char* className() const override { return "ParticleSystem"; }

    struct Impl;

private:
    std::string file_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
