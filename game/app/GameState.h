// The game globals. The progress keys they mirror and the rules that advance them are in
// Progress.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/app/Progress.h"

class PanZoomLayer;

extern int32_t isCaseNo;       // the case being played, 1..10
extern int32_t isLevelNo;      // the level being played, 1..3
extern int32_t MUSIC;          // 1 = sound on; never stored
extern int32_t IS_playarea;    // non-zero: the loading screen leads to the level screen
extern int32_t Is_Hint;        // hints left
extern int32_t Start_Msg;      // 1: the next case message is a briefing
extern int32_t End_Msg;        // 1: the next case message is an ending
extern int32_t actionNo;       // newest case reached, 1..10, or 11 once case 10 is closed
extern PanZoomLayer* pzLayer;  // the pan-zoom layer of the case map built last

extern int32_t Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8, Level9, Level10;
extern int32_t subLevel1, subLevel2, subLevel3, subLevel4, subLevel5, subLevel6, subLevel7,
    subLevel8, subLevel9, subLevel10;
extern int32_t CURRENT_LEVEL1, CURRENT_LEVEL2, CURRENT_LEVEL3, CURRENT_LEVEL4, CURRENT_LEVEL5,
    CURRENT_LEVEL6, CURRENT_LEVEL7, CURRENT_LEVEL8, CURRENT_LEVEL9, CURRENT_LEVEL10;
extern int32_t DEFAULT_LEVEL1, DEFAULT_LEVEL2, DEFAULT_LEVEL3, DEFAULT_LEVEL4, DEFAULT_LEVEL5,
    DEFAULT_LEVEL6, DEFAULT_LEVEL7, DEFAULT_LEVEL8, DEFAULT_LEVEL9, DEFAULT_LEVEL10;

namespace GameState {

// Every global back to its initial value (a new launch; tests).
void resetGlobals();

// The per-case globals by case number 1..10 (out of range: a scratch value, never stored).
int32_t& Level(int n);
int32_t& subLevel(int n);
int32_t& CURRENT_LEVEL(int n);
int32_t& DEFAULT_LEVEL(int n);

// Every integer global by its name, in declaration order (for inspection).
std::vector<std::pair<std::string, int32_t>> integerGlobals();

}  // namespace GameState
