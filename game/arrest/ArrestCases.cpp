/*
 * Looks up a line-up by its 1-based case number, range checked.
 */
#include "game/arrest/ArrestCases.h"

namespace arrest {

const LineUp* lineUp(int caseNo) {
    if (caseNo < 1 || caseNo > static_cast<int>(kLineUps.size())) return nullptr;
    return &kLineUps[caseNo - 1];
}

}  // namespace arrest
