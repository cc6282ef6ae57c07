// Trouble that looks like damage and damage itself. A read that fails (a bad sector, a disk
// gone for a moment) is never taken for damage, whichever of the store's reads at launch it
// hits; a file SQLite itself calls damaged is moved aside and what can still be read of it is
// kept; a copy renamed over the store while the game runs never gets the old journal replayed
// over it; a FIFO in the store's place never hangs the game.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// --- an SQLite file layer that fails the Nth read ---
// Each file is a wrapper around the file of the layer below, so that it stacks with any other
// test's layer.

int failReadAt = 0;  // 0: no read fails; N: the Nth read from now on fails
int readsSeen = 0;
// A bad sector: reads of the main file at this offset fail (-1: none), this many times more
// (-1: for good).
sqlite3_int64 badOffset = -1;
int badReadsLeft = -1;
sqlite3_vfs failingVfs;
sqlite3_vfs* baseVfs = nullptr;

struct WrappedFile {
    sqlite3_file base;
    sqlite3_file* real;  // right after this struct, sized by the layer below
};

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<WrappedFile*>(f)->real;
}

const sqlite3_io_methods kWrappedMethods = {
    3,
    [](sqlite3_file* f) {
        int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
        return rc;
    },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        ++readsSeen;
        if (failReadAt != 0 && readsSeen == failReadAt) return SQLITE_IOERR_READ;
        if (offset == badOffset && amount >= 512 && badReadsLeft != 0) {
            if (badReadsLeft > 0) --badReadsLeft;
            return SQLITE_IOERR_READ;
        }
        return realOf(f)->pMethods->xRead(realOf(f), data, amount, offset);
    },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        return realOf(f)->pMethods->xWrite(realOf(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
        return realOf(f)->pMethods->xTruncate(realOf(f), size);
    },
    [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return realOf(f)->pMethods->xFileSize(realOf(f), size);
    },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
    [](sqlite3_file* f, int* out) {
        return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
    },
    [](sqlite3_file* f, int op, void* arg) {
        return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
    },
    [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
    [](sqlite3_file* f, int deleteFlag) {
        return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return realOf(f)->pMethods->iVersion >= 3
                   ? realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out)
                   : (*out = nullptr, SQLITE_OK);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
        return realOf(f)->pMethods->iVersion >= 3
                   ? realOf(f)->pMethods->xUnfetch(realOf(f), offset, p)
                   : SQLITE_OK;
    },
};

int failingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* wrapped = reinterpret_cast<WrappedFile*>(f);
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    wrapped->real->pMethods = nullptr;
    int rc = baseVfs->xOpen(baseVfs, name, wrapped->real, flags, outFlags);
    // SQLite maps no pages into memory unless asked, so every read of a page comes here.
    f->pMethods = wrapped->real->pMethods ? &kWrappedMethods : nullptr;
    return rc;
}

void installFailingVfs() {
    if (baseVfs) return;
    baseVfs = sqlite3_vfs_find(nullptr);
    failingVfs = *baseVfs;
    failingVfs.zName = "casefile-test-failing-read";
    failingVfs.szOsFile = static_cast<int>(sizeof(WrappedFile)) + baseVfs->szOsFile;
    failingVfs.xOpen = failingOpen;
    sqlite3_vfs_register(&failingVfs, 1);
}

// --- helpers ---

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
}

// Every row of a store file as "key=value ...", read without changing it; the main file alone.
std::string rowsOf(const fs::path& file, const char* query = "immutable=1") {
    sqlite3* db = nullptr;
    std::string uri = "file:" + file.string() + "?" + query, out = "(unreadable)";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        out.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out += std::string(out.empty() ? "" : " ") +
                   reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + "=" +
                   std::to_string(sqlite3_column_int(stmt, 1));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

std::vector<fs::path> filesWith(const fs::path& dir, const std::string& part) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
}

void keepHigher(Settings& s, const std::vector<std::string>& keys) {
    for (const auto& key : keys)
        s.setMergeRule(key, Settings::keepHigher);
}

class SettingsDamageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "casefile-damage-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "casefile.sqlite";
        engine::setWarningSink([this](const std::string& w) { warnings.push_back(w); });
    }
    void TearDown() override {
        failReadAt = 0;
        badOffset = -1;
        badReadsLeft = -1;
        engine::setWarningSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, file;
    std::vector<std::string> warnings;
};

