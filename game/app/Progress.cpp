// The progress rules of the game state (game/app/GameState.h).
#include "game/app/GameState.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/log.h"
#include "engine/settings.h"
#include "game/app/ProgressRepair.h"

namespace {

// One more for a progress counter; a stored value already at the largest integer stays there.
int32_t oneMore(int32_t value, const std::string& key) {
    // Compares before adding, because overflowing a signed integer is undefined behaviour.
    if (value < std::numeric_limits<int32_t>::max()) return value + 1;
    engine::logWarning("level screen: the stored " + key + " is already " + std::to_string(value) +
                       ", the largest value it can hold; it stays there");
    return value;
}

}  // namespace

std::string GameState::levelKey(int n) {
    return "Level" + std::to_string(n);
}
std::string GameState::subLevelKey(int n) {
    return "subLevel" + std::to_string(n);
}
std::string GameState::currentLevelKey(int n) {
    return "CURRENT_LEVEL" + std::to_string(n);
}
std::string GameState::defaultLevelKey(int n) {
    return "DEFAULT_LEVEL" + std::to_string(n);
}
std::string GameState::starKey(int caseNo, int levelNo) {
    // The longest result fits: 4 letters, two numbers of up to 11 characters, the underscore and
    // the terminator make 28.
    char buf[32];
    std::snprintf(buf, sizeof buf, "CASE%d_%d", caseNo, levelNo);
    return buf;
}

// Writes the values this object holds at the moment, so it gives the initial progress only while
// the members still have their initializers: "Level1" becomes 1 and "Level2" 0, while every
// "CURRENT_LEVEL" and "DEFAULT_LEVEL" becomes 1.
void GameState::seedProgressKeys(engine::Settings& s) const {
    for (int n = 1; n <= kCases; ++n) {
        s.setInt(currentLevelKey(n), CURRENT_LEVEL(n));
        s.setInt(defaultLevelKey(n), DEFAULT_LEVEL(n));
    }
    s.setInt(kActionNoKey, actionNo);
    for (int n = 1; n <= kCases; ++n)
        s.setInt(levelKey(n), Level(n));
    for (int n = 1; n <= kCases; ++n)
        s.setInt(subLevelKey(n), subLevel(n));
    s.flush();
}

void GameState::loadProgressKeys(engine::Settings& s) {
    for (int n = 1; n <= kCases; ++n)
        Level(n) = s.getInt(levelKey(n));
    for (int n = 1; n <= kCases; ++n)
        subLevel(n) = s.getInt(subLevelKey(n));
    bool mended = false;
    for (int n = 1; n <= kCases; ++n) {
        CURRENT_LEVEL(n) = s.getInt(currentLevelKey(n));
        DEFAULT_LEVEL(n) = s.getInt(defaultLevelKey(n));
        // Only this direction is mended: 2 beside a guard of 3 becomes 3, while a value above its
        // guard is loaded as it stands.
        if (CURRENT_LEVEL(n) < DEFAULT_LEVEL(n)) {
            CURRENT_LEVEL(n) = DEFAULT_LEVEL(n);
            s.setInt(currentLevelKey(n), CURRENT_LEVEL(n));
            mended = true;
        }
    }
    if (mended) s.flush();
}

void GameState::registerProgressMerging(engine::Settings& s) {
    const auto higher = engine::Settings::keepHigher;
    // Not simply the higher value, because only 1 means unlocked: a stored 1 always wins, and
    // otherwise the written value does, so a stored 5 gives way to a written 1.
    auto unlocked = [](int stored, int mine) { return stored == 1 ? 1 : mine; };
    s.setMergeRule(kRunMoreThanOnceKey, higher);
    s.setMergeRule(kActionNoKey, higher);
    for (int n = 1; n <= kCases; ++n) {
        s.setMergeRule(levelKey(n), unlocked);
        s.setMergeRule(subLevelKey(n), higher);
        s.setMergeRule(currentLevelKey(n), higher);
        s.setMergeRule(defaultLevelKey(n), higher);
        for (int level = 1; level <= kLevels; ++level)
            s.setMergeRule(starKey(n, level), higher);
    }
}

void GameState::takeStoredProgress(engine::Settings& s, int n) {
    // Outside the cases the accessors would only give scratch values, so there is nothing to
    // update.
    if (n < 1 || n > kCases) return;
    subLevel(n) = std::max(subLevel(n), s.getInt(subLevelKey(n)));
    CURRENT_LEVEL(n) = std::max(CURRENT_LEVEL(n), s.getInt(currentLevelKey(n)));
    DEFAULT_LEVEL(n) = std::max(DEFAULT_LEVEL(n), s.getInt(defaultLevelKey(n)));
}

