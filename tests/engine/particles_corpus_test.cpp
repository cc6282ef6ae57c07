// Every particle file of the fuzzing corpus, the hostile ones that once crashed the software
// renderer or ran it out of memory included, loads within the particle limits and draws through
// both renderers' paths: the headless surface and a window's software renderer, at any scale.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/particles.h"
#include "tests/engine/render_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Beside the tests' fixtures folder (which need not exist) in the source tree.
const fs::path kCorpus =
    (fs::path(CASEFILE_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "particles")
        .lexically_normal();

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(RenderTest, EveryCorpusParticleFileDrawsWithinTheLimitsOnBothRenderers) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("particles", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        std::string error;
        auto onWindow =
            engine::sdl::SdlRenderer::forWindow(window, false, eng.assets(), {1024, 768}, &error);
        ASSERT_TRUE(onWindow) << error;
        int drawn = 0;
        for (const auto& entry : fs::directory_iterator(kCorpus)) {
            SCOPED_TRACE(entry.path().filename().string());
            auto def = parseParticleDefinition(readAll(entry.path()), &error);
            if (!def) continue;
            EXPECT_LE(def->maxParticles, ParticleLimits::kMostParticles);
            EXPECT_LE(def->emissionRate, ParticleLimits::kFastestEmission);
            EXPECT_LE(def->life, ParticleLimits::kLongestLife);
            for (float scale : {1.0f, 40.0f}) {
                ParticleSystem system(eng, *def);
                system.setPosition({512, 384});
                system.setScale(scale);
                // The first frame long, so that every particle the file allows is born.
                for (float dt : {1.0f, 1.0f / 60, 1.0f / 60, 0.5f}) {
                    system.update(dt);
                    ASSERT_LE(system.particles().size(),
                              static_cast<size_t>(ParticleLimits::kMostParticles));
                    for (const Particle& p : system.particles()) {
                        ASSERT_TRUE(std::isfinite(p.size) && p.size >= 0 &&
                                    p.size <= ParticleLimits::kLargestSize)
                            << p.size;
                        ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
                    }
                    renderer->drawTree(system);
                    onWindow->drawTree(system);
                }
            }
            ++drawn;
        }
        EXPECT_GE(drawn, 5) << "the corpus in " << kCorpus << " was not found";
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
