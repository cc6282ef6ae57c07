// The soak: a careless player let loose on the whole game, in process on the headless engine.
// Random taps (on whatever is on the screen, and anywhere), drags (pieces towards their places,
// the magnifier, the map), pinches, back keys, trips to the background and long idles, across
// every screen. Seeded and reproducible: the seed is printed, CASEFILE_MONKEY_SEED sets it and
// CASEFILE_MONKEY_FRAMES lowers the frame count for a local run.
//
// It must never crash (the sanitizer build runs it too), never get stuck (every so often the
// monkey is stopped and the main menu must be reachable from wherever it is), and the same route
// walked again and again must not make memory grow.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

#include "engine/node.h"
#include "engine/screens.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"
#include "game/play/LevelContent.h"
#include "game/play/PlayArea.h"
#include "support/GameTest.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CASEFILE_MONKEY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CASEFILE_MONKEY_ASAN 1
#endif
#ifdef CASEFILE_MONKEY_ASAN
// From the AddressSanitizer run-time (its header is not installed everywhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr long kDefaultFrames = 200000;
constexpr unsigned kDefaultSeed = 1225;

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return *end || n <= 0 ? fallback : n;
}

// Bytes the program has allocated and not freed.
size_t allocatedBytes() {
#ifdef CASEFILE_MONKEY_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

size_t countNodes(const engine::Node* node) {
    size_t n = 1;
    for (const engine::Node* c : node->children())
        n += countNodes(c);
    return n;
}

bool onScreen(engine::Vec2 p) {
    return p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768;
}

engine::Vec2 centre(const engine::Node* n) {
    engine::Rect b = n->worldBoundingBox();
    return {b.midX(), b.midY()};
}

class Monkey : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        seed_ = static_cast<unsigned>(envLong("CASEFILE_MONKEY_SEED", kDefaultSeed));
        rng_.seed(seed_);
    }

    // Every case unlocked with all its levels open, so that the monkey can reach every screen;
    // then the launch as on a device.
    void launchWithProgress() {
        store().setBool("isRunMoreThanOnce", true);
        for (int n = 1; n <= GameState::kCases; ++n) {
            store().setInt(GameState::levelKey(n), 1);
            store().setInt(GameState::subLevelKey(n), 3);
            store().setInt(GameState::currentLevelKey(n), 1);
            store().setInt(GameState::defaultLevelKey(n), 1);
        }
        store().setInt("actionNo", 10);
        store().flush();
        app_.initRenderConfig(eng().renderConfig());
        app_.applicationDidFinishLaunching(eng());
        tick(1);
    }

    void tick(long frames) {
        for (long i = 0; i < frames; ++i)
            frame();
        frames_ += frames;
    }
    void seconds(float s) { tick(std::lround(s * 60)); }

    // The class of the top screen, and of a case message laid over it.
    std::string where() const {
        std::string kind = topKind();
        if (auto* s = top(); s && !s->children().empty())
            for (const engine::Node* c : s->children().front()->children())
                if (c->kind() == "Messagescreen") return kind + "+Messagescreen";
        return kind;
    }

    // The named nodes of the running screen that are shown on the screen.
    std::vector<engine::Node*> targets() const {
        std::vector<engine::Node*> out;
        std::vector<engine::Node*> todo{top()};
        while (!todo.empty()) {
            engine::Node* n = todo.back();
            todo.pop_back();
            if (!n || !n->isVisible()) continue;
            if (!n->name().empty() && onScreen(centre(n))) out.push_back(n);
            for (engine::Node* c : n->children())
                todo.push_back(c);
        }
        return out;
    }
    // All on-screen nodes of that name (parked copies of a panel are left out).
    engine::Node* shown(const std::string& name) const {
        for (engine::Node* n : targets())
            if (n->name() == name) return n;
        return nullptr;
    }

    engine::Vec2 anywhere() {
        std::uniform_real_distribution<float> x(-20, 1044), y(-20, 788);
        return {x(rng_), y(rng_)};
    }
    engine::Vec2 jitter(engine::Vec2 p) {
        std::uniform_real_distribution<float> d(-6, 6);
        return {p.x + d(rng_), p.y + d(rng_)};
    }
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // A random node, the things a player goes for (objects, pieces, markers, levels, the
    // suspects' buttons, SKIP) more often than the rest.
    engine::Node* pick(const std::vector<engine::Node*>& nodes) {
        std::vector<double> weights;
        for (const engine::Node* n : nodes) {
            const std::string& name = n->name();
            double weight = 1;
            for (const char* prefix :
                 {"caseButtons[", "levelPictures[", "arrestButtons[", "skipButton", "complete"})
                if (name.rfind(prefix, 0) == 0) weight = 10;
            // A level has many other things on the screen: its objects and pieces stand out.
            for (const char* prefix : {"objects[", "pieces["})
                if (name.rfind(prefix, 0) == 0) weight = 40;
            weights.push_back(weight);
        }
        std::discrete_distribution<size_t> which(weights.begin(), weights.end());
        return nodes[which(rng_)];
    }

    // Where a drag from this node is worth ending: a piece's own place, an object for the glass.
    std::optional<engine::Vec2> partnerOf(const engine::Node* n) {
        const std::string& name = n->name();
        if (name.rfind("pieces[", 0) == 0)
            if (auto* t = shown("pieceTargets" + name.substr(6))) return centre(t);
        if (name == "magnifier")
            if (auto* o = shown("objects[" + std::to_string(roll(10)) + "]")) return centre(o);
        return std::nullopt;
    }

    void tapAt(engine::Vec2 p) {
        down(0, p.x, p.y);
        tick(1);
        up(0, p.x, p.y);
        tick(1);
    }

    void dragBetween(engine::Vec2 from, engine::Vec2 to, int frames) {
        down(0, from.x, from.y);
        for (int i = 1; i <= frames; ++i) {
            tick(1);
            float t = static_cast<float>(i) / static_cast<float>(frames);
            move(0, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
        tick(1);
        up(0, to.x, to.y);
        tick(1);
    }

    void pinch(engine::Vec2 at, float fromGap, float toGap, int frames) {
        down(1, at.x - fromGap, at.y);
        down(2, at.x + fromGap, at.y);
        for (int i = 1; i <= frames; ++i) {
            tick(1);
            float gap = fromGap + (toGap - fromGap) * static_cast<float>(i) / frames;
            move(1, at.x - gap, at.y);
            move(2, at.x + gap, at.y);
        }
        tick(1);
        up(1, at.x - toGap, at.y);
        up(2, at.x + toGap, at.y);
        tick(1);
    }

    // One random act of the monkey.
    void act() {
        int r = roll(100);
        auto nodes = targets();
        if (r < 36 && !nodes.empty()) {
            tapAt(jitter(centre(pick(nodes))));
        } else if (r < 48) {
            tapAt(anywhere());
        } else if (r < 62) {
            engine::Vec2 from = anywhere(), to = anywhere();
            if (!nodes.empty() && roll(3) > 0) {
                engine::Node* n = pick(nodes);
                from = centre(n);
                if (auto p = partnerOf(n); p && roll(2) == 0) to = *p;
            }
            dragBetween(from, to, 1 + roll(40));
        } else if (r < 67) {
            float from = 20.0f + roll(200), to = 20.0f + roll(300);
            // A player who has zoomed into a level zooms out again before zooming further.
            if (auto* level = topLayer<PlayArea>();
                level && level->zoom.view().isZoomed() && from < to)
                std::swap(from, to);
            pinch(anywhere(), from, to, 2 + roll(30));
        } else if (r < 68) {
            back();
            tick(1);
        } else if (r < 70) {
            app_.applicationDidEnterBackground(eng());
            tick(roll(30));
            app_.applicationWillEnterForeground(eng());
            tick(1);
        } else if (r < 71) {
            // A long look away: the loading screen hands over, a level's clock runs out.
            tick(600 + roll(7800));
        } else {
            tick(1 + roll(30));
        }
        seen_.insert(where());
    }

    // Stops fooling about and goes to the main menu the way a player would: the back key,
    // SKIP on a message, the way out of a level's panel, or waiting out the loading screen.
    bool driveToMenu(std::string& trail) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            settle();
            std::string now = where();
            trail += now + " > ";
            if (now == "HelloWorld") return true;
            if (now == "New_Loading") {
                seconds(11);
            } else if (now.find("Messagescreen") != std::string::npos) {
                if (auto* skip = shown("skipButton")) tapAt(centre(skip));
                seconds(1.5f);
            } else if (now == "PlayArea") {
                back();
                seconds(1);
                if (where() == "PlayArea") {
                    // Paused, lost or complete: the back key is not heard; the panel's way out.
                    for (const char* b :
                         {"pauseLevelButton", "overLevelButton", "completeNextButton"})
                        if (auto* n = shown(b)) {
                            tapAt(centre(n));
                            break;
                        }
                    seconds(1.5f);
                }
            } else {
                back();
                seconds(1);
            }
        }
        return false;
    }

    GameApplication app_;
    unsigned seed_ = 0;
    std::mt19937 rng_;
    long frames_ = 0;
    std::set<std::string> seen_;
};

