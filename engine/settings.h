// The persistent key-value store (SQLite): integers and booleans by key.
//
// Every key is kept in memory; set* marks a key dirty and flush() writes all dirty keys in one
// transaction (WAL journal, synchronous FULL), so a flush is all or nothing. Absent keys read
// 0 / false. A file that is not a valid store is moved aside (name + ".corrupt-<time>") and a
// fresh store is started; nothing here crashes on a bad file. Keys written by another running
// copy are not overwritten unless this copy writes the same key.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

class Settings {
  public:
    struct Value {
        bool isBool = false;
        int value = 0;
    };

    // A store kept in memory only (flush does nothing and succeeds).
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Opens (or creates) the store file, creating its folder. Never fails: a corrupt file is moved
    // aside and a problem that prevents opening leaves an in-memory store; notice() says what
    // happened.
    static std::unique_ptr<Settings> open(const std::filesystem::path& file);

    int getInt(const std::string& key) const;
    bool getBool(const std::string& key) const;
    bool has(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    // Writes every dirty key in one transaction; false (and a warning) when the write failed,
    // in which case the keys stay dirty.
    bool flush();

    const std::map<std::string, Value>& entries() const { return values_; }
    // Told of every write ("set", key) and every flush ("flush", "") as it happens.
    using Observer = std::function<void(const std::string& op, const std::string& key)>;
    void setObserver(Observer o) { observer_ = std::move(o); }
    const std::filesystem::path& file() const { return file_; }
    // What happened when the file was opened (for example that a corrupt file was moved aside).
    const std::string& notice() const { return notice_; }

  private:
    bool openFile(const std::filesystem::path& file);
    bool load();
    void closeDb();

    std::map<std::string, Value> values_;
    std::map<std::string, bool> dirty_;
    std::filesystem::path file_;
    std::string notice_;
    sqlite3* db_ = nullptr;
    Observer observer_;
};

// The store's default location: $XDG_DATA_HOME/casefile, else ~/.local/share/casefile.
std::filesystem::path defaultDataDir();

}  // namespace engine
