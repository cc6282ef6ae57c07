// The game state of one running game: the values every screen of it reads and writes, the
// names of the progress keys they mirror, and the rules that read and advance the progress (the
// launch, the case map, the level selection, a completed level, a closed case). One belongs to
// each game (game/app/Game.h); the screens reach it through the game they were built for and never
// spell a key themselves.
//
// Every rule that writes (recordStars aside, which leaves the flush to its caller) flushes the
// store before it returns, so a kill right after it keeps the progress, and each rule's keys go
// out in one flush, so a kill never leaves a rule half applied.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/tables/LevelTable.h"

class PanZoomLayer;

namespace engine {
class Settings;
}

// One value per case, by case number 1..kCases: Level(3) is case 3's. A number outside the cases
// reaches a scratch value that starts at 0 each time and is never stored.
class CaseValues {
  public:
    static constexpr int kCases = level_content::kCases;

    // Case 1 starts at `first`, every other case at `others`.
    CaseValues(int32_t first, int32_t others) {
        values_.fill(others);
        values_[0] = first;
    }
    int32_t& operator()(int n) {
        if (n < 1 || n > kCases) {
            scratch_ = 0;
            return scratch_;
        }
        return values_[static_cast<size_t>(n - 1)];
    }
    int32_t operator()(int n) const {
        return n < 1 || n > kCases ? 0 : values_[static_cast<size_t>(n - 1)];
    }

  private:
    std::array<int32_t, kCases> values_{};
    int32_t scratch_ = 0;
};

class GameState {
  public:
    static constexpr int kCases = level_content::kCases;
    static constexpr int kLevels = level_content::kLevels;

    int32_t isCaseNo = 1;             // the case being played, 1..kCases
    int32_t isLevelNo = 1;            // the level being played, 1..kLevels
    int32_t MUSIC = 1;                // 1 = sound on; never stored
    int32_t IS_playarea = 0;          // non-zero: the loading screen leads to the level screen
    int32_t Is_Hint = 1569325056;     // hints left
    int32_t Start_Msg = 0;            // 1: the next case message is a briefing
    int32_t End_Msg = 0;              // 1: the next case message is an ending
    int32_t actionNo = 1;             // newest case reached, or kCases + 1 once all are closed
    PanZoomLayer* pzLayer = nullptr;  // the pan-zoom layer of the case map built last
    CaseValues Level{1, 0};           // 1: case n is unlocked
    CaseValues subLevel{1, 0};        // case n's level-open counter
    CaseValues CURRENT_LEVEL{1, 1};   // case n's lowest level not completed (4: all are)
    CaseValues DEFAULT_LEVEL{1, 1};   // the same, the guard when progress advances

    // Every integer value by its name ("Level1" for Level(1)), in the order above.
    std::vector<std::pair<std::string, int32_t>> integerGlobals() const;

    // --- key names ---
    static constexpr const char* kRunMoreThanOnceKey = "isRunMoreThanOnce";
    static constexpr const char* kActionNoKey = "actionNo";
    // "Level3", "subLevel3", "CURRENT_LEVEL3", "DEFAULT_LEVEL3", "CASE3_2".
    static std::string levelKey(int n);
    static std::string subLevelKey(int n);
    static std::string currentLevelKey(int n);
    static std::string defaultLevelKey(int n);
    static std::string starKey(int caseNo, int levelNo);

    // --- launch ---
    // The merge rules, the first-run seeding on a first launch, then the load with its mends.
    void startProgress(engine::Settings& store);
    // Tells the store that every progress key only ever rises, so that two running copies never
    // undo each other's progress: a flush keeps the higher of the stored and the written value
    // ("Level"n: an unlocked case stays unlocked).
    static void registerProgressMerging(engine::Settings& store);
    // First launch: stores the initial progress values in their fixed order, then one flush.
    void seedProgressKeys(engine::Settings& store) const;
    // Copies "Level"n, "subLevel"n, "CURRENT_LEVEL"n and "DEFAULT_LEVEL"n into their values. A
    // case whose "CURRENT_LEVEL" fell behind its "DEFAULT_LEVEL" (an older build stored them in
    // two steps and could be stopped between them) is brought level, and the mend stored.
    void loadProgressKeys(engine::Settings& store);

    // --- what the screens read ---
    // The case map: which cases are open and the case in progress, fresh from the store.
    void loadCaseMapProgress(engine::Settings& store);
    // The level selection: every case's level-open counter and case 1's two progress values,
    // fresh from the store (the other cases' progress values are the ones already held).
    void loadLevelSelectionProgress(engine::Settings& store);
    // The best star rating stored for a level (0: never completed).
    static int storedStars(engine::Settings& store, int caseNo, int levelNo);

    // --- what the player achieves ---
    // A star rating, stored when it is not below the stored one; true when it was stored. Not
    // flushed: the caller flushes (recordStarsNow does).
    static bool recordStars(engine::Settings& store, int caseNo, int levelNo, int stars);
    static void recordStarsNow(engine::Settings& store, int caseNo, int levelNo, int stars);
    // A completed level: its star rating, the next level opened when this one was the newest,
    // and one more level completion of the case, in one flush; then the values take any further
    // progress another running copy stored.
    void completeLevel(engine::Settings& store, int caseNo, int levelNo, int stars);
    // A closed case (1..kCases) opens the next one; any other number records nothing. Flushed
    // either way.
    void closeCase(engine::Settings& store, int caseNo);
    // After a flush: case n's values take the stored ones when another copy got further.
    void takeStoredProgress(engine::Settings& store, int n);
};
