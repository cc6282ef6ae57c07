/*
 * Launches the application, sends it to the background and back, flips the sound switch, plays the
 * button actions and calls the host, then compares the results with what the store, audio and host
 * doubles recorded. The store outlives a GameApplication within a test, which is how a first and a
 * later launch are told apart. A journal of store operations checks order as well as values.
 * Actions are checked by sampling a node's scale at chosen times, and the last test uses a bare
 * GameState with no engine.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/sprite.h"
#include "game/app/Buttons.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"
#include "game/app/ScaleFactors.h"
#include "game/app/Sound.h"
#include "game/host/HostBridge.h"
#include "support/GameTest.h"

namespace {

// Adds a journal of store operations to the common fixture: the key for a write, the word "flush"
// for a flush.
class GameStateTest : public GameTest {
  protected:
    std::vector<std::string> journal;
    // Only operations after this call are journalled, so tests prepare the store first and watch
    // afterwards. Loading is expected to leave the journal empty, so the tests rely on reads not
    // being reported.
    void watchStore() {
        store().setObserver([this](const std::string& op, const std::string& key) {
            journal.push_back(op == "flush" ? "flush" : key);
        });
    }
};

TEST_F(GameStateTest, FirstLaunchSeedsEveryProgressKeyInOrderThenFlushesOnce) {
    watchStore();
    GameApplication app;
    app.applicationDidFinishLaunching(eng());

    // The expected order is the flag, then CURRENT_LEVEL and DEFAULT_LEVEL in pairs per case,
    // actionNo, all Level keys, all subLevel keys and one flush: 4 * kCases + 3 entries. Comparing
    // whole vectors makes an extra write or a second flush fail too.
    std::vector<std::string> expected = {"isRunMoreThanOnce"};
    for (int n = 1; n <= GameState::kCases; ++n) {
        expected.push_back("CURRENT_LEVEL" + std::to_string(n));
        expected.push_back("DEFAULT_LEVEL" + std::to_string(n));
    }
    expected.push_back("actionNo");
    for (int n = 1; n <= GameState::kCases; ++n)
        expected.push_back("Level" + std::to_string(n));
    for (int n = 1; n <= GameState::kCases; ++n)
        expected.push_back("subLevel" + std::to_string(n));
    expected.push_back("flush");
    EXPECT_EQ(journal, expected);

    EXPECT_TRUE(store().getBool("isRunMoreThanOnce"));
    // Only case 1 starts unlocked with a first sublevel; the level counters start at 1 for locked
    // cases too, as case 7 shows.
    EXPECT_EQ(store().getInt("Level1"), 1);
    EXPECT_EQ(store().getInt("Level2"), 0);
    EXPECT_EQ(store().getInt("subLevel1"), 1);
    EXPECT_EQ(store().getInt("subLevel" + std::to_string(GameState::kCases)), 0);
    EXPECT_EQ(store().getInt("CURRENT_LEVEL7"), 1);
    EXPECT_EQ(store().getInt("actionNo"), 1);
}

TEST_F(GameStateTest, LaterLaunchesOnlyLoadTheStoredProgress) {
    // The keys a first launch seeded, then the progress of a player in case 4.
    GameApplication first;
    // This launch leaves its flag and keys in the store that the second application will read.
    first.applicationDidFinishLaunching(eng());
    for (int n = 1; n <= 3; ++n) {
        store().setInt("Level" + std::to_string(n), 1);
        store().setInt("subLevel" + std::to_string(n), 4);
        store().setInt("CURRENT_LEVEL" + std::to_string(n), 4);
        store().setInt("DEFAULT_LEVEL" + std::to_string(n), 4);
        for (int level = 1; level <= 3; ++level)
            store().setInt("CASE" + std::to_string(n) + "_" + std::to_string(level), 2);
    }
    store().setInt("Level4", 1);
    store().setInt("subLevel4", 3);
    store().setInt("CURRENT_LEVEL4", 2);
    store().setInt("DEFAULT_LEVEL4", 2);
    store().setInt("CASE4_1", 1);
    store().setInt("actionNo", 4);
    store().flush();
    // Watching starts after the preparation is flushed, so whatever is journalled comes from the
    // second launch.
    watchStore();

    GameApplication app;
    app.applicationDidFinishLaunching(eng());

    EXPECT_TRUE(journal.empty());
    ASSERT_NE(app.game(), nullptr);
    const GameState& launched = app.game()->state();
    EXPECT_EQ(launched.Level(4), 1);
    EXPECT_EQ(launched.subLevel(4), 3);
    EXPECT_EQ(launched.CURRENT_LEVEL(4), 2);
    EXPECT_EQ(launched.DEFAULT_LEVEL(4), 2);
    EXPECT_EQ(launched.Level(5), 0);
    EXPECT_EQ(launched.subLevel(5), 0);
    // "actionNo" is left to the case map.
    EXPECT_EQ(launched.actionNo, 1);
}

// An older build stored a completion in two flushes; stopped between them it left
// CURRENT_LEVEL one behind DEFAULT_LEVEL, hiding that level's stars for good.
TEST_F(GameStateTest, LaunchMendsACurrentLevelLeftBehindItsDefaultLevel) {
    // The expected value is the larger of the two: 1 and 4 give 4, while 4 and 3 stay at 4.
    // DEFAULT_LEVEL itself is never changed.
    const struct {
        int current, defaultLevel, currentAfter;
    } cases[] = {{1, 2, 2}, {3, 4, 4}, {1, 4, 4}, {2, 2, 2}, {4, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("CURRENT " + std::to_string(c.current) + ", DEFAULT " +
                     std::to_string(c.defaultLevel));
        store().setBool("isRunMoreThanOnce", true);
        store().setInt("CURRENT_LEVEL3", c.current);
        store().setInt("DEFAULT_LEVEL3", c.defaultLevel);
        store().flush();
        // The journal belongs to the fixture and would otherwise carry entries over from the row
        // before.
        journal.clear();
        watchStore();
        state().loadProgressKeys(store());
        EXPECT_EQ(state().CURRENT_LEVEL(3), c.currentAfter);
        EXPECT_EQ(state().DEFAULT_LEVEL(3), c.defaultLevel);
        EXPECT_EQ(store().getInt("CURRENT_LEVEL3"), c.currentAfter);
        const std::vector<std::string> mended = {"CURRENT_LEVEL3", "flush"};
        // A mended row writes the one key and flushes once; a row that was already right must not
        // touch the store.
        EXPECT_EQ(journal, c.current != c.currentAfter ? mended : std::vector<std::string>());
        // Without this the next row's own preparation would still be reported to the observer.
        store().setObserver(nullptr);
    }
}

TEST_F(GameStateTest, LaunchRunsTheLoadingScreenFirstWithTheRenderSetUp) {
    GameApplication app;
    // The render configuration is set up before launching, as the checks on the resolution and
    // scale factors below depend on it.
    app.initRenderConfig(eng().renderConfig());
    EXPECT_TRUE(app.applicationDidFinishLaunching(eng()));
    frame();
    EXPECT_EQ(topKind(), "New_Loading");
    const auto& c = eng().renderConfig();
    EXPECT_EQ(c.designResolution, engine::Size(1024, 768));
    auto f = conventions::scaleFactors(eng());
    // 1024 x 768 is the size the layouts are written for, so both factors are 1.
    EXPECT_EQ(f.scaleFactorX, 1.0f);
    EXPECT_EQ(f.scaleFactorY, 1.0f);
}

TEST_F(GameStateTest, BackgroundStopsTimeAndMusicAndTheForegroundResumesThem) {
    GameApplication app;
    app.applicationDidFinishLaunching(eng());
    frame();
    double before = eng().time();
    app.applicationDidEnterBackground(eng());
    EXPECT_TRUE(eng().isLoopPaused());
    EXPECT_EQ(audio().count("pauseMusic"), 1);
    // Five seconds are offered to a paused loop; the engine's clock must not take any of them.
    advance(5);
    EXPECT_EQ(eng().time(), before);
    // Switched off while in the background: the music is still told to resume, and the switch must
    // not be turned back on by that.
    app.game()->state().MUSIC = 0;
    app.applicationWillEnterForeground(eng());
    EXPECT_FALSE(eng().isLoopPaused());
    EXPECT_EQ(audio().count("resumeMusic"), 1);
    EXPECT_EQ(app.game()->state().MUSIC, 0);  // the switch keeps its value
}

TEST_F(GameStateTest, SoundSwitchRoundTrip) {
    EXPECT_EQ(conventions::soundPicture(state()), "Panal_Sound_On.png");
    // flipSound returns the picture for the new state, so a button can show the result directly.
    // The volume follows the switch.
    EXPECT_EQ(conventions::flipSound(game()), "Panal_Sound_Off.png");
    EXPECT_EQ(state().MUSIC, 0);
    EXPECT_EQ(audio().musicVolume(), 0.0f);
    conventions::tapSound(game());
    EXPECT_EQ(audio().effectCount(), 0);  // silent while off
    EXPECT_EQ(conventions::flipSound(game()), "Panal_Sound_On.png");
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(audio().musicVolume(), 1.0f);
    conventions::tapSound(game());
    // Exactly one, since the tap made while the sound was off left nothing behind.
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
}

TEST_F(GameStateTest, BackgroundMusicRestartsWhateverTheSwitch) {
    state().MUSIC = 0;
    conventions::startBackgroundMusic(eng());
    EXPECT_EQ(audio().music(), "the_last_crusade.mp3");
    EXPECT_TRUE(audio().musicPlaying());
    // Guards the two indexed reads below: the old music is stopped first, then the new one starts
    // looping.
    ASSERT_GE(audio().calls().size(), 2u);
    EXPECT_EQ(audio().calls()[0].op, "stopMusic");
    EXPECT_TRUE(audio().calls()[1].loop);
}

// Scale of a node running an action, sampled after whole frames.
struct ScaleSample {
    float at;
    float sx, sy;
};

class ConventionsActions : public GameTest {
  protected:
    engine::Sprite* node = nullptr;
    // The resting scale is set before the action runs, so the action starts from it. The node
    // pointer stays usable because the screen that holds the node is handed to run().
    void start(engine::ActionPtr action, float restX, float restY) {
        auto screen = engine::Screen::create(eng());
        node = screen->addChild(engine::Sprite::create(eng(), "More_Btn.png"));
        node->setScale(restX, restY);
        node->runAction(std::move(action));
        run(std::move(screen));  // one frame: the action has begun
    }
    void expectSamples(const std::vector<ScaleSample>& samples) {
        // start() has already run one frame, so the clock begins there and not at zero.
        float now = kFrame;
        for (auto& s : samples) {
            // Advances by the difference to the previous sample, so samples must be listed in
            // ascending time.
            advance(s.at - now);
            now = s.at;
            SCOPED_TRACE("t = " + std::to_string(s.at));
            EXPECT_NEAR(node->scaleX(), s.sx, 1e-4);
            EXPECT_NEAR(node->scaleY(), s.sy, 1e-4);
        }
    }
};

TEST_F(ConventionsActions, MoreButtonWobblesAfterASecondAndRepeats) {
    float rest = conventions::moreButtonScale(1, 1);
    EXPECT_FLOAT_EQ(rest, 1.3f);
    // One pass lasts 1.6 seconds: a wait of 1 second, then changes in steps of 0.1. The later
    // samples are the same points one pass on, as 2.55 is 1.6 + 0.95, and 3.2 is the end of the
    // second pass.
    start(conventions::moreWobble(1, 1), rest, rest);
    expectSamples({
        {0.95f, 1.3f, 1.3f},  // still waiting
        {1.1f, 1.3f, 1.5f},
        {1.2f, 1.5f, 1.3f},
        {1.3f, 1.3f, 1.5f},
        {1.4f, 1.3f, 1.5f},
        {1.5f, 1.0f, 1.0f},
        {1.6f, 1.3f, 1.3f},
        {2.55f, 1.3f, 1.3f},  // second pass waits again
        {2.7f, 1.3f, 1.5f},
        {3.2f, 1.3f, 1.3f},
    });
}

TEST_F(ConventionsActions, PressFeedbackScalesUpAndBack) {
    // Up to 1.1 in 0.1 seconds, then back in 0.2, so it is at rest again at 0.3.
    start(conventions::pressFeedback(1, 1, 1.1f, 0.1f, 0.2f), 1, 1);
    expectSamples({{0.1f, 1.1f, 1.1f}, {0.3f, 1.0f, 1.0f}});
}

TEST_F(ConventionsActions, PressFeedbackWithADelayOfZero) {
    // With a delay of 0 the growth starts at once: halfway through its 0.2 seconds the scale is
    // 1.05, and the return ends at 0.4.
    start(conventions::pressFeedback(1, 1, 1.1f, 0.2f, 0.2f, 0), 1, 1);
    expectSamples({{0.1f, 1.05f, 1.05f}, {0.2f, 1.1f, 1.1f}, {0.4f, 1.0f, 1.0f}});
}

TEST_F(GameStateTest, HostBridgeCallsReachTheHostAndMissingMethodsDoNothing) {
    HostBridge::openURL(eng(), "moreshow");
    HostBridge::ExitByBackKey(eng());
    HostBridge::Share(eng(), "a", "b", "c", "d", "e");
    ASSERT_EQ(host().calls().size(), 3u);
    EXPECT_EQ(host().calls()[0].method, "openURL");
    EXPECT_EQ(host().calls()[0].args, std::vector<std::string>{"moreshow"});
    // All five arguments of Share arrive, and the calls are recorded in the order they were made.
    EXPECT_EQ(host().calls()[2].args.size(), 5u);

    eng().host().clear();  // a host without any of the methods
    // The recorded calls are emptied as well, so the final check sees only what happens after the
    // methods are gone.
    host().clear();
    HostBridge::openURL(eng(), "moreshow");
    HostBridge::showBanner(eng());
    HostBridge::hideBanner(eng());
    EXPECT_TRUE(host().calls().empty());
}

TEST(GameStateKeys, KeyNamesAndIndexedAccess) {
    EXPECT_EQ(GameState::starKey(3, 2), "CASE3_2");
    EXPECT_EQ(GameState::subLevelKey(10), "subLevel10");
    GameState state;
    EXPECT_EQ(state.Is_Hint, 1569325056);
    EXPECT_EQ(state.CURRENT_LEVEL(10), 1);
    // The accessor returns a reference, so assigning through it changes the stored value.
    state.CURRENT_LEVEL(10) = 4;
    EXPECT_EQ(state.CURRENT_LEVEL(10), 4);
    // Out of range: a scratch value that starts at 0 every time and reaches no case.
    for (int n : {0, -1, GameState::kCases + 1}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(state.Level(n), 0);
        // Writing past the range must be harmless: the next access reads 0 again instead of 5.
        state.Level(n) = 5;
        EXPECT_EQ(state.Level(n), 0);
    }
    // The cases at both ends of the range keep their starting values after those writes.
    EXPECT_EQ(state.Level(1), 1);
    EXPECT_EQ(state.Level(GameState::kCases), 0);
    // What the state printer lists: every value by its name, the cases in order.
    const auto values = state.integerGlobals();
    // Eight single values come first, then four groups of kCases entries each.
    ASSERT_EQ(values.size(), 8u + 4u * GameState::kCases);
    EXPECT_EQ(values[8].first, "Level1");
    EXPECT_EQ(values[7 + GameState::kCases].first, "Level" + std::to_string(GameState::kCases));
    EXPECT_EQ(values.back().first, "DEFAULT_LEVEL" + std::to_string(GameState::kCases));
    // The third group starts at 8 + 2 * kCases, and offset 9 in it is case 10, which was set to 4
    // above.
    EXPECT_EQ(values[8 + 2 * GameState::kCases + 9],
              (std::pair<std::string, int32_t>{"CURRENT_LEVEL10", 4}));
}

}  // namespace
