#include "engine/settings.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves the store and its journal files aside; returns the new name of the store.
fs::path moveAside(const fs::path& file) {
    fs::path target = file;
    target += ".corrupt-" + timestamp();
    std::error_code ec;
    for (int i = 1; fs::exists(target, ec); ++i) {
        target = file;
        target += ".corrupt-" + timestamp() + "-" + std::to_string(i);
    }
    fs::rename(file, target, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (!fs::exists(side, ec)) continue;
        fs::path sideTarget = target;
        sideTarget += suffix;
        fs::rename(side, sideTarget, ec);
    }
    return target;
}

}  // namespace

Settings::Settings() = default;

Settings::~Settings() {
    closeDb();
}

void Settings::closeDb() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::unique_ptr<Settings> Settings::open(const fs::path& file) {
    auto s = std::make_unique<Settings>();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (s->openFile(file) && s->load()) return s;

    // Not a store we can read: keep the file for inspection and start afresh.
    s->closeDb();
    s->values_.clear();
    if (fs::exists(file, ec)) {
        fs::path aside = moveAside(file);
        s->notice_ = "the settings store " + file.string() +
                     " could not be read; it was moved to " + aside.string() +
                     " and a fresh store was started";
    }
    if (s->openFile(file) && s->load()) return s;

    s->closeDb();
    s->values_.clear();
    s->file_.clear();
    s->notice_ = "the settings store " + file.string() +
                 " cannot be opened; progress is kept in memory only";
    return s;
}

bool Settings::openFile(const fs::path& file) {
    file_ = file;
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db_, 5000);
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings("
        "  key TEXT PRIMARY KEY NOT NULL,"
        "  kind INTEGER NOT NULL,"
        "  value INTEGER NOT NULL);";
    return sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Settings::load() {
    sqlite3_stmt* stmt = nullptr;
    // The full check, not the quick one: a key index that no longer matches its rows still
    // reads, but every later write fails, and the player's progress would stop being saved.
    if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool healthy = sqlite3_step(stmt) == SQLITE_ROW &&
                   std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    if (!healthy) return false;

    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(stmt, 0);
        if (!key) continue;
        Value v;
        v.isBool = sqlite3_column_int(stmt, 1) == 1;
        v.value = sqlite3_column_int(stmt, 2);
        values_[reinterpret_cast<const char*>(key)] = v;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

int Settings::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second.value;
}

bool Settings::getBool(const std::string& key) const {
    return getInt(key) != 0;
}

bool Settings::has(const std::string& key) const {
    return values_.count(key) > 0;
}

void Settings::setInt(const std::string& key, int value) {
    values_[key] = {false, value};
    dirty_[key] = true;
    if (observer_) observer_("set", key);
}

void Settings::setBool(const std::string& key, bool value) {
    values_[key] = {true, value ? 1 : 0};
    dirty_[key] = true;
    if (observer_) observer_("set", key);
}

bool Settings::flush() {
    if (observer_) observer_("flush", "");
    if (dirty_.empty()) return true;
    if (!db_) {
        dirty_.clear();  // memory only
        return true;
    }
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db_,
                                "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = ?2, value = ?3",
                                -1, &stmt, nullptr) == SQLITE_OK;
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        const Value& v = values_[it->first];
        sqlite3_bind_text(stmt, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, v.isBool ? 1 : 0);
        sqlite3_bind_int(stmt, 3, v.value);
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    if (stmt) sqlite3_finalize(stmt);
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        logWarning("could not save the settings store " + file_.string() + ": " + why);
        return false;
    }
    dirty_.clear();
    return true;
}

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "casefile";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "casefile";
    return fs::path(".") / "casefile-data";
}

}  // namespace engine
