// The fixed content of the thirty hidden-object levels (ten cases, three levels each): where the
// objects lie, where their icons sit on the case panel and how they are scaled, which background
// effects run, and for level 2 the lens picture and the offsets of the object copies inside it.
// The tables are in game/tables/LevelTable.h; PlayArea applies them through these lookups.
#pragma once

#include <string>
#include <vector>

#include "game/tables/LevelTable.h"

namespace level_content {

// True for case 1..kCases and level 1..kLevels.
bool hasLevel(int caseNo, int levelNo);

// Lookups; for a case or level out of range they give nothing (null or empty).
const LevelPoints* objectPositions(int caseNo, int levelNo);
const LevelPoints* iconPositions(int caseNo, int levelNo);
std::vector<IconScale> iconScales(int caseNo, int levelNo);
std::vector<Effect> effects(int caseNo, int levelNo);
const LevelPoints* lensOffsets(int caseNo);
std::string lensBackground(int caseNo);

// Every picture of the level's own: its scene, its objects, and the lens picture of level 2, the
// puzzle of level 1 or the line-up that follows level 3. The loading screen hands over to the
// level once they can be read.
std::vector<std::string> levelPictures(int caseNo, int levelNo);

}  // namespace level_content
