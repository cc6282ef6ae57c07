// Particle definitions (XML property lists, keys listed in particles.h) and their simulation.
#include "engine/particles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

// Any number read from a file is first brought within this range, so that no value turns into
// an infinity (or worse) on its way to float.
constexpr double kLargestNumber = 1e6;

// Accepts one finite number with optional blanks on either side: " 1.5 " gives 1.5, while an empty
// text, "1.5x", "nan" or "inf" fail. On failure *out is left as the caller set it.
bool parseNumber(const std::string& text, double* out) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    // Blank text stops here, so an empty element counts as an error and not as zero.
    if (!*begin) return false;
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    // strtod stops at the first character it can't use, so anything left after the trailing blanks
    // means the text was not purely a number. If nothing could be converted, end still points at
    // begin, and the same test catches it. A number too large for a double comes back as infinity
    // and is refused by isfinite.
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Reads a value element as a number: <real>, <integer>, a numeric <string>, <true/> or <false/>.
bool numberOf(const pugi::xml_node& value, double* out) {
    std::string tag = value.name();
    if (tag == "true") {
        *out = 1;
        return true;
    }
    if (tag == "false") {
        *out = 0;
        return true;
    }
    // Text inside a <string> gets the same strict parsing, so <string>1.5</string> works and
    // <string>fast</string> fails.
    if (tag == "real" || tag == "integer" || tag == "string")
        return parseNumber(value.child_value(), out);
    return false;
}

using Setter = std::function<void(ParticleDefinition&, double)>;

// Maps each numeric key to the field it sets, which lets the parser handle them all in one branch.
// A new numeric key needs only an entry here; keys with logic of their own (the blending ones, the
// texture) have branches in parseParticleDefinition(). The map is built on the first call and
// shared from then on.
const std::map<std::string, Setter>& numericKeys() {
    static const std::map<std::string, Setter> keys = {
        // Clamped before the conversion: a count beyond int is refused by validate(), not
        // converted into nonsense.
        {"maxParticles", [](auto& d, double v) { d.maxParticles = static_cast<int>(v); }},
        {"duration", [](auto& d, double v) { d.duration = static_cast<float>(v); }},
        {"emissionRate", [](auto& d, double v) { d.emissionRate = static_cast<float>(v); }},
        {"particleLifespan", [](auto& d, double v) { d.life = static_cast<float>(v); }},
        {"particleLifespanVariance",
         [](auto& d, double v) { d.lifeVariance = static_cast<float>(v); }},
        {"speed", [](auto& d, double v) { d.speed = static_cast<float>(v); }},
        {"speedVariance", [](auto& d, double v) { d.speedVariance = static_cast<float>(v); }},
        {"angle", [](auto& d, double v) { d.angle = static_cast<float>(v); }},
        {"angleVariance", [](auto& d, double v) { d.angleVariance = static_cast<float>(v); }},
        {"gravityx", [](auto& d, double v) { d.gravity.x = static_cast<float>(v); }},
        {"gravityy", [](auto& d, double v) { d.gravity.y = static_cast<float>(v); }},
        {"sourcePositionVariancex",
         [](auto& d, double v) { d.positionVariance.x = static_cast<float>(v); }},
        {"sourcePositionVariancey",
         [](auto& d, double v) { d.positionVariance.y = static_cast<float>(v); }},
        {"startParticleSize", [](auto& d, double v) { d.startSize = static_cast<float>(v); }},
        {"startParticleSizeVariance",
         [](auto& d, double v) { d.startSizeVariance = static_cast<float>(v); }},
        {"finishParticleSize", [](auto& d, double v) { d.endSize = static_cast<float>(v); }},
        {"finishParticleSizeVariance",
         [](auto& d, double v) { d.endSizeVariance = static_cast<float>(v); }},
        {"startColorRed", [](auto& d, double v) { d.startColor.r = static_cast<float>(v); }},
        {"startColorGreen", [](auto& d, double v) { d.startColor.g = static_cast<float>(v); }},
        {"startColorBlue", [](auto& d, double v) { d.startColor.b = static_cast<float>(v); }},
        {"startColorAlpha", [](auto& d, double v) { d.startColor.a = static_cast<float>(v); }},
        {"startColorVarianceRed",
         [](auto& d, double v) { d.startColorVariance.r = static_cast<float>(v); }},
        {"startColorVarianceGreen",
         [](auto& d, double v) { d.startColorVariance.g = static_cast<float>(v); }},
        {"startColorVarianceBlue",
         [](auto& d, double v) { d.startColorVariance.b = static_cast<float>(v); }},
        {"startColorVarianceAlpha",
         [](auto& d, double v) { d.startColorVariance.a = static_cast<float>(v); }},
        {"finishColorRed", [](auto& d, double v) { d.endColor.r = static_cast<float>(v); }},
        {"finishColorGreen", [](auto& d, double v) { d.endColor.g = static_cast<float>(v); }},
        {"finishColorBlue", [](auto& d, double v) { d.endColor.b = static_cast<float>(v); }},
        {"finishColorAlpha", [](auto& d, double v) { d.endColor.a = static_cast<float>(v); }},
        {"finishColorVarianceRed",
         [](auto& d, double v) { d.endColorVariance.r = static_cast<float>(v); }},
        {"finishColorVarianceGreen",
         [](auto& d, double v) { d.endColorVariance.g = static_cast<float>(v); }},
        {"finishColorVarianceBlue",
         [](auto& d, double v) { d.endColorVariance.b = static_cast<float>(v); }},
        {"finishColorVarianceAlpha",
         [](auto& d, double v) { d.endColorVariance.a = static_cast<float>(v); }},
        {"rotationStart", [](auto& d, double v) { d.startSpin = static_cast<float>(v); }},
        {"rotationStartVariance",
         [](auto& d, double v) { d.startSpinVariance = static_cast<float>(v); }},
        {"rotationEnd", [](auto& d, double v) { d.endSpin = static_cast<float>(v); }},
        {"rotationEndVariance",
         [](auto& d, double v) { d.endSpinVariance = static_cast<float>(v); }},
    };
    return keys;
}

