// The picture puzzle of every case: how many pieces it is cut into, where each piece waits and
// where it belongs, the z-order the pieces are added with and where the finished picture is shown.
#pragma once

#include <array>
#include <string>

#include "engine/geometry.h"

namespace puzzle {

inline constexpr int kMaxPieces = 14;

// One piece in design coordinates: where it waits until placed, and its place in the picture.
// The last piece of a case never moves; its scatter position is its place.
struct PieceSpot {
    engine::Vec2 scatter;
    engine::Vec2 place;
};

struct PuzzleCase {
    int pieceCount;  // pieces built; the last one stands in its place from the start
    int pieceZOrder;
    engine::Vec2 finishedPosition;
    std::array<PieceSpot, kMaxPieces> pieces;  // piece i at index i - 1

    // Pieces the player moves; the puzzle is solved when all of them are placed.
    int movableCount() const { return pieceCount - 1; }
};

// The puzzle of case 1..10; nullptr for any other case number.
const PuzzleCase* puzzleCase(int caseNo);

// "puzzle<k>_part<i>.png", "puzzle<k>_bg.png", "puzzle<k>_object.png".
std::string piecePicture(int caseNo, int piece);
std::string boardPicture(int caseNo);
std::string finishedPicturePicture(int caseNo);

}  // namespace puzzle
