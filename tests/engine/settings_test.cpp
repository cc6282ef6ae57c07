#include "engine/settings.h"

#include "engine/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;
using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("casefile-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = dir / "nested" / "casefile.sqlite";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                out.push_back(e.path());
        return out;
    }

    fs::path dir, file;
};

TEST_F(SettingsTest, AbsentKeysReadZeroAndFalse) {
    auto s = Settings::open(file);
    EXPECT_EQ(s->getInt("CASE3_2"), 0);
    EXPECT_FALSE(s->getBool("isRunMoreThanOnce"));
    EXPECT_FALSE(s->has("CASE3_2"));
}

TEST_F(SettingsTest, FlushedKeysSurviveReopenWithTheirTypes) {
    {
        auto s = Settings::open(file);
        s->setInt("actionNo", 7);
        s->setInt("negative", -3);
        s->setBool("isRunMoreThanOnce", true);
        ASSERT_TRUE(s->flush());
    }
    auto s = Settings::open(file);
    EXPECT_TRUE(s->notice().empty());
    EXPECT_EQ(s->getInt("actionNo"), 7);
    EXPECT_EQ(s->getInt("negative"), -3);
    EXPECT_TRUE(s->getBool("isRunMoreThanOnce"));
    EXPECT_TRUE(s->entries().at("isRunMoreThanOnce").isBool);
    EXPECT_FALSE(s->entries().at("actionNo").isBool);
}

// The file carries its format's number, a store from before the number is numbered on opening,
// and its rows are kept.
TEST_F(SettingsTest, StoreCarriesItsFormatNumber) {
    auto versionOf = [](const fs::path& f) {
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
        const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return version;
    };
    Settings::open(file);
    EXPECT_EQ(versionOf(file), Settings::kFormatVersion);

    const fs::path old = dir / "unnumbered.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(old.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                 " value INTEGER NOT NULL); INSERT INTO settings VALUES('actionNo', 0, 4);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(versionOf(old), 0);
    auto s = Settings::open(old);
    EXPECT_TRUE(s->notice().empty()) << s->notice();
    EXPECT_EQ(s->getInt("actionNo"), 4);
    EXPECT_EQ(versionOf(old), Settings::kFormatVersion);
}

TEST_F(SettingsTest, UnflushedKeysAreNotWritten) {
    {
        auto s = Settings::open(file);
        s->setInt("kept", 1);
        s->flush();
        s->setInt("lost", 2);
    }
    auto s = Settings::open(file);
    EXPECT_EQ(s->getInt("kept"), 1);
    EXPECT_FALSE(s->has("lost"));
}

