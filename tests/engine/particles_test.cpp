/*
 * Feeds small XML property lists to parseParticleDefinition and checks what comes back: an error
 * that names the fault, values held to ParticleLimits, or fields filled from their keys. The later
 * tests skip the parser or reach it through a file name, and step whole ParticleSystems frame by
 * frame on a screen to watch emission, ageing and death. Parser tests stand alone with a local
 * error string, while the ParticlesTest ones share the engine, screen and collected warnings of
 * CoreTest. The expected counts there follow from frames of 1/60 s.
 */
#include <filesystem>
#include <fstream>

#include "engine/particles.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

// The body goes in unescaped, so it must already be well-formed markup. Cases that test a broken
// wrapper write out their own text instead.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// One faulty input; the error must contain the text in mentions, whatever the rest of its wording.
struct BadCase {
    const char* name;
    std::string xml;
    const char* mentions;
};

// Rows run from broken structure to bad values. With two keys in a row, the one to be named is
// speed, which was left without a value, not angle, which has one.
TEST(ParticleParser, RejectsMalformedDefinitionsSayingWhy) {
    const BadCase cases[] = {
        {"not XML", "<plist><dict>", "XML"},
        {"empty", "", "XML"},
        {"no plist", "<dict></dict>", "plist"},
        {"no dict", "<plist version=\"1.0\"></plist>", "dict"},
        {"key without value", plist("<key>speed</key>"), "speed"},
        {"two keys in a row", plist("<key>speed</key><key>angle</key><real>1</real>"), "speed"},
        {"value without key", plist("<real>1</real>"), "key"},
        {"not a number", plist("<key>speed</key><real>fast</real>"), "speed"},
        {"number with junk", plist("<key>angle</key><real>12deg</real>"), "angle"},
        {"no particles", plist("<key>maxParticles</key><integer>0</integer>"), "maxParticles"},
        {"negative life", plist("<key>particleLifespan</key><real>-1</real>"), "particleLifespan"},
        {"negative rate", plist("<key>emissionRate</key><real>-3</real>"), "emissionRate"},
        {"texture not a string", plist("<key>textureFileName</key><real>3</real>"),
         "textureFileName"},
    };
    // The error string is new for each row, so a message left by an earlier row cannot satisfy the
    // search. EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseParticleDefinition(c.xml, &error)) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
    }
}

// Values no renderer could draw are brought to the limits the format documents.
TEST(ParticleParser, ValuesBeyondTheLimitsAreBroughtToThem) {
    using L = ParticleLimits;
    // A pointer to member lets one table check different float fields. 3e38 still fits a float,
    // whose largest value is about 3.4e38, while 1e300 does not; both must end at the limit and
    // not at infinity. Speed is limited on both sides of zero, so -1e300 becomes -kFastest.
    const struct {
        const char* key;
        const char* value;
        float ParticleDefinition::*field;
        float expected;
    } cases[] = {
        {"startParticleSize", "50000", &ParticleDefinition::startSize, L::kLargestSize},
        {"startParticleSizeVariance", "1e38", &ParticleDefinition::startSizeVariance,
         L::kLargestSize},
        {"finishParticleSize", "3e38", &ParticleDefinition::endSize, L::kLargestSize},
        {"emissionRate", "1e30", &ParticleDefinition::emissionRate, L::kFastestEmission},
        {"particleLifespan", "1e30", &ParticleDefinition::life, L::kLongestLife},
        {"particleLifespanVariance", "1e300", &ParticleDefinition::lifeVariance, L::kLongestLife},
        {"speed", "1e300", &ParticleDefinition::speed, L::kFastest},
        {"speed", "-1e300", &ParticleDefinition::speed, -L::kFastest},
        {"rotationEnd", "1e300", &ParticleDefinition::endSpin, 1e6f},
        {"startParticleSize", "120", &ParticleDefinition::startSize, 120},  // within: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        std::string error;
        auto def = parseParticleDefinition(
            plist("<key>" + std::string(c.key) + "</key><real>" + c.value + "</real>"), &error);
        ASSERT_TRUE(def) << error;
        // c.field is evaluated before .* is applied, so this reads the field of *def that the row
        // points to.
        EXPECT_FLOAT_EQ((*def).*c.field, c.expected);
    }
    std::string error;
    // Kept out of the table because its field pointers take float members only.
    auto many = parseParticleDefinition(plist("<key>maxParticles</key><integer>99999999</integer>"),
                                        &error);
    ASSERT_TRUE(many) << error;
    EXPECT_EQ(many->maxParticles, L::kMostParticles);

    // A huge size with its variance: every particle born stays within the limit all its life.
    auto big =
        parseParticleDefinition(plist("<key>startParticleSize</key><real>200</real>"
                                      "<key>startParticleSizeVariance</key><real>200</real>"
                                      "<key>finishParticleSize</key><real>250</real>"
                                      "<key>finishParticleSizeVariance</key><real>250</real>"),
                                &error);
    ASSERT_TRUE(big) << error;
    // Declared before the system that uses it, so it is destroyed after it.
    Engine eng;
    ParticleSystem system(eng, *big);
    // 120 steps of 1/30 s cover 4 s, which checks sizes as particles age as well as at birth.
    // Holding each field to the limit is not enough: 200 with a variance of 200 can reach 400 at
    // birth, and 250 with 250 can reach 500 at the end.
    for (int i = 0; i < 120; ++i) {
        system.update(1.0f / 30);
        for (const Particle& p : system.particles())
            ASSERT_LE(p.size, L::kLargestSize);
    }
}