// Returns false so that validate() can fail in a single statement. Callers that don't want the
// reason may pass null.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Refuses what clampToLimits() would hide or can't repair, so it has to run first: clamping turns
// a life of -1 into 0, and a maxParticles of 0 passes through clamping unchanged.
bool validate(const ParticleDefinition& d, std::string* error) {
    if (d.maxParticles < 1) return fail(error, "maxParticles must be at least 1");
    if (d.life < 0 || d.lifeVariance < 0)
        return fail(error, "particleLifespan and its variance must not be negative");
    // Without an emissionRate, update() derives the rate as maxParticles / life, which means
    // nothing for a life of zero. With an explicit rate a zero life is accepted.
    if (d.emissionRate < 0 && d.life <= 0)
        return fail(error, "particleLifespan must be positive when no emissionRate is given");
    return true;
}

// A NaN would pass straight through std::clamp, because its comparisons are all false, so every
// non-finite value is replaced by the low bound.
float within(float v, float low, float high) {
    return std::isfinite(v) ? std::clamp(v, low, high) : low;
}

}  // namespace

// Limits the definition's values one by one. A base and its variance can each be legal and still
// add up to more than the limit, so emitOne() clamps life and sizes again after combining them.
// Angles, spins, colours and the duration are not touched here; colours are clamped to 0..1 at
// birth.
void clampToLimits(ParticleDefinition& d) {
    const float size = ParticleLimits::kLargestSize;
    const float reach = ParticleLimits::kFarthest;
    d.maxParticles = std::min(d.maxParticles, ParticleLimits::kMostParticles);
    // A negative rate means "derive it from maxParticles and life" and must survive. Clamping it
    // to 0 would make a system that emits nothing.
    if (d.emissionRate >= 0)
        d.emissionRate = within(d.emissionRate, 0, ParticleLimits::kFastestEmission);
    d.life = within(d.life, 0, ParticleLimits::kLongestLife);
    d.lifeVariance = within(d.lifeVariance, 0, ParticleLimits::kLongestLife);
    d.startSize = within(d.startSize, -size, size);
    d.startSizeVariance = within(d.startSizeVariance, -size, size);
    // A negative endSize means "same as at birth", so it is kept as it is, like the negative
    // emissionRate above.
    if (d.endSize >= 0) d.endSize = within(d.endSize, 0, size);
    d.endSizeVariance = within(d.endSizeVariance, -size, size);
    d.speed = within(d.speed, -ParticleLimits::kFastest, ParticleLimits::kFastest);
    d.speedVariance = within(d.speedVariance, -ParticleLimits::kFastest, ParticleLimits::kFastest);
    d.gravity = {
        within(d.gravity.x, -ParticleLimits::kStrongestGravity, ParticleLimits::kStrongestGravity),
        within(d.gravity.y, -ParticleLimits::kStrongestGravity, ParticleLimits::kStrongestGravity)};
    d.positionVariance = {within(d.positionVariance.x, -reach, reach),
                          within(d.positionVariance.y, -reach, reach)};
}