// Cases 1 and 2 closed, as the game leaves them.
void seedTwoClosedCases(const fs::path& file) {
    auto s = Settings::open(file);
    s->setBool("isRunMoreThanOnce", true);
    s->setInt("actionNo", 3);
    s->setInt("Level2", 1);
    s->setInt("Level3", 1);
    s->setInt("CASE1_1", 3);
    s->setInt("CASE2_3", 2);
    ASSERT_TRUE(s->flush());
}

TEST_F(SettingsDamageTest, AReadErrorAtLaunchIsNeverTakenForDamage) {
    installFailingVfs();
    seedTwoClosedCases(file);
    // How many reads a launch makes, when none fails.
    readsSeen = 0;
    { auto s = Settings::open(file); }
    const int reads = readsSeen;
    ASSERT_GT(reads, 2);
    std::cout << "[store] a launch reads the store " << reads << " times" << std::endl;
    for (int n = 1; n <= reads; ++n) {
        SCOPED_TRACE("the launch's read " + std::to_string(n) + " of " + std::to_string(reads) +
                     " fails");
        warnings.clear();
        readsSeen = 0;
        failReadAt = n;
        {
            auto s = Settings::open(file);
            failReadAt = 0;
            keepHigher(*s, {"actionNo", "CASE1_1", "CASE2_3", "CASE3_1"});
            EXPECT_EQ(s->notice().find("moved"), std::string::npos) << s->notice();
            EXPECT_TRUE(filesWith(dir, ".corrupt-").empty());
            // The progress was read (or, while it could not be, nothing was written over it).
            if (s->problem().empty()) {
                EXPECT_EQ(s->getInt("actionNo"), 3);
            }
            // The game plays on: a level won is saved by the next flush that gets through.
            s->setInt("CASE3_1", 2);
            if (!s->flush()) {
                EXPECT_FALSE(s->problem().empty());
                EXPECT_TRUE(s->flush()) << s->problem();
            }
        }
        EXPECT_EQ(rowsOf(file, "mode=ro"),
                  "CASE1_1=3 CASE2_3=2 CASE3_1=2 Level2=1 Level3=1 actionNo=3 isRunMoreThanOnce=1");
        auto again = Settings::open(file);
        EXPECT_TRUE(again->notice().empty()) << again->notice();
        EXPECT_EQ(again->getInt("actionNo"), 3);
        EXPECT_EQ(again->getInt("CASE1_1"), 3);
        EXPECT_EQ(again->getInt("CASE3_1"), 2);
    }
}

// A page that cannot be read, for a while or for good (a bad sector): the store stays, and the
// game plays on until the disk reads it again. (A single failed read inside the integrity check
// can also end the check as a success with a row naming error code 266; the table of the
// launch's reads above meets that.)
TEST_F(SettingsDamageTest, APageThatCannotBeReadIsNeverTakenForDamage) {
    installFailingVfs();
    struct Case {
        const char* name;
        sqlite3_int64 offset;
        int times;  // -1: for good
    } cases[] = {
        {"the key index's page, at the check and at a second look", 8192, 2},
        {"the table's page, for good", 4096, -1},
        {"the key index's page, for good", 8192, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        seedTwoClosedCases(file);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
            sqlite3_close(db);
        }
        badOffset = c.offset;
        badReadsLeft = c.times;
        for (int launch = 1; launch <= (c.times < 0 ? 2 : 1); ++launch) {
            SCOPED_TRACE("launch " + std::to_string(launch));
            auto s = Settings::open(file);
            keepHigher(*s, {"actionNo", "CASE1_1", "CASE3_1"});
            EXPECT_TRUE(filesWith(dir, ".corrupt-").empty());
            EXPECT_NE(s->notice().find("input/output error"), std::string::npos) << s->notice();
            s->setInt("CASE3_1", 2);
            if (c.times < 0) {
                EXPECT_FALSE(s->flush());
            }
        }
        badOffset = -1;
        auto s = Settings::open(file);
        EXPECT_TRUE(s->notice().empty()) << s->notice();
        EXPECT_EQ(s->getInt("actionNo"), 3);
        EXPECT_EQ(s->getInt("CASE1_1"), 3);
    }
}

