// The persistent key-value store: integers and booleans by key.
//
// Every key is kept in memory; set* marks a key dirty and flush() hands all dirty keys to the
// store's back end, which writes them in one transaction, so a flush is all or nothing. Absent
// keys read 0 / false. The back end is where the keys live: an SQLite file on the desktop
// (Settings::open, engine/settings_sqlite.cpp), the browser's storage on the web (web/).
//
// Several running copies may share one store. A write reads each key's stored value inside its
// transaction and stores what the key's merge rule makes of the two (by default this copy's
// value), then reads every key back, so this copy sees what the others saved. Keys written by
// another copy are never overwritten unless this copy writes the same key. The rules are this
// class's, the same for every back end.
//
// A store that cannot be written right now keeps the unsaved keys in memory; the next flush
// (or retryPending) that gets through writes them. problem() says what is wrong meanwhile.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SettingsBackend;

class Settings {
  public:
    struct Value {
        bool isBool = false;
        int value = 0;
    };
    using Values = std::map<std::string, Value>;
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
    // A store kept by `backend`, loaded from it at once.
    explicit Settings(std::unique_ptr<SettingsBackend> backend);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The desktop's store: opens (or creates) the SQLite file, creating its folder. Never fails;
    // notice() says what happened when something was not right. Not in the browser build.
    static std::unique_ptr<Settings> open(const std::filesystem::path& file);

    int getInt(const std::string& key) const;
    bool getBool(const std::string& key) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    // Writes every dirty key in one transaction; false when the store cannot be written now, in
    // which case the keys stay dirty for a later flush and problem() says why. A back end that
    // finishes its writes later answers true while it knows of no trouble.
    bool flush();
    // Called every frame: while keys wait to be saved, or the back end has something to write
    // (a file put in the store's place), tries once in a while, without waiting.
    void retryPending();

    void setMergeRule(const std::string& key, MergeRule rule);
    // A merge rule for keys that only ever rise.
    static int keepHigher(int stored, int mine) { return stored > mine ? stored : mine; }
    // What the store keeps for `key` when `mine` is written over `stored`: the key's rule.
    int merged(const std::string& key, int stored, int mine) const;

    const Values& entries() const { return values_; }
    // Keys set but not yet saved.
    bool hasUnsaved() const { return !dirty_.empty(); }
    // Gives the keys not yet saved up: they are never written, and the store says nothing of
    // them as it closes. For a one-shot command that has said itself that they were not saved.
    void giveUpUnsaved() { dirty_.clear(); }
    // Every key not yet saved: those set since the last save that got through, and all of them
    // when the store in place no longer holds them (a file put in its place).
    std::vector<std::string> unsavedKeys() const;
    // Told of every write ("set", key) and every flush ("flush", "") as it happens.
    using Observer = std::function<void(const std::string& op, const std::string& key)>;
    void setObserver(Observer o) { observer_ = std::move(o); }
    // Where the back end keeps the store (empty for a store in memory).
    std::filesystem::path file() const;
    // What happened when the store was opened (for example that a damaged file was moved
    // aside, or that progress cannot be saved for now); empty when all went well.
    const std::string& notice() const { return notice_; }
    // Why the store cannot be written now; empty when the last attempt succeeded.
    const std::string& problem() const { return problem_; }
    // How the desktop store's problem (and a notice that tells one) ends while the game plays
    // on: it keeps trying. A one-shot command, which does not, leaves it out.
    static constexpr const char* kKeepsTrying =
        "; the game goes on and saves it as soon as that is fixed";

    // For back ends whose writes end later: the write handed over as `ticket` ended. On
    // success `stored` is every key stored after it; otherwise `problem` says why.
    void writeEnded(unsigned long ticket, bool ok, const Values& stored,
                    const std::string& problem);
    // Keys another running copy saved: taken in for every key this copy has not changed since,
    // each by its merge rule, so this copy's view of progress only rises.
    void takeStored(const Values& stored);

  private:
    bool write(bool retry);

    Values values_;
    std::map<std::string, unsigned long> dirty_;  // key -> the set that made it dirty
    unsigned long sets_ = 0;
    std::map<std::string, MergeRule> rules_;
    // Writes that may not have reached the main store (the browser's safety copy), by key:
    // the main store's value, then each write, merged in order once the key's rule is known.
    std::map<std::string, std::vector<Value>> startWrites_;
    std::unique_ptr<SettingsBackend> backend_;
    std::string notice_, problem_;
    std::chrono::steady_clock::time_point lastTry_{};
    Observer observer_;
};

// Where a store's keys are kept. A write applies the store's merge rules to each key against
// the value stored, inside one transaction.
class SettingsBackend {
  public:
    using Values = Settings::Values;
    virtual ~SettingsBackend() = default;

    struct Loaded {
        Values values;  // the stored keys
        // Keys written that may not have reached `values` (the browser's safety copy), in the
        // order they were written; each is merged in as this copy's write, by its key's rule.
        std::vector<std::pair<std::string, Settings::Value>> pending;
        std::string notice, problem;
    };
    // Reads the store once, when it is opened (`owner` is the store it serves).
    virtual Loaded load(Settings& owner) = 0;

    enum class Result { Saved, Failed, Later };
    // Writes `changes` (this copy's values) in one transaction, each merged with the stored
    // value by owner.merged(); `all` is every key this copy holds, for a back end that finds
    // the store gone and writes it whole again. Saved: `stored` holds every key stored after.
    // Failed: `problem` says why (told by the back end, once while it lasts). Later: the back
    // end calls owner.writeEnded(ticket, ...) when the write ends. A retry must not wait.
    virtual Result write(Settings& owner, unsigned long ticket, const Values& changes,
                         const Values& all, bool retry, Values* stored, std::string* problem) = 0;
    // Where the store is kept.
    virtual std::filesystem::path location() const = 0;
    // The store at the back end's place is no longer the one that holds this copy's keys (a file
    // put in its place): every key must be written to it again, merged by the rules.
    virtual bool needsWholeWrite() const { return false; }
    // Something is to be written though no key changed (the above, or a store that could not be
    // opened and is to be tried again): Settings::retryPending writes then.
    virtual bool wantsWrite() const { return false; }
};

// The store's default location: $XDG_DATA_HOME/casefile, else ~/.local/share/casefile.
std::filesystem::path defaultDataDir();

}  // namespace engine
