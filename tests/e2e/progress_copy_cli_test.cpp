// casefile --export-progress / --import-progress, run as the real program on real stores: the
// game's own rules decide every merge.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "e2e/script_process.h"
#include "engine/settings.h"

namespace fs = std::filesystem;
using e2e::runCasefile;

namespace {

// Fills a store through the engine's own settings, so the program under test opens a real one. The
// store object is gone when the function returns. A failed flush fails the test, but the ASSERT
// leaves only this helper: the caller goes on.
void storeKeys(const fs::path& dataDir, const std::map<std::string, int>& keys) {
    auto s = engine::Settings::open(dataDir / "casefile.sqlite");
    for (const auto& [key, value] : keys)
        s->setInt(key, value);
    // One key more than the caller passes, kept as a boolean: the seven keys of the older store
    // below become the eight that its export reports.
    s->setBool("isRunMoreThanOnce", true);
    ASSERT_TRUE(s->flush());
}

// Binary, so that a database can be compared byte for byte. A file that cannot be opened reads as
// an empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgressCopyCli, AnOlderCopyBroughtBackOntoAFresherStoreLowersNothing) {
    e2e::TempDir dir;
    const fs::path older = dir / "older", fresher = dir / "fresher", copy = dir / "copy.txt";
    // Kept early on: case 1 with level 2 at three stars, case 2 open; the fresher store has
    // gone further in case 1 but never reached three stars on its level 2 and lost case 2.
    storeKeys(older, {{"actionNo", 2},
                      {"Level2", 1},
                      {"subLevel1", 3},
                      {"CURRENT_LEVEL1", 3},
                      {"DEFAULT_LEVEL1", 3},
                      {"CASE1_1", 1},
                      {"CASE1_2", 3}});
    storeKeys(fresher, {{"actionNo", 2},
                        {"Level2", 0},
                        {"subLevel1", 5},
                        {"CURRENT_LEVEL1", 4},
                        {"DEFAULT_LEVEL1", 4},
                        {"CASE1_1", 3},
                        {"CASE1_2", 2},
                        {"CASE1_3", 2}});

