// Playing the game through the casefile program: script text for each stretch of the road
// (built from the game's own level, puzzle and line-up tables), and an interactive driver that
// reads the state and the node tree back to find what it must tap.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/script_json.h"
#include "e2e/script_process.h"
#include "engine/geometry.h"

namespace road {

// Where the game's buttons rest, in design points.
inline constexpr engine::Vec2 kPlayButton{201, 360};  // main menu, once slid in
// Cases 1 and 2 on the map as it opens (the map shows its left part first).
inline constexpr engine::Vec2 kCase1OnMap{113, 468};
inline constexpr engine::Vec2 kCase2OnMap{299, 179};
inline constexpr engine::Vec2 kSkipButton{521, 182};      // briefing and ending
inline constexpr engine::Vec2 kPauseButton{838, 741};     // level HUD
inline constexpr engine::Vec2 kPauseResume{512, 280};     // pause panel
inline constexpr engine::Vec2 kPauseReplay{512, 360};     // pause panel
inline constexpr engine::Vec2 kGameOverReplay{512, 400};  // game-over panel
inline constexpr engine::Vec2 kCompleteReplay{512, 322};  // level-complete panel
inline constexpr engine::Vec2 kCompleteNext{512, 246};    // level-complete panel
inline constexpr engine::Vec2 kMagnifierStart{512, 384};  // level 2
engine::Vec2 levelPicture(int level);                     // level selection, slid in
engine::Vec2 arrestButton(int caseNo, bool culprit);      // from the line-up table

std::string tap(engine::Vec2 p);
std::string wait(double seconds);

// Launch (loading screen) to the main menu, then Play to the case map.
std::string launchToMap();
// From the map as it opens: case 1's (or 2's) briefing, skipped to the level selection.
std::string mapToCase1Levels();
std::string mapToCase2Levels();
// SKIP on a briefing or an ending, and the fade after it.
std::string skipMessage();
// From the level selection: open a level and wait through the loading screen into it.
std::string openLevel(int level);
// Taps objects from..to (inclusive) at their table positions.
std::string findObjects(int caseNo, int level, int from, int to);
// The case's puzzle from the moment it is pushed: every movable piece dragged from its scatter
// position to its place, and the wait until the level is back.
std::string solvePuzzle(int caseNo);
// Every find of a level (with the puzzle in level 1 and a drag of the magnifier in level 2),
// ending right after the tenth find. `beforeLast` seconds pass before the last find.
std::string playLevel(int caseNo, int level, double beforeLast = 0);
// After the tenth find: the level-complete panel, then Next (to the level selection or the
// arrest screen).
std::string completeAndNext();
// On the arrest screen: arrest the culprit (and wait for the ending) or the other suspect (and
// wait for the level selection).
std::string arrest(int caseNo, bool culprit);
// The three levels of a case from its level selection, the arrest and the ending: back on the map.
std::string playCase(int caseNo);

// The store as the state line prints it.
using Store = std::map<std::string, int>;
Store storeOf(const testjson::Value& state);
std::string describe(const Store& store);

// The casefile program run with --script -, fed and read line by line.
class Driver {
  public:
    explicit Driver(const std::vector<std::string>& extraArgs);
    // Sends script text (one or more lines); nothing is read back.
    void send(const std::string& text);
    // Sends "state" / "tree" and reads the answer; a Null value when none came.
    testjson::Value state();
    testjson::Value tree();
    // Taps the given case's marker on the map, dragging the map first when the marker is not on
    // the screen. False (with the reason in `error`) when it cannot be reached.
    bool chooseCase(int caseNo, std::string& error);
    int finish() { return process_.finish(); }

  private:
    testjson::Value read(const char* command);
    e2e::Interactive process_;
};

// Searching a tree line.
const testjson::Value* findNode(const testjson::Value& tree, const std::string& name);
std::optional<engine::Vec2> centreOf(const testjson::Value& node);

}  // namespace road
