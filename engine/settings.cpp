#include "engine/settings.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (!fs::is_regular_file(side, ec)) continue;
        fs::path sideTarget = target;
        sideTarget += suffix;
        fs::rename(side, sideTarget, ec);
    }
    return target;
}

int primary(int code) {
    return code & 0xff;
}

// A store whose format number is later than this version's: kept as it is, read, not written.
// Read-only as far as the passing rules go, told apart by its extended part.
constexpr int kNewerFormat = SQLITE_READONLY | (0x70 << 8);

bool isBusy(int code) {
    return primary(code) == SQLITE_BUSY || primary(code) == SQLITE_LOCKED;
}

// Why a store may not open or read right now though its file is sound: these never move it
// aside. Anything else on opening or reading (not a database, damaged, a file format or schema
// this SQLite cannot read) means the file is not a store we can use.
bool isPassing(int code) {
    switch (primary(code)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// What the player is told is in the way, by SQLite's result code.
std::string reasonFor(int code) {
    if (code == kNewerFormat)
        return "it was made by a newer version of the game, and this version leaves it as it is";
    switch (primary(code)) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "it is locked by another program";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "permission denied";
        case SQLITE_READONLY:
            return "it is read-only";
        case SQLITE_CANTOPEN:
            return "it cannot be opened";
        case SQLITE_IOERR:
            return "the disk reported an input/output error";
        case SQLITE_CONSTRAINT:
        case SQLITE_ERROR:
        case SQLITE_MISMATCH:
            return "it was made by a newer version of the game and refuses this version's writes";
        default:
            return "it cannot be used right now";
    }
}

// A file name as an SQLite URI (for the read-only ways of opening it).
std::string uriOf(const fs::path& file, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char ch : fs::absolute(file).string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out + "?" + query;
}

// Runs one statement that returns at most one text value (a pragma); the result code.
int queryText(sqlite3* db, const char* sql, std::string* value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (value) *value = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        if (value) value->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// The table's columns; false when they cannot be read.
int columnsOf(sqlite3* db, std::set<std::string>* names) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (const unsigned char* name = sqlite3_column_text(stmt, 1))
            names->insert(reinterpret_cast<const char*>(name));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// WAL journal, full sync and our table. Another copy may be doing the same at the same moment
// on a fresh file: a lock it holds is waited out, and a table it made is taken as ours.
int setUp(sqlite3* db) {
    // Nothing is written before the file is known to be a sound store of ours: a damaged file
    // is moved aside exactly as it was found.
    std::string verdict;
    int rc = queryText(db, "PRAGMA integrity_check", &verdict);
    if (rc == SQLITE_OK && verdict != "ok") return SQLITE_CORRUPT;
    // A later version's store may mean something else by its rows: it is read, never written.
    std::string version;
    if (rc == SQLITE_OK) rc = queryText(db, "PRAGMA user_version", &version);
    if (rc == SQLITE_OK && std::atol(version.c_str()) > Settings::kFormatVersion)
        return kNewerFormat;
    std::string table;
    if (rc == SQLITE_OK)
        rc = queryText(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='settings'",
                       &table);
    if (rc == SQLITE_OK && !table.empty()) {
        std::set<std::string> columns;
        rc = columnsOf(db, &columns);
        // A table without our columns is not a store of ours (a newer one may add columns).
        for (const char* needed : {"key", "kind", "value"})
            if (rc == SQLITE_OK && !columns.count(needed)) rc = SQLITE_NOTADB;
    }
    std::string mode;
    if (rc == SQLITE_OK) rc = queryText(db, "PRAGMA journal_mode", &mode);
    if (rc == SQLITE_OK && mode != "wal") rc = queryText(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && table.empty()) {
        rc = sqlite3_exec(db,
                          "BEGIN IMMEDIATE;"
                          "CREATE TABLE IF NOT EXISTS settings("
                          "  key TEXT PRIMARY KEY NOT NULL,"
                          "  kind INTEGER NOT NULL,"
                          "  value INTEGER NOT NULL);"
                          "COMMIT;",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Stores made before the format had a number hold the same table: they are numbered now.
    if (rc == SQLITE_OK && std::atol(version.c_str()) < Settings::kFormatVersion) {
        const std::string stamp = "PRAGMA user_version=" + std::to_string(Settings::kFormatVersion);
        rc = sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr);
    }
    return rc;
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql, int* rc) {
        if (*rc == SQLITE_OK) *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Every row of the table.
int readAll(sqlite3* db, std::map<std::string, Settings::Value>* out) {
    int rc = SQLITE_OK;
    Statement select(db, "SELECT key, kind, value FROM settings", &rc);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(select.stmt, 0);
        if (!key) continue;
        Settings::Value v;
        v.isBool = sqlite3_column_int(select.stmt, 1) == 1;
        v.value = sqlite3_column_int(select.stmt, 2);
        (*out)[reinterpret_cast<const char*>(key)] = v;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

Settings::Settings() = default;

Settings::~Settings() {
    if (!dirty_.empty() && !file_.empty()) {
        std::string keys;
        for (const auto& [key, unused] : dirty_)
            keys += (keys.empty() ? "" : ", ") + key;
        logWarning("quitting with progress not saved to " + file_.string() + " (" + keys + ")" +
                   (problem_.empty() ? std::string() : ": " + problem_));
    }
    closeDb();
}

void Settings::closeDb() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::unique_ptr<Settings> Settings::open(const fs::path& file) {
    auto s = std::make_unique<Settings>();
    s->file_ = file;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    Outcome outcome = s->attach(kOpenWaitMs);
    if (outcome == Outcome::Ok) outcome = s->load(s->db_);
    if (outcome == Outcome::Damaged) {
        // Not a store of ours: keep the file for inspection and start afresh.
        s->closeDb();
        s->values_.clear();
        fs::path aside = fs::exists(file, ec) ? moveAside(file) : fs::path();
        if (!aside.empty()) {
            s->notice_ = "the settings store " + file.string() +
                         " could not be read; it was moved to " + aside.string() +
                         " and a fresh store was started";
            outcome = s->attach(kOpenWaitMs);
            if (outcome == Outcome::Ok) outcome = s->load(s->db_);
        }
    }
    if (outcome == Outcome::Ok) return s;

    // Cannot be used now: read what can be read, write nothing, say so once (the notice).
    s->closeDb();
    const int code = s->failCode_;
    const std::string detail = s->failDetail_;
    s->loadReadOnly();
    s->reportProblem(code, detail, false);
    if (!s->notice_.empty()) s->notice_ += "; ";
    s->notice_ += s->problem_;
    return s;
}

namespace {

// SQLite makes the journal files with the store's permissions of the moment: while the store
// was read-only they were made read-only, and would keep it unwritable after it was mended.
void matchJournalPermissions(const fs::path& file) {
    if (::access(file.c_str(), W_OK) != 0) return;
    std::error_code ec;
    const fs::perms mode = fs::status(file, ec).permissions();
    if (ec) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path side = file;
        side += suffix;
        if (fs::is_regular_file(side, ec) && ::access(side.c_str(), W_OK) != 0)
            fs::permissions(side, mode, ec);
    }
}

}  // namespace

Settings::Outcome Settings::attach(int waitMs) {
    closeDb();
    matchJournalPermissions(file_);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, waitMs);
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while ((rc = setUp(db)) != SQLITE_OK && isBusy(rc) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // SQLite falls back to reading a file it may not write; that is not a store we can use.
        if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) rc = SQLITE_READONLY;
    }
    if (rc != SQLITE_OK) {
        failCode_ = rc;
        failDetail_ = db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (rc == SQLITE_NOTADB) failDetail_ = "not a settings store of this game";
        if (rc == kNewerFormat)
            failDetail_ = "its format is later than " + std::to_string(kFormatVersion);
        sqlite3_close(db);
        return isPassing(rc) ? Outcome::Unavailable : Outcome::Damaged;
    }
    sqlite3_busy_timeout(db, kFlushWaitMs);
    db_ = db;
    // Which file this connection holds, to notice when the path no longer leads to it.
    struct stat held {};
    if (::stat(file_.c_str(), &held) == 0) {
        heldDevice_ = held.st_dev;
        heldInode_ = held.st_ino;
    }
    return Outcome::Ok;
}

Settings::Outcome Settings::load(sqlite3* db) {
    // The full check, not the quick one: a key index that no longer matches its rows still
    // reads, but every later write fails, and the player's progress would stop being saved.
    std::string verdict;
    int rc = queryText(db, "PRAGMA integrity_check", &verdict);
    if (rc == SQLITE_OK && verdict != "ok") {
        failCode_ = SQLITE_CORRUPT;
        failDetail_ = verdict;
        return Outcome::Damaged;
    }
    std::map<std::string, Value> loaded;
    if (rc == SQLITE_OK) rc = readAll(db, &loaded);
    if (rc != SQLITE_OK) {
        failCode_ = rc;
        failDetail_ = sqlite3_errmsg(db);
        return isPassing(rc) ? Outcome::Unavailable : Outcome::Damaged;
    }
    values_ = std::move(loaded);
    return Outcome::Ok;
}

bool Settings::loadReadOnly() {
    // Read-only first (sees the journal too), then the main file alone when even the journal's
    // index cannot be opened.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        std::string uri = uriOf(file_, query);
        bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_busy_timeout(db, kFlushWaitMs);
            ok = load(db) == Outcome::Ok;
        }
        sqlite3_close(db);
        if (ok) return true;
    }
    return false;
}

