/*
 * Builds the text of scripts that play the game by touch, one command to a line, and feeds such
 * text to a running game process. The script functions touch no game themselves: they return
 * strings to be joined, and each counts on the screen its forerunner leaves, so launchToMap comes
 * first, then a case's briefing, then playCase. Since the text cannot react to the game, fixed
 * waits carry it past slides, fades and loading. Driver sends the text and reads JSON replies, and
 * chooseCase uses those replies to steer by where the buttons really are.
 */
#include "e2e/road_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/arrest/ArrestCases.h"
#include "game/play/LevelContent.h"
#include "game/puzzle/PuzzleCases.h"
#include "game/tables/LevelTable.h"

namespace road {

namespace {

// Three decimals at all times, so 0.05 becomes "0.050" and a wait under half a millisecond rounds
// to "0.000".
std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string point(engine::Vec2 p) {
    return number(p.x) + " " + number(p.y);
}

// A short pause between taps, so that each one lands on a settled frame.
constexpr double kBetweenTaps = 0.05;

}  // namespace

// `level` counts from 1 and must be 1 to 3, as the index is not checked.
engine::Vec2 levelPicture(int level) {
    static const engine::Vec2 places[] = {{300, 481}, {746, 481}, {531, 196}};
    return places[level - 1];
}

// The button of the culprit, or the other one. With the culprit on the right, true picks position
// 1 and false position 0. A case without a line-up is treated as having its culprit at position 0.
engine::Vec2 arrestButton(int caseNo, bool culprit) {
    const arrest::LineUp* lineUp = arrest::lineUp(caseNo);
    int culpritSide = lineUp && lineUp->culprit == arrest::Side::Right ? 1 : 0;
    return arrest::kArrestButtonPositions[culprit ? culpritSide : 1 - culpritSide];
}

std::string tap(engine::Vec2 p) {
    return "tap " + point(p) + "\n";
}

std::string wait(double seconds) {
    return "wait " + number(seconds) + "\n";
}

std::string launchToMap() {
    // 10 s of loading screen and its 0.5 s fade; the Play button slides in over 0.8 s.
    return "# launch: loading screen, then the main menu\n" + wait(10.6) + wait(1.0) +
           tap(kPlayButton) + wait(0.7);
}

std::string mapToCase1Levels() {
    return "# case 1 on the map, its briefing skipped\n" + tap(kCase1OnMap) + wait(0.5) +
           skipMessage();
}

std::string mapToCase2Levels() {
    return "# case 2 on the map, its briefing skipped\n" + tap(kCase2OnMap) + wait(0.5) +
           skipMessage();
}

std::string skipMessage() {
    return tap(kSkipButton) + wait(1.2);
}

// Starts from the level selection. The tap aims at the picture's resting place, so the slide has
// to be waited out first.
std::string openLevel(int level) {
    // The level pictures slide in over 1 s; the loading screen runs 10 s behind a 1 s fade.
    return "# level " + std::to_string(level) + " through the loading screen\n" + wait(1.1) +
           tap(levelPicture(level)) + wait(1.2) + wait(10.7);
}

// Taps objects `from` to `to`, counted from 0 with both ends included: 0, 4 gives five taps. A
// level without positions gives an empty string.
std::string findObjects(int caseNo, int level, int from, int to) {
    const level_content::LevelPoints* points = level_content::objectPositions(caseNo, level);
    std::string s;
    if (!points) return s;
    for (int i = from; i <= to; ++i)
        s += tap((*points)[static_cast<size_t>(i)]) + wait(kBetweenTaps);
    return s;
}

std::string solvePuzzle(int caseNo) {
    const puzzle::PuzzleCase* pc = puzzle::puzzleCase(caseNo);
    std::string s = "# the puzzle: pieces scatter after 0.3 s and fly for 1 s\n" + wait(1.5);
    if (!pc) return s;
    // Takes the first movableCount() entries of `pieces`, so the movable ones must stand at the
    // front of the list.
    for (int i = 0; i < pc->movableCount(); ++i) {
        const puzzle::PieceSpot& spot = pc->pieces[static_cast<size_t>(i)];
        // Down, move and up are kept 0.05 s apart so that the game sees them on separate frames; a
        // piece takes 0.15 s.
        s += "down 0 " + point(spot.scatter) + "\n" + wait(kBetweenTaps);
        s += "move 0 " + point(spot.place) + "\n" + wait(kBetweenTaps);
        s += "up 0 " + point(spot.place) + "\n" + wait(kBetweenTaps);
    }
    // The finished picture shows for 1 s, then the level is back.
    return s + wait(1.3);
}

// Finds the ten objects of a level, with the puzzle of level 1 solved between the fifth and the
// sixth.
std::string playLevel(int caseNo, int level, double beforeLast) {
    std::string s = "# case " + std::to_string(caseNo) + " level " + std::to_string(level) + "\n";
    if (level == 1) {
        s += findObjects(caseNo, 1, 0, 4);
        s += solvePuzzle(caseNo);
        s += findObjects(caseNo, 1, 5, 8);
    } else {
        if (level == 2) {
            s += "# the magnifier, dragged off the middle\n";
            s += "drag " + point(kMagnifierStart) + " 200 200 0.5\n" + wait(kBetweenTaps);
        }
        s += findObjects(caseNo, level, 0, 4);
        s += findObjects(caseNo, level, 5, 8);
    }
    // The tenth find completes the level, so `beforeLast` holds the level open that many seconds
    // longer with one object left.
    if (beforeLast > 0) s += wait(beforeLast);
    return s + findObjects(caseNo, level, 9, 9);
}

std::string completeAndNext() {
    // Complete 1 s after the tenth find; the panel's buttons pop in over 0.2 s.
    return wait(1.5) + tap(kCompleteNext) + wait(1.2);
}

std::string arrest(int caseNo, bool culprit) {
    std::string s = "# the arrest of the " + std::string(culprit ? "culprit" : "wrong suspect") +
                    "\n" + wait(0.2) + tap(arrestButton(caseNo, culprit));
    // The case closes 4 s after the right choice; a wrong one leaves after 1 s behind a 1 s fade.
    return s + (culprit ? wait(4.3) : wait(2.2));
}

// Starts at the level selection. Next on the last level leads to the arrest instead of another
// selection, so no openLevel follows the loop.
std::string playCase(int caseNo) {
    std::string s;
    for (int level = 1; level <= level_content::kLevels; ++level)
        s += openLevel(level) + playLevel(caseNo, level) + completeAndNext();
    return s + arrest(caseNo, true) + wait(0.5) + skipMessage();
}

// Flattens the state's store to integers, true becoming 1 and false 0, so that flags and counters
// compare alike. A state without a store gives an empty one.
Store storeOf(const testjson::Value& state) {
    Store out;
    if (!state.has("store")) return out;
    for (const auto& [key, value] : state["store"].object)
        out[key] = value.type == testjson::Value::Type::Bool ? (value.boolean ? 1 : 0)
                                                             : static_cast<int>(value.number);
    return out;
}

std::string describe(const Store& store) {
    std::string s = "{";
    for (const auto& [key, value] : store)
        s += key + "=" + std::to_string(value) + " ";
    return s + "}";
}

// Depth first, a node before its children, and the first match wins. The pointer leads into the
// given tree, which must outlive it.
const testjson::Value* findNode(const testjson::Value& node, const std::string& name) {
    if (node.has("name") && node["name"].string == name) return &node;
    if (!node.has("children")) return nullptr;
    for (const testjson::Value& child : node["children"].array)
        if (const testjson::Value* found = findNode(child, name)) return found;
    return nullptr;
}

// The box holds two opposite corners, not a corner and a size: 100, 200, 140, 260 has its centre
// at 120, 230.
std::optional<engine::Vec2> centreOf(const testjson::Value& node) {
    if (!node.has("box") || node["box"].array.size() != 4) return std::nullopt;
    const auto& b = node["box"].array;
    return engine::Vec2{static_cast<float>((b[0].number + b[2].number) / 2),
                        static_cast<float>((b[1].number + b[3].number) / 2)};
}

Driver::Driver(const std::vector<std::string>& extraArgs) : process_(extraArgs) {}

// No reply is read here. A command in the text that prints a line would leave it for the next
// read() to take as its own answer.
void Driver::send(const std::string& text) {
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line))
        process_.send(line);
}

