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

// The clue and marker cards of the line-ups, by their files in the pack.
namespace cards {
inline constexpr const char* kCase1Tool1 = "case1_tool1.png";
inline constexpr const char* kCase1Tool2 = "case1_tool2.png";
inline constexpr const char* kCase1Tool3 = "case1_tool3.png";
inline constexpr const char* kCase9Tool = "case9_tool.png";
inline constexpr const char* kHairButton = "Hairbutton.png";
inline constexpr const char* kCase8Hair = "case8_hair.png";
inline constexpr const char* kClothColorButton = "Clothcolorbutton.png";
inline constexpr const char* kCase4ClothColor = "case4_Cloth_Color.png";
inline constexpr const char* kCase7ClothColor = "case7_clothcolor.png";
inline constexpr const char* kPanelBloodGroup = "panel_bloodgroup.png";
inline constexpr const char* kCase5Blood = "case5_Blood.png";
inline constexpr const char* kTopBlood = "top_Blood.png";
inline constexpr const char* kCase5Blood1 = "case5_Blood_1.png";
inline constexpr const char* kCase5Blood2 = "case5_Blood_2.png";
inline constexpr const char* kCase3FootPrint = "case3_Foot_Print.png";
inline constexpr const char* kCase1ShoesSize = "case1_shoessize.png";
inline constexpr const char* kCase3Shoes1 = "case3_Shoes_1.png";
inline constexpr const char* kCase3Shoes2 = "case3_Shoes_2.png";
inline constexpr const char* kCase3Lip = "case3_Lip.png";
inline constexpr const char* kCase3Height = "case3_Height.png";
inline constexpr const char* kCase4Gloves = "case4_Gloves.png";
inline constexpr const char* kCase4Gloves2 = "case4_Gloves_2.png";
inline constexpr const char* kCase4Gloves1 = "case4_Gloves_1.png";
inline constexpr const char* kCase4Earring = "case4_Earring.png";
inline constexpr const char* kCase8Earring = "case8_earring.png";
inline constexpr const char* kCase5Sticker = "case5_Sticker.png";
inline constexpr const char* kCase5TShirt = "case5_TShirt.png";
inline constexpr const char* kCase6Cap = "case6_cap.png";
inline constexpr const char* kCase7Mbl = "case7_mbl.png";
inline constexpr const char* kCase7MobileYes = "case7_mobileyes.png";
inline constexpr const char* kCase7MobileNo = "case7_mobileno.png";
}  // namespace cards

// The ten line-ups, case 1 first.
inline constexpr std::array<LineUp, 10> kLineUps{{
    {"Arrestcharacter1.png",
     415,
     "Arrestcharacter2.png",
     415,
     {cards::kCase1Tool1, cards::kCase1Tool2, cards::kCase1Tool3},
     cards::kCase1ShoesSize,
     cards::kCase1ShoesSize,
     Side::Left,
     1200},
    {"Arrestcharacter3.png",
     415,
     "Arrestcharacter4.png",
     415,
     {cards::kHairButton, cards::kClothColorButton, cards::kPanelBloodGroup},
     cards::kTopBlood,
     cards::kTopBlood,
     Side::Left,
     1200},
    {"Arrestcharacter5.png",
     375,
     "Arrestcharacter6.png",
     400,
     {cards::kCase3FootPrint, cards::kCase3Lip, cards::kCase3Height},
     cards::kCase3Shoes2,
     cards::kCase3Shoes1,
     Side::Right,
     1300},
    {"Arrestcharacter7.png",
     410,
     "Arrestcharacter8.png",
     415,
     {cards::kCase4Gloves, cards::kCase4Earring, cards::kCase4ClothColor},
     cards::kCase4Gloves2,
     cards::kCase4Gloves1,
     Side::Left,
     1200},
    {"Arrestcharacter9.png",
     400,
     "Arrestcharacter10.png",
     415,
     {cards::kCase5Blood, cards::kCase5Sticker, cards::kCase5TShirt},
     cards::kCase5Blood1,
     cards::kCase5Blood2,
     Side::Left,
     1200},
    {"nextcharacter_1.png",
     415,
     "nextcharacter_2.png",
     415,
     {cards::kCase3Lip, cards::kCase8Hair, cards::kCase1Tool3},
     cards::kCase1ShoesSize,
     cards::kCase1ShoesSize,
     Side::Left,
     1200},
    {"nextcharacter_3.png",
     375,
     "nextcharacter_4.png",
     400,
     {cards::kCase7Mbl, cards::kCase4Gloves, cards::kCase7ClothColor},
     cards::kCase7MobileNo,
     cards::kCase7MobileYes,
     Side::Right,
     1200},
    {"nextcharacter_5.png",
     415,
     "nextcharacter_6.png",
     415,
     {cards::kCase5Blood, cards::kCase8Hair, cards::kCase8Earring},
     cards::kCase5Blood1,
     cards::kCase5Blood2,
     Side::Left,
     1200},
    {"nextcharacter_7.png",
     375,
     "nextcharacter_8.png",
     415,
     {cards::kCase1Tool3, cards::kCase9Tool, cards::kClothColorButton},
     cards::kCase3Shoes1,
     cards::kCase3Shoes2,
     Side::Right,
     1200},
    {"nextcharacter_9.png",
     421,
     "nextcharacter_10.png",
     415,
     {cards::kCase3Height, cards::kPanelBloodGroup, cards::kCase6Cap},
     cards::kCase5Blood2,
     cards::kCase5Blood2,
     Side::Left,
     1200},
}};

}  // namespace arrest
