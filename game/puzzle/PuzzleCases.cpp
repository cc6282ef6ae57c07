#include "game/puzzle/PuzzleCases.h"

#include <string>

namespace puzzle {

const PuzzleCase* puzzleCase(int caseNo) {
    if (caseNo < 1 || caseNo > static_cast<int>(kPuzzleCases.size())) return nullptr;
    return &kPuzzleCases[caseNo - 1];
}

std::string piecePicture(int caseNo, int piece) {
    return "puzzle" + std::to_string(caseNo) + "_part" + std::to_string(piece) + ".png";
}
std::string boardPicture(int caseNo) {
    return "puzzle" + std::to_string(caseNo) + "_bg.png";
}
std::string finishedPicturePicture(int caseNo) {
    return "puzzle" + std::to_string(caseNo) + "_object.png";
}

}  // namespace puzzle
