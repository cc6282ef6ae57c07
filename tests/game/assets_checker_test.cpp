// The asset checker's list comes from driving the screens: it must reach every variant.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "desktop/check_assets.h"
#include "game/arrest/ArrestCases.h"
#include "game/puzzle/PuzzleCases.h"
#include "game/tables/AssetNames.h"
#include "game/tables/LevelTable.h"

namespace {

using desktop::RequiredKind;
using level_content::kCases;
using level_content::kLevels;
using level_content::kObjects;

// The asset list is collected once for the whole suite into one static set, and the tests only
// look names up in it. None of them may change the set, because the others share it.
class CheckerList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Each entry is stored as a pair of kind and name, so the same name under another kind
        // does not satisfy a lookup. A set also folds repeats together: these tests can tell
        // whether a name is listed, not how often.
        for (const auto& a : desktop::requiredAssets())
            names_.insert({a.kind, a.name});
    }
    static bool has(RequiredKind kind, const std::string& name) {
        return names_.count({kind, name}) > 0;
    }
    // Builds a name from one of the asset_names formats. A format that uses fewer than three
    // numbers ignores the rest, which is why b and c may stay 0. Text beyond 63 characters is cut
    // off, so a longer name would need a bigger buffer to be found.
    static std::string fmt(const char* f, int a, int b = 0, int c = 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, f, a, b, c);
        return buf;
    }
    static std::set<std::pair<RequiredKind, std::string>> names_;
};

// A static member that is not inline needs this one definition outside the class.
std::set<std::pair<RequiredKind, std::string>> CheckerList::names_;

TEST_F(CheckerList, NamesEveryLevelsSceneObjectsAndLevelPicture) {
    // Cases, levels and objects all count from 1, so the upper bounds are included.
    for (int n = 1; n <= kCases; ++n)
        for (int level = 1; level <= kLevels; ++level) {
            EXPECT_TRUE(has(RequiredKind::Picture, fmt(asset_names::kLevelScene, n, level)))
                << n << " " << level;
            EXPECT_TRUE(has(RequiredKind::Picture, fmt(asset_names::kLevelPicture, n, level)))
                << n << " " << level;
            for (int i = 1; i <= kObjects; ++i)
                EXPECT_TRUE(has(RequiredKind::Picture, fmt(asset_names::kLevelObject, n, level, i)))
                    << n << " " << level << " " << i;
        }
}

TEST_F(CheckerList, NamesEveryPuzzlePieceAndEverySuspect) {
    for (int n = 1; n <= kCases; ++n) {
        const auto* pz = puzzle::puzzleCase(n);
        // Stops the test here on a null entry, because the lines below read through the pointer.
        ASSERT_NE(pz, nullptr);
        for (int i = 1; i <= pz->pieceCount; ++i)
            EXPECT_TRUE(has(RequiredKind::Picture, puzzle::piecePicture(n, i)));
        // Pieces are numbered up to pieceCount, so the next number must be absent. This ties the
        // list to each case's own count.
        EXPECT_FALSE(has(RequiredKind::Picture, puzzle::piecePicture(n, pz->pieceCount + 1)));
        const auto* line = arrest::lineUp(n);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(has(RequiredKind::Picture, line->leftSuspect));
        EXPECT_TRUE(has(RequiredKind::Picture, line->rightSuspect));
        EXPECT_TRUE(has(RequiredKind::Picture, line->leftMarker));
        EXPECT_TRUE(has(RequiredKind::Picture, line->rightMarker));
        // Every clue of the line-up is looked up, however many the table holds.
        for (const char* clue : line->clues)
            EXPECT_TRUE(has(RequiredKind::Picture, clue));
    }
}

// Names that only a particular state shows: sound off, a solved case, each star count, a closed
// lock, the panels, the briefing and the ending, the other map sizes.
TEST_F(CheckerList, NamesWhatOnlySomeStatesShow) {
    // The names are written out rather than built from the game's tables, so a changed table entry
    // cannot change the expectation with it.
    const std::pair<RequiredKind, const char*> cases[] = {
        {RequiredKind::Picture, "Panal_Sound_Off.png"},
        {RequiredKind::Picture, "location2.png"},
        {RequiredKind::Picture, "star_1.png"},
        {RequiredKind::Picture, "star_3.png"},
        {RequiredKind::Picture, "Lock.png"},
        {RequiredKind::Picture, "open_lock.png"},
        {RequiredKind::Picture, "GameOver_Text.png"},
        {RequiredKind::Picture, "Pause_Text.png"},
        {RequiredKind::Picture, "Rusume_txt.png"},
        {RequiredKind::Picture, "Level_Com_str.png"},
        {RequiredKind::Picture, "MSG_strt_5.png"},
        {RequiredKind::Picture, "MSG_end_7.png"},
        {RequiredKind::Picture, "mapbg1.png"},
        {RequiredKind::Picture, "mapbg6.png"},
        {RequiredKind::Picture, "mapbg8.png"},
        {RequiredKind::Picture, "jail.png"},
        {RequiredKind::Sound, "Printalphabet.mp3"},
        {RequiredKind::Sound, "Level complete.mp3"},
        {RequiredKind::Sound, "gameover1.mp3"},
        {RequiredKind::Sound, "Hints.mp3"},
        {RequiredKind::Sound, "constant_wail_from_police_siren.mp3"},
        {RequiredKind::Particles, "Object_Find.plist"},
        {RequiredKind::Particles, "Hint.plist"},
        {RequiredKind::Font, "fonts/Marker Felt.ttf"},
        {RequiredKind::Font, "fonts/arial.ttf"},
        {RequiredKind::Font, "fonts/cs_regular.ttf"}};
    // All rows share one check, so the message has to carry the kind and name that failed.
    for (const auto& [kind, name] : cases)
        EXPECT_TRUE(has(kind, name)) << desktop::kindName(kind) << " " << name;
}

// The map has no seventh picture, and no screen asks for a case, level or object past the last.
TEST_F(CheckerList, NamesNothingTheGameNeverAsksFor) {
    EXPECT_FALSE(has(RequiredKind::Picture, "mapbg7.png"));
    // One past the end in each direction: together with the loops in the first test, this pins
    // down both ends of the range.
    EXPECT_FALSE(has(RequiredKind::Picture, fmt(asset_names::kLevelScene, kCases + 1, 1)));
    EXPECT_FALSE(has(RequiredKind::Picture, fmt(asset_names::kLevelScene, 1, kLevels + 1)));
    EXPECT_FALSE(has(RequiredKind::Picture, fmt(asset_names::kLevelObject, 1, 1, kObjects + 1)));
}

}  // namespace
