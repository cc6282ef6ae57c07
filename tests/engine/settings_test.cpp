#include "engine/settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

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

TEST_F(SettingsTest, UnwritableLocationFallsBackToMemoryWithANotice) {
    fs::create_directories(dir);
    std::ofstream(dir / "plainfile") << "x";
    auto s = Settings::open(dir / "plainfile" / "casefile.sqlite");
    EXPECT_FALSE(s->notice().empty());
    s->setInt("x", 1);
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(s->getInt("x"), 1);
}

}  // namespace
