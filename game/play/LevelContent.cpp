/*
 * Turns case and level numbers, both counted from 1, into entries of the fixed tables. The
 * single-entry lookups check the range before they subtract 1 for the index, and the pointers they
 * return lead into the tables themselves, so callers must not free them. levelPictures gathers
 * picture names from the same numbers, the level's kind, the puzzle and the line-up.
 */
#include "game/play/LevelContent.h"

#include "game/app/Names.h"
#include "game/arrest/ArrestCases.h"
#include "game/puzzle/PuzzleCases.h"
#include "game/tables/AssetNames.h"
#include "game/tables/LevelKinds.h"

namespace level_content {

bool hasLevel(int caseNo, int levelNo) {
    return caseNo >= 1 && caseNo <= kCases && levelNo >= 1 && levelNo <= kLevels;
}

const LevelPoints* objectPositions(int caseNo, int levelNo) {
    if (!hasLevel(caseNo, levelNo)) return nullptr;
    return &kObjectPositions[caseNo - 1][levelNo - 1];
}

const LevelPoints* iconPositions(int caseNo, int levelNo) {
    if (!hasLevel(caseNo, levelNo)) return nullptr;
    // Two steps: the level selects a layout and the layout holds the points, so levels can share
    // one. Case 3 level 2 reads kIconLayoutOf[2][1].
    return &kIconLayouts[static_cast<int>(kIconLayoutOf[caseNo - 1][levelNo - 1])];
}

// Finding::placeIcons changes the scale of the listed icons and leaves the others as they were, so
// an empty list is normal.
std::vector<IconScale> iconScales(int caseNo, int levelNo) {
    std::vector<IconScale> out;
    for (const auto& s : kIconScales)
        if (s.caseNo == caseNo && s.levelNo == levelNo) out.push_back(s);
    return out;
}

std::vector<Effect> effects(int caseNo, int levelNo) {
    std::vector<Effect> out;
    for (const auto& e : kEffects)
        if (e.caseNo == caseNo && e.levelNo == levelNo) out.push_back(e);
    return out;
}

const LevelPoints* lensOffsets(int caseNo) {
    if (caseNo < 1 || caseNo > kCases) return nullptr;
    return &kLensOffsets[caseNo - 1];
}

std::string lensBackground(int caseNo) {
    if (caseNo < 1 || caseNo > kCases) return {};
    // The lens shows the case's level 2 scene behind the object copies.
    return conventions::assetName(asset_names::kLevelScene, caseNo, 2);
}

std::vector<std::string> levelPictures(int caseNo, int levelNo) {
    std::vector<std::string> names{
        conventions::assetName(asset_names::kLevelScene, caseNo, levelNo)};
    for (int i = 1; i <= kObjects; ++i)
        names.push_back(conventions::assetName(asset_names::kLevelObject, caseNo, levelNo, i));
    const level_kinds::LevelKind* kind = level_kinds::levelKind(levelNo);
    if (!kind) return names;
    // For level 2 this is the scene's own name again, so the list can hold a name twice.
    if (kind->lens && !lensBackground(caseNo).empty()) names.push_back(lensBackground(caseNo));
    if (kind->puzzle) {
        // A case without a puzzle gives null and adds nothing; piece pictures are numbered from 1.
        if (const auto* pieces = puzzle::puzzleCase(caseNo)) {
            names.push_back(puzzle::boardPicture(caseNo));
            names.push_back(puzzle::finishedPicturePicture(caseNo));
            for (int piece = 1; piece <= pieces->pieceCount; ++piece)
                names.push_back(puzzle::piecePicture(caseNo, piece));
        }
    }
    if (kind->next == level_kinds::Next::LineUp) {
        if (const auto* lineUp = arrest::lineUp(caseNo)) {
            names.insert(names.end(), {lineUp->leftSuspect, lineUp->rightSuspect,
                                       lineUp->leftMarker, lineUp->rightMarker});
            names.insert(names.end(), lineUp->clues.begin(), lineUp->clues.end());
        }
    }
    return names;
}

}  // namespace level_content
