// Bad input to the casefile program: a broken store file, broken pictures and particle files in
// an asset folder, malformed script lines, unknown options and missing folders. Each must give a
// clear message and lose nothing: the game starts (or refuses to start) without touching the
// player's progress. Also the inputs kept from fuzzing, run through the two parsers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "automation/script.h"
#include "e2e/road_driver.h"
#include "e2e/script_process.h"
#include "engine/particles.h"
#include "engine/settings.h"
#include "game/app/GameState.h"

namespace fs = std::filesystem;

namespace {

using e2e::runCasefile;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<fs::path> corruptFilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(entry.path());
    }
    return out;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

road::Store storeIn(const fs::path& dataDir) {
    auto settings = engine::Settings::open(dataDir / "casefile.sqlite");
    road::Store s;
    for (const auto& [key, value] : settings->entries())
        s[key] = value.value;
    return s;
}

std::vector<std::string> headless(const fs::path& dataDir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--script", "-", "--data-dir", dataDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// From launch to the first level of case 1 completed and its progress stored.
std::string firstLevelCompleted() {
    return road::launchToMap() + road::mapToCase1Levels() + road::openLevel(1) +
           road::playLevel(1, 1) + road::completeAndNext();
}

// A store holding the progress of one completed level.
void makeStoreWithProgress(const fs::path& dataDir) {
    auto r = runCasefile(headless(dataDir), firstLevelCompleted() + "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(storeIn(dataDir)[GameState::starKey(1, 1)], 3) << "the level was not completed";
}

// --- the store ---

struct BrokenStore {
    const char* what;
    // Makes the broken file from a good one (which holds progress).
    std::string (*breakIt)(const std::string& good);
};

const BrokenStore kBrokenStores[] = {
    {"garbage",
     [](const std::string&) { return std::string("this is not a database\n\x01\x02", 26); }},
    {"empty header",
     [](const std::string& good) { return std::string(100, '\0') + good.substr(100); }},
    {"truncated inside the header", [](const std::string& good) { return good.substr(0, 60); }},
    {"truncated to one page", [](const std::string& good) { return good.substr(0, 4096); }},
    {"every other page zeroed",
     [](const std::string& good) {
         std::string s = good;
         for (size_t page = 4096; page < s.size(); page += 8192)
             std::fill(s.begin() + static_cast<long>(page),
                       s.begin() + static_cast<long>(std::min(s.size(), page + 4096)), '\0');
         return s;
     }},
};

TEST(BadInput, ABrokenStoreIsMovedAsideAndAFreshOneStarts) {
    e2e::TempDir good;
    makeStoreWithProgress(good.path());
    // The store is checkpointed when the program ends: the file alone holds everything.
    const std::string goodBytes = readFile(good / "casefile.sqlite");
    ASSERT_GT(goodBytes.size(), 4096u);

    for (const BrokenStore& b : kBrokenStores) {
        SCOPED_TRACE(b.what);
        e2e::TempDir data;
        const std::string bad = b.breakIt(goodBytes);
        e2e::writeFile(data / "casefile.sqlite", bad);

        auto r = runCasefile(headless(data.path()), "wait 11\nstate\ntap 201 360\nwait 1\nstate\n");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<fs::path> aside = corruptFilesIn(data.path());
        ASSERT_EQ(aside.size(), 1u) << "stderr: " << r.err;
        // The message says what happened and where the old file went, and the old file is kept
        // byte for byte for anyone who wants to rescue it.
        EXPECT_NE(r.err.find("was damaged"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; it was moved to " + aside[0].string()), std::string::npos) << r.err;
        EXPECT_EQ(readFile(aside[0]), bad);
        // The game started on a fresh store and plays on.
        EXPECT_NE(r.out.find("\"scene\":\"HelloWorld\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\"scene\":\"MapView\""), std::string::npos) << r.out;
        road::Store fresh = storeIn(data.path());
        EXPECT_EQ(fresh["isRunMoreThanOnce"], 1);
        EXPECT_EQ(fresh["Level1"], 1);
        // What could still be read of the old file is kept, never anything it did not hold.
        if (fresh.count(GameState::starKey(1, 1))) {
            EXPECT_EQ(fresh[GameState::starKey(1, 1)], 3);
        }
        // A second launch finds the fresh store good: nothing more is moved aside.
        r = runCasefile(headless(data.path()), "wait 1\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(corruptFilesIn(data.path()).size(), 1u);
        EXPECT_EQ(r.err.find("was damaged"), std::string::npos) << r.err;
    }
}

// --- pictures ---

TEST(BadInput, BrokenPicturesShowAsPlaceholdersWithOneWarningEach) {
    e2e::TempDir work, art, data;
    // A real picture, cut short after its header: its size is known, its pixels are not.
    auto r = runCasefile({"--headless", "--script", "-"},
                         "shot " + (work / "frame.png").string() + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = readFile(work / "frame.png");
    ASSERT_GT(png.size(), 200u);
    e2e::writeFile(art / "Main_Play.png", png.substr(0, 120));
    e2e::writeFile(art / "Main_BG.jpg", "this is not a picture");
    e2e::writeFile(art / "Main_Title1.png", "");

    // Menu, map, back to the menu (the same pictures again), a shot of it, then Play.
    const std::string script = road::wait(11) + road::wait(1) + road::tap(road::kPlayButton) +
                               road::wait(1) + "key back\n" + road::wait(1.5) + "shot " +
                               (work / "menu.png").string() + "\ntree\n" +
                               road::tap(road::kPlayButton) + road::wait(1) + "state\n";
    r = runCasefile(headless(data.path(), {"--assets", art.path().string()}), script);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"Main_Play.png", "Main_BG.jpg", "Main_Title1.png"}) {
        EXPECT_EQ(count(r.err, std::string("unreadable picture (shown as a placeholder): \"") +
                                   name + "\""),
                  1u)
            << name << " in: " << r.err;
    }
    EXPECT_TRUE(fs::exists(work / "menu.png")) << "the shot was not written";
    // The broken Play button is still a button where it belongs.
    auto lines = r.out.substr(0, r.out.find('\n'));
    auto tree = testjson::parse(lines);
    ASSERT_TRUE(tree.has_value());
    const testjson::Value* play = road::findNode(*tree, "playButton");
    ASSERT_NE(play, nullptr);
    auto centre = road::centreOf(*play);
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, road::kPlayButton.x, 2);
    EXPECT_NEAR(centre->y, road::kPlayButton.y, 2);
    EXPECT_NE(r.out.find("\"scene\":\"MapView\""), std::string::npos) << r.out;
}

// --- particle files ---

TEST(BadInput, BrokenParticleFilesShowNoParticlesAndTheLevelPlaysOn) {
    e2e::TempDir art, data;
    // Case 1, level 1 runs these two effects from its build.
    e2e::writeFile(art / "Bg_Light_Dot.plist", "{ \"this\": \"is json, not a property list\" }");
    e2e::writeFile(art / "Bg_YelloLight.plist",
                   "<plist><dict><key>maxParticles</key><string>many</string>"
                   "<key>duration</key><true/></dict></plist>");
    // Every find shows this one: far too many particles, brought to the limit without a word.
    e2e::writeFile(art / "Object_Find.plist",
                   "<plist><dict><key>maxParticles</key><real>1e20</real></dict></plist>");

    auto r = runCasefile(headless(data.path(), {"--assets", art.path().string()}),
                         firstLevelCompleted() + "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.err, "bad particle file (not valid XML"), 1u) << r.err;
    EXPECT_NE(r.err.find("is not a number; no particles shown): \"Bg_YelloLight.plist\""),
              std::string::npos)
        << r.err;
    EXPECT_EQ(count(r.err, "\"Object_Find.plist\""), 0u) << r.err;
    EXPECT_EQ(storeIn(data.path())[GameState::starKey(1, 1)], 3) << "the level could not be won";
}

TEST(BadInput, ParticleFilesWithAbsurdValuesAreDrawnWithoutTrouble) {
    e2e::TempDir art, data, work;
    // Valid files, but every number as far out as a double goes.
    const std::string absurd =
        "<plist><dict><key>maxParticles</key><integer>100000</integer>"
        "<key>emissionRate</key><real>1e300</real><key>startParticleSize</key><real>1e300</real>"
        "<key>speed</key><real>1e300</real><key>sourcePositionVariancex</key><real>1e300</real>"
        "<key>gravityy</key><real>-1e300</real><key>rotationEnd</key><real>1e300</real>"
        "<key>startColorRed</key><real>-1e300</real><key>particleLifespan</key><real>1e300</real>"
        "</dict></plist>";
    e2e::writeFile(art / "Bg_Light_Dot.plist", absurd);
    e2e::writeFile(art / "Bg_YelloLight.plist", absurd);
    const std::string shot = (work / "level.png").string();
    const std::string script = road::launchToMap() + road::mapToCase1Levels() + road::openLevel(1) +
                               road::wait(2) + "shot " + shot + "\n" + road::wait(1) + "shot " +
                               shot + "\nstate\n";
    auto r = runCasefile(headless(data.path(), {"--assets", art.path().string()}), script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_NE(r.out.find("\"scene\":\"PlayArea\""), std::string::npos) << r.out;
}

// --- script lines ---

TEST(BadInput, AMalformedScriptLineStopsTheRunAndKeepsTheProgress) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"tap 1", "tap: expected 'tap X Y' (2 arguments), got 1"},
        {"wait soon", "wait: 'soon' is not a number of seconds"},
        {"wait -1", "wait: '-1' seconds is out of range"},
        {"wait 1e9", "wait: '1e9' seconds is out of range"},
        {"down one 1 2", "down: 'one' is not a touch id"},
        {"tap nan 3", "tap: 'nan' is not a coordinate"},
        {"key home", "key: unknown key 'home'"},
        {"shot frame.jpg", "shot: 'frame.jpg' is not a file name ending in .png"},
        {"fly 1 2", "unknown command 'fly'"},
        {"up 0 1 2", "up: touch 0 is not down"},
    };
    const std::string before = firstLevelCompleted();
    const long lineNumber = static_cast<long>(count(before, "\n")) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        e2e::TempDir data;
        auto r = runCasefile(headless(data.path()), before + c.line + "\nstate\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("line " + std::to_string(lineNumber) + ": " + c.message),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("\"scene\""), std::string::npos) << "the run went on: " << r.out;
        // Everything flushed before the bad line is there.
        road::Store s = storeIn(data.path());
        EXPECT_EQ(s[GameState::starKey(1, 1)], 3);
        EXPECT_EQ(s[GameState::subLevelKey(1)], 2);
        EXPECT_EQ(s[GameState::currentLevelKey(1)], 2);
    }
}

// --- the command line ---

TEST(BadInput, BadOptionsAndMissingFoldersAreRefusedAndTheStoreIsUntouched) {
    e2e::TempDir data, work;
    makeStoreWithProgress(data.path());
    const std::string stored = readFile(data / "casefile.sqlite");
    e2e::writeFile(work / "a-file", "not a folder");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = (work / "no-such-folder").string();
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-z"}, "unexpected argument '-z'"},
        {{"--assets", missing}, "'--assets': no such folder: " + missing},
        {{"--assets", (work / "a-file").string()}, "'--assets': not a folder: "},
        {{"--script", missing}, "'--script': no such file: " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args{"--headless", "--data-dir", data.path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = runCasefile(args, "wait 11\nquit\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("casefile: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: casefile"), std::string::npos) << "no usage shown";
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(readFile(data / "casefile.sqlite"), stored) << "the store was touched";
        EXPECT_TRUE(corruptFilesIn(data.path()).empty());
    }
}

// --- inputs kept from fuzzing ---

fs::path corpus(const std::string& target) {
    return fs::path(CASEFILE_TEST_FIXTURES).parent_path().parent_path() / "fuzz" / "corpus" /
           target;
}

TEST(BadInput, FuzzCorpusParticleFilesAreReadOrRefusedWithAReason) {
    engine::Engine eng;
    ASSERT_TRUE(fs::is_directory(corpus("particles"))) << corpus("particles");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus("particles"))) {
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        std::string error;
        auto def = engine::parseParticleDefinition(readFile(entry.path()), &error);
        if (!def) {
            EXPECT_FALSE(error.empty());
        } else {
            engine::ParticleSystem system(eng, *def);
            system.update(1.0f);
            EXPECT_LE(system.particles().size(), static_cast<size_t>(def->maxParticles));
        }
        // Inputs that once broke the loader or the renderer are kept under this prefix: each
        // gives a system within the limits, or is refused for its count.
        if (entry.path().filename().string().rfind("regression-", 0) == 0) {
            if (def) {
                EXPECT_LE(def->maxParticles, engine::ParticleLimits::kMostParticles);
                EXPECT_LE(def->startSize, engine::ParticleLimits::kLargestSize);
                EXPECT_LE(def->life, engine::ParticleLimits::kLongestLife);
            } else {
                EXPECT_NE(error.find("maxParticles must be"), std::string::npos) << error;
            }
        }
    }
    EXPECT_GT(files, 0);
}

TEST(BadInput, FuzzCorpusScriptLinesParseOrFailWithAMessage) {
    ASSERT_TRUE(fs::is_directory(corpus("script"))) << corpus("script");
    for (const auto& entry : fs::directory_iterator(corpus("script"))) {
        std::stringstream in(readFile(entry.path()));
        std::string line;
        while (std::getline(in, line)) {
            automation::ParsedLine p = automation::parseScriptLine(line);
            if (p.kind == automation::ParsedLine::Kind::Error) {
                EXPECT_FALSE(p.error.empty()) << entry.path() << ": " << line;
            }
        }
    }
}

TEST(BadInput, FuzzCorpusStoreFilesOpenAndKeepWhatIsSavedAfter) {
    ASSERT_TRUE(fs::is_directory(corpus("store"))) << corpus("store");
    for (const auto& entry : fs::directory_iterator(corpus("store"))) {
        SCOPED_TRACE(entry.path().filename().string());
        e2e::TempDir data;
        fs::copy_file(entry.path(), data / "casefile.sqlite");
        {
            auto store = engine::Settings::open(data / "casefile.sqlite");
            ASSERT_FALSE(store->file().empty()) << store->notice();
            store->setInt("Level3", 1);
            EXPECT_TRUE(store->flush()) << "a store the game was handed cannot save";
        }
        auto again = engine::Settings::open(data / "casefile.sqlite");
        EXPECT_TRUE(again->notice().empty()) << again->notice();
        EXPECT_EQ(again->getInt("Level3"), 1);
        // A file that could not be used is kept aside with what it held (SQLite may have
        // switched its journal mode on the way: the rows are what matters).
        for (const fs::path& aside : corruptFilesIn(data.path()))
            EXPECT_EQ(fs::file_size(aside), fs::file_size(entry.path())) << aside;
    }
}

}  // namespace
