// The picture puzzle of every case: how many pieces it is cut into, where each piece waits and
// where it belongs, the z-order the pieces are added with and where the finished picture is shown.
// Data only: the game, the pack generator and the tests all read it from here.
#pragma once

#include <array>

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

// A piece that waits at (sx, sy) until the player drags it to its place (px, py); and the last
// piece, which stands in its place from the start.
inline constexpr PieceSpot loose(float sx, float sy, float px, float py) {
    return {{sx, sy}, {px, py}};
}
inline constexpr PieceSpot fixed(float px, float py) {
    return {{px, py}, {px, py}};
}

// Case 1 lays its pieces over the board at z-order 1, the other cases at z-order 0.
inline constexpr std::array<PuzzleCase, 10> kPuzzleCases{{
    {14,
     1,
     {494, 388},
     {{loose(468, 100, 594, 560), loose(730, 113, 437, 547), loose(792, 223, 452, 231),
       loose(843, 414, 374, 298), loose(778, 608, 500, 311), loose(527, 614, 433, 395),
       loose(292, 612, 419, 483), loose(155, 500, 516, 494), loose(272, 400, 623, 525),
       loose(127, 244, 540, 439), loose(261, 156, 644, 482), loose(352, 97, 564, 404),
       loose(352, 97, 656, 420), fixed(582, 344)}}},
    {9,
     0,
     {509, 383},
     {{loose(145, 78, 681, 519), loose(470, 77, 501, 524), loose(751, 65, 312, 493),
       loose(911, 308, 292, 346), loose(906, 528, 316, 258), loose(102, 515, 454, 367),
       loose(907, 155, 505, 271), loose(70, 269, 699, 274), fixed(665, 401)}}},
    {10,
     0,
     {513, 358},
     {{loose(909, 389, 696, 512), loose(91, 519, 694, 377), loose(893, 625, 651, 251),
       loose(95, 341, 459, 246), loose(109, 118, 330, 296), loose(109, 118, 573, 506),
       loose(109, 118, 557, 378), loose(887, 122, 401, 480), loose(633, 82, 441, 362),
       fixed(294, 471)}}},
    {7,
     0,
     {488, 378},
     {{loose(856, 570, 567, 228), loose(875, 302, 442, 215), loose(743, 120, 373, 315),
       loose(179, 132, 472, 383), loose(128, 358, 385, 489), loose(226, 600, 628, 347),
       fixed(580, 528)}}},
    {7,
     0,
     {493, 380},
     {{loose(151, 520, 609, 257), loose(156, 304, 484, 235), loose(343, 109, 369, 299),
       loose(739, 120, 451, 501), loose(872, 503, 423, 405), loose(916, 255, 627, 369),
       fixed(593, 493)}}},
    {6,
     0,
     {499, 388},
     {{loose(223, 540, 738, 531), loose(106, 324, 654, 500), loose(214, 121, 537, 421),
       loose(510, 84, 396, 262), loose(740, 200, 365, 393), fixed(295, 304)}}},
    {8,
     0,
     {478, 382},
     {{loose(881, 606, 636, 297), loose(925, 332, 459, 297), loose(752, 100, 293, 300),
       loose(122, 131, 301, 425), loose(426, 91, 482, 472), loose(123, 540, 672, 502),
       loose(456, 635, 673, 442), fixed(741, 372)}}},
    {9,
     0,
     {499, 382},
     {{loose(169, 470, 558, 235), loose(142, 214, 582, 262), loose(383, 143, 572, 332),
       loose(663, 87, 434, 444), loose(722, 87, 382, 495), loose(792, 310, 445, 552),
       loose(849, 568, 540, 547), loose(918, 403, 625, 500), fixed(551, 407)}}},
    {14,
     0,
     {490, 324},
     {{loose(262, 479, 501, 550), loose(387, 588, 478, 536), loose(685, 540, 533, 108),
       loose(711, 391, 486, 102), loose(716, 237, 453, 132), loose(224, 169, 458, 228),
       loose(145, 331, 501, 149), loose(265, 301, 519, 181), loose(311, 143, 517, 233),
       loose(630, 72, 519, 303), loose(466, 331, 465, 331), loose(827, 392, 515, 413),
       loose(866, 232, 500, 371), fixed(485, 461)}}},
    {6,
     0,
     {497, 406},
     {{loose(216, 139, 329, 502), loose(181, 359, 325, 436), loose(225, 600, 342, 346),
       loose(530, 584, 446, 416), loose(833, 439, 615, 343), fixed(622, 467)}}},
}};

}  // namespace puzzle
