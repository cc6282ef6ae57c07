// The fixed content of the thirty hidden-object levels (ten cases, three levels each): where the
// objects lie, where their icons sit on the case panel and how they are scaled, which background
// effects run, and for level 2 the lens picture and the offsets of the object copies inside it.
// Everything here is data; PlayArea applies it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace level_content {

constexpr int kCases = 10;
constexpr int kLevels = 3;
constexpr int kObjects = 10;

// Ten design points, one per object (or icon) index.
using LevelPoints = std::array<engine::Vec2, kObjects>;

// The icon lines of the case panel. C4 is layout C with case 4's own last icon; B9 and D9 are
// the variants of cases 9 and 10.
enum class IconLayout { A, B, B9, C, C4, D, D9 };
constexpr int kIconLayoutCount = 7;

// An icon drawn at (scaleFactorX * kx, scaleFactorY * ky) instead of its plain scale.
struct IconScale {
    int caseNo;
    int levelNo;
    int icon;
    float kx;
    float ky;
};

// A background particle effect of a level, added in table order.
struct Effect {
    int caseNo;
    int levelNo;
    const char* file;
    engine::Vec2 at;
};

// The tables themselves, indexed [case - 1][level - 1] where they are per level.
extern const LevelPoints kObjectPositions[kCases][kLevels];
extern const LevelPoints kIconLayouts[kIconLayoutCount];
extern const IconLayout kIconLayoutOf[kCases][kLevels];
extern const std::vector<IconScale> kIconScales;
extern const std::vector<Effect> kEffects;
extern const LevelPoints kLensOffsets[kCases];  // pixels from the lens centre, never scaled
extern const char* const kLensBackgrounds[kCases];

// True for case 1..10 and level 1..3.
bool hasLevel(int caseNo, int levelNo);

// Lookups; for a case or level out of range they give nothing (null or empty).
const LevelPoints* objectPositions(int caseNo, int levelNo);
const LevelPoints* iconPositions(int caseNo, int levelNo);
std::vector<IconScale> iconScales(int caseNo, int levelNo);
std::vector<Effect> effects(int caseNo, int levelNo);
const LevelPoints* lensOffsets(int caseNo);
std::string lensBackground(int caseNo);

}  // namespace level_content
