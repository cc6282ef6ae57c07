// The desktop's back end of the settings store: one SQLite file (WAL journal, synchronous
// FULL), described in docs/store.md.
//
// Two kinds of trouble are told apart:
// - a file SQLite itself calls damaged (SQLITE_CORRUPT, SQLITE_NOTADB), one it cannot read at
//   all ("unsupported file format") or a table without our columns is moved aside (name +
//   ".corrupt-<time>"), a fresh store is started, and every row that can still be read from the old
//   file is carried into it by the merge rules;
// - anything else (locked by another program, disk full, no permission, read-only, an I/O
//   error, a FIFO in its place, a newer version's file or table) leaves the store exactly where
//   it is: what could be read is kept, unsaved keys stay in memory, and the next write that gets
//   through saves them. One line says what is wrong. An integrity check that could not read a
//   page says so in its rows; such rows are an I/O error, not damage.
//
// A file put in the store's place while the game runs (a sync or restore tool renames its copy
// over it) is merged with what the game held, by the rules; the old file's journal is never
// replayed over the new file. Beside the store, "<name>-journal-owner" names the file the
// journal files beside it were made for; a journal that belongs to another file is taken out of
// the way, read against a copy of the main file, and its rows merged in. Files waiting to be
// merged ("<name>.merge-<time>") are read at every start until their rows are saved.
// A write never waits long on a lock (Settings::kFlushWaitMs), so the frame loop does not stall.
#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
// Something that is not a plain file in the store's place (a FIFO, a device, a folder).
constexpr int kNotAFile = SQLITE_CANTOPEN | (0x71 << 8);
// The store's folder, or the disk it is on, cannot be written.
constexpr int kFolderReadOnly = SQLITE_READONLY | (0x72 << 8);
constexpr int kDiskReadOnly = SQLITE_READONLY | (0x73 << 8);

// Why a store may not open or read right now though its file may be sound: an I/O error, a
// lock, a full disk, a refused permission. These never move it aside.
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

// What the file itself is when it is opened or read: damaged (SQLITE_CORRUPT, SQLITE_NOTADB)
// or in a form this SQLite cannot read at all ("unsupported file format"), never to be saved to
// again as it is. Such a file is moved aside; what can be read of it is kept.
bool isDamage(int code) {
    return code != SQLITE_OK && !isPassing(code);
}

bool isBusy(int code) {
    return primary(code) == SQLITE_BUSY || primary(code) == SQLITE_LOCKED;
}

// What the player is told is in the way, by SQLite's result code.
std::string reasonFor(int code) {
    if (code == kNewerFormat)
        return "it was made by a newer version of the game, and this version leaves it as it is";
    if (code == kNotAFile) return "it is not a plain file";
    if (code == kFolderReadOnly) return "its folder is read-only";
    if (code == kDiskReadOnly) return "the disk it is on is read-only";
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

// SQLite's full integrity check. SQLITE_OK when it says "ok"; SQLITE_CORRUPT when its rows
// describe damage; when a page could not be read, the check still ends as a success with a row
// naming the error code: then the error is returned (an I/O error is not damage), as it is
// when the check itself fails.
int checkIntegrity(sqlite3* db, std::string* verdict) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    std::string rows;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (!rows.empty()) rows += "; ";
        rows += text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    *verdict = rows;
    if (rows == "ok") return SQLITE_OK;
    for (size_t at = rows.find("error code"); at != std::string::npos;
         at = rows.find("error code", at + 1)) {
        size_t digits = at + 10;
        while (digits < rows.size() && (rows[digits] == '=' || rows[digits] == ' '))
            ++digits;
        const int code = std::atoi(rows.c_str() + digits);
        if (code != SQLITE_OK && !isDamage(code)) return code;
    }
    return SQLITE_CORRUPT;
}

// What is in a path that should hold a plain file: empty when it is one or nothing is there.
// Opening a FIFO would wait for a writer for ever, so nothing else is ever opened.
std::string notAPlainFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    const std::string name = path.filename().string();
    if (S_ISFIFO(st.st_mode)) return "a FIFO is at " + path.string();
    if (S_ISDIR(st.st_mode)) return "a folder is at " + path.string();
    if (S_ISSOCK(st.st_mode)) return "a socket is at " + path.string();
    return "a device is at " + path.string();
}

