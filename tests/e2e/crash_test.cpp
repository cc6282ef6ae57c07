// Crash safety of the progress store: the program, completing levels and closing cases, is
// killed with SIGKILL at random moments. After every kill the store must open cleanly (no file
// moved aside as corrupt) and hold exactly what it held after one of the flushes of an
// uninterrupted run (or nothing, before the first one): never half a flush, never a mix.
// Seeded: CASEFILE_CRASH_SEED picks the kill moments, CASEFILE_CRASH_RUNS how many kills.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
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
// of every kind. The road is cut into stages (each begins at one of its comments); the program
// prints a line (its state) as it reaches each, so that a kill can be aimed inside a stage the
// program has reached, at whatever pace the machine runs it.
std::string crashScript() {
    const std::string road = road::launchToMap() + road::mapToCase1Levels() + road::playCase(1) +
                             road::mapToCase2Levels() + road::playCase(2) +
                             road::mapToCase1Levels() + road::playCase(1) + "quit\n";
    std::string marked = "state\n";
    std::istringstream in(road);
    for (std::string line; std::getline(in, line);)
        marked += (line.rfind('#', 0) == 0 ? "state\n" : "") + line + "\n";
    return marked;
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

using Clock = std::chrono::steady_clock;

// The program running the script, its standard output on a pipe.
class Program {
  public:
    Program(const fs::path& script, const fs::path& dataDir) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            int in = open(script.c_str(), O_RDONLY);
            int null = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(out[1], 1);
            dup2(null, 2);
            close(out[0]);
            close(out[1]);
            execl(CASEFILE_BINARY, CASEFILE_BINARY, "--headless", "--script", "-", "--data-dir",
                  dataDir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        if (out_ >= 0) close(out_);
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Clock::time_point started = Clock::now();

    // Reads its output until it has printed `count` lines in all; false when its output ends
    // first (it has ended) or nothing comes for a long time.
    bool awaitLines(size_t count) {
        while (lines_ < count) {
            pollfd p{out_, POLLIN, 0};
            if (out_ < 0 || poll(&p, 1, 120000) <= 0) return false;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') continue;
                ++lines_;
                lineTimes_.push_back(Clock::now() - started);
            }
        }
        return true;
    }
    // How long after the start each line came.
    const std::vector<Clock::duration>& lineTimes() const { return lineTimes_; }

    void killNow() {
        if (pid_ > 0 && !ended_) kill(pid_, SIGKILL);
    }
    // Waits for its end; the exit status (-1 when it did not exit normally).
    int wait() {
        int raw = 0;
        if (pid_ <= 0 || waitpid(pid_, &raw, 0) != pid_) return -1;
        ended_ = true;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool ended_ = false;
    size_t lines_ = 0;
    std::vector<Clock::duration> lineTimes_;
};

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

    // Uninterrupted, the program ends with the last flush. Its pace through the stages tells
    // how long each stage takes: a kill is aimed at a random moment of a random stage.
    std::vector<Clock::duration> stageStarts{Clock::duration::zero()};
    {
        Program whole(script, work / "whole");
        whole.awaitLines(std::numeric_limits<size_t>::max());
        ASSERT_EQ(whole.wait(), 0);
        stageStarts.insert(stageStarts.end(), whole.lineTimes().begin(), whole.lineTimes().end());
        stageStarts.push_back(Clock::now() - whole.started);  // the end
    }
    {
        auto whole = engine::Settings::open(work / "whole" / "casefile.sqlite");
        ASSERT_EQ(storeOf(*whole), flushes.back()) << "the program and the reference disagree";
    }
    const size_t stages = stageStarts.size() - 1;
    ASSERT_GT(stages, 12u) << "the program printed no line at the stages";

    const unsigned seed = envNumber("CASEFILE_CRASH_SEED", 20261223);
    const unsigned runs = envNumber("CASEFILE_CRASH_RUNS", 100);
    std::cout << "crash: seed " << seed << " (CASEFILE_CRASH_SEED), " << runs << " kills in "
              << stages << " stages" << std::endl;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> whichStage(0, stages - 1);
    std::uniform_real_distribution<double> share(0.0, 1.0);

    unsigned survived = 0, midRun = 0;
    for (unsigned run = 0; run < runs; ++run) {
        SCOPED_TRACE("kill " + std::to_string(run) + " of seed " + std::to_string(seed));
        const fs::path dir = work / ("kill" + std::to_string(run));
        const size_t stage = whichStage(rng);
        const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
            stageStarts[stage + 1] - stageStarts[stage]);
        const auto delay = std::chrono::microseconds(
            static_cast<long long>(share(rng) * static_cast<double>(length.count())));
        {
            Program program(script, dir);
            // Stage 0 is the launch, up to the first line. A program that has ended before the
            // moment comes is killed after its end, which changes nothing.
            program.awaitLines(stage);
            std::this_thread::sleep_for(delay);
            program.killNow();
            program.wait();
        }

        if (fs::exists(dir)) {
            ASSERT_FALSE(hasCorruptFile(dir)) << "a store was moved aside after a kill";
            Store killed;
            {
                auto settings = engine::Settings::open(dir / "casefile.sqlite");
                ASSERT_TRUE(settings->notice().empty()) << settings->notice();
                killed = storeOf(*settings);
            }
            auto at = std::find(flushes.begin(), flushes.end(), killed);
            ASSERT_NE(at, flushes.end()) << "after a kill in stage " << stage << ", "
                                         << delay.count() << " us into it, the store holds "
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
    EXPECT_GT(midRun, runs / 2);
}

}  // namespace