TEST_F(Monkey, RandomPlayNeverCrashesNorGetsStuck) {
    const long frames = envLong("CASEFILE_MONKEY_FRAMES", kDefaultFrames);
    std::cout << "monkey: seed " << seed_ << " (CASEFILE_MONKEY_SEED), " << frames << " frames"
              << std::endl;
    launchWithProgress();

    constexpr long kCheckEvery = 20000;
    long nextCheck = kCheckEvery;
    int checks = 0;
    while (frames_ < frames) {
        act();
        if (frames_ >= nextCheck) {
            std::string trail;
            ASSERT_TRUE(driveToMenu(trail))
                << "stuck after " << frames_ << " frames (seed " << seed_ << "): " << trail;
            ++checks;
            nextCheck = frames_ + kCheckEvery;
        }
    }
    std::string trail;
    ASSERT_TRUE(driveToMenu(trail)) << "stuck at the end (seed " << seed_ << "): " << trail;

    std::string visited;
    for (const std::string& s : seen_)
        visited += s + " ";
    std::cout << "monkey: " << frames_ << " frames, " << checks + 1
              << " returns to the main menu, peak RSS " << peakRssKb() / 1024 << " MB; visited "
              << visited << "\n";
    RecordProperty("frames", static_cast<int>(frames_));
    RecordProperty("peak_rss_kb", static_cast<int>(peakRssKb()));
    // A soak that never left the menu would prove nothing.
    for (const char* screen : {"New_Loading", "HelloWorld", "MapView", "MapView+Messagescreen",
                               "LevelScreen", "PlayArea", "PuzzleView"})
        EXPECT_TRUE(seen_.count(screen))
            << "the monkey never reached " << screen << " (seed " << seed_ << ")";
}