// A store of many small pages, so that one damaged page holds only some of its rows.
const int kManyKeys = 300;
void seedManyPages(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db,
         "PRAGMA page_size=512; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,"
         " kind INTEGER NOT NULL, value INTEGER NOT NULL); PRAGMA user_version=1; BEGIN");
    for (int i = 0; i < kManyKeys; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "KEY%03d", i);
        exec(db, std::string("INSERT INTO settings VALUES('") + key + "', 0, " +
                     std::to_string(i + 1) + ")");
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The number of a page: the table's middle leaf, the key index's first leaf, or 1 (the header).
int pageOf(const fs::path& file, const std::string& what) {
    if (what == "header") return 1;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    const std::string name = what == "table" ? "settings" : "sqlite_autoindex_settings_1";
    sqlite3_prepare_v2(db,
                       ("SELECT pageno FROM dbstat WHERE name = '" + name +
                        "' AND pagetype = 'leaf' ORDER BY pageno")
                           .c_str(),
                       -1, &stmt, nullptr);
    std::vector<int> pages;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.push_back(sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return pages.empty() ? 0 : pages[what == "table" ? pages.size() / 2 : 0];
}

void spoilPage(const fs::path& file, int page, int bytes = 512) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(page - 1) * 512);
    const std::string junk(bytes, '\xA5');
    f.write(junk.data(), bytes);
}