fs::path withSuffix(const fs::path& file, const char* suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

// The store and the journal files SQLite keeps beside it.
std::string notPlainFiles(const fs::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (std::string what = notAPlainFile(withSuffix(file, suffix)); !what.empty()) return what;
    return {};
}

// WAL journal, full sync and our table. Another copy may be doing the same at the same moment
// on a fresh file: a lock it holds is waited out, and a table it made is taken as ours.
int setUp(sqlite3* db) {
    // Nothing is written before the file is known to be a sound store of ours: a damaged file
    // is moved aside exactly as it was found.
    std::string verdict;
    int rc = checkIntegrity(db, &verdict);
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

using Rows = std::vector<std::pair<std::string, Settings::Value>>;

// Every row a statement with the key, kind and value as its columns gives, as far as it goes.
void rowsFrom(sqlite3* db, const char* sql, Rows* out, int bind = 0) {
    int rc = SQLITE_OK;
    Statement stmt(db, sql, &rc);
    if (rc != SQLITE_OK) return;
    if (bind) sqlite3_bind_int(stmt.stmt, 1, bind);
    while (sqlite3_step(stmt.stmt) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(stmt.stmt, 0);
        if (!key) continue;
        Settings::Value v;
        v.isBool = sqlite3_column_int(stmt.stmt, 1) == 1;
        v.value = sqlite3_column_int(stmt.stmt, 2);
        out->emplace_back(reinterpret_cast<const char*>(key), v);
    }
}

// Every row that can still be read from a damaged or doubtful store, without changing it: the
// main file alone, then with its journal (the newer view, last). Past a page that cannot be
// read, the rows are looked up one by one, by key through the key index and by row number, so
// what is lost is only what is on the damaged pages.
Rows salvageRows(const fs::path& file) {
    Rows out;
    for (const char* query : {"immutable=1", "mode=ro"}) {
        const bool alone = std::string(query) == "immutable=1";
        if (!(alone ? notAPlainFile(file) : notPlainFiles(file)).empty()) continue;
        sqlite3* db = nullptr;
        const std::string uri = uriOf(file, query);
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        sqlite3_busy_timeout(db, Settings::kFlushWaitMs);
        Rows rows;
        rowsFrom(db, "SELECT key, kind, value FROM settings", &rows);
        std::set<std::string> seen;
        for (const auto& row : rows)
            seen.insert(row.first);
        // By the key index (a table of ours has one), each row on its own.
        {
            int rc = SQLITE_OK;
            Statement keys(db, "SELECT key FROM settings INDEXED BY sqlite_autoindex_settings_1",
                           &rc);
            Statement one(db, "SELECT key, kind, value FROM settings WHERE key = ?1", &rc);
            while (rc == SQLITE_OK && sqlite3_step(keys.stmt) == SQLITE_ROW) {
                const unsigned char* key = sqlite3_column_text(keys.stmt, 0);
                if (!key || seen.count(reinterpret_cast<const char*>(key))) continue;
                sqlite3_bind_text(one.stmt, 1, reinterpret_cast<const char*>(key), -1,
                                  SQLITE_TRANSIENT);
                if (sqlite3_step(one.stmt) == SQLITE_ROW && sqlite3_column_text(one.stmt, 0)) {
                    Settings::Value v{sqlite3_column_int(one.stmt, 1) == 1,
                                      sqlite3_column_int(one.stmt, 2)};
                    seen.insert(reinterpret_cast<const char*>(key));
                    rows.emplace_back(reinterpret_cast<const char*>(key), v);
                }
                sqlite3_reset(one.stmt);
            }
        }
        // By row number, up to past the highest one seen (the game's few dozen keys are the
        // first rows of the table).
        std::string highest;
        queryText(db, "SELECT max(rowid) FROM settings", &highest);
        const int last = std::max(std::atoi(highest.c_str()), 512);
        for (int rowid = 1; rowid <= std::min(last, 100000); ++rowid) {
            Rows one;
            rowsFrom(db, "SELECT key, kind, value FROM settings WHERE rowid = ?1", &one, rowid);
            for (auto& row : one)
                if (seen.insert(row.first).second) rows.push_back(std::move(row));
        }
        sqlite3_close(db);
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

// The journal files' owner: the device and inode of the main file they were made for.
struct Owner {
    bool known = false;
    unsigned long long device = 0, inode = 0;
};

Owner readOwner(const fs::path& file) {
    Owner owner;
    const fs::path record = withSuffix(file, "-journal-owner");
    if (!notAPlainFile(record).empty()) return owner;
    std::ifstream in(record);
    if (in >> owner.device >> owner.inode) owner.known = true;
    return owner;
}

// Written (whole, by a rename) before anything is written through a new connection.
void writeOwner(const fs::path& file, unsigned long long device, unsigned long long inode) {
    const Owner now = readOwner(file);
    if (now.known && now.device == device && now.inode == inode) return;
    const fs::path record = withSuffix(file, "-journal-owner");
    fs::path temp = record;
    temp += "." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << device << " " << inode << "\n";
        if (!out.flush()) {
            std::error_code ec;
            fs::remove(temp, ec);
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, record, ec);
    if (ec) fs::remove(temp, ec);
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
    bool needsWholeWrite() const override { return wholeAgain_ || (db_ && !heldFileIsAtPath()); }
    bool wantsWrite() const override {
        if (!db_ || needsWholeWrite()) return true;
        for (const auto& w : waiting_)
            if (!w.handedOver) return true;
        return false;
    }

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
    // A journal beside the store that was made for another file goes to the files waiting to
    // be merged, paired with a copy of the store as it is now.
    void takeForeignJournal();
    // The files waiting to be merged that are not known yet: their rows are read.
    void collectWaiting();
    // The file this copy held, no longer at the path: its rows (through the connection, with
    // its journal) wait to be merged, in a file when one can be written.
    void keepHeldFile();
    void forgetWaiting();
    fs::path waitingName() const;

    fs::path file_;
    sqlite3* db_ = nullptr;                              // a connection that can write, or none
    unsigned long long heldDevice_ = 0, heldInode_ = 0;  // the file db_ holds
    int failCode_ = 0;                                   // why the last attach or read failed
    std::string failDetail_;
    int reportedCode_ = 0;     // the trouble last told, 0 when the last write got through
    bool wholeAgain_ = false;  // the store at the path is not the one read: write every key
    // Rows waiting to be merged into the store, each from a file (or none: from memory) that
    // is removed once they are saved. `handedOver`: already among the loaded keys.
    struct Waiting {
        fs::path file;
        Rows rows;
        bool handedOver = false;
    };
    std::vector<Waiting> waiting_;
    std::string waitingNotice_;
};

void SqliteBackend::closeDb() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

fs::path SqliteBackend::waitingName() const {
    fs::path name = withSuffix(file_, ".merge-");
    name += timestamp() + "-" + std::to_string(::getpid());
    std::error_code ec;
    fs::path unique = name;
    for (int i = 1; fs::exists(unique, ec); ++i)
        unique = withSuffix(name, ("-" + std::to_string(i)).c_str());
    return unique;
}

void SqliteBackend::takeForeignJournal() {
    const fs::path wal = withSuffix(file_, "-wal"), shm = withSuffix(file_, "-shm");
    struct stat journal {};
    if (::stat(wal.c_str(), &journal) != 0 || !S_ISREG(journal.st_mode) || journal.st_size == 0)
        return;  // nothing that could be replayed
    const Owner owner = readOwner(file_);
    if (!owner.known) return;  // an earlier version's journal: taken as the store's own
    struct stat main {};
    const bool mainThere = ::stat(file_.c_str(), &main) == 0 && S_ISREG(main.st_mode);
    if (mainThere && main.st_dev == owner.device && main.st_ino == owner.inode) return;

    // Made for another file (the one a copy was renamed over, or one deleted): never replayed
    // over this one. Its pages are read against a copy of this file, and the rows merged.
    const fs::path pair = waitingName();
    std::error_code ec;
    if (mainThere)
        fs::copy_file(file_, pair, ec);
    else
        std::ofstream(pair).flush();
    if (ec || ::rename(wal.c_str(), withSuffix(pair, "-wal").c_str()) != 0) {
        fs::remove(pair, ec);  // another copy of the game took it first
        return;
    }
    ::rename(shm.c_str(), withSuffix(pair, "-shm").c_str());
    waitingNotice_ = "the journal beside " + file_.string() +
                     " was made for another file (a copy was put in its place); it was not "
                     "replayed over it, and what it holds is merged in";
}

void SqliteBackend::collectWaiting() {
    std::error_code ec;
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    const std::string prefix = file_.filename().string() + ".merge-";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, "-wal") == 0 ||
                                name.compare(name.size() - 4, 4, "-shm") == 0))
            continue;
        bool known = false;
        for (const auto& w : waiting_)
            known = known || w.file == entry.path();
        if (known || !notAPlainFile(entry.path()).empty()) continue;
        waiting_.push_back({entry.path(), salvageRows(entry.path())});
    }
}