// The order matters. The merge rules come first so that the flushes of the mend and the seeding
// already follow them. The mend comes before the flag is tested because it sets the flag when it
// finds any progress key, so a store that lost only its flag is not seeded as new. The load comes
// last and picks up whatever the steps before it stored.
void GameState::startProgress(engine::Settings& store) {
    registerProgressMerging(store);
    ProgressRepair::mendProgressKeys(store);
    if (!store.getBool(kRunMoreThanOnceKey)) {
        store.setBool(kRunMoreThanOnceKey, true);
        seedProgressKeys(store);
    }
    loadProgressKeys(store);
}

void GameState::loadCaseMapProgress(engine::Settings& store) {
    for (int n = 1; n <= kCases; ++n)
        Level(n) = store.getInt(levelKey(n));
    actionNo = store.getInt(kActionNoKey);
}

void GameState::loadLevelSelectionProgress(engine::Settings& store) {
    for (int n = 1; n <= kCases; ++n)
        subLevel(n) = store.getInt(subLevelKey(n));
    CURRENT_LEVEL(1) = store.getInt(currentLevelKey(1));
    DEFAULT_LEVEL(1) = store.getInt(defaultLevelKey(1));
}

int GameState::storedStars(engine::Settings& store, int caseNo, int levelNo) {
    return store.getInt(starKey(caseNo, levelNo));
}

bool GameState::recordStars(engine::Settings& store, int caseNo, int levelNo, int stars) {
    const std::string key = starKey(caseNo, levelNo);
    // An equal rating passes: 2 over a stored 2 is written again and answers true, while 1 over 2
    // answers false and leaves the store alone.
    if (stars < store.getInt(key)) return false;
    store.setInt(key, stars);
    return true;
}

void GameState::recordStarsNow(engine::Settings& store, int caseNo, int levelNo, int stars) {
    if (recordStars(store, caseNo, levelNo, stars)) store.flush();
}

void GameState::completeLevel(engine::Settings& store, int caseNo, int levelNo, int stars) {
    recordStars(store, caseNo, levelNo, stars);
    const int n = caseNo;
    // References into the held values, so the increments below change the game state itself along
    // with the store.
    int32_t& defaultLevel = DEFAULT_LEVEL(n);
    int32_t& currentLevel = CURRENT_LEVEL(n);
    int32_t& sub = subLevel(n);
    // The next level opens when this one was the newest.
    if (defaultLevel == levelNo && defaultLevel <= kLevels) {
        // With the guard at 2, winning level 2 moves both values from 2 to 3. Winning the last
        // level takes the guard to kLevels + 1, which matches no level, so later replays advance
        // nothing here.
        ++defaultLevel;
        store.setInt(defaultLevelKey(n), defaultLevel);
        currentLevel = oneMore(currentLevel, currentLevelKey(n));
        store.setInt(currentLevelKey(n), currentLevel);
    }
    // Counts replays too, so it can run past the number of levels: three wins of level 1 take it
    // from 1 to 4.
    sub = oneMore(sub, subLevelKey(n));
    store.setInt(subLevelKey(n), sub);
    // Must come before the read back below, since the merge with another copy's stored values
    // happens in the flush.
    store.flush();
    // Another running copy may have got further: play on from the better of the two.
    takeStoredProgress(store, n);
}

// Closing case n opens case n + 1 without undoing anything already reached: a case closed again
// after replaying it must not send the next case back to its first level, nor move the case in
// progress back; closing the last case leaves its own levels as they are, and always records that
// every case is closed.
void GameState::closeCase(engine::Settings& store, int caseNo) {
    const int n = caseNo;
    if (n >= 1 && n <= kCases) {
        const int next = n + 1;
        // For the earlier cases the number only rises: closing case 2 turns a stored 2 into 3 but
        // leaves a stored 5. The last case skips the comparison and writes kCases + 1, the highest
        // value there is.
        if (n == kCases || next > store.getInt(kActionNoKey)) {
            actionNo = next;
            store.setInt(kActionNoKey, next);
        }
        if (n < kCases) {
            // Only the store learns that the next case is open; the members Level and subLevel
            // keep their old values until loadCaseMapProgress and loadLevelSelectionProgress read
            // them again. A counter already at 1 or more is kept, so replaying a case does not
            // reset the one after it.
            store.setInt(levelKey(next), 1);
            if (store.getInt(subLevelKey(next)) < 1) store.setInt(subLevelKey(next), 1);
        }
    }
    store.flush();
}
