// Particle systems loaded from a particle-definition file.
//
// The definition file is an XML property list:
//   <plist version="1.0"><dict> <key>NAME</key><real>1.5</real> ... </dict></plist>
// Values may be <real>, <integer>, <string>, <true/> or <false/>. Every key is optional; an
// unknown key is ignored. Keys (units; default):
//   maxParticles                  particles alive at most (count; 100)
//   duration                      seconds of emission, -1 = for ever (s; -1)
//   emissionRate                  particles per second (1/s; maxParticles / particleLifespan)
//   particleLifespan, particleLifespanVariance          life of one particle (s; 1, 0)
//   speed, speedVariance          initial speed (design units/s; 100, 0)
//   angle, angleVariance          initial direction, 0 = right, 90 = up (degrees; 90, 0)
//   gravityx, gravityy            constant acceleration (units/s^2; 0, 0)
//   sourcePositionVariancex, sourcePositionVariancey    spread of the emission point (units; 0, 0)
//   startParticleSize, startParticleSizeVariance        diameter at birth (units; 16, 0)
//   finishParticleSize, finishParticleSizeVariance      diameter at death, -1 = as at birth (units;
//   -1, 0) startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha    0..1 (1, 0)
//   finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha  0..1 (1, 0)
//   rotationStart, rotationStartVariance, rotationEnd, rotationEndVariance    (degrees; 0)
//   blendAdditive                 true = additive blending (bool; false); also true when
//   blendFuncSource/blendFuncDestination are 770/1 (the GL constants SRC_ALPHA / ONE)
//   textureFileName               picture of one particle (name; none = a soft round dot)
// A file that is missing or malformed gives a silent, empty system and one warning.
//
// Limits (ParticleLimits below): a value beyond them is brought to the limit, so that any file
// gives a system the renderer can draw at any scale without running out of memory or time:
//   maxParticles                   at most 1000
//   emissionRate                   at most 5000 a second
//   particleLifespan (+ variance)  at most 30 s each, and a particle lives at most 30 s
//   start/finishParticleSize       a particle's diameter stays within 0..256 units at all times
//                                  (variances included)
//   speed (+ variance)             within -10000..10000 units/s
//   gravityx, gravityy             within -10000..10000 units/s^2
//   sourcePositionVariancex/y      within -4096..4096 units
// Every other number is first brought within -1e6..1e6. A maxParticles below 1 is refused.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

struct ParticleDefinition {
    int maxParticles = 100;
    float duration = -1;
    float emissionRate = -1;  // < 0: maxParticles / life
    float life = 1, lifeVariance = 0;
    float speed = 100, speedVariance = 0;
    float angle = 90, angleVariance = 0;
    Vec2 gravity;
    Vec2 positionVariance;
    float startSize = 16, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F endColor, endColorVariance{0, 0, 0, 0};
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    bool additive = false;
    std::string texture;
};

struct ParticleLimits {
    static constexpr int kMostParticles = 1000;
    static constexpr float kFastestEmission = 5000;
    static constexpr float kLongestLife = 30;
    static constexpr float kLargestSize = 256;
    static constexpr float kFastest = 10000;
    static constexpr float kStrongestGravity = 10000;
    static constexpr float kFarthest = 4096;
};

// Brings every value of a definition within ParticleLimits.
void clampToLimits(ParticleDefinition& def);

// Parses a definition (within ParticleLimits); on failure returns nothing and says why in
// `error`.
std::optional<ParticleDefinition> parseParticleDefinition(const std::string& xml,
                                                          std::string* error);

struct Particle {
    Vec2 position;  // in the system's own space, relative to its origin
    Vec2 velocity;
    Color4F color, colorDelta;
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;
    float timeToLive = 0;
};

class ParticleSystem : public Node {
  public:
    explicit ParticleSystem(Engine& engine);
    ParticleSystem(Engine& engine, const ParticleDefinition& def, const std::string& file = {});
    // Loads the named definition file through the asset resolver.
    static std::unique_ptr<ParticleSystem> create(Engine& engine,
                                                  const std::string& definitionFile);
    static std::unique_ptr<ParticleSystem> create(Engine& engine, const ParticleDefinition& def);

    NodeType type() const override { return NodeType::ParticleSystem; }
    std::string kind() const override { return "ParticleSystem"; }
    std::string pictureName() const override { return file_; }

    void onEnter() override;
    void update(float dt) override;

    const ParticleDefinition& definition() const { return def_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Emitting, or particles still alive.
    bool isActive() const;
    bool isEmitting() const { return emitting_; }
    void stopSystem() { emitting_ = false; }

  private:
    void emitOne();
    ParticleDefinition def_;
    std::string file_;
    std::vector<Particle> particles_;
    float elapsed_ = 0, emitCounter_ = 0;
    bool emitting_ = true;
    std::mt19937 rng_;
};

}  // namespace engine