    auto exported = runCasefile({"--data-dir", older.string(), "--export-progress", copy.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("progress kept in " + copy.string() + " (8 keys)"),
              std::string::npos)
        << exported.err;
    const std::string text = readFile(copy);
    EXPECT_EQ(text.rfind("casefile-progress-1.", 0), 0u) << text;
    // The first line break is also the last character: the copy is a single line. An empty text
    // would pass too, since size() - 1 wraps round to npos, so the prefix check before it has to
    // stay.
    EXPECT_EQ(text.find('\n'), text.size() - 1);

    auto imported =
        runCasefile({"--data-dir", fresher.string(), "--import-progress", copy.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The two are Level2, from 0 to 1, and CASE1_2, from 2 to 3. Keys that are equal or already
    // higher in the store are not counted.
    EXPECT_NE(imported.err.find("2 keys raised"), std::string::npos) << imported.err;

    auto s = engine::Settings::open(fresher / "casefile.sqlite");
    // Key by key the higher of the two values: subLevel1 keeps its 5 over the copy's 3. CASE1_3 is
    // not in the copy and must survive. The boolean reads as 1 through getInt.
    const std::map<std::string, int> expected = {
        {"actionNo", 2},       {"Level2", 1},         {"subLevel1", 5},
        {"CURRENT_LEVEL1", 4}, {"DEFAULT_LEVEL1", 4}, {"CASE1_1", 3},
        {"CASE1_2", 3},        {"CASE1_3", 2},        {"isRunMoreThanOnce", 1}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(s->getInt(key), value) << key;

    // Onto a machine that has never run the game: the store is made with the copy's keys.
    const fs::path fresh = dir / "fresh";
    auto onFresh = runCasefile({"--data-dir", fresh.string(), "--import-progress", copy.string()});
    ASSERT_EQ(onFresh.status, 0) << onFresh.err;
    auto made = engine::Settings::open(fresh / "casefile.sqlite");
    EXPECT_EQ(made->getInt("CASE1_2"), 3);
    EXPECT_EQ(made->entries().size(), 8u);
}

TEST(ProgressCopyCli, ADamagedOrForeignFileIsRefusedAndTheStoreIsNotTouched) {
    e2e::TempDir dir;
    const fs::path data = dir / "data", copy = dir / "copy.txt";
    storeKeys(data, {{"CASE1_1", 2}, {"CURRENT_LEVEL1", 2}});
    ASSERT_EQ(runCasefile({"--data-dir", data.string(), "--export-progress", copy.string()}).status,
              0);
    std::string good = readFile(copy);
    std::string changed = good;
    // Index 30 lies behind the 20 characters of "casefile-progress-1.", so the file still presents
    // itself as a copy and must fail as damaged, not as foreign. Choosing between A and B makes
    // sure the character really changes.
    changed[30] = changed[30] == 'A' ? 'B' : 'A';

    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), "is damaged"},
        {"one character changed", changed, "is damaged"},
        {"another game's save", "{\"level\": 99}\n", "not a Casefile progress copy"},
        {"an empty file", "", "empty"},
        {"far too long", std::string(2 << 20, 'x'), "far too long"},
    };
    // Taken after the export and before the first import, so only a refused import can make the
    // comparison in the loop fail.
    const std::string storeBefore = readFile(data / "casefile.sqlite");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = dir / "bad.txt";
        e2e::writeFile(bad, c.text);
        auto r = runCasefile({"--data-dir", data.string(), "--import-progress", bad.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("casefile: " + bad.string() + " was not brought back: ", 0), 0u)
            << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(readFile(data / "casefile.sqlite"), storeBefore);
    }
    auto s = engine::Settings::open(data / "casefile.sqlite");
    EXPECT_EQ(s->getInt("CASE1_1"), 2);
}

TEST(ProgressCopyCli, ACopyFromAPipeIsRefusedWithoutWaitingForIt) {
    e2e::TempDir dir;
    const fs::path fifo = dir / "copy.fifo";
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here: a program that simply opened the path to read it would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto r = runCasefile(
        {"--data-dir", (dir / "data").string(), "--import-progress", fifo.string()}, {}, {}, 20);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'--import-progress': not a plain file"), std::string::npos) << r.err;
}

TEST(ProgressCopyCli, AStoreThatCannotBeWrittenFailsTheImportAndKeepsWhatItHeld) {
    e2e::TempDir dir;
    const fs::path source = dir / "source", copy = dir / "copy.txt";
    storeKeys(source, {{"CASE1_1", 3}, {"CURRENT_LEVEL1", 4}});
    ASSERT_EQ(
        runCasefile({"--data-dir", source.string(), "--export-progress", copy.string()}).status, 0);
    struct Case {
        const char* name;
        const char* fifo;  // what in the store's place is a FIFO
    } cases[] = {
        {"a FIFO as the store", "casefile.sqlite"},
        {"a FIFO as the store's journal", "casefile.sqlite-wal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / c.name;
        // Both cases start with a good store holding CASE1_1 at 1. For the first it is removed
        // again with its folder, as the FIFO needs its name; for the second it stays, and the FIFO
        // takes the name of SQLite's write-ahead log beside it.
        storeKeys(data, {{"CASE1_1", 1}});
        if (std::string(c.fifo) == "casefile.sqlite") fs::remove_all(data);
        fs::create_directories(data);
        // mkfifo fails when the path exists, so this also proves that nothing was left at the
        // journal's name once the store was closed.
        ASSERT_EQ(::mkfifo((data / c.fifo).c_str(), 0600), 0);
        auto r = runCasefile({"--data-dir", data.string(), "--import-progress", copy.string()}, {},
                             {}, 20);
        EXPECT_EQ(r.status, 1);
        // One line, about this command: not the game's promise to save later.
        EXPECT_NE(r.err.find("casefile: " + copy.string() + " was not brought back: "),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("not a plain file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("bring the copy back again once that is fixed"), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("the game goes on"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("brought back: 2 keys"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_TRUE(fs::is_fifo(data / c.fifo));
        // Out of the way before the test opens the store itself, or that open would meet the same
        // obstacle.
        fs::remove(data / c.fifo);
        if (std::string(c.fifo) != "casefile.sqlite") {
            auto s = engine::Settings::open(data / "casefile.sqlite");
            EXPECT_EQ(s->getInt("CASE1_1"), 1);
        }
    }
}

TEST(ProgressCopyCli, ExportWithoutAStoreWritesNothing) {
    e2e::TempDir dir;
    auto r = runCasefile(
        {"--data-dir", (dir / "none").string(), "--export-progress", (dir / "copy.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("there is no progress store in"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "copy.txt"));
    // Not even the data folder is made when there is nothing to export.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

}  // namespace
