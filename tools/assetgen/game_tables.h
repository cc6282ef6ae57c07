// The game's tables that the pictures must match (where objects, puzzle pieces, map sites,
// suspects and message lines stand on screen, and the names of the files), in the shapes the
// painter works with. Every value comes from the game's own tables in game/tables/: nothing is
// written out twice. Positions are design units (kDesignSize), origin at the bottom-left corner,
// y up.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "game/tables/AssetNames.h"
#include "game/tables/DesignSize.h"
#include "game/tables/LevelTable.h"
#include "game/tables/LineUpTable.h"
#include "game/tables/MapPlaces.h"
#include "game/tables/MessageLines.h"
#include "game/tables/PuzzleTable.h"
#include "game/tables/ScreenAssets.h"

namespace assetgen {

struct Point {
    int x, y;
};

constexpr Point pointOf(engine::Vec2 v) {
    return {static_cast<int>(v.x), static_cast<int>(v.y)};
}

// Where each level puts its ten objects, by case and level: [case - 1][level - 1][object] = {x, y}.
inline constexpr auto kObjectPositions = [] {
    using namespace level_content;
    std::array<std::array<std::array<std::array<int, 2>, kObjects>, kLevels>, kCases> out{};
    for (int c = 0; c < kCases; ++c)
        for (int l = 0; l < kLevels; ++l)
            for (int i = 0; i < kObjects; ++i) {
                const Point p = pointOf(level_content::kObjectPositions[c][l][i]);
                out[c][l][i] = {p.x, p.y};
            }
    return out;
}();

struct Puzzle {
    Point finished;               // where the finished picture is shown
    std::vector<Point> places;    // piece 1..N: its place in the finished picture
    std::vector<Point> scatters;  // piece 1..N: where it waits for the player
};

// The puzzles, case 1 first.
inline const std::array<Puzzle, puzzle::kPuzzleCases.size()>& puzzles() {
    static const std::array<Puzzle, puzzle::kPuzzleCases.size()> table = [] {
        std::array<Puzzle, puzzle::kPuzzleCases.size()> out{};
        for (size_t c = 0; c < out.size(); ++c) {
            const puzzle::PuzzleCase& pc = puzzle::kPuzzleCases[c];
            out[c].finished = pointOf(pc.finishedPosition);
            for (int i = 0; i < pc.pieceCount; ++i) {
                out[c].places.push_back(pointOf(pc.pieces[i].place));
                out[c].scatters.push_back(pointOf(pc.pieces[i].scatter));
            }
        }
        return out;
    }();
    return table;
}

// The case map's buttons: offsets of the home button and the case sites, case 1 first, from the
// point (512, 384) of the map layer, whose origin is the centre of the map picture.
inline constexpr Point kMapHome = pointOf(map_places::kHomePlace);
inline constexpr auto kMapSites = [] {
    std::array<Point, map_places::kCasePlaces.size()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pointOf(map_places::kCasePlaces[i]);
    return out;
}();

// The suspects' rows in the line-up (their centres' design y), left and right, by case.
inline constexpr auto kSuspectRows = [] {
    std::array<std::array<int, 2>, arrest::kLineUps.size()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {static_cast<int>(arrest::kLineUps[i].yL),
                  static_cast<int>(arrest::kLineUps[i].yR)};
    return out;
}();
// The floor of the painted line-up room: every suspect's feet stand on it.
inline constexpr int kLineUpFloor = 225;

// Where the case messages put the centres of their lines (design x): the briefing's five and the
// ending's seven.
inline constexpr auto kBriefingLineX = [] {
    std::array<int, message_lines::kStartLines.size()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int>(message_lines::kStartLines[i].x);
    return out;
}();
inline constexpr auto kEndingLineX = [] {
    std::array<int, message_lines::kEndLines.size()> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int>(message_lines::kEndLines[i].x);
    return out;
}();

}  // namespace assetgen