// One fixed route through every screen, walked again and again: after the first rounds (caches
// filled, names warned about once) neither the nodes alive nor the heap may grow.
TEST_F(Monkey, TheSameRouteWalkedAgainDoesNotGrowMemory) {
    launchWithProgress();
    seconds(11);
    ASSERT_EQ(topKind(), "HelloWorld");
    const auto* level3 = level_content::objectPositions(1, 3);
    const auto* level1 = level_content::objectPositions(1, 1);

    // The route: each step, and the screen it must lead to.
    struct Step {
        const char* what;
        std::function<void()> doIt;
        const char* expected;
    };
    const std::vector<Step> route = {
        {"Play",
         [&] {
             seconds(1), tapAt({201, 360});
         },
         "MapView"},
        {"case 1",
         [&] {
             tapAt({113, 468}), seconds(0.5f);
         },
         "MapView+Messagescreen"},
        {"SKIP",
         [&] {
             tapAt({521, 182});
         },
         "LevelScreen"},
        {"level 3",
         [&] {
             seconds(1.1f), tapAt({531, 196}), settle(), seconds(11);
         },
         "PlayArea"},
        {"every find, then Next",
         [&] {
             for (const auto& p : *level3)
                 tapAt(p);
             seconds(1.5f);
             tapAt({512, 246});
         },
         "ArrestView"},
        {"back from the arrest", [&] { back(); }, "LevelScreen"},
        {"level 1",
         [&] {
             seconds(1.1f), tapAt({300, 481}), settle(), seconds(11);
         },
         "PlayArea"},
        {"five finds open the puzzle",
         [&] {
             for (int i = 0; i < 5; ++i)
                 tapAt((*level1)[static_cast<size_t>(i)]);
             seconds(1.5f);
         },
         "PuzzleView"},
        {"back from the puzzle", [&] { back(); }, "LevelScreen"},
        {"back to the map", [&] { back(); }, "MapView"},
        {"back to the menu", [&] { back(); }, "HelloWorld"},
    };
    auto round = [&]() {
        for (const Step& s : route) {
            s.doIt();
            settle();
            if (where() != s.expected) {
                ADD_FAILURE() << s.what << " led to " << where() << ", not " << s.expected;
                return false;
            }
        }
        return true;
    };

    std::vector<size_t> nodes, bytes;
    // Containers keyed by addresses and the allocator's own caches settle over the first
    // hundred rounds or so; after that the heap must stand still.
    constexpr int kWarmRounds = 120, kRounds = 80;
    nodes.reserve(kWarmRounds + kRounds);
    bytes.reserve(kWarmRounds + kRounds);
    for (int i = 0; i < kWarmRounds + kRounds; ++i) {
        ASSERT_TRUE(round()) << "round " << i << " lost its way";
        audio().clearCalls();
        host().clear();
        size_t live = 0;
        for (engine::Screen* s : eng().screens().stack())
            live += countNodes(s);
        nodes.push_back(live);
        bytes.push_back(allocatedBytes());
    }
    std::stringstream trace;
    for (size_t i = kWarmRounds - 1; i < nodes.size(); i += 10)
        trace << "round " << i << ": " << nodes[i] << " nodes, " << bytes[i] << " bytes\n";
    std::cout << "monkey: the route walked " << nodes.size() << " times, " << frames_
              << " frames; heap " << bytes[kWarmRounds - 1] << " bytes after round " << kWarmRounds
              << ", " << bytes.back() << " after the last\n";
    for (size_t i = kWarmRounds; i < nodes.size(); ++i)
        ASSERT_EQ(nodes[i], nodes[kWarmRounds - 1]) << "round " << i << "\n" << trace.str();
    // One node kept alive per round would add far more than this over the rounds.
    const size_t most = *std::max_element(bytes.begin() + kWarmRounds, bytes.end());
    EXPECT_LE(most, bytes[kWarmRounds - 1] + 4096) << trace.str();
}

}  // namespace