// Walks the children of <dict> as key/value pairs, fills a default definition, then validates and
// clamps it. The first error ends the parse, and no partly filled definition is returned. When a
// numeric key appears twice, the later value wins.
std::optional<ParticleDefinition> parseParticleDefinition(const std::string& xml,
                                                          std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
        fail(error, std::string("not valid XML (") + res.description() + " at byte " +
                        std::to_string(res.offset) + ")");
        return std::nullopt;
    }
    pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        fail(error, "no <plist> element");
        return std::nullopt;
    }
    pugi::xml_node dict = plist.child("dict");
    if (!dict) {
        fail(error, "no <dict> inside <plist>");
        return std::nullopt;
    }

    ParticleDefinition def;
    // The default emissionRate is itself negative, so the value alone can't tell "not given" from
    // a written -1. This flag lets the written one be refused after the loop.
    bool explicitRate = false;
    // -1 stands for "not given". The two blend keys may come in either order, so they are only
    // collected in the loop and judged together after it.
    double blendSource = -1, blendDestination = -1;
    const auto& numeric = numericKeys();
    for (pugi::xml_node k = dict.first_child(); k; k = k.next_sibling()) {
        // Text standing between the elements is skipped, both here and in the search for the value
        // below.
        if (k.type() != pugi::node_element) continue;
        if (std::string(k.name()) != "key") {
            fail(error, std::string("expected <key>, found <") + k.name() + ">");
            return std::nullopt;
        }
        std::string key = k.child_value();
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element)
            v = v.next_sibling();
        // Catches <key>speed</key><key>angle</key>: without the check "angle" would be taken as
        // the value of "speed", and the pairs after it would be out of step.
        if (!v || std::string(v.name()) == "key") {
            fail(error, "key \"" + key + "\" has no value");
            return std::nullopt;
        }
        k = v;  // the loop goes on after the value

        if (auto it = numeric.find(key); it != numeric.end()) {
            double number = 0;
            if (!numberOf(v, &number)) {
                fail(error, "key \"" + key + "\": <" + v.name() + "> \"" + v.child_value() +
                                "\" is not a number");
                return std::nullopt;
            }
            // A maxParticles of 5e9 becomes 1000000 here, which fits an int, and clampToLimits()
            // then brings it down to 1000. Fractions are cut off by the setter, so 0.9 becomes 0
            // and is refused by validate().
            it->second(def, std::clamp(number, -kLargestNumber, kLargestNumber));
            if (key == "emissionRate") explicitRate = true;
        } else if (key == "blendAdditive") {
            double number = 0;
            if (!numberOf(v, &number)) {
                fail(error, "key \"blendAdditive\": expected <true/> or <false/>");
                return std::nullopt;
            }
            // Once set, additive stays set: a later false does not clear it, and neither does a
            // false stop the 770/1 blend pair from turning it on after the loop.
            def.additive = def.additive || number != 0;
        } else if (key == "blendFuncSource" || key == "blendFuncDestination") {
            double number = 0;
            if (!numberOf(v, &number)) {
                fail(error, "key \"" + key + "\": <" + v.name() + "> is not a number");
                return std::nullopt;
            }
            (key == "blendFuncSource" ? blendSource : blendDestination) = number;
        } else if (key == "textureFileName") {
            std::string tag = v.name();
            if (tag != "string") {
                fail(error, "key \"textureFileName\": expected <string>, found <" + tag + ">");
                return std::nullopt;
            }
            def.texture = v.child_value();
        }
        // Any other key is not ours: ignored.
    }
    // GL_SRC_ALPHA, GL_ONE: the additive blending of particle editors.
    if (blendSource == 770 && blendDestination == 1) def.additive = true;
    if (explicitRate && def.emissionRate < 0) {
        fail(error, "emissionRate must not be negative");
        return std::nullopt;
    }
    if (!validate(def, error)) return std::nullopt;
    clampToLimits(def);
    return def;
}

