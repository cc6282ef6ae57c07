// The desktop's back end of the settings store: one SQLite file (WAL journal, synchronous
// FULL), described in docs/store.md.
//
// Two kinds of trouble are told apart:
// - a file that is not a store of ours (not a database, damaged, a table without our columns)
//   is moved aside (name + ".corrupt-<time>") and a fresh store is started;
// - a store that cannot be read or written right now (locked by another program, disk full,
//   no permission, read-only, an I/O error, a newer version's file or table) is left exactly
//   where it is: what could be read is kept, unsaved keys stay in memory, and the next write
//   that gets through saves them. One line says what is wrong.
// A write never waits long on a lock (Settings::kFlushWaitMs), so the frame loop does not stall.
#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/settings.h"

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

namespace {

class SqliteBackend : public SettingsBackend {
  public:
    explicit SqliteBackend(fs::path file) : file_(std::move(file)) {}
    ~SqliteBackend() override { closeDb(); }
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    Loaded load(Settings& owner) override;
    Result write(Settings& owner, unsigned long ticket, const Values& changes, const Values& all,
                 bool retry, Values* stored, std::string* problem) override;
    fs::path location() const override { return file_; }

  private:
    enum class Outcome { Ok, Damaged, Unavailable };
    Outcome attach(int waitMs);
    Outcome read(sqlite3* db, Values* out);
    bool readReadOnly(Values* out);
    // The problem line from an SQLite result code; told (once while it lasts) unless told not to.
    std::string reportProblem(int code, const std::string& detail, bool tell = true);
    // Whether the file at the store's path is still the one the connection holds.
    bool heldFileIsAtPath() const;
    void closeDb();

    fs::path file_;
    sqlite3* db_ = nullptr;                              // a connection that can write, or none
    unsigned long long heldDevice_ = 0, heldInode_ = 0;  // the file db_ holds
    int failCode_ = 0;                                   // why the last attach or read failed
    std::string failDetail_;
    int reportedCode_ = 0;     // the trouble last told, 0 when the last write got through
    bool wholeAgain_ = false;  // the store at the path is not the one read: write every key
};

void SqliteBackend::closeDb() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

SettingsBackend::Loaded SqliteBackend::load(Settings&) {
    Loaded loaded;
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);

    Outcome outcome = attach(Settings::kOpenWaitMs);
    if (outcome == Outcome::Ok) outcome = read(db_, &loaded.values);
    if (outcome == Outcome::Damaged) {
        // Not a store of ours: keep the file for inspection and start afresh.
        closeDb();
        loaded.values.clear();
        fs::path aside = fs::exists(file_, ec) ? moveAside(file_) : fs::path();
        if (!aside.empty()) {
            loaded.notice = "the settings store " + file_.string() +
                            " could not be read; it was moved to " + aside.string() +
                            " and a fresh store was started";
            outcome = attach(Settings::kOpenWaitMs);
            if (outcome == Outcome::Ok) outcome = read(db_, &loaded.values);
        }
    }
    if (outcome == Outcome::Ok) return loaded;

    // Cannot be used now: read what can be read, write nothing, say so once (the notice).
    closeDb();
    const int code = failCode_;
    const std::string detail = failDetail_;
    readReadOnly(&loaded.values);
    loaded.problem = reportProblem(code, detail, false);
    if (!loaded.notice.empty()) loaded.notice += "; ";
    loaded.notice += loaded.problem;
    return loaded;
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

SqliteBackend::Outcome SqliteBackend::attach(int waitMs) {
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
            failDetail_ = "its format is later than " + std::to_string(Settings::kFormatVersion);
        sqlite3_close(db);
        return isPassing(rc) ? Outcome::Unavailable : Outcome::Damaged;
    }
    sqlite3_busy_timeout(db, Settings::kFlushWaitMs);
    db_ = db;
    // Which file this connection holds, to notice when the path no longer leads to it.
    struct stat held {};
    if (::stat(file_.c_str(), &held) == 0) {
        heldDevice_ = held.st_dev;
        heldInode_ = held.st_ino;
    }
    return Outcome::Ok;
}

