#include "game/app/ProgressRepair.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/settings.h"
#include "game/app/GameState.h"
#include "game/tables/LevelTable.h"

namespace ProgressRepair {

namespace {

constexpr int kCases = level_content::kCases;
constexpr int kLevels = level_content::kLevels;
// "actionNo" once every case is closed.
constexpr int kAllClosed = kCases + 1;

class Mend {
  public:
    explicit Mend(engine::Settings& store) : store_(store) {}

    int get(const std::string& key) const { return store_.getInt(key); }
    // The key is at least `value` from now on.
    void atLeast(const std::string& key, int value) {
        if (store_.getInt(key) >= value) return;
        store_.setInt(key, value);
        note(key);
    }
    // Case n is open ("Level"n is 1; any other value is a locked case).
    void open(int n) {
        const std::string key = GameState::levelKey(n);
        if (store_.getInt(key) == 1) return;
        store_.setInt(key, 1);
        note(key);
    }
    bool isOpen(int n) const { return store_.getInt(GameState::levelKey(n)) == 1; }
    // Case n was closed by an arrest: it was open, and its third level was won, which took its
    // first level won and its level counter to at least one more than three.
    void closed(int n) {
        open(n);
        atLeast(GameState::starKey(n, 1), 1);
        atLeast(GameState::starKey(n, kLevels), 1);
        atLeast(GameState::subLevelKey(n), kLevels + 1);
    }
    // The first launch's flag: any progress at all says the first launch is past.
    void launchedBefore() {
        if (store_.getBool(GameState::kRunMoreThanOnceKey)) return;
        store_.setBool(GameState::kRunMoreThanOnceKey, true);
        note(GameState::kRunMoreThanOnceKey);
    }
    // How many times a key was raised so far.
    int raises() const { return raises_; }
    const std::vector<std::string>& changed() const { return changed_; }

  private:
    void note(const std::string& key) {
        ++raises_;
        if (std::find(changed_.begin(), changed_.end(), key) == changed_.end())
            changed_.push_back(key);
    }
    engine::Settings& store_;
    std::vector<std::string> changed_;
    int raises_ = 0;
};

bool holdsProgress(const engine::Settings& store) {
    if (store.getBool(GameState::kRunMoreThanOnceKey) || store.has(GameState::kActionNoKey))
        return true;
    for (int n = 1; n <= kCases; ++n) {
        if (store.has(GameState::levelKey(n)) || store.has(GameState::subLevelKey(n)) ||
            store.has(GameState::currentLevelKey(n)) || store.has(GameState::defaultLevelKey(n)))
            return true;
        for (int m = 1; m <= kLevels; ++m)
            if (store.has(GameState::starKey(n, m))) return true;
    }
    return false;
}

// One pass of every rule; the caller repeats it until nothing more is raised (each rule only
// raises, each to a fixed ceiling, so that comes within a few passes).
void onePass(Mend& m) {
    // The first launch seeded these; none of them is ever below its seed.
    m.launchedBefore();
    m.open(1);
    m.atLeast(GameState::kActionNoKey, 1);

    for (int n = 1; n <= kCases; ++n) {
        const std::string current = GameState::currentLevelKey(n);
        const std::string guard = GameState::defaultLevelKey(n);
        const std::string counter = GameState::subLevelKey(n);

        // The two progress values of a case advance together, from 1.
        const int progress = std::max({1, m.get(current), m.get(guard)});
        m.atLeast(current, progress);
        m.atLeast(guard, progress);

        // Every level below the progress value was won: it has a star rating, and each win
        // counted one more on the case's level counter, which starts at 1.
        const int won = std::min(progress, kLevels + 1) - 1;
        for (int level = 1; level <= won; ++level)
            m.atLeast(GameState::starKey(n, level), 1);
        if (won > 0) m.atLeast(counter, won + 1);

        // A level with a star rating was won: the case was open, the level could be played
        // (the counter had reached it) and the win counted once more. The first win of a case is
        // always its first level, which moves the progress on; the second level's first win,
        // after the first level's, moves it on again. The third level can be won before the
        // second (a replayed first level opens it), so it proves no more than that.
        int runOfWins = 0;
        for (int level = 1; level <= kLevels; ++level) {
            if (m.get(GameState::starKey(n, level)) < 1) continue;
            m.open(n);
            m.atLeast(counter, level + 1);
        }
        while (runOfWins < kLevels && m.get(GameState::starKey(n, runOfWins + 1)) >= 1)
            ++runOfWins;
        if (runOfWins > 0) {
            m.atLeast(current, std::min(runOfWins + 1, kLevels));
            m.atLeast(guard, std::min(runOfWins + 1, kLevels));
        }

        // A level counter is set when the case opens.
        if (m.get(counter) >= 1) m.open(n);
        if (m.isOpen(n)) {
            m.atLeast(counter, 1);
            m.atLeast(GameState::kActionNoKey, n);
            // Only closing the case before opens a case.
            if (n > 1) m.closed(n - 1);
        }
    }

    // The newest case reached is open, and every case before it was closed; past the last case,
    // the last case was closed too.
    const int newest = std::min(m.get(GameState::kActionNoKey), kAllClosed);
    if (newest >= 2 && newest <= kCases) m.open(newest);
    if (newest == kAllClosed) m.closed(kCases);
}

}  // namespace

std::vector<std::string> mendProgressKeys(engine::Settings& store) {
    if (!holdsProgress(store)) return {};
    Mend m(store);
    // Each pass raises at least one key towards its ceiling or ends the loop; a handful of passes
    // carries a mend from the last case down to the first.
    for (int pass = 0; pass < 4 * kCases; ++pass) {
        const int before = m.raises();
        onePass(m);
        if (m.raises() == before) break;
    }
    if (m.changed().empty()) return {};
    std::string list;
    for (const auto& key : m.changed())
        list += (list.empty() ? "" : ", ") + key;
    engine::logWarning("progress: " + list + " brought up to what the other progress keys show");
    store.flush();
    return m.changed();
}

}  // namespace ProgressRepair
