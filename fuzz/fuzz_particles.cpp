// libFuzzer target: the particle-definition loader, and a short run of whatever it accepts.
//
// Whatever the bytes, the loader either gives a definition or says why not; a definition it
// gives must be one the simulation can run without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto def = engine::parseParticleDefinition(xml, &error);
    if (!def) {
        // A refusal always comes with its reason.
        if (error.empty()) std::abort();
        return 0;
    }
    engine::ParticleSystem system(*def);
    // A few frames, the first one long, so every particle the definition allows is born.
    for (float dt : {1.0f, 1.0f / 60, 1.0f / 60, 0.5f}) {
        system.update(dt);
        if (system.particles().size() > static_cast<size_t>(def->maxParticles)) std::abort();
    }
    return 0;
}