void Settings::reportProblem(int code, const std::string& detail, bool tell) {
    const bool repeated = !problem_.empty() && primary(code) == primary(reportedCode_);
    reportedCode_ = code;
    problem_ = "progress cannot be saved to " + file_.string() + " right now: " + reasonFor(code) +
               " (" + detail + "); the game goes on and saves it as soon as that is fixed";
    if (tell && !repeated) logWarning(problem_);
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

void Settings::setMergeRule(const std::string& key, MergeRule rule) {
    rules_[key] = std::move(rule);
}

bool Settings::flush() {
    if (observer_) observer_("flush", "");
    if (dirty_.empty()) return true;
    if (file_.empty()) {
        dirty_.clear();  // memory only
        return true;
    }
    return write(kFlushWaitMs);
}

void Settings::retryPending() {
    if (dirty_.empty() || problem_.empty() || file_.empty()) return;
    if (Clock::now() - lastTry_ < kRetryInterval) return;
    write(0);
}

bool Settings::heldFileIsAtPath() const {
    struct stat now {};
    return ::stat(file_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == heldDevice_ &&
           now.st_ino == heldInode_;
}

bool Settings::write(int waitMs) {
    lastTry_ = Clock::now();
    if (db_ && !heldFileIsAtPath()) {
        // The folder was deleted, something else took the file's place, or a copy was renamed
        // over it: what this copy holds is written to whatever store is at the path now.
        logWarning("the settings store " + file_.string() +
                   " is no longer the file the game opened; writing all progress to it again");
        closeDb();
        for (const auto& [key, unused] : values_)
            dirty_[key] = true;
    }
    if (!db_) {
        std::error_code ec;
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    }
    if (!db_ && attach(waitMs) != Outcome::Ok) {
        reportProblem(failCode_, failDetail_);
        return false;
    }
    sqlite3_busy_timeout(db_, waitMs);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool began = rc == SQLITE_OK;
    {
        Statement select(db_, "SELECT value FROM settings WHERE key = ?1", &rc);
        Statement update(db_, "UPDATE settings SET kind = ?2, value = ?3 WHERE key = ?1", &rc);
        Statement insert(db_, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", &rc);
        for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
            const std::string& key = it->first;
            const Value& mine = values_[key];
            int value = mine.value;
            if (auto rule = rules_.find(key); rule != rules_.end()) {
                sqlite3_bind_text(select.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                rc = sqlite3_step(select.stmt);
                if (rc == SQLITE_ROW)
                    value = rule->second(sqlite3_column_int(select.stmt, 0), value);
                rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
                sqlite3_reset(select.stmt);
            }
            if (rc != SQLITE_OK) break;
            // An update first: a newer version's table may lack the unique key an upsert needs.
            for (sqlite3_stmt* stmt : {update.stmt, insert.stmt}) {
                sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(stmt, 2, mine.isBool ? 1 : 0);
                sqlite3_bind_int(stmt, 3, value);
                rc = sqlite3_step(stmt);
                sqlite3_reset(stmt);
                rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
                if (rc != SQLITE_OK || sqlite3_changes(db_) > 0) break;
            }
        }
    }
    // What every copy has saved, read inside the same transaction.
    std::map<std::string, Value> stored;
    if (rc == SQLITE_OK) rc = readAll(db_, &stored);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        if (began) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // A lock passes by itself; anything else is looked at afresh on the next try (a
        // connection opened while the file was read-only stays read-only).
        if (!isBusy(rc)) closeDb();
        reportProblem(rc, why);
        return false;
    }
    sqlite3_busy_timeout(db_, kFlushWaitMs);
    values_ = std::move(stored);
    dirty_.clear();
    if (!problem_.empty()) logWarning("progress saved to " + file_.string() + " again");
    problem_.clear();
    reportedCode_ = 0;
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