// --- the system ---

namespace {
// A fixed seed makes each system draw the same random sequence, so two systems with the same
// definition and the same series of dt values produce the same particles.
constexpr unsigned kSeed = 20240611u;
}

// The empty system that the create() functions return on failure. With emission off and room for
// no particles, update() changes nothing and isActive() is false from the start.
ParticleSystem::ParticleSystem(Engine& engine) : Node(engine), rng_(kSeed) {
    emitting_ = false;
    def_.maxParticles = 0;
}

// Takes the definition as given; the create() functions are what validate and clamp it before
// coming here.
ParticleSystem::ParticleSystem(Engine& engine, const ParticleDefinition& def,
                               const std::string& file)
    : Node(engine), def_(def), file_(file), rng_(kSeed) {
    // The lower bound keeps a negative count from turning into a huge size_t. The upper one lies
    // above kMostParticles, so for a clamped definition the whole capacity is reserved once and
    // emitOne() never causes a reallocation.
    particles_.reserve(static_cast<size_t>(std::clamp(def_.maxParticles, 0, 1024)));
}

// Never returns null. A missing or bad file yields an empty system that still carries the file
// name, so pictureName() shows which file was asked for.
std::unique_ptr<ParticleSystem> ParticleSystem::create(Engine& engine,
                                                       const std::string& definitionFile) {
    auto& assets = engine.assets();
    auto path = assets.findParticles(definitionFile);
    if (!path) {
        assets.warnOnce("missing particle file (no particles shown)", definitionFile);
        auto empty = std::make_unique<ParticleSystem>(engine);
        empty->file_ = definitionFile;
        return empty;
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<ParticleDefinition> def;
    // Streaming from rdbuf() does not change the state of `in`, so this tells whether the file
    // could be opened. An empty file gets past it and is refused by the parser.
    if (!in)
        error = "the file cannot be read";
    else
        def = parseParticleDefinition(text.str(), &error);
    if (!def) {
        assets.warnOnce("bad particle file (" + error + "; no particles shown)", definitionFile);
        auto empty = std::make_unique<ParticleSystem>(engine);
        empty->file_ = definitionFile;
        return empty;
    }
    return std::make_unique<ParticleSystem>(engine, *def, definitionFile);
}

// For definitions built in code. They get the same checks as a file, applied to a copy, and a
// refused one gives an empty system and a log warning.
std::unique_ptr<ParticleSystem> ParticleSystem::create(Engine& engine,
                                                       const ParticleDefinition& def) {
    std::string error;
    ParticleDefinition checked = def;
    if (!validate(checked, &error)) {
        logWarning("particle system: " + error + " (no particles shown)");
        return std::make_unique<ParticleSystem>(engine);
    }
    clampToLimits(checked);
    return std::make_unique<ParticleSystem>(engine, checked);
}

// The constructors schedule nothing; the per-frame update() is requested when the node enters a
// running screen.
void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// After stopSystem() or the end of the duration this stays true until the last living particle has
// died.
bool ParticleSystem::isActive() const {
    return emitting_ || !particles_.empty();
}

namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

// Draws one particle's start and end values, then stores the start and the change per second, so
// update() needs no end values. Every draw comes from the same rng_, so adding, removing or
// reordering one shifts all the random values after it.
void ParticleSystem::emitOne() {
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    // Uniform in base ± variance: an angle of 90 with a variance of 10 gives 80 to 100.
    auto vary = [&](float base, float variance) { return base + variance * spread(rng_); };

    Particle p;
    // A life of 1 with a variance of 2 ranges from -1 to 3, and the negative part becomes 0.
    float life = std::clamp(vary(def_.life, def_.lifeVariance), 0.0f, ParticleLimits::kLongestLife);
    p.timeToLive = life;
    p.position = {def_.positionVariance.x * spread(rng_), def_.positionVariance.y * spread(rng_)};
    // Degrees to radians: 90 becomes pi/2, which sends the particle straight up. A negative speed
    // sends it the opposite way.
    float angle = vary(def_.angle, def_.angleVariance) * std::numbers::pi_v<float> / 180.0f;
    float speed = vary(def_.speed, def_.speedVariance);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};

    Color4F start{clamp01(vary(def_.startColor.r, def_.startColorVariance.r)),
                  clamp01(vary(def_.startColor.g, def_.startColorVariance.g)),
                  clamp01(vary(def_.startColor.b, def_.startColorVariance.b)),
                  clamp01(vary(def_.startColor.a, def_.startColorVariance.a))};
    Color4F end{clamp01(vary(def_.endColor.r, def_.endColorVariance.r)),
                clamp01(vary(def_.endColor.g, def_.endColorVariance.g)),
                clamp01(vary(def_.endColor.b, def_.endColorVariance.b)),
                clamp01(vary(def_.endColor.a, def_.endColorVariance.a))};
    const float largest = ParticleLimits::kLargestSize;
    float startSize = std::clamp(vary(def_.startSize, def_.startSizeVariance), 0.0f, largest);
    // Copying the varied startSize, not def_.startSize, keeps the particle's size constant for
    // life; endSizeVariance is then unused.
    float endSize = def_.endSize < 0
                        ? startSize
                        : std::clamp(vary(def_.endSize, def_.endSizeVariance), 0.0f, largest);
    float startSpin = vary(def_.startSpin, def_.startSpinVariance);
    float endSpin = vary(def_.endSpin, def_.endSpinVariance);

    p.color = start;
    p.size = startSize;
    p.rotation = startSpin;
    // Shrinking from 16 to 4 over 2 seconds gives a sizeDelta of -6 per second. A zero life would
    // divide by zero; such a particle is removed later in the same update().
    if (life > 0) {
        p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life,
                        (end.b - start.b) / life, (end.a - start.a) / life};
        p.sizeDelta = (endSize - startSize) / life;
        p.rotationDelta = (endSpin - startSpin) / life;
    } else {
        // The size and rotation deltas already start at 0 in Particle, while colorDelta has no
        // initialiser of its own there.
        p.colorDelta = {0, 0, 0, 0};
    }
    particles_.push_back(p);
}

