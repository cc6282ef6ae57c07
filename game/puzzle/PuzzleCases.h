// The picture puzzle of every case: how many pieces it is cut into, where each piece waits and
// where it belongs, the z-order the pieces are added with and where the finished picture is shown.
#pragma once

#include <string>

#include "game/tables/PuzzleTable.h"

namespace puzzle {

// The puzzle of case 1..kCases; nullptr for any other case number.
const PuzzleCase* puzzleCase(int caseNo);

// The pictures of case k's puzzle: piece i, the board and the finished picture.
std::string piecePicture(int caseNo, int piece);
std::string boardPicture(int caseNo);
std::string finishedPicturePicture(int caseNo);

}  // namespace puzzle
