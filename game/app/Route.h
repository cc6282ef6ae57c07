// Where a screen leads: a place of the game and the way its screen comes in. Each screen names
// the few routes it takes as constants of its own (kToCaseMap, ...); the game goes along them
// (Game::go), and one place builds the screens of the places (game/app/Routes.cpp), so no screen
// knows another screen's class.
#pragma once

// The game's places, each built by its screen class's builder.
enum class Place {
    Loading,         // New_Loading
    MainMenu,        // HelloWorld
    CaseMap,         // MapView
    LevelSelection,  // LevelScreen
    Level,           // PlayArea, for isCaseNo and isLevelNo
    Puzzle,          // PuzzleView, for isCaseNo
    Arrest,          // ArrestView, for isCaseNo
    CaseMessage,     // Messagescreen alone, the briefing or the ending (Start_Msg, End_Msg)
};

// How the place's screen comes in, from the start of the next frame.
enum class Transition {
    Cut,   // replaces the running screen at once
    Fade,  // replaces it through a fade to black and back of `seconds`
    Push,  // goes over it; popping it resumes the screen beneath
};

struct Route {
    Place to;
    Transition how;
    float seconds = 0;
};

constexpr Route fadeTo(Place to, float seconds) {
    return {to, Transition::Fade, seconds};
}
constexpr Route cutTo(Place to) {
    return {to, Transition::Cut, 0};
}
constexpr Route pushOn(Place to) {
    return {to, Transition::Push, 0};
}