// Numbers may come as integer, real or string elements, and blanks around a number in a string are
// dropped: " 250 " reads as 250. A data element must not upset the pairing of the keys and values
// after it.
TEST(ParticleParser, ReadsEveryValueKindAndIgnoresUnknownKeys) {
    std::string error;
    auto def =
        parseParticleDefinition(plist("<key>maxParticles</key><integer>40</integer>"
                                      "<key>duration</key><real>0.5</real>"
                                      "<key>speed</key><string> 250 </string>"
                                      "<key>gravityy</key><real>-98.5</real>"
                                      "<key>startColorRed</key><real>0.25</real>"
                                      "<key>finishParticleSize</key><real>2</real>"
                                      "<key>emitterType</key><integer>1</integer>"
                                      "<key>textureImageData</key><data>AAAA</data>"
                                      "<key>blendFuncSource</key><integer>770</integer>"
                                      "<key>blendFuncDestination</key><integer>1</integer>"
                                      "<key>textureFileName</key><string>spark.png</string>"),
                                &error);
    ASSERT_TRUE(def) << error;
    EXPECT_EQ(def->maxParticles, 40);
    EXPECT_FLOAT_EQ(def->duration, 0.5f);
    EXPECT_FLOAT_EQ(def->speed, 250);
    // The key for this field is spelt gravityy, the axis letter following the word directly.
    EXPECT_FLOAT_EQ(def->gravity.y, -98.5f);
    EXPECT_FLOAT_EQ(def->startColor.r, 0.25f);
    EXPECT_FLOAT_EQ(def->endSize, 2);
    // No key in this input says additive outright; it is derived from the blend pair 770 and 1.
    EXPECT_TRUE(def->additive);
    EXPECT_EQ(def->texture, "spark.png");
    EXPECT_FLOAT_EQ(def->angle, 90);  // absent: the default

    // The same source value with destination 771 is not additive, so the source alone must not
    // decide.
    auto plain =
        parseParticleDefinition(plist("<key>blendFuncSource</key><integer>770</integer>"
                                      "<key>blendFuncDestination</key><integer>771</integer>"),
                                &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->additive);
    // The flag is enough without any blend function keys. Its value is the element name itself, as
    // true has no text inside.
    auto flagged = parseParticleDefinition(plist("<key>blendAdditive</key><true/>"), &error);
    ASSERT_TRUE(flagged) << error;
    EXPECT_TRUE(flagged->additive);
}

class ParticlesTest : public CoreTest {};

// Emission lasts 0.5 s, or 30 frames, and a particle lives 0.3 s, or 18 frames. The three checks
// fall at frame 15 while emitting, at frame 31 with emission over but particles alive, and at
// frame 51, or 0.85 s, after the last one born near 0.5 s has died near 0.8 s.
TEST_F(ParticlesTest, AFiniteSystemStopsEmittingAndDiesOut) {
    ParticleDefinition def;
    def.duration = 0.5f;
    def.emissionRate = 60;
    def.life = 0.3f;
    def.maxParticles = 100;
    def.gravity = {0, -100};
    def.endColor = {1, 1, 1, 0};
    auto* ps = screen->addChild(ParticleSystem::create(eng, def));
    frames(15);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_GT(ps->particles().size(), 10u);
    // 60 births a second times 0.3 s of life gives 18 alive at once, plus one for rounding at a
    // frame's edge.
    EXPECT_LE(ps->particles().size(), 19u);  // no particle outlives 0.3 s
    for (const auto& p : ps->particles())
        EXPECT_LT(p.velocity.y, 100);  // gravity pulls
    frames(16);
    EXPECT_FALSE(ps->isEmitting());
    // Active outlasts emitting: it stays true until the last particle is gone.
    EXPECT_TRUE(ps->isActive());
    frames(20);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_FALSE(ps->isActive());
}

// Angle, speed and place all vary at random, yet both systems must match exactly. Were they to
// draw in turn from one shared random sequence, each would get different numbers and the positions
// would part.
TEST_F(ParticlesTest, TheSameDefinitionPlaysTheSameWay) {
    ParticleDefinition def;
    def.angleVariance = 180;
    def.speedVariance = 50;
    def.positionVariance = {20, 20};
    auto* a = screen->addChild(ParticleSystem::create(eng, def));
    auto* b = screen->addChild(ParticleSystem::create(eng, def));
    frames(30);
    // Must stop the test on a mismatch, since the loop indexes b by the size of a. The check after
    // it keeps two empty systems from passing as equal.
    ASSERT_EQ(a->particles().size(), b->particles().size());
    ASSERT_FALSE(a->particles().empty());
    for (size_t i = 0; i < a->particles().size(); ++i)
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
}

TEST_F(ParticlesTest, MissingOrBrokenFilesGiveAnEmptySystemAndOneWarning) {
    auto dir = std::filesystem::temp_directory_path() / "casefile-particles-test";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it. The dict is left unclosed to make the parse fail.
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>speed</key>";
    eng.assets().setFolders({dir});
    for (const char* name : {"absent.plist", "broken.plist"}) {
        // Cleared for each name, so the count below belongs to that file alone.
        warnings.clear();
        // The second creation fails in the same way but must add no second warning.
        for (int i = 0; i < 2; ++i) {
            auto* ps = screen->addChild(ParticleSystem::create(eng, name));
            frames(10);
            EXPECT_FALSE(ps->isActive()) << name;
            EXPECT_TRUE(ps->particles().empty()) << name;
        }
        // Fatal, because warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_NE(warnings[0].find(name), std::string::npos) << warnings[0];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