TEST_F(SettingsDamageTest, ADamagedStoreIsMovedAsideAndWhatCanBeReadIsKept) {
    struct Case {
        const char* name;
        const char* page;
        int bytes;
        int keptAtLeast, keptAtMost;
    } cases[] = {
        {"a page of the table", "table", 512, kManyKeys - 60, kManyKeys - 1},
        {"a page of the key index", "index", 512, kManyKeys, kManyKeys},
        {"the file's header", "header", 16, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        seedManyPages(file);
        const int page = pageOf(file, c.page);
        ASSERT_GT(page, 0);
        spoilPage(file, page, c.bytes);
        int kept = 0;
        {
            auto s = Settings::open(file);
            EXPECT_EQ(filesWith(dir, ".corrupt-").size(), 1u);
            EXPECT_NE(s->notice().find("was damaged"), std::string::npos) << s->notice();
            EXPECT_NE(s->notice().find(kept == 0 && c.keptAtMost == 0 ? "nothing in it" : "keys"),
                      std::string::npos)
                << s->notice();
            for (int i = 0; i < kManyKeys; ++i) {
                char key[16];
                std::snprintf(key, sizeof key, "KEY%03d", i);
                if (!s->has(key)) continue;
                ++kept;
                EXPECT_EQ(s->getInt(key), i + 1) << key;
            }
            std::cout << "[store] damage in " << c.name << ": " << kept << " of " << kManyKeys
                      << " keys kept; " << s->notice() << std::endl;
        }
        EXPECT_GE(kept, c.keptAtLeast);
        EXPECT_LE(kept, c.keptAtMost);
        // Saved in the fresh store at once: a kill before the game's first save keeps them.
        auto again = Settings::open(file);
        EXPECT_TRUE(again->notice().empty()) << again->notice();
        EXPECT_EQ(static_cast<int>(again->entries().size()), kept);
    }
}

// A store as a sync or restore tool brings it back: made on another machine or earlier, with
// case 1 at three stars on level 2, which this machine never reached.
void makeReplacement(const fs::path& copy) {
    auto s = Settings::open(copy);
    s->setBool("isRunMoreThanOnce", true);
    s->setInt("actionNo", 2);
    s->setInt("Level2", 1);
    s->setInt("CASE1_1", 1);
    s->setInt("CASE1_2", 3);
    ASSERT_TRUE(s->flush());
}

// Both, merged by the rules.
const char* kMerged =
    "CASE1_1=3 CASE1_2=3 CASE2_3=2 CASE3_1=2 Level2=1 Level3=1 actionNo=3 isRunMoreThanOnce=1";

void gameRules(Settings& s) {
    keepHigher(s, {"isRunMoreThanOnce", "actionNo", "CASE1_1", "CASE1_2", "CASE2_3", "CASE3_1"});
    for (const char* key : {"Level2", "Level3"})
        s.setMergeRule(key, [](int stored, int mine) { return stored == 1 ? 1 : mine; });
}

TEST_F(SettingsDamageTest, ACopyRenamedOverTheStoreIsMergedAndTheOldJournalNeverReplayed) {
    struct Case {
        const char* name;
        // Plays on the store at `file` until `replaced` has been renamed over it, then ends.
        std::function<void(const fs::path& file, const std::function<void()>& replace)> play;
    };
    const auto winLevel = [](Settings& s) {
        s.setInt("CASE3_1", 2);
        ASSERT_TRUE(s.flush());
    };
    const std::vector<Case> cases = {
        {"the game quits normally after the copy came",
         [&](const fs::path& f, const std::function<void()>& replace) {
             auto s = Settings::open(f);
             gameRules(*s);
             winLevel(*s);
             replace();
         }},
        {"the game is killed a while after the copy came",
         [&](const fs::path& f, const std::function<void()>& replace) {
             int ready[2];
             ASSERT_EQ(pipe(ready), 0);
             fflush(nullptr);
             pid_t pid = fork();
             if (pid == 0) {
                 engine::setWarningSink([](const std::string&) {});
                 auto s = Settings::open(f);
                 gameRules(*s);
                 s->setInt("CASE3_1", 2);
                 if (!s->flush()) _exit(1);
                 if (write(ready[1], "x", 1) != 1) _exit(1);
                 // The frame loop: a try now and then, until the test kills it.
                 for (;;) {
                     s->retryPending();
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 }
             }
             char c;
             ASSERT_EQ(read(ready[0], &c, 1), 1);
             replace();
             // Killed once the merge is in the file, or after a generous while without it.
             for (int i = 0; i < 500 && rowsOf(f, "mode=ro") != kMerged; ++i)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             kill(pid, SIGKILL);
             int status = 0;
             waitpid(pid, &status, 0);
             close(ready[0]);
             close(ready[1]);
         }},
        {"the game was killed with the last save still in its journal",
         [&](const fs::path& f, const std::function<void()>& replace) {
             {
                 auto s = Settings::open(f);
                 gameRules(*s);
             }
             // What a game killed right after a save leaves: the save in the journal only.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
             int off = 0;
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &off);
             exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO settings VALUES('CASE3_1', 0, 2)");
             sqlite3_close(db);
             ASSERT_GT(fs::file_size(f.string() + "-wal"), 0u);
             replace();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        seedTwoClosedCases(file);
        const fs::path copy = dir / "restored.sqlite";
        makeReplacement(copy);
        c.play(file, [&] {
            // The way sync tools put a file in place: a whole new file renamed over the old.
            fs::rename(copy, file);
        });
        {
            auto s = Settings::open(file);
            gameRules(*s);
            EXPECT_TRUE(filesWith(dir, ".corrupt-").empty());
            if (s->hasUnsaved()) {
                EXPECT_TRUE(s->flush()) << s->problem();
            }
            std::cout << "[store] " << c.name << ": " << rowsOf(file, "mode=ro")
                      << (s->notice().empty() ? "" : "\n  notice: " + s->notice()) << std::endl;
        }
        EXPECT_EQ(rowsOf(file, "mode=ro"), kMerged);
        EXPECT_TRUE(filesWith(dir, ".merge-").empty());
    }
}

// Runs `body` in a child process with a limit, so that a hang fails the test instead of
// holding it up; as the user nobody when the test runs as root (root may write anything).
void inChild(const fs::path& dir, bool asNobody, const std::function<void()>& body) {
    const uid_t nobody = 65534;
    if (asNobody && geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (asNobody && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
        body();
        fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the store held the game up for 10 s";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the session failed (see above)";
}

TEST_F(SettingsDamageTest, SomethingButAPlainFileInTheStoresPlaceIsSaidAndNeverWaitedOn) {
    struct Case {
        const char* name;
        const char* suffix;  // where the FIFO is
        const char* says;
    } cases[] = {
        {"a FIFO as the store", "", "a FIFO is at"},
        {"a FIFO as its journal", "-wal", "a FIFO is at"},
        {"a FIFO as its journal's index", "-shm", "a FIFO is at"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (*c.suffix) seedTwoClosedCases(file);
        ASSERT_EQ(::mkfifo((file.string() + c.suffix).c_str(), 0600), 0);
        inChild(dir, false, [&] {
            auto s = Settings::open(file);
            EXPECT_NE(s->notice().find("it is not a plain file"), std::string::npos) << s->notice();
            EXPECT_NE(s->notice().find(c.says), std::string::npos) << s->notice();
            s->setInt("CASE1_1", 3);
            EXPECT_FALSE(s->flush());
            EXPECT_EQ(s->getInt("CASE1_1"), 3);
            std::cout << "[store] " << c.name << ": " << s->notice() << std::endl;
        });
        EXPECT_TRUE(filesWith(dir, ".corrupt-").empty());
        EXPECT_TRUE(fs::is_fifo(file.string() + c.suffix));
    }
}

TEST_F(SettingsDamageTest, AReadOnlyFolderIsCalledSo) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    inChild(dir, true, [&] {
        auto s = Settings::open(file);
        EXPECT_NE(s->notice().find("its folder is read-only"), std::string::npos) << s->notice();
        EXPECT_EQ(s->notice().find("cannot be opened"), std::string::npos) << s->notice();
        std::cout << "[store] a read-only folder: " << s->notice() << std::endl;
    });
    fs::permissions(dir, fs::perms::owner_all);
}

}  // namespace
