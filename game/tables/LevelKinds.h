// The three kinds of hidden-object level, one row each: how the objects are seen, what a find
// opens, whether the case's puzzle interrupts the level, and where the level leads once it is
// complete. Every case plays its levels 1, 2 and 3 by rows 1, 2 and 3. Data only: the level
// screen and the loading screen read it through levelKind().
#pragma once

#include "game/tables/LevelTable.h"

namespace level_kinds {

// What finding an object opens.
enum class Opening {
    // Objects 0 .. openAtStart - 1 are open; finding them all opens the next one, the gate;
    // finding the gate opens the rest and turns the case panel to its second line.
    Gate,
    // Objects 0..4 are open; finding object i opens its partner i + 5 (openAtStart is 5).
    Partners,
};

// Where the Next button of the level-complete panel goes.
enum class Next {
    LevelSelection,
    LineUp,
};

struct LevelKind {
    int levelNo;
    Opening opening;
    // The objects are invisible in the scene and seen only through the magnifier the player
    // drags; a found one is moved out of the scene instead of flying to its icon.
    bool lens;
    // Finding the gate pushes the case's puzzle over the level.
    bool puzzle;
    Next next;
    // Objects 0 .. openAtStart - 1 are open when the level begins; the icons of the rest wait
    // hidden.
    int openAtStart;
};

inline constexpr LevelKind kLevelKinds[level_content::kLevels] = {
    {1, Opening::Gate, false, true, Next::LevelSelection, 4},
    {2, Opening::Partners, true, false, Next::LevelSelection, 5},
    {3, Opening::Partners, false, false, Next::LineUp, 5},
};

constexpr bool rowsInLevelOrder() {
    for (int i = 0; i < level_content::kLevels; ++i)
        if (kLevelKinds[i].levelNo != i + 1) return false;
    return true;
}
static_assert(rowsInLevelOrder(), "row i of kLevelKinds is level i + 1");

// The row of level levelNo, or null for a level out of range (no objects, nothing to find).
constexpr const LevelKind* levelKind(int levelNo) {
    if (levelNo < 1 || levelNo > level_content::kLevels) return nullptr;
    return &kLevelKinds[levelNo - 1];
}

}  // namespace level_kinds
