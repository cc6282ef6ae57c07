/*
 * Looks up a case's puzzle in a constant table and builds its picture names from the case number,
 * keeping no state.
 */
#include "game/puzzle/PuzzleCases.h"

#include <string>

#include "game/app/Names.h"
#include "game/tables/AssetNames.h"

namespace puzzle {

const PuzzleCase* puzzleCase(int caseNo) {
    // Cases count from 1 and the table from 0, so case 1 reads entry 0; the check must come first.
    if (caseNo < 1 || caseNo > static_cast<int>(kPuzzleCases.size())) return nullptr;
    return &kPuzzleCases[caseNo - 1];
}

std::string piecePicture(int caseNo, int piece) {
    return conventions::assetName(asset_names::kPuzzlePiece, caseNo, piece);
}
std::string boardPicture(int caseNo) {
    return conventions::assetName(asset_names::kPuzzleBoard, caseNo);
}
std::string finishedPicturePicture(int caseNo) {
    return conventions::assetName(asset_names::kPuzzleFinished, caseNo);
}

}  // namespace puzzle