// Emits first, then ages and moves all particles, so a newborn is advanced by the full dt in its
// first frame.
void ParticleSystem::update(float dt) {
    // Living particles move, grow and fade every frame; the frame the last one dies shows it gone.
    if (!particles_.empty()) drawnChanged();
    if (emitting_) {
        // The derived rate lets births keep pace with deaths: 100 particles living 2 seconds need
        // 50 births a second to keep the system full. The floor on life avoids a division by zero.
        float rate = def_.emissionRate >= 0
                         ? def_.emissionRate
                         : static_cast<float>(def_.maxParticles) / std::max(def_.life, 1e-3f);
        // Fractions of a birth carry over between frames: at 100 a second and a dt of 0.016 the
        // counter gains 1.6, so one particle is born and 0.6 remains.
        emitCounter_ += dt * rate;
        while (emitCounter_ >= 1 &&
               particles_.size() < static_cast<size_t>(std::max(def_.maxParticles, 0))) {
            emitOne();
            drawnChanged();
            emitCounter_ -= 1;
        }
        // A full system does not save up births for later.
        emitCounter_ = std::min(emitCounter_, 1.0f);
        // Checked after emitting, so even a duration of 0 gets one update's worth of births. A
        // negative duration never ends.
        elapsed_ += dt;
        if (def_.duration >= 0 && elapsed_ >= def_.duration) emitting_ = false;
    }
    // The index moves on only for survivors, because a removal puts another particle into the
    // current slot.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Overwriting with the last element avoids shifting the rest, at the price of not
            // keeping the particles in order of birth. The moved particle has not been advanced
            // yet this frame and is handled next, in this slot.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position and the new velocity is used at once: rising at 100
        // with a gravity of -100 and a dt of 0.1, the particle slows to 90 and moves 9 units.
        p.velocity = p.velocity + def_.gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.color = {
            clamp01(p.color.r + p.colorDelta.r * dt), clamp01(p.color.g + p.colorDelta.g * dt),
            clamp01(p.color.b + p.colorDelta.b * dt), clamp01(p.color.a + p.colorDelta.a * dt)};
        // Clamped again because adding up many small steps can drift slightly past the end value,
        // for instance below zero.
        p.size = std::clamp(p.size + p.sizeDelta * dt, 0.0f, ParticleLimits::kLargestSize);
        p.rotation += p.rotationDelta * dt;
        ++i;
    }
}

}  // namespace engine
