// The line-up of every case: who stands where, the clues gathered, each suspect's marker, who the
// culprit is, and how far the innocent suspect walks off when the culprit is arrested; and where
// the line-up screen puts its buttons and markers.
// Data only: the game, the pack generator and the tests all read it from here.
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

// Where the screen puts what it hides for good, far to the right of any screen (design units).
inline constexpr engine::Vec2 kParkingPoint{7111105, 415};

// Where each suspect's arrest button and marker stand (element 0 = left suspect): the button at
// the suspect's outer side, below the height chart; the marker above the suspect's head. Both stay
// clear of the chart's numbers, of the clue panel below, of the other suspect and of the screen's
// edges.
inline constexpr std::array<engine::Vec2, 2> kArrestButtonPositions{{{150, 300}, {929, 300}}};
inline constexpr std::array<engine::Vec2, 2> kMarkerPositions{{{379, 690}, {705, 690}}};

// The ten line-ups, case 1 first.
inline constexpr std::array<LineUp, 10> kLineUps{{
    {"Arrestcharacter1.png",
     415,
     "Arrestcharacter2.png",
     415,
     {"case1_tool1.png", "case1_tool2.png", "case1_tool3.png"},
     "case1_shoessize.png",
     "case1_shoessize.png",
     Side::Left,
     1200},
    {"Arrestcharacter3.png",
     415,
     "Arrestcharacter4.png",
     415,
     {"Hairbutton.png", "Clothcolorbutton.png", "panel_bloodgroup.png"},
     "top_Blood.png",
     "top_Blood.png",
     Side::Left,
     1200},
    {"Arrestcharacter5.png",
     375,
     "Arrestcharacter6.png",
     400,
     {"case3_Foot_Print.png", "case3_Lip.png", "case3_Height.png"},
     "case3_Shoes_2.png",
     "case3_Shoes_1.png",
     Side::Right,
     1300},
    {"Arrestcharacter7.png",
     410,
     "Arrestcharacter8.png",
     415,
     {"case4_Gloves.png", "case4_Earring.png", "case4_Cloth_Color.png"},
     "case4_Gloves_2.png",
     "case4_Gloves_1.png",
     Side::Left,
     1200},
    {"Arrestcharacter9.png",
     400,
     "Arrestcharacter10.png",
     415,
     {"case5_Blood.png", "case5_Sticker.png", "case5_TShirt.png"},
     "case5_Blood_1.png",
     "case5_Blood_2.png",
     Side::Left,
     1200},
    {"nextcharacter_1.png",
     415,
     "nextcharacter_2.png",
     415,
     {"case3_Lip.png", "case8_hair.png", "case1_tool3.png"},
     "case1_shoessize.png",
     "case1_shoessize.png",
     Side::Left,
     1200},
    {"nextcharacter_3.png",
     375,
     "nextcharacter_4.png",
     400,
     {"case7_mbl.png", "case4_Gloves.png", "case7_clothcolor.png"},
     "case7_mobileno.png",
     "case7_mobileyes.png",
     Side::Right,
     1200},
    {"nextcharacter_5.png",
     415,
     "nextcharacter_6.png",
     415,
     {"case5_Blood.png", "case8_hair.png", "case8_earring.png"},
     "case5_Blood_1.png",
     "case5_Blood_2.png",
     Side::Left,
     1200},
    {"nextcharacter_7.png",
     375,
     "nextcharacter_8.png",
     415,
     {"case1_tool3.png", "case9_tool.png", "Clothcolorbutton.png"},
     "case3_Shoes_1.png",
     "case3_Shoes_2.png",
     Side::Right,
     1200},
    {"nextcharacter_9.png",
     421,
     "nextcharacter_10.png",
     415,
     {"case3_Height.png", "panel_bloodgroup.png", "case6_cap.png"},
     "case5_Blood_2.png",
     "case5_Blood_2.png",
     Side::Left,
     1200},
}};

}  // namespace arrest
