/*
 * Defines the game's globals and lets the per-case ones be reached by case number. Each per-case
 * value is a separate variable; four pointer tables list them in case order, and pick turns a
 * number into a reference, so assigning to Level(3) changes Level3 itself. The reset and the
 * listing go through the same accessors. Nothing here reads or writes the store.
 */
#include "game/app/GameState.h"

int32_t isCaseNo = 1;
int32_t isLevelNo = 1;
int32_t MUSIC = 1;
int32_t IS_playarea = 0;
int32_t Is_Hint = 1569325056;
int32_t Start_Msg = 0;
int32_t End_Msg = 0;
int32_t actionNo = 1;
PanZoomLayer* pzLayer = nullptr;

// Those without an initialiser start at 0, as statics do, so only case 1 begins at 1. resetGlobals
// repeats these starting values, and the two must be changed together.
int32_t Level1 = 1, Level2, Level3, Level4, Level5, Level6, Level7, Level8, Level9, Level10;
int32_t subLevel1 = 1, subLevel2, subLevel3, subLevel4, subLevel5, subLevel6, subLevel7, subLevel8,
        subLevel9, subLevel10;
int32_t CURRENT_LEVEL1 = 1, CURRENT_LEVEL2 = 1, CURRENT_LEVEL3 = 1, CURRENT_LEVEL4 = 1,
        CURRENT_LEVEL5 = 1, CURRENT_LEVEL6 = 1, CURRENT_LEVEL7 = 1, CURRENT_LEVEL8 = 1,
        CURRENT_LEVEL9 = 1, CURRENT_LEVEL10 = 1;
int32_t DEFAULT_LEVEL1 = 1, DEFAULT_LEVEL2 = 1, DEFAULT_LEVEL3 = 1, DEFAULT_LEVEL4 = 1,
        DEFAULT_LEVEL5 = 1, DEFAULT_LEVEL6 = 1, DEFAULT_LEVEL7 = 1, DEFAULT_LEVEL8 = 1,
        DEFAULT_LEVEL9 = 1, DEFAULT_LEVEL10 = 1;

namespace GameState {

namespace {

// Position decides the case in these four tables: entry n - 1 must point to case n's variable.
int32_t* const kLevel[10] = {&Level1, &Level2, &Level3, &Level4, &Level5,
                             &Level6, &Level7, &Level8, &Level9, &Level10};
int32_t* const kSubLevel[10] = {&subLevel1, &subLevel2, &subLevel3, &subLevel4, &subLevel5,
                                &subLevel6, &subLevel7, &subLevel8, &subLevel9, &subLevel10};
int32_t* const kCurrent[10] = {&CURRENT_LEVEL1, &CURRENT_LEVEL2, &CURRENT_LEVEL3, &CURRENT_LEVEL4,
                               &CURRENT_LEVEL5, &CURRENT_LEVEL6, &CURRENT_LEVEL7, &CURRENT_LEVEL8,
                               &CURRENT_LEVEL9, &CURRENT_LEVEL10};
int32_t* const kDefault[10] = {&DEFAULT_LEVEL1, &DEFAULT_LEVEL2, &DEFAULT_LEVEL3, &DEFAULT_LEVEL4,
                               &DEFAULT_LEVEL5, &DEFAULT_LEVEL6, &DEFAULT_LEVEL7, &DEFAULT_LEVEL8,
                               &DEFAULT_LEVEL9, &DEFAULT_LEVEL10};

// All four tables share the one scratch, so references from two out-of-range calls are the same
// variable.
int32_t& pick(int32_t* const (&table)[10], int n) {
    static int32_t scratch;
    if (n < 1 || n > 10) {
        // Cleared on each such call, so an out-of-range read gives 0 whatever was written there
        // before.
        scratch = 0;
        return scratch;
    }
    return *table[n - 1];
}

}  // namespace

int32_t& Level(int n) {
    return pick(kLevel, n);
}
int32_t& subLevel(int n) {
    return pick(kSubLevel, n);
}
int32_t& CURRENT_LEVEL(int n) {
    return pick(kCurrent, n);
}
int32_t& DEFAULT_LEVEL(int n) {
    return pick(kDefault, n);
}

// Resets memory only; stored progress stays until something writes these values out.
void resetGlobals() {
    isCaseNo = 1;
    isLevelNo = 1;
    MUSIC = 1;
    IS_playarea = 0;
    Is_Hint = 1569325056;
    Start_Msg = 0;
    End_Msg = 0;
    actionNo = 1;
    pzLayer = nullptr;
    for (int n = 1; n <= 10; ++n) {
        Level(n) = n == 1 ? 1 : 0;
        subLevel(n) = n == 1 ? 1 : 0;
        CURRENT_LEVEL(n) = 1;
        DEFAULT_LEVEL(n) = 1;
    }
}

// Returns copies, so later changes to the globals do not show in the list. The per-case names come
// from the progress key functions and therefore match the stored keys.
std::vector<std::pair<std::string, int32_t>> integerGlobals() {
    std::vector<std::pair<std::string, int32_t>> g = {
        {"isCaseNo", isCaseNo},       {"isLevelNo", isLevelNo}, {"MUSIC", MUSIC},
        {"IS_playarea", IS_playarea}, {"Is_Hint", Is_Hint},     {"Start_Msg", Start_Msg},
        {"End_Msg", End_Msg},         {kActionNoKey, actionNo},
    };
    for (int n = 1; n <= 10; ++n)
        g.push_back({levelKey(n), Level(n)});
    for (int n = 1; n <= 10; ++n)
        g.push_back({subLevelKey(n), subLevel(n)});
    for (int n = 1; n <= 10; ++n)
        g.push_back({currentLevelKey(n), CURRENT_LEVEL(n)});
    for (int n = 1; n <= 10; ++n)
        g.push_back({defaultLevelKey(n), DEFAULT_LEVEL(n)});
    return g;
}

}  // namespace GameState
