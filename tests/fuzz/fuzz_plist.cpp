// Particle property lists: any bytes give a config or a reason, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fx/particle_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto cfg = eng::fx::parseParticleConfig(data, size, why);
    if (cfg && (cfg->maxParticles < 0 || cfg->maxParticles > eng::fx::kMaxParticles)) __builtin_trap();
    if (cfg && cfg->textureImage.size() > eng::fx::kMaxEmbeddedImageBytes) __builtin_trap();
    return 0;
}
