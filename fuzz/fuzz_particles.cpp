// libFuzzer target: the particle-definition loader, and a short run and a drawing of whatever it
// accepts.
//
// Whatever the bytes, the loader either gives a definition or says why not; a definition it
// gives must be one the simulation can run and the renderer can draw without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/render/renderer.h"
#include "engine/sdl/sdl_renderer.h"

namespace {

struct Drawing {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Renderer> renderer;
};

// One engine (for the asset lookups of a texture name) and one small software renderer.
Drawing& drawing() {
    static Drawing d = [] {
        engine::setWarningSink([](const std::string&) {});
        Drawing made;
        made.engine = std::make_unique<engine::Engine>();
        made.engine->renderConfig().designResolution = {256, 192};  // one pixel per unit
        std::string why;
        made.renderer = engine::sdl::SdlRenderer::offscreen(
            256, 192, made.engine->assets(), made.engine->renderConfig().designResolution, &why);
        if (!made.renderer)
            std::fprintf(stderr, "fuzz_particles: drawing left out: %s\n", why.c_str());
        return made;
    }();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Drawing& d = drawing();
    std::string xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto def = engine::parseParticleDefinition(xml, &error);
    if (!def) {
        // A refusal always comes with its reason.
        if (error.empty()) std::abort();
        return 0;
    }
    if (def->maxParticles > engine::ParticleLimits::kMostParticles) std::abort();
    engine::ParticleSystem system(*d.engine, *def);
    system.setPosition({512, 384});
    // Any scale: the renderer keeps every particle within a few screens.
    system.setScale(size % 2 ? 1.0f : 30.0f);
    // A few frames, the first one long, so every particle the definition allows is born.
    for (float dt : {1.0f, 1.0f / 60, 1.0f / 60, 0.5f}) {
        system.update(dt);
        if (system.particles().size() > static_cast<size_t>(def->maxParticles)) std::abort();
        for (const engine::Particle& p : system.particles())
            if (!(p.size >= 0 && p.size <= engine::ParticleLimits::kLargestSize)) std::abort();
    }
    if (d.renderer) d.renderer->drawTree(system);
    return 0;
}
