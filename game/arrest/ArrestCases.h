// The line-up of every case: who stands where, the clues gathered, each suspect's marker, who the
// culprit is, and how far the innocent suspect walks off when the culprit is arrested.
#pragma once

#include <array>

#include "engine/geometry.h"

namespace arrest {

enum class Side { Left = 0, Right = 1 };

struct LineUp {
    const char* leftSuspect;
    float yL;
    const char* rightSuspect;
    float yR;
    std::array<const char*, 3> clues;
    const char* leftMarker;
    const char* rightMarker;
    Side culprit;
    float innocentExitX;  // where the innocent suspect walks to, off the right edge
};

// The line-up of case 1..10; nullptr for any other case number.
const LineUp* lineUp(int caseNo);

// Where the screen puts what it hides for good, far to the right of any screen (design units).
inline constexpr engine::Vec2 kParkingPoint{7111105, 415};

// Where each suspect's arrest button and marker stand (element 0 = left suspect): the button at
// the suspect's outer side, at chest height; the marker above the suspect's head. Both stay clear
// of the clue panel below, of the other suspect and of the screen's edges.
inline constexpr std::array<engine::Vec2, 2> kArrestButtonPositions{{{150, 400}, {929, 400}}};
inline constexpr std::array<engine::Vec2, 2> kMarkerPositions{{{379, 690}, {705, 690}}};

}  // namespace arrest
