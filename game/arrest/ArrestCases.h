// The line-up of every case: who stands where, the clues gathered, each suspect's marker, who the
// culprit is, and how far the innocent suspect walks off when the culprit is arrested.
#pragma once

#include "game/tables/LineUpTable.h"

namespace arrest {

// The line-up of case 1..kCases; nullptr for any other case number.
const LineUp* lineUp(int caseNo);

}  // namespace arrest
