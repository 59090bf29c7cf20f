// What a particle property list describes, read from bytes so the fuzzers need no director.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eng/geometry.h"

namespace eng::fx {

// More than this many live particles is never what an effect means; a file asking for a
// million is capped rather than allocated.
inline constexpr int kMaxParticles = 10000;
// An embedded image larger than this (inflated) is refused.
inline constexpr size_t kMaxEmbeddedImageBytes = 8u << 20;

struct ParticleConfig {
    int maxParticles = 0;
    float life = 0.f, lifeVar = 0.f;
    float duration = -1.f;
    int emitterType = 0;  // 0 gravity, 1 radius
    float angle = 0.f, angleVar = 0.f;
    float speed = 0.f, speedVar = 0.f;
    Vec2 gravity;
    float radialAccel = 0.f, radialAccelVar = 0.f;
    float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
    Vec2 posVar;
    float startSize = 0.f, startSizeVar = 0.f;
    float endSize = -1.f, endSizeVar = 0.f;  // -1: the start size
    float startSpin = 0.f, startSpinVar = 0.f;
    float endSpin = 0.f, endSpinVar = 0.f;
    Color4F startColor, startColorVar{0, 0, 0, 0};
    Color4F endColor, endColorVar{0, 0, 0, 0};
    float maxRadius = 0.f, maxRadiusVar = 0.f;
    float minRadius = 0.f, minRadiusVar = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    int blendSrc = 1, blendDst = 0x303;  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    std::string textureFileName;
    std::vector<uint8_t> textureImage;  // inflated embedded image, empty when none
    std::string textureError;           // why the embedded image could not be unpacked
};

// Parses an XML property list in the particle-designer layout. nullopt with `why` filled in
// when the bytes are not such a list or a value has the wrong type; absurd values are clamped.
std::optional<ParticleConfig> parseParticleConfig(const uint8_t* data, size_t size, std::string& why);

}  // namespace eng::fx
