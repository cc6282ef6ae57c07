// Crash safety of the progress store: the program, completing levels and closing cases, is
// killed with SIGKILL at random moments. After every kill the store must open cleanly (no file
// moved aside as corrupt) and hold exactly what it held after one of the flushes of an
// uninterrupted run (or nothing, before the first one): never half a flush, never a mix.
// Seeded: CASEFILE_CRASH_SEED picks the kill moments, CASEFILE_CRASH_RUNS how many kills.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "automation/host_actions.h"
#include "automation/script.h"
#include "desktop/program.h"
#include "e2e/road_driver.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"

namespace fs = std::filesystem;

namespace {

using road::Store;

Store storeOf(const engine::Settings& settings) {
    Store s;
    for (const auto& [key, value] : settings.entries())
        s[key] = value.value;
    return s;
}

unsigned envNumber(const char* name, unsigned fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    unsigned long n = std::strtoul(v, &end, 10);
    return *end ? fallback : static_cast<unsigned>(n);
}

// From a fresh store: case 1, case 2, then case 1 again, every level completed (one flush
// each) and each case closed (one flush of its keys), so that kills land near flushes
// of every kind.
std::string crashScript() {
    return road::launchToMap() + road::mapToCase1Levels() + road::playCase(1) +
           road::mapToCase2Levels() + road::playCase(2) + road::mapToCase1Levels() +
           road::playCase(1) + "quit\n";
}

// The same script run in this process on the same code, noting the store at every flush.
std::vector<Store> flushesOf(const std::string& script, const fs::path& dataDir) {
    std::vector<Store> flushes{Store{}};  // before the first flush: nothing
    {
        auto eng = std::make_unique<engine::Engine>();
        std::stringstream err;
        desktop::Options options;
        if (!desktop::setUpEngine(*eng, options, dataDir, fs::path(CASEFILE_BINARY).parent_path(),
                                  err)) {
            ADD_FAILURE() << err.str();
            return flushes;
        }
        engine::Settings& settings = eng->settings();
        settings.setObserver([&](const std::string& op, const std::string&) {
            if (op == "flush") flushes.push_back(storeOf(settings));
        });
        eng->setAudio(std::make_unique<engine::RecordingAudio>());
        automation::registerLoggingHost(eng->host(), [](const std::string&) {});
        GameApplication app;
        app.initRenderConfig(eng->renderConfig());
        app.applicationDidFinishLaunching(*eng);
        eng->step(0);
        std::stringstream in(script), out;
        automation::ScriptRunner runner(*app.game(), app, out, 1.0f / 60.0f);
        EXPECT_EQ(runner.run(in, err), 0) << err.str();
    }
    // A flush that wrote nothing new is the same moment as the one before it.
    flushes.erase(std::unique(flushes.begin(), flushes.end()), flushes.end());
    return flushes;
}

// Starts the program on the script; returns its process id.
pid_t start(const fs::path& script, const fs::path& dataDir) {
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(script.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        execl(CASEFILE_BINARY, CASEFILE_BINARY, "--headless", "--script", "-", "--data-dir",
              dataDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Runs the program to its end; the exit status (-1 when it did not exit normally).
int runToEnd(const fs::path& script, const fs::path& dataDir) {
    int raw = 0;
    waitpid(start(script, dataDir), &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

bool hasCorruptFile(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}

TEST(CrashSafety, KilledAtRandomTheStoreHoldsOneWholeFlush) {
    e2e::TempDir work;
    const fs::path script = work / "road.txt";
    e2e::writeFile(script, crashScript());

    const std::vector<Store> flushes = flushesOf(crashScript(), work / "reference");
    // The seeding, nine level completions and three case closings: one flush each.
    ASSERT_GT(flushes.size(), 12u) << "the script did not complete levels and close cases";

    // Uninterrupted, the program ends with the last flush, and tells how long a run takes.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(runToEnd(script, work / "whole"), 0);
    const auto runTime = std::chrono::steady_clock::now() - t0;
    {
        auto whole = engine::Settings::open(work / "whole" / "casefile.sqlite");
        ASSERT_EQ(storeOf(*whole), flushes.back()) << "the program and the reference disagree";
    }

    const unsigned seed = envNumber("CASEFILE_CRASH_SEED", 20261223);
    const unsigned runs = envNumber("CASEFILE_CRASH_RUNS", 100);
    std::cout << "crash: seed " << seed << " (CASEFILE_CRASH_SEED), " << runs << " kills"
              << std::endl;
    std::mt19937 rng(seed);
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(runTime) * 11 / 10;
    std::uniform_int_distribution<long long> when(0, std::max<long long>(longest.count(), 1000));

    unsigned survived = 0, midRun = 0;
    for (unsigned run = 0; run < runs; ++run) {
        SCOPED_TRACE("kill " + std::to_string(run) + " of seed " + std::to_string(seed));
        const fs::path dir = work / ("kill" + std::to_string(run));
        const long long delay = when(rng);
        pid_t pid = start(script, dir);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        if (fs::exists(dir)) {
            ASSERT_FALSE(hasCorruptFile(dir)) << "a store was moved aside after a kill";
            Store killed;
            {
                auto settings = engine::Settings::open(dir / "casefile.sqlite");
                ASSERT_TRUE(settings->notice().empty()) << settings->notice();
                killed = storeOf(*settings);
            }
            auto at = std::find(flushes.begin(), flushes.end(), killed);
            ASSERT_NE(at, flushes.end()) << "after a kill at " << delay << " us the store holds "
                                         << road::describe(killed) << ", which no flush ever wrote";
            if (at != flushes.begin() && at + 1 != flushes.end()) ++midRun;

            // And the game starts on it, with everything kept.
            auto r = e2e::runCasefile({"--headless", "--script", "-", "--data-dir", dir.string()},
                                      "wait 11\nstate\n");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("\"scene\":\"HelloWorld\""), std::string::npos) << r.out;
            EXPECT_FALSE(hasCorruptFile(dir));
            auto after = engine::Settings::open(dir / "casefile.sqlite");
            Store reopened = storeOf(*after);
            if (killed.empty())
                EXPECT_EQ(reopened, flushes[1]) << "a fresh store is seeded on launch";
            else
                EXPECT_EQ(reopened, killed) << "the launch after the kill changed the store";
        }
        ++survived;
        fs::remove_all(dir);
    }
    std::cout << "crash: " << survived << " kills survived, " << midRun
              << " of them between the first and the last of " << flushes.size() - 1
              << " flushes\n";
    RecordProperty("kills_survived", static_cast<int>(survived));
    RecordProperty("kills_mid_run", static_cast<int>(midRun));
    // The kill moments must actually fall inside the run for this test to mean anything.
    // (A loose bound: on a loaded machine the runs vary in length.)
    EXPECT_GT(midRun, runs / 20);
}

}  // namespace
