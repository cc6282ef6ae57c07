// A healthy store that merely cannot be used right now (full disk, locked, no permission, a
// directory where its journal goes, a newer version's table) is never moved aside: what can be
// read is kept, the unsaved keys wait in memory, and they are written once the cause is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// --- an SQLite file layer that can pretend the disk is full ---

bool diskFull = false;
sqlite3_vfs fullDiskVfs;
sqlite3_vfs* realVfs = nullptr;
std::map<const sqlite3_io_methods*, sqlite3_io_methods> patched;
std::map<const sqlite3_io_methods*, const sqlite3_io_methods*> original;

int fullWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (diskFull) return SQLITE_FULL;
    return original.at(f->pMethods)->xWrite(f, data, amount, offset);
}

int fullOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    int rc = realVfs->xOpen(realVfs, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods) return rc;
    const sqlite3_io_methods* real = f->pMethods;
    if (!patched.count(real)) {
        sqlite3_io_methods copy = *real;
        copy.xWrite = fullWrite;
        patched[real] = copy;
        original[&patched[real]] = real;
    }
    f->pMethods = &patched[real];
    return rc;
}

// Installed as the default for the life of the test program.
void installFullDiskVfs() {
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    fullDiskVfs = *realVfs;
    fullDiskVfs.zName = "casefile-test-full-disk";
    fullDiskVfs.xOpen = fullOpen;
    sqlite3_vfs_register(&fullDiskVfs, 1);
}

// --- helpers ---

// The stored keys as one line, read without changing the file (the main file alone when its
// journal cannot be read, or while another program holds it).
std::string storedProgress(const fs::path& file) {
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        sqlite3* db = nullptr;
        std::string uri = "file:" + file.string() + query;
        std::string out;
        bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  nullptr) == SQLITE_OK;
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &stmt,
                                      nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out += std::string(out.empty() ? "" : " ") +
                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + "=" +
                   std::to_string(sqlite3_column_int(stmt, 1));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (ok && rc == SQLITE_DONE) return out.empty() ? "(nothing)" : out;
    }
    return "(unreadable)";
}

bool anythingMovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// A store with case 1 closed, as the game leaves it.
void seedClosedCase(const fs::path& file) {
    auto s = Settings::open(file);
    s->setInt("actionNo", 2);
    s->setInt("Level2", 1);
    s->setInt("subLevel2", 1);
    ASSERT_TRUE(s->flush());
}

// Another program's connection holding a lock on the store.
class Holder {
  public:
    Holder(const fs::path& file, const char* sql) {
        sqlite3_open(file.c_str(), &db_);
        exec(db_, sql);
    }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    ~Holder() { release(); }

  private:
    sqlite3* db_ = nullptr;
};

struct Cause {
    const char* name;
    bool readable;  // the stored progress can still be read while the cause lasts
    std::function<void(const fs::path& file)> start;
    std::function<void(const fs::path& file)> stop;
};

struct Outcome {
    std::string line, before, during, after;
};

// Runs one cause through: stored progress, the cause, a session that writes, the cause gone.
Outcome runCause(const Cause& c, const fs::path& dir) {
    Outcome out;
    const fs::path file = dir / "casefile.sqlite";
    seedClosedCase(file);
    out.before = storedProgress(file);
    std::vector<std::string> warnings;
    engine::setWarningSink([&](const std::string& w) { warnings.push_back(w); });
    c.start(file);
    {
        auto s = Settings::open(file);
        s->setMergeRule("actionNo", Settings::keepHigher);
        EXPECT_FALSE(anythingMovedAside(dir));
        if (c.readable) {
            EXPECT_EQ(s->getInt("actionNo"), 2);
            EXPECT_EQ(s->getInt("Level2"), 1);
        }
        // A level won meanwhile; a copy that read nothing would write the first-run value.
        s->setInt("CASE1_1", 3);
        s->setInt("actionNo", c.readable ? 2 : 1);
        EXPECT_FALSE(s->flush());
        EXPECT_FALSE(s->problem().empty());
        EXPECT_TRUE(s->hasUnsaved());
        EXPECT_EQ(s->getInt("CASE1_1"), 3);
        EXPECT_EQ(s->getInt("actionNo"), c.readable ? 2 : 1);
        // Told once, not at every flush.
        EXPECT_FALSE(s->flush());
        out.line = !s->notice().empty() ? s->notice() : warnings.empty() ? "" : warnings.front();
        EXPECT_FALSE(out.line.empty());
        EXPECT_LE(warnings.size(), 1u);
        out.during = storedProgress(file);

        c.stop(file);
        EXPECT_TRUE(s->flush()) << s->problem();
        EXPECT_TRUE(s->problem().empty());
        EXPECT_FALSE(s->hasUnsaved());
        EXPECT_EQ(s->getInt("actionNo"), 2);
    }
    engine::setWarningSink(nullptr);
    EXPECT_FALSE(anythingMovedAside(dir));
    out.after = storedProgress(file);
    EXPECT_EQ(out.after, "CASE1_1=3 Level2=1 actionNo=2 subLevel2=1");
    return out;
}

class SettingsTroubleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "casefile-trouble-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    static void show(const char* cause, const Outcome& o) {
        std::cout << "[store] " << cause << "\n  line: " << o.line << "\n  before: " << o.before
                  << "\n  while: " << o.during << "\n  after: " << o.after << std::endl;
    }
    fs::path dir;
};

TEST_F(SettingsTroubleTest, StoreThatCannotBeUsedNowIsKeptAndWrittenOnceTheCauseIsGone) {
    installFullDiskVfs();
    const std::vector<Cause> causes = {
        {"full disk", true, [](const fs::path&) { diskFull = true; },
         [](const fs::path&) { diskFull = false; }},
        {"a directory where the journal goes", true,
         [](const fs::path& f) {
             fs::remove(f.string() + "-wal");
             fs::create_directory(f.string() + "-wal");
         },
         [](const fs::path& f) { fs::remove(f.string() + "-wal"); }},
    };
    for (const auto& c : causes) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        show(c.name, runCause(c, dir));
    }
}

TEST_F(SettingsTroubleTest, ExclusiveLockOfAnotherProgram) {
    std::unique_ptr<Holder> holder;
    Cause c{"an exclusive lock held by another program", true,
            [&](const fs::path& f) {
                holder = std::make_unique<Holder>(
                    f,
                    "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                    "UPDATE settings SET value = value WHERE key = 'actionNo';");
            },
            [&](const fs::path&) { holder.reset(); }};
    show(c.name, runCause(c, dir));
}

// A flush under another writer's lock gives up within a few frames, and the keys go out on
// their own once the lock is released.
TEST_F(SettingsTroubleTest, WriteLockDoesNotStallAndKeysAreSavedWhenItGoes) {
    static_assert(Settings::kFlushWaitMs <= 50, "a flush must not hold up the frame loop");
    const fs::path file = dir / "casefile.sqlite";
    seedClosedCase(file);
    auto s = Settings::open(file);
    Holder holder(file, "BEGIN IMMEDIATE; UPDATE settings SET value = value WHERE key = 'x';");
    engine::setWarningSink([](const std::string&) {});
    s->setInt("CASE1_1", 3);
    EXPECT_FALSE(s->flush());
    s->retryPending();  // too soon: nothing tried
    EXPECT_TRUE(s->hasUnsaved());
    holder.release();
    std::this_thread::sleep_for(Settings::kRetryInterval + std::chrono::milliseconds(50));
    s->retryPending();
    engine::setWarningSink(nullptr);
    EXPECT_FALSE(s->hasUnsaved());
    EXPECT_EQ(storedProgress(file), "CASE1_1=3 Level2=1 actionNo=2 subLevel2=1");
}

// Read-only by its permissions. Root may write anything, so as root the session runs in a child
// process as the user nobody, which owns the folder.
TEST_F(SettingsTroubleTest, NoPermissionToWrite) {
    Cause c{"no permission to write (file and folder read-only)", true,
            [this](const fs::path& f) {
                fs::permissions(f, fs::perms::owner_read | fs::perms::group_read);
                fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
            },
            [this](const fs::path& f) {
                fs::permissions(dir, fs::perms::owner_all);
                fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
            }};
    if (geteuid() != 0) {
        show(c.name, runCause(c, dir));
        return;
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
        Outcome o = runCause(c, dir);
        show(c.name, o);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the session as nobody failed (see above)";
}

// While the game plays, the file it opened stops being the store at its path: the next save
// notices and writes the whole progress to the path again, or says why it cannot and does so
// once the way is clear.
TEST_F(SettingsTroubleTest, StoreFileGoneFromItsPath) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> change;
        std::function<void(const fs::path& file)> mend;  // none: the next save gets through
    };
    const auto removeJournal = [](const fs::path& f) {
        fs::remove(f.string() + "-wal");
        fs::remove(f.string() + "-shm");
    };
    const std::vector<Case> cases = {
        {"the data folder deleted", [this](const fs::path&) { fs::remove_all(dir); }, nullptr},
        {"a directory in the store's place",
         [&](const fs::path& f) {
             fs::remove(f);
             removeJournal(f);
             fs::create_directory(f);
         },
         [](const fs::path& f) { fs::remove(f); }},
        // A sync or restore tool copies the main file alone (the journal's pages not folded in),
        // and later renames its copy over the store.
        {"renamed over by an older copy of itself",
         [](const fs::path& f) { fs::rename(f.string() + ".synced", f); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "casefile.sqlite";
        std::vector<std::string> warnings;
        engine::setWarningSink([&](const std::string& w) { warnings.push_back(w); });
        {
            auto s = Settings::open(file);
            s->setMergeRule("actionNo", Settings::keepHigher);
            s->setInt("actionNo", 1);
            ASSERT_TRUE(s->flush());
            fs::copy_file(file, file.string() + ".synced");
            s->setInt("actionNo", 2);
            s->setInt("Level2", 1);
            s->setInt("subLevel2", 1);
            ASSERT_TRUE(s->flush());

            c.change(file);
            s->setInt("CASE1_1", 3);
            EXPECT_EQ(s->flush(), !c.mend) << s->problem();
            EXPECT_NE(warnings.front().find("no longer the file"), std::string::npos)
                << warnings.front();
            if (c.mend) {
                EXPECT_TRUE(s->hasUnsaved());
                EXPECT_FALSE(s->problem().empty());
                EXPECT_EQ(warnings.size(), 2u);
                c.mend(file);
                EXPECT_TRUE(s->flush()) << s->problem();
            }
            EXPECT_FALSE(s->hasUnsaved());
            EXPECT_EQ(s->getInt("actionNo"), 2);
        }
        engine::setWarningSink(nullptr);
        EXPECT_EQ(storedProgress(file), "CASE1_1=3 Level2=1 actionNo=2 subLevel2=1");
        show(c.name, {warnings.front(), "", "", storedProgress(file)});
    }
}

// Quitting while the store is in trouble leaves one line saying what was not saved.
TEST_F(SettingsTroubleTest, QuitWithProgressUnsavedSaysSo) {
    const fs::path file = dir / "casefile.sqlite";
    seedClosedCase(file);
    std::vector<std::string> warnings;
    engine::setWarningSink([&](const std::string& w) { warnings.push_back(w); });
    {
        auto s = Settings::open(file);
        fs::remove(file);
        fs::create_directory(file);
        s->setInt("CASE1_1", 3);
        EXPECT_FALSE(s->flush());
        warnings.clear();
    }
    engine::setWarningSink(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("quitting with progress not saved"), std::string::npos);
    EXPECT_NE(warnings[0].find("CASE1_1"), std::string::npos) << warnings[0];
    // The store in place holds none of the progress: every key is named, not only the one
    // changed since the trouble began.
    for (const char* key : {"actionNo", "Level2", "subLevel2"})
        EXPECT_NE(warnings[0].find(key), std::string::npos) << warnings[0];
}

// A store made by a newer version: its table has our columns and more, or its format number is
// later than ours. Rows it refuses, and every row for a later format, are kept in memory and
// nothing is moved; an unnumbered table without a unique key still takes our rows.
TEST_F(SettingsTroubleTest, NewerVersionsTable) {
    struct Case {
        const char* name;
        const char* schema;
        bool accepts;
        bool toldAtOpen = false;  // known at opening, before anything is written
    } cases[] = {
        {"extra NOT NULL column",
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
         " value INTEGER NOT NULL, changedAt INTEGER NOT NULL)",
         false},
        {"no unique key", "CREATE TABLE settings(key TEXT, kind INTEGER, value INTEGER)", true},
        {"a later format number, our table",
         "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
         " value INTEGER NOT NULL); PRAGMA user_version=2",
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "casefile.sqlite";
        {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            exec(db, c.schema);
            const bool extraColumn = std::string(c.schema).find("changedAt") != std::string::npos;
            exec(db, extraColumn ? "INSERT INTO settings VALUES('actionNo', 0, 2, 0)"
                                 : "INSERT INTO settings VALUES('actionNo', 0, 2)");
            sqlite3_close(db);
        }
        const std::string before = storedProgress(file);
        std::string line;
        engine::setWarningSink([&](const std::string& w) { line = w; });
        auto s = Settings::open(file);
        EXPECT_EQ(s->notice().empty(), !c.toldAtOpen) << s->notice();
        EXPECT_EQ(s->getInt("actionNo"), 2);
        s->setInt("actionNo", 3);
        s->setInt("CASE1_1", 3);
        EXPECT_EQ(s->flush(), c.accepts);
        engine::setWarningSink(nullptr);
        EXPECT_FALSE(anythingMovedAside(dir));
        EXPECT_EQ(s->getInt("CASE1_1"), 3);
        EXPECT_EQ(s->hasUnsaved(), !c.accepts);
        const std::string after = storedProgress(file);
        EXPECT_EQ(after, c.accepts ? "CASE1_1=3 actionNo=3" : before);
        if (!c.accepts) {
            const std::string told = s->notice().empty() ? line : s->notice();
            EXPECT_NE(told.find("newer version"), std::string::npos) << told;
            show(c.name, {told, before, after, after});
        }
    }
}

}  // namespace