void SqliteBackend::forgetWaiting() {
    std::error_code ec;
    for (const auto& w : waiting_) {
        if (w.file.empty()) continue;
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(withSuffix(w.file, suffix), ec);
    }
    waiting_.clear();
}

void SqliteBackend::keepHeldFile() {
    Waiting held;
    Values rows;
    if (readAll(db_, &rows) == SQLITE_OK)
        for (const auto& row : rows)
            held.rows.push_back(row);
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const fs::path copy = waitingName();
    const std::string sql = "VACUUM INTO '" + copy.string() + "'";
    if (copy.string().find('\'') == std::string::npos &&
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        held.file = copy;
    waiting_.push_back(std::move(held));
}

SettingsBackend::Loaded SqliteBackend::load(Settings&) {
    Loaded loaded;
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);

    Outcome outcome = attach(Settings::kOpenWaitMs);
    if (outcome == Outcome::Ok) outcome = read(db_, &loaded.values);
    if (outcome == Outcome::Damaged) {
        // A second look first: damage that was the disk's for a moment is not the file's.
        outcome = attach(Settings::kOpenWaitMs);
        if (outcome == Outcome::Ok) outcome = read(db_, &loaded.values);
    }
    if (outcome == Outcome::Damaged) {
        // Damaged: the file is kept as it was found, and what can be read of it is carried
        // into a fresh store.
        closeDb();
        loaded.values.clear();
        const std::string why = failDetail_;
        fs::path aside = fs::exists(file_, ec) ? moveAside(file_) : fs::path();
        if (!aside.empty()) {
            Rows rescued = salvageRows(aside);
            outcome = attach(Settings::kOpenWaitMs);
            if (outcome == Outcome::Ok && !rescued.empty()) {
                // Saved at once, so that a kill before the first save loses nothing; a key
                // another copy stored meanwhile is merged by the rules at the first save.
                Values newest;
                for (const auto& [key, value] : rescued)
                    newest[key] = value;
                int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                Statement insert(db_,
                                 "INSERT OR IGNORE INTO settings(key, kind, value) "
                                 "VALUES(?1, ?2, ?3)",
                                 &rc);
                for (auto it = newest.begin(); rc == SQLITE_OK && it != newest.end(); ++it) {
                    sqlite3_bind_text(insert.stmt, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(insert.stmt, 2, it->second.isBool ? 1 : 0);
                    sqlite3_bind_int(insert.stmt, 3, it->second.value);
                    rc = sqlite3_step(insert.stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
                    sqlite3_reset(insert.stmt);
                }
                rc = sqlite3_exec(db_, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr,
                                  nullptr);
            }
            if (outcome == Outcome::Ok) outcome = read(db_, &loaded.values);
            loaded.pending.insert(loaded.pending.end(), rescued.begin(), rescued.end());
            std::set<std::string> keys;
            for (const auto& row : rescued)
                keys.insert(row.first);
            loaded.notice = "the settings store " + file_.string() + " was damaged (" + why +
                            "); it was moved to " + aside.string() + " and a fresh store was " +
                            "started" +
                            (keys.empty() ? std::string(": nothing in it could be read")
                                          : " with the " + std::to_string(keys.size()) +
                                                " keys that could still be read from it");
        }
    }
    // Rows that wait to be merged (a journal made for another file, a file replaced while a
    // game ran): merged in by the rules, as writes of this copy, and saved by the next flush.
    collectWaiting();
    for (auto& w : waiting_) {
        loaded.pending.insert(loaded.pending.end(), w.rows.begin(), w.rows.end());
        w.handedOver = true;
    }
    if (!waitingNotice_.empty()) {
        loaded.notice += (loaded.notice.empty() ? "" : "; ") + waitingNotice_;
        waitingNotice_.clear();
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

// Why a store that cannot be opened or written cannot: its folder or its disk, when they are
// what refuses; otherwise `code` as it was.
int refusalOf(const fs::path& file, int code) {
    const int p = primary(code);
    if (p != SQLITE_CANTOPEN && p != SQLITE_READONLY && p != SQLITE_PERM) return code;
    if (code == kNewerFormat) return code;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY)) return kDiskReadOnly;
    if (::access(folder.c_str(), W_OK) != 0 && ::access(folder.c_str(), F_OK) == 0)
        return kFolderReadOnly;
    return code;
}

}  // namespace

SqliteBackend::Outcome SqliteBackend::attach(int waitMs) {
    closeDb();
    // Nothing but a plain file is ever opened: a FIFO would hold the game up for ever.
    if (std::string what = notPlainFiles(file_); !what.empty()) {
        failCode_ = kNotAFile;
        failDetail_ = what;
        return Outcome::Unavailable;
    }
    takeForeignJournal();
    matchJournalPermissions(file_);
    // The journal files about to be used belong to this file: said before anything is written.
    {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            writeOwner(file_, st.st_dev, st.st_ino);
        if (fd >= 0) ::close(fd);
    }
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
        failCode_ = refusalOf(file_, rc);
        failDetail_ = db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (rc == SQLITE_NOTADB) failDetail_ = "not a settings store of this game";
        if (rc == kNewerFormat)
            failDetail_ = "its format is later than " + std::to_string(Settings::kFormatVersion);
        sqlite3_close(db);
        return isDamage(rc) ? Outcome::Damaged : Outcome::Unavailable;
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
    int rc = checkIntegrity(db, &verdict);
    if (isDamage(rc)) {
        failCode_ = rc;
        failDetail_ = verdict;
        return Outcome::Damaged;
    }
    Values loaded;
    if (rc == SQLITE_OK) rc = readAll(db, &loaded);
    if (rc != SQLITE_OK) {
        failCode_ = rc;
        failDetail_ = sqlite3_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return isDamage(rc) ? Outcome::Damaged : Outcome::Unavailable;
    }
    *out = std::move(loaded);
    return Outcome::Ok;
}

bool SqliteBackend::readReadOnly(Values* out) {
    // Read-only first (sees the journal too), then the main file alone when even the journal's
    // index cannot be opened (or is not a plain file, which is never opened).
    for (const char* query : {"mode=ro", "immutable=1"}) {
        const bool alone = std::string(query) == "immutable=1";
        if (!(alone ? notAPlainFile(file_) : notPlainFiles(file_)).empty()) continue;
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
                          " right now: " + reasonFor(code) + " (" + detail + ")" +
                          Settings::kKeepsTrying;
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
    if (db_ && !heldFileIsAtPath()) {
        // The folder was deleted, something else took the file's place, or a copy was renamed
        // over it: what the file held and this copy's progress are merged into whatever store
        // is at the path now, by the rules.
        logWarning("the settings store " + file_.string() +
                   " is no longer the file the game opened; its progress and the game's are "
                   "merged into the file now at its place");
        keepHeldFile();
        closeDb();
        wholeAgain_ = true;
    }
    if (!db_) {
        std::error_code ec;
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    }
    if (!db_ && attach(waitMs) != Outcome::Ok) {
        *problem = reportProblem(failCode_, failDetail_);
        return Result::Failed;
    }
    collectWaiting();
    if (!waitingNotice_.empty()) {
        logWarning(waitingNotice_);
        waitingNotice_.clear();
    }
    // This copy's keys, each merged with what waits to be merged as if another copy had saved
    // it, so the write below merges the two with the store by the same rules.
    Values toWrite = wholeAgain_ ? all : changes;
    for (const auto& w : waiting_) {
        if (w.handedOver) continue;
        for (const auto& [key, theirs] : w.rows) {
            auto it = toWrite.find(key);
            if (it == toWrite.end()) {
                auto mine = all.find(key);
                if (mine == all.end()) {
                    toWrite[key] = theirs;
                    continue;
                }
                it = toWrite.emplace(key, mine->second).first;
            }
            it->second.value = owner.merged(key, theirs.value, it->second.value);
        }
    }
    sqlite3_busy_timeout(db_, waitMs);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool began = rc == SQLITE_OK;
    {
        Statement select(db_, "SELECT value FROM settings WHERE key = ?1", &rc);
        Statement update(db_, "UPDATE settings SET kind = ?2, value = ?3 WHERE key = ?1", &rc);
        Statement insert(db_, "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3)", &rc);
        for (auto it = toWrite.begin(); rc == SQLITE_OK && it != toWrite.end(); ++it) {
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
        *problem = reportProblem(refusalOf(file_, rc), why);
        return Result::Failed;
    }
    // The journal folded into the file, so that what a sync tool copies is the whole store and
    // nothing of it is left in a journal a replaced file could be paired with.
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, Settings::kFlushWaitMs);
    *storedOut = std::move(stored);
    wholeAgain_ = false;
    forgetWaiting();
    if (reportedCode_ != 0) logWarning("progress saved to " + file_.string() + " again");
    reportedCode_ = 0;
    return Result::Saved;
}

}  // namespace

std::unique_ptr<Settings> Settings::open(const fs::path& file) {
    return std::make_unique<Settings>(std::make_unique<SqliteBackend>(file));
}

}  // namespace engine