// Files that are not a valid store: moved aside, a fresh store starts, nothing crashes.
TEST_F(SettingsTest, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    std::vector<Case> cases = {
        {"garbage", [](const fs::path& f) { std::ofstream(f) << "this is not a database\n"; }},
        {"truncated",
         [this](const fs::path& f) {
             {
                 auto s = Settings::open(f);
                 for (int i = 0; i < 200; ++i)
                     s->setInt("key" + std::to_string(i), i);
                 s->flush();
             }
             // Fold the journal in, then cut the file short.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             fs::resize_file(f, fs::file_size(f) / 2 + 7);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(file.parent_path());
        c.spoil(file);
        auto s = Settings::open(file);
        EXPECT_FALSE(s->notice().empty());
        EXPECT_EQ(asideFiles().size(), 1u);
        s->setInt("actionNo", 2);
        EXPECT_TRUE(s->flush());
        auto again = Settings::open(file);
        EXPECT_EQ(again->getInt("actionNo"), 2);
        EXPECT_TRUE(again->notice().empty());
    }
}

TEST_F(SettingsTest, TwoCopiesKeepEachOthersFlushedKeys) {
    auto a = Settings::open(file);
    auto b = Settings::open(file);
    a->setInt("fromA", 1);
    ASSERT_TRUE(a->flush());
    b->setInt("fromB", 2);
    ASSERT_TRUE(b->flush());
    auto c = Settings::open(file);
    EXPECT_EQ(c->getInt("fromA"), 1);
    EXPECT_EQ(c->getInt("fromB"), 2);
}

TEST_F(SettingsTest, InMemoryStoreWorksWithoutAFile) {
    Settings s;
    s.setInt("x", 4);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.getInt("x"), 4);
}

// A folder that cannot be made: the session still plays, its keys wait in memory, and it says
// why they are not saved.
TEST_F(SettingsTest, UnusableLocationKeepsKeysInMemoryWithANotice) {
    fs::create_directories(dir);
    std::ofstream(dir / "plainfile") << "x";
    engine::setWarningSink([](const std::string&) {});
    auto s = Settings::open(dir / "plainfile" / "casefile.sqlite");
    EXPECT_FALSE(s->notice().empty());
    s->setInt("x", 1);
    EXPECT_FALSE(s->flush());
    engine::setWarningSink(nullptr);
    EXPECT_TRUE(s->hasUnsaved());
    EXPECT_EQ(s->getInt("x"), 1);
    EXPECT_TRUE(fs::is_regular_file(dir / "plainfile"));
}

// A key with a merge rule never loses what another copy saved meanwhile, and a flush brings
// this copy up to date with every key the others saved.
TEST_F(SettingsTest, TwoCopiesMergeKeysThatOnlyRise) {
    auto a = Settings::open(file);
    auto b = Settings::open(file);
    for (auto* s : {a.get(), b.get()})
        s->setMergeRule("CASE1_1", Settings::keepHigher);
    a->setInt("CASE1_1", 3);
    a->setInt("fromA", 7);
    ASSERT_TRUE(a->flush());
    b->setInt("CASE1_1", 1);  // a stale copy finishing with one star
    b->setInt("plain", 5);
    ASSERT_TRUE(b->flush());
    EXPECT_EQ(b->getInt("CASE1_1"), 3);
    EXPECT_EQ(b->getInt("fromA"), 7);
    auto c = Settings::open(file);
    EXPECT_EQ(c->getInt("CASE1_1"), 3);
    EXPECT_EQ(c->getInt("plain"), 5);
    // Without a rule the last write holds.
    a->setInt("plain", 2);
    ASSERT_TRUE(a->flush());
    EXPECT_EQ(Settings::open(file)->getInt("plain"), 2);
}

// Copies started at the same instant on a fresh folder: every one gets the file, none moves it
// aside and none is left unable to save. (On a loaded machine one copy's disk sync can outlast
// the other's wait at start-up: that copy says it cannot save yet, and saves at its next try.)
TEST_F(SettingsTest, CopiesStartingTogetherOnAFreshFolderAllGetTheStore) {
    constexpr int kRaces = 200, kCopies = 2;
    int troubled = 0, waited = 0;
    for (int race = 0; race < kRaces; ++race) {
        fs::remove_all(dir);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> copies;
        for (int k = 0; k < kCopies; ++k) {
            pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                char c;
                if (read(gate[0], &c, 1) < 0) _exit(4);  // released together
                engine::setWarningSink([](const std::string&) {});
                auto s = Settings::open(file);
                if (s->file().empty() || s->notice().find("moved") != std::string::npos) {
                    std::fprintf(stderr, "copy %d: %s\n", k, s->notice().c_str());
                    _exit(1);
                }
                const bool toldToWait = !s->notice().empty();
                s->setInt("copy" + std::to_string(k), 1);
                // The other copy's commit may outlast a flush's short wait; the keys are kept
                // and go out on a later try, as the frame loop would make it.
                for (int attempt = 0; attempt < 100; ++attempt) {
                    if (s->flush()) _exit(toldToWait ? 10 : 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                _exit(2);
            }
            copies.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);  // both children see the end of the pipe at once
        std::string statuses;
        for (pid_t pid : copies) {
            int status = 0;
            waitpid(pid, &status, 0);
            statuses += " " + std::to_string(status);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 10)
                ++waited;
            else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++troubled;
        }
        ASSERT_TRUE(asideFiles().empty()) << "race " << race << " moved the store aside";
        auto s = Settings::open(file);
        ASSERT_EQ(s->getInt("copy0") + s->getInt("copy1"), 2)
            << "race " << race << ", exit statuses" << statuses;
    }
    EXPECT_EQ(troubled, 0);
    std::cout << "races: " << kRaces << ", copies told to wait at start-up: " << waited
              << std::endl;
}

}  // namespace
