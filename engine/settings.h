// The persistent key-value store (SQLite): integers and booleans by key.
//
// Every key is kept in memory; set* marks a key dirty and flush() writes all dirty keys in one
// transaction (WAL journal, synchronous FULL), so a flush is all or nothing. Absent keys read
// 0 / false.
//
// Several running copies may share one file. A flush reads each key's stored value inside its
// transaction and stores what the key's merge rule makes of the two (by default this copy's
// value), then reads every key back, so this copy sees what the others saved. Keys written by
// another copy are never overwritten unless this copy writes the same key.
//
// Two kinds of trouble are told apart:
// - a file that is not a store of ours (not a database, damaged, a table without our columns)
//   is moved aside (name + ".corrupt-<time>") and a fresh store is started;
// - a store that cannot be read or written right now (locked by another program, disk full,
//   no permission, read-only, an I/O error, a newer version's table that refuses our rows) is
//   left exactly where it is: what could be read is kept, unsaved keys stay in memory, and the
//   next flush (or retryPending) that gets through writes them. One line says what is wrong.
// A flush never waits long on a lock (kFlushWaitMs), so the frame loop does not stall.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct sqlite3;

namespace engine {

class Settings {
  public:
    struct Value {
        bool isBool = false;
        int value = 0;
    };
    // What is stored for a key when this copy writes `mine` and the store already holds
    // `stored` (possibly saved by another running copy since this one read it).
    using MergeRule = std::function<int(int stored, int mine)>;

    // The store's format, kept in the file (SQLite's user_version); see docs/store.md.
    static constexpr int kFormatVersion = 1;
    // How long a flush waits for another writer, and a store is opened at start-up at most.
    static constexpr int kFlushWaitMs = 40;
    static constexpr int kOpenWaitMs = 1500;
    // How often retryPending tries again while keys wait to be saved.
    static constexpr std::chrono::milliseconds kRetryInterval{1000};

    // A store kept in memory only (flush does nothing and succeeds).
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens (or creates) the store file, creating its folder. Never fails; notice() says what
    // happened when something was not right.
    static std::unique_ptr<Settings> open(const std::filesystem::path& file);

    int getInt(const std::string& key) const;
    bool getBool(const std::string& key) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    // Writes every dirty key in one transaction; false when the store cannot be written now, in
    // which case the keys stay dirty for a later flush and problem() says why.
    bool flush();
    // Called every frame: while keys wait to be saved, tries once in a while, without waiting.
    void retryPending();

    void setMergeRule(const std::string& key, MergeRule rule);
    // A merge rule for keys that only ever rise.
    static int keepHigher(int stored, int mine) { return stored > mine ? stored : mine; }

    const std::map<std::string, Value>& entries() const { return values_; }
    // Keys set but not yet saved.
    bool hasUnsaved() const { return !dirty_.empty(); }
    // Told of every write ("set", key) and every flush ("flush", "") as it happens.
    using Observer = std::function<void(const std::string& op, const std::string& key)>;
    void setObserver(Observer o) { observer_ = std::move(o); }
    const std::filesystem::path& file() const { return file_; }
    // What happened when the file was opened (for example that a damaged file was moved aside,
    // or that progress cannot be saved for now); empty when all went well.
    const std::string& notice() const { return notice_; }
    // Why the store cannot be written now; empty when the last attempt succeeded.
    const std::string& problem() const { return problem_; }

  private:
    enum class Outcome { Ok, Damaged, Unavailable };
    Outcome attach(int waitMs);
    Outcome load(sqlite3* db);
    bool loadReadOnly();
    bool write(int waitMs);
    // Sets problem() from an SQLite result code; tells it (once while it lasts) unless told not to.
    void reportProblem(int code, const std::string& detail, bool tell = true);
    void closeDb();
    // Whether the file at the store's path is still the one the connection holds.
    bool heldFileIsAtPath() const;

    std::map<std::string, Value> values_;
    std::map<std::string, bool> dirty_;
    std::map<std::string, MergeRule> rules_;
    std::filesystem::path file_;
    std::string notice_, problem_;
    int failCode_ = 0;  // why the last attach or load failed
    std::string failDetail_;
    int reportedCode_ = 0;
    std::chrono::steady_clock::time_point lastTry_{};
    sqlite3* db_ = nullptr;                              // a connection that can write, or none
    unsigned long long heldDevice_ = 0, heldInode_ = 0;  // the file db_ holds
    Observer observer_;
};

// The store's default location: $XDG_DATA_HOME/casefile, else ~/.local/share/casefile.
std::filesystem::path defaultDataDir();

}  // namespace engine