SqliteBackend::Outcome SqliteBackend::read(sqlite3* db, Values* out) {
    // The full check, not the quick one: a key index that no longer matches its rows still
    // reads, but every later write fails, and the player's progress would stop being saved.
    std::string verdict;
    int rc = queryText(db, "PRAGMA integrity_check", &verdict);
    if (rc == SQLITE_OK && verdict != "ok") {
        failCode_ = SQLITE_CORRUPT;
        failDetail_ = verdict;
        return Outcome::Damaged;
    }
    Values loaded;
    if (rc == SQLITE_OK) rc = readAll(db, &loaded);
    if (rc != SQLITE_OK) {
        failCode_ = rc;
        failDetail_ = sqlite3_errmsg(db);
        return isPassing(rc) ? Outcome::Unavailable : Outcome::Damaged;
    }
    *out = std::move(loaded);
    return Outcome::Ok;
}

bool SqliteBackend::readReadOnly(Values* out) {
    // Read-only first (sees the journal too), then the main file alone when even the journal's
    // index cannot be opened.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        std::string uri = uriOf(file_, query);
        bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_busy_timeout(db, Settings::kFlushWaitMs);
            ok = read(db, out) == Outcome::Ok;
        }
        sqlite3_close(db);
        if (ok) return true;
    }
    return false;
}

std::string SqliteBackend::reportProblem(int code, const std::string& detail, bool tell) {
    const bool repeated = reportedCode_ != 0 && primary(code) == primary(reportedCode_);
    reportedCode_ = code;
    std::string problem = "progress cannot be saved to " + file_.string() +
                          " right now: " + reasonFor(code) + " (" + detail +
                          "); the game goes on and saves it as soon as that is fixed";
    if (tell && !repeated) logWarning(problem);
    return problem;
}

bool SqliteBackend::heldFileIsAtPath() const {
    struct stat now {};
    return ::stat(file_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == heldDevice_ &&
           now.st_ino == heldInode_;
}

SettingsBackend::Result SqliteBackend::write(Settings& owner, unsigned long, const Values& changes,
                                             const Values& all, bool retry, Values* storedOut,
                                             std::string* problem) {
    const int waitMs = retry ? 0 : Settings::kFlushWaitMs;
    const Values* toWrite = &changes;
    if (db_ && !heldFileIsAtPath()) {
        // The folder was deleted, something else took the file's place, or a copy was renamed
        // over it: what this copy holds is written to whatever store is at the path now.
        logWarning("the settings store " + file_.string() +
                   " is no longer the file the game opened; writing all progress to it again");
        closeDb();
        wholeAgain_ = true;
    }
    if (wholeAgain_) toWrite = &all;
    if (!db_) {
        std::error_code ec;
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    }
    if (!db_ && attach(waitMs) != Outcome::Ok) {
        *problem = reportProblem(failCode_, failDetail_);
        return Result::Failed;
    }
    sqlite3_busy_timeout(db_, waitMs);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool began = rc == SQLITE_OK;
    {
        Statement select(db_, "SELECT value FROM settings WHERE key = ?1", &rc);
        Statement update(db_, "UPDATE settings SET kind = ?2, value = ?3 WHERE key = ?1", &rc);
        Statement insert(db_, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", &rc);
        for (auto it = toWrite->begin(); rc == SQLITE_OK && it != toWrite->end(); ++it) {
            const std::string& key = it->first;
            const Settings::Value& mine = it->second;
            int value = mine.value;
            sqlite3_bind_text(select.stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(select.stmt);
            if (rc == SQLITE_ROW)
                value = owner.merged(key, sqlite3_column_int(select.stmt, 0), value);
            rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(select.stmt);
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
    Values stored;
    if (rc == SQLITE_OK) rc = readAll(db_, &stored);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        if (began) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // A lock passes by itself; anything else is looked at afresh on the next try (a
        // connection opened while the file was read-only stays read-only).
        if (!isBusy(rc)) closeDb();
        *problem = reportProblem(rc, why);
        return Result::Failed;
    }
    sqlite3_busy_timeout(db_, Settings::kFlushWaitMs);
    *storedOut = std::move(stored);
    wholeAgain_ = false;
    if (reportedCode_ != 0) logWarning("progress saved to " + file_.string() + " again");
    reportedCode_ = 0;
    return Result::Saved;
}

}  // namespace

std::unique_ptr<Settings> Settings::open(const fs::path& file) {
    return std::make_unique<Settings>(std::make_unique<SqliteBackend>(file));
}

}  // namespace engine
