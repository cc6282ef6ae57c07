/*
 * Lists the integer values of a game state as name and value pairs; the list holds copies, eight
 * single values first and then four runs of kCases per-case values, so changing it leaves the
 * state untouched.
 */
#include "game/app/GameState.h"

std::vector<std::pair<std::string, int32_t>> GameState::integerGlobals() const {
    std::vector<std::pair<std::string, int32_t>> g = {
        {"isCaseNo", isCaseNo},       {"isLevelNo", isLevelNo}, {"MUSIC", MUSIC},
        {"IS_playarea", IS_playarea}, {"Is_Hint", Is_Hint},     {"Start_Msg", Start_Msg},
        {"End_Msg", End_Msg},         {kActionNoKey, actionNo},
    };
    for (int n = 1; n <= kCases; ++n)
        g.push_back({levelKey(n), Level(n)});
    for (int n = 1; n <= kCases; ++n)
        g.push_back({subLevelKey(n), subLevel(n)});
    for (int n = 1; n <= kCases; ++n)
        g.push_back({currentLevelKey(n), CURRENT_LEVEL(n)});
    for (int n = 1; n <= kCases; ++n)
        g.push_back({defaultLevelKey(n), DEFAULT_LEVEL(n)});
    return g;
}
