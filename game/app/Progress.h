// The player's progress in the settings store, in one place: the name of every key, the merge rule
// each key follows between running copies, and the rules that read and advance the progress (the
// launch, the case map, the level selection, a completed level, a closed case). The screens call
// these and never spell a key themselves.
//
// Every rule that writes (recordStars aside, which leaves the flush to its caller) flushes the
// store before it returns, so a kill right after it keeps the progress, and each rule's keys go
// out in one flush, so a kill never leaves a rule half applied.
#pragma once

#include <string>

namespace engine {
class Settings;
}

namespace GameState {

// --- key names ---
inline constexpr const char* kRunMoreThanOnceKey = "isRunMoreThanOnce";
inline constexpr const char* kActionNoKey = "actionNo";
// "Level3", "subLevel3", "CURRENT_LEVEL3", "DEFAULT_LEVEL3", "CASE3_2".
std::string levelKey(int n);
std::string subLevelKey(int n);
std::string currentLevelKey(int n);
std::string defaultLevelKey(int n);
std::string starKey(int caseNo, int levelNo);

// --- launch ---
// The merge rules, the first-run seeding on a first launch, then the load with its mends.
void startProgress(engine::Settings& store);
// Tells the store that every progress key only ever rises, so that two running copies never
// undo each other's progress: a flush keeps the higher of the stored and the written value
// ("Level"n: an unlocked case stays unlocked).
void registerProgressMerging(engine::Settings& store);
// First launch: stores the initial progress values in their fixed order, then one flush.
void seedProgressKeys(engine::Settings& store);
// Copies "Level"n, "subLevel"n, "CURRENT_LEVEL"n and "DEFAULT_LEVEL"n into their globals. A
// case whose "CURRENT_LEVEL" fell behind its "DEFAULT_LEVEL" (an older build stored them in two
// steps and could be stopped between them) is brought level, and the mend stored.
void loadProgressKeys(engine::Settings& store);

// --- what the screens read ---
// The case map: which cases are open and the case in progress, fresh from the store.
void loadCaseMapProgress(engine::Settings& store);
// The level selection: every case's level-open counter and case 1's two progress values, fresh
// from the store (the other cases' progress values are the ones already in the globals).
void loadLevelSelectionProgress(engine::Settings& store);
// The best star rating stored for a level (0: never completed).
int storedStars(engine::Settings& store, int caseNo, int levelNo);

// --- what the player achieves ---
// A star rating, stored when it is not below the stored one; true when it was stored. Not
// flushed: the caller flushes (recordStarsNow does).
bool recordStars(engine::Settings& store, int caseNo, int levelNo, int stars);
void recordStarsNow(engine::Settings& store, int caseNo, int levelNo, int stars);
// A completed level: its star rating, the next level opened when this one was the newest, and
// one more level completion of the case, in one flush; then the globals take any further progress
// another running copy stored.
void completeLevel(engine::Settings& store, int caseNo, int levelNo, int stars);
// A closed case (1..10) opens the next one; any other number records nothing. Flushed either way.
void closeCase(engine::Settings& store, int caseNo);
// After a flush: the globals of case n take the stored values when another copy got further.
void takeStoredProgress(engine::Settings& store, int n);

}  // namespace GameState