// One command, one line of reply. No line in time and a line that does not parse both give a
// default Value.
testjson::Value Driver::read(const char* command) {
    process_.send(command);
    // A long script sent ahead of this line is run first: allow it the time.
    auto line = process_.readLine(120000);
    if (!line) return {};
    auto value = testjson::parse(*line);
    return value ? *value : testjson::Value{};
}

testjson::Value Driver::state() {
    return read("state");
}

testjson::Value Driver::tree() {
    return read("tree");
}

// Looks at the tree, then taps the marker if it is on the screen or drags the map and looks again,
// up to eight times. True means the tap was sent, not that the case was seen to open. `error` is
// set only on false.
bool Driver::chooseCase(int caseNo, std::string& error) {
    const std::string name = "caseButtons[" + std::to_string(caseNo - 1) + "]";
    const engine::Vec2 target{512, 384};
    // Keeps 60 units from each edge of a 1024 by 768 screen.
    auto onScreen = [](engine::Vec2 p) { return p.x > 60 && p.x < 964 && p.y > 60 && p.y < 708; };
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Held for the whole attempt, because `button` and the lookups in `clear` point into it.
        testjson::Value t = tree();
        const testjson::Value* button = findNode(t, name);
        auto centre = button ? centreOf(*button) : std::nullopt;
        if (!centre) {
            error = "no " + name + " in the map's tree";
            return false;
        }
        if (onScreen(*centre)) {
            send(tap(*centre) + wait(0.5));
            return true;
        }
        // Drag the map by the marker's distance from the middle, in steps the screen can hold,
        // starting from a point clear of every marker, and hold still before lifting so that
        // the map does not glide on.
        engine::Vec2 d = target - *centre;
        // A marker at x 1500 asks for -988 and gets -800; the next attempt measures what is left.
        d.x = std::clamp(d.x, -800.0f, 800.0f);
        d.y = std::clamp(d.y, -560.0f, 560.0f);
        // A point is clear when no marker's centre lies within 80 units of it on both axes.
        // Markers missing from the tree do not count.
        auto clear = [&](engine::Vec2 p) {
            for (const char* other : {"homeButton", "moreButton"})
                if (const testjson::Value* n = findNode(t, other))
                    if (auto c = centreOf(*n);
                        c && std::fabs(c->x - p.x) < 80 && std::fabs(c->y - p.y) < 80)
                        return false;
            for (int i = 0; i < level_content::kCases; ++i)
                if (const testjson::Value* n =
                        findNode(t, "caseButtons[" + std::to_string(i) + "]"))
                    if (auto c = centreOf(*n);
                        c && std::fabs(c->x - p.x) < 80 && std::fabs(c->y - p.y) < 80)
                        return false;
            return true;
        };
        // Starts on the side the drag moves away from, to leave it room: 112 + 800 ends at 912,
        // and 104 + 560 at 664.
        engine::Vec2 start{d.x > 0 ? 112.0f : 912.0f, d.y > 0 ? 104.0f : 664.0f};
        // The corner's own height is tried first; if none of the heights is clear, it stays.
        for (float y : {start.y, 384.0f, 250.0f, 520.0f, 170.0f, 600.0f}) {
            if (clear({start.x, y})) {
                start.y = y;
                break;
            }
        }
        // Thirty small moves over about half a second; the last has the factor 1 and lands exactly
        // on start + d.
        constexpr int kMoves = 30;
        std::string s = "down 0 " + point(start) + "\n";
        for (int i = 1; i <= kMoves; ++i)
            s +=
                "wait 0.0167\nmove 0 " + point(start + d * (static_cast<float>(i) / kMoves)) + "\n";
        s += wait(0.3) + "up 0 " + point(start + d) + "\n" + wait(0.5);
        send(s);
    }
    error = name + " could not be brought onto the screen";
    return false;
}

}  // namespace road
