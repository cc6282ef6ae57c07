// The level screen over time: hint recharge, the clock and game over, the level-complete panel
// with its stars and stored progress, and the pause panel with the level's buttons.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/particles.h"
#include "play_fixture.h"

namespace {

using engine::Vec2;

class PlayTimeTest : public PlayTest {
  protected:
    // Steps frames until `seconds` of game time have passed since the level was built.
    void until(double seconds) {
        // The target is a reading of the engine's clock and not a span, so a test that opens
        // another level later adds eng().time() to it. The 1e-6 absorbs rounding in the summed
        // frame steps, which could otherwise cost one frame too many.
        while (eng().time() < seconds - 1e-6)
            frame();
    }
    std::vector<engine::Node*> hintEffects() const {
        std::vector<engine::Node*> out;
        for (auto* child : play()->children())
            if (child->pictureName() == "Hint.plist") out.push_back(child);
        return out;
    }
    // Pause, game over and completion are expected to switch off all six of these menus together,
    // and resuming from a pause to switch them all on again.
    std::vector<engine::Menu*> hudMenus() const {
        PlayArea* pa = play();
        return {pa->panels.pauseMenu, pa->hint.hintMenu,   pa->panels.soundMenu,
                pa->panels.backMenu,  pa->panels.homeMenu, pa->panels.mapMenu};
    }
    int visibleStars() const {
        int n = 0;
        for (auto* s : play()->completion.stars)
            if (s && s->isVisible()) ++n;
        return n;
    }
    // Completes the level with the given time left on the clock.
    void completeWith(PlayArea* pa, int minutes, int seconds) {
        // The tick is stopped first so that the clock cannot move off the time set below.
        // Completion is then called directly, without the ten finds or the one-second delay, which
        // is why such a test sees a score of 0 and the stored result at once.
        pa->unschedule("Show_is_time");
        pa->clock.timeMinutes = minutes;
        pa->clock.timeSeconds = seconds;
        pa->completion.is_LevelComplite(0);
    }
    std::map<std::string, int> storeValues() {
        std::map<std::string, int> out;
        for (const auto& [key, value] : store().entries())
            out[key] = value.value;
        return out;
    }
};

// --- hints ---

TEST_F(PlayTimeTest, HintChargesForTwentySecondsThenMarksTheLowestUnfoundObject) {
    PlayArea* pa = open(2, 3);
    findAll({0, 1});
    const int hintsBefore = state().Is_Hint;

    until(19.8);
    // A press before the timer is full gives no hint and leaves the charge alone, as the timer
    // still reaches 100 on schedule below.
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 0);
    EXPECT_LT(pa->hint.hintTimer->percentage(), 100);
    EXPECT_TRUE(hintEffects().empty());

    until(20.3);
    // Steps of 0.5 need 200 of them to reach 100, one in 0.1 s over the twenty seconds. 0.5 has an
    // exact binary form, so the sum carries no rounding error and an exact comparison works.
    EXPECT_EQ(pa->hint.hintTimer->percentage(), 100.0f) << "0.5 steps reach 100 exactly";
    EXPECT_FALSE(pa->isScheduled("Show_Hint_Time"));
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 1);
    EXPECT_EQ(state().Is_Hint, hintsBefore - 1);
    EXPECT_EQ(pa->hint.hintTimer->percentage(), 0);
    auto effects = hintEffects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->position(), pa->finding.objects[2]->position());
    EXPECT_EQ(effects[0]->localZOrder(), 5);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 0) << "the hint button has no tap sound";

    // The next hint is 20 s away again.
    advance(19.5f);
    // Refused at 19.5 s after the last hint, the press is accepted at 19.5 + 0.6 = 20.1 s, so the
    // refused one did not restart the charge.
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 1);
    advance(0.6f);
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 2);
}

TEST_F(PlayTimeTest, HintInLevel2MarksTheInvisibleObjectsPlace) {
    PlayArea* pa = open(4, 2);
    until(20.2);
    tapOn(pa->hint.hintButton);
    auto effects = hintEffects();
    ASSERT_EQ(effects.size(), 1u);
    // Nothing has been found yet, so the hint marks object 0, the lowest, at its own place
    // although it cannot be seen there.
    EXPECT_EQ(effects[0]->position(), Vec2(213, 634));
}

TEST_F(PlayTimeTest, WithNoHintsLeftAPressEmptiesTheTimerForGood) {
    PlayArea* pa = open(3, 3);
    state().Is_Hint = 0;
    until(10.05);
    EXPECT_GT(pa->hint.hintTimer->percentage(), 40);
    // Unlike an early press with hints left, this one throws the charge away: about 50 after 10 s
    // drops to 0. The 25 s that follow are longer than a full charge and still leave it at 0, so
    // charging has stopped as well.
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(pa->hint.hintTimer->percentage(), 0);
    advance(25);
    EXPECT_EQ(pa->hint.hintTimer->percentage(), 0);
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 0);
    EXPECT_TRUE(hintEffects().empty());
}

TEST_F(PlayTimeTest, SoundOffSilencesTheHint) {
    PlayArea* pa = open(3, 1);
    tapOn(pa->panels.soundButton);
    until(20.5);
    tapOn(pa->hint.hintButton);
    EXPECT_EQ(audio().effectCount("Hints.mp3"), 0);
    EXPECT_EQ(hintEffects().size(), 1u) << "the hint is still given";
}

// --- clock and game over ---

TEST_F(PlayTimeTest, ClockCountsDownFromTwoMinutesOnceASecond) {
    PlayArea* pa = open(1, 1);
    // Two minutes are held as 1 and 60, not 2 and 0. After 59 ticks the fields read 1 and 1; the
    // next tick turns them into 0 and 60, which the label shows as 01:00. Before the first tick
    // the label still has its starting text, 00:00.
    const struct {
        double at;
        const char* label;
        int minutes, seconds;
    } checks[] = {
        {0.9, "00:00", 1, 60},  {1.1, "01:59", 1, 59},  {59.1, "01:01", 1, 1},
        {60.1, "01:00", 0, 60}, {61.1, "00:59", 0, 59}, {119.1, "00:01", 0, 1},
        {120.1, "00:00", 0, 0},
    };
    // The rows must stay in rising order of time, because until() returns at once for a moment
    // already past and the wrong second would be checked.
    for (const auto& c : checks) {
        until(c.at);
        SCOPED_TRACE(c.at);
        EXPECT_EQ(pa->clock.timeLabel->text(), c.label);
        EXPECT_EQ(pa->clock.timeMinutes, c.minutes);
        EXPECT_EQ(pa->clock.timeSeconds, c.seconds);
    }
}

TEST_F(PlayTimeTest, RunningOutShowsGameOverHalfASecondLaterAndStoresNothing) {
    state().seedProgressKeys(store());
    state().loadProgressKeys(store());
    // The whole store is copied after seeding, so an equal copy later shows that running out of
    // time neither wrote nor removed a key. With an empty store a lost key would go unnoticed.
    const auto before = storeValues();
    PlayArea* pa = open(1, 2);
    tapObject(0);

    // The clock reads 00:00 from 120 s on, the tick at 121 s finds it already at zero, and the
    // panel follows half a second later at 121.5 s. The two checks lie 0.1 s to either side of
    // that.
    until(121.4);
    EXPECT_EQ(pa->clock.gameOverTitle, nullptr);
    EXPECT_FALSE(pa->isPaused());
    until(121.6);
    ASSERT_NE(pa->clock.gameOverTitle, nullptr);
    EXPECT_EQ(pa->clock.gameOverTitle->parent(), pa->panels.panelBackground);
    EXPECT_TRUE(pa->isPaused());
    for (auto* m : hudMenus())
        EXPECT_FALSE(m->isEnabled());
    EXPECT_EQ(audio().effectCount("gameover1.mp3"), 1);
    EXPECT_EQ(storeValues(), before);
    EXPECT_EQ(state().CURRENT_LEVEL(1), 1);
    EXPECT_EQ(state().subLevel(1), 1);

    // The label pulses under the panel; the back key does nothing there.
    advance(1);
    EXPECT_GT(pa->clock.timeLabel->numberOfRunningActions(), 0);
    back();
    settle();
    EXPECT_EQ(play(), pa);
    EXPECT_EQ(audio().effectCount("gameover1.mp3"), 1);
}

// The tenth object found just before the clock runs out, and just after (in the half second
// before the game-over panel): every object was found, so the level is complete.
class LastMomentTest : public PlayTimeTest, public ::testing::WithParamInterface<double> {};

TEST_P(LastMomentTest, AllObjectsFoundNeverEndsInGameOver) {
    PlayArea* pa = open(2, 3);
    findAll(inOrder(0, 8));
    // 120.8 s lies before the tick at 121 s that finds the clock at zero; 121.2 s lies between it
    // and the panel due at 121.5 s. In both cases the completion is due a second after the find,
    // later than that panel, so the tenth find itself has to hold off the game over.
    until(GetParam());
    tapObject(9);
    ASSERT_EQ(pa->finding.foundCount, 10);
    advance(2);
    EXPECT_EQ(pa->clock.gameOverTitle, nullptr);
    EXPECT_EQ(audio().effectCount("gameover1.mp3"), 0);
    ASSERT_NE(pa->completion.levelCompleteTitle, nullptr);
    EXPECT_EQ(store().getInt("CASE2_3"), 1);
    EXPECT_EQ(state().subLevel(2), 1);
}

INSTANTIATE_TEST_SUITE_P(NearTimeOut, LastMomentTest, ::testing::Values(120.8, 121.2));

TEST_F(PlayTimeTest, GameOverButtonsReplayTheLevelOrGoToTheLevelSelection) {
    struct Case {
        // A pointer to member lets the table name a button before a level exists; it is applied to
        // the clock of the level opened in that round. The prefix play:: still names the scope of
        // Clock although the fixture has a method play(), since lookup before :: ignores
        // functions.
        engine::MenuButton* play::Clock::*button;
        const char* kind;
    };
    for (const Case c : {Case{&play::Clock::overReplayButton, "PlayArea"},
                         Case{&play::Clock::overLevelButton, "LevelScreen"}}) {
        PlayArea* pa = open(6, 3);
        tapObject(0);
        // Counted from the present reading, since by the second round the engine's clock has
        // already passed the first round's 122 s.
        until(eng().time() + 122);
        ASSERT_NE(pa->clock.*c.button, nullptr);
        audio().clearCalls();
        tapOn(pa->clock.*c.button);
        EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
        frame();
        EXPECT_EQ(topKind(), c.kind);
        if (std::string(c.kind) == "PlayArea") {
            EXPECT_NE(play(), pa);
            EXPECT_EQ(play()->clock.timeLabel->text(), "00:00");
            EXPECT_EQ(play()->finding.scoreLabel->text(), "00 /100");
            EXPECT_EQ(play()->finding.foundCount, 0);
        }
    }
}

// --- level complete ---

struct StarCase {
    int minutes, seconds;
    int stars;
};

void PrintTo(const StarCase& v, std::ostream* os) {
    *os << v.minutes << ":" << v.seconds << " left";
}

class StarTest : public PlayTimeTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarTest, StarsFollowTheTimeLeftAndAreAlwaysRecorded) {
    const StarCase s = GetParam();
    PlayArea* pa = open(3, 2);
    completeWith(pa, s.minutes, s.seconds);
    // Checked before any time passes: the record is stored by the completion call itself and does
    // not wait for the stars to land, so leaving during their animation does not lose it.
    EXPECT_EQ(store().getInt("CASE3_2"), s.stars);
    advance(2.5f);
    EXPECT_EQ(visibleStars(), s.stars);
    for (int k = 0; k < s.stars; ++k)
        EXPECT_FLOAT_EQ(pa->completion.stars[k]->scaleX(), 1);
}

// Three stars need at least 1:41 on the clock, two need 1:01 to 1:40, and once the minute field is
// 0 there is one star, even at 0:00. The clock writes 2:00 as 1:60 and 1:00 as 0:60, so exactly
// one minute left earns one star, not two.
INSTANTIATE_TEST_SUITE_P(
    TimeLeft, StarTest,
    ::testing::Values(StarCase{1, 60, 3}, StarCase{1, 45, 3}, StarCase{1, 41, 3},
                      StarCase{1, 40, 2}, StarCase{1, 20, 2}, StarCase{1, 1, 2}, StarCase{0, 60, 1},
                      StarCase{0, 30, 1}, StarCase{0, 10, 1}, StarCase{0, 5, 1}, StarCase{0, 0, 1}),
    [](const auto& info) {
        return "Left" + std::to_string(info.param.minutes) + "m" +
               std::to_string(info.param.seconds) + "s";
    });

TEST_F(PlayTimeTest, StarsLandHalfASecondApartAfterThePanel) {
    PlayArea* pa = open(3, 3);
    completeWith(pa, 1, 50);
    const struct {
        float step;
        int visible;
    } checks[] = {{0.4f, 0}, {0.2f, 1}, {0.5f, 2}, {0.5f, 3}};
    // The steps add up to 0.4, 0.6, 1.1 and 1.6 s, which places the checks 0.1 s before or after
    // landings at 0.5, 1.0 and 1.5 s.
    for (const auto& c : checks) {
        advance(c.step);
        EXPECT_EQ(visibleStars(), c.visible);
    }
    EXPECT_EQ(pa->completion.scoreValueLabel->text(), "0");
    EXPECT_EQ(pa->completion.scoreTitleLabel->text(), "Score : ");
}

struct RecordCase {
    int stored, earnedMinutes, earnedSeconds, after;
};

void PrintTo(const RecordCase& v, std::ostream* os) {
    *os << "stored " << v.stored << ", " << v.earnedMinutes << ":" << v.earnedSeconds << " left";
}

class StarRecordTest : public PlayTimeTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(StarRecordTest, TheRecordOnlyRises) {
    const RecordCase r = GetParam();
    // A stored value of 0 leaves the key out altogether, so that row covers the first record of a
    // level and not a stored zero.
    if (r.stored) store().setInt("CASE7_1", r.stored);
    PlayArea* pa = open(7, 1);
    completeWith(pa, r.earnedMinutes, r.earnedSeconds);
    EXPECT_EQ(store().getInt("CASE7_1"), r.after);
}

// The larger of the stored and the earned stars is kept: stored 1 with 1:20 left earns 2 and is
// raised, while stored 3 with 0:05 left earns 1 and stays 3.
INSTANTIATE_TEST_SUITE_P(Records, StarRecordTest,
                         ::testing::Values(RecordCase{0, 0, 5, 1}, RecordCase{3, 0, 5, 3},
                                           RecordCase{3, 1, 20, 3}, RecordCase{2, 1, 20, 2},
                                           RecordCase{1, 1, 20, 2}, RecordCase{2, 1, 50, 3}));

struct ProgressCase {
    int level;
    int defaultLevel, currentLevel, sub;
    int defaultAfter, currentAfter, subAfter;
};

void PrintTo(const ProgressCase& v, std::ostream* os) {
    *os << "level " << v.level << " with DEFAULT " << v.defaultLevel << ", subLevel " << v.sub;
}

class ProgressTest : public PlayTimeTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, CompletionAdvancesTheCaseAndStoresItAtOnce) {
    const ProgressCase p = GetParam();
    state().DEFAULT_LEVEL(5) = p.defaultLevel;
    state().CURRENT_LEVEL(5) = p.currentLevel;
    state().subLevel(5) = p.sub;
    PlayArea* pa = open(5, p.level);
    std::vector<std::string> journal;
    // The observer goes in after open(), so writes made while the level is built stay out of the
    // journal, which is compared whole and in order.
    store().setObserver([&](const std::string& op, const std::string& key) {
        journal.push_back(op == "flush" ? "flush" : key);
    });
    completeWith(pa, 0, 30);

    EXPECT_EQ(state().DEFAULT_LEVEL(5), p.defaultAfter);
    EXPECT_EQ(state().CURRENT_LEVEL(5), p.currentAfter);
    EXPECT_EQ(state().subLevel(5), p.subAfter);
    EXPECT_EQ(store().getInt("subLevel5"), p.subAfter);
    // Every key of the completion goes out in one flush: a kill cannot split them.
    std::vector<std::string> expected = {"CASE5_" + std::to_string(p.level)};
    // The two level keys are written as a pair, and just when DEFAULT_LEVEL moves; otherwise
    // neither may appear in the store, not even with its old value.
    if (p.defaultAfter != p.defaultLevel) {
        EXPECT_EQ(store().getInt("DEFAULT_LEVEL5"), p.defaultAfter);
        EXPECT_EQ(store().getInt("CURRENT_LEVEL5"), p.currentAfter);
        expected.insert(expected.end(), {"DEFAULT_LEVEL5", "CURRENT_LEVEL5"});
    } else {
        EXPECT_FALSE(store().has("DEFAULT_LEVEL5"));
        EXPECT_FALSE(store().has("CURRENT_LEVEL5"));
    }
    expected.insert(expected.end(), {"subLevel5", "flush"});
    EXPECT_EQ(journal, expected);
}

// DEFAULT_LEVEL and CURRENT_LEVEL rise when the completed level equals DEFAULT_LEVEL: level 2 at 2
// gives 3, while level 1 at 2 and level 2 at 1 leave both alone. subLevel rises by one in all six
// rows.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProgressTest,
    ::testing::Values(ProgressCase{1, 1, 1, 1, 2, 2, 2},    // the newest level: the next opens
                      ProgressCase{1, 2, 2, 2, 2, 2, 3},    // a replay: only subLevel rises
                      ProgressCase{2, 2, 2, 2, 3, 3, 3},    //
                      ProgressCase{3, 3, 3, 3, 4, 4, 4},    // the last level: all three done
                      ProgressCase{3, 4, 4, 4, 4, 4, 5},    // done cases stay at 4
                      ProgressCase{2, 1, 1, 3, 1, 1, 4}));  // ahead of the progress: no change

// Stored values at the ends of the integer range: the largest stays where it is.
INSTANTIATE_TEST_SUITE_P(
    IntegerLimits, ProgressTest,
    ::testing::Values(ProgressCase{1, 1, INT32_MAX, INT32_MAX, 2, INT32_MAX, INT32_MAX},
                      ProgressCase{2, 2, INT32_MIN, INT32_MIN, 3, INT32_MIN + 1, INT32_MIN + 1}));

TEST_F(PlayTimeTest, AProgressValueAtTheIntegerLimitIsReportedAndKept) {
    std::vector<std::string> warnings;
    engine::setWarningSink([&](const std::string& line) { warnings.push_back(line); });
    state().subLevel(6) = INT32_MAX;
    PlayArea* pa = open(6, 2);
    completeWith(pa, 1, 30);
    // The sink captures the local vector by reference, so it is replaced before that vector goes
    // out of scope.
    engine::setWarningSink({});
    EXPECT_EQ(state().subLevel(6), INT32_MAX);
    EXPECT_EQ(store().getInt("subLevel6"), INT32_MAX);
    int aboutIt = 0;
    for (const auto& w : warnings)
        if (w.find("subLevel6") != std::string::npos) ++aboutIt;
    EXPECT_EQ(aboutIt, 1);
}

TEST_F(PlayTimeTest, CompletionPausesTheLevelAndDisablesTheHud) {
    PlayArea* pa = open(8, 3);
    completeLevel3();
    advance(1.2f);
    ASSERT_NE(pa->completion.levelCompleteTitle, nullptr);
    EXPECT_TRUE(pa->isPaused());
    for (auto* m : hudMenus())
        EXPECT_FALSE(m->isEnabled());
    const std::string clock = pa->clock.timeLabel->text();
    advance(3);
    EXPECT_EQ(pa->clock.timeLabel->text(), clock);
    // Ten real finds at 10 points each, unlike the tests that call completeWith and see a score of
    // 0.
    EXPECT_EQ(pa->completion.scoreValueLabel->text(), "100");
    back();
    settle();
    EXPECT_EQ(play(), pa) << "the back key does nothing on the panel";
}

struct NextCase {
    int level;
    const char* kind;
};

void PrintTo(const NextCase& v, std::ostream* os) {
    *os << "level " << v.level;
}

class NextTest : public PlayTimeTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTest, NextLeadsOnByLevel) {
    const NextCase n = GetParam();
    PlayArea* pa = open(1, n.level);
    completeWith(pa, 1, 30);
    advance(0.3f);
    tapOn(pa->completion.completeNextButton);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    settle();
    EXPECT_EQ(topKind(), n.kind);
}

INSTANTIATE_TEST_SUITE_P(Levels, NextTest,
                         ::testing::Values(NextCase{1, "LevelScreen"}, NextCase{2, "LevelScreen"},
                                           NextCase{3, "ArrestView"}));

TEST_F(PlayTimeTest, ReplayAfterCompletionStartsTheSameLevelAfresh) {
    PlayArea* pa = open(4, 3);
    completeWith(pa, 1, 30);
    advance(0.3f);
    tapOn(pa->completion.completeReplayButton);
    frame();
    ASSERT_EQ(topKind(), "PlayArea");
    EXPECT_NE(play(), pa);
    EXPECT_EQ(play()->zoom.background->picture(), "Cs4_l3_BG.jpg");
    EXPECT_EQ(play()->clock.timeSeconds, 60);
}

// --- pause panel and level buttons ---

TEST_F(PlayTimeTest, PauseStopsClockTouchesAndBackKeyAndResumeParksThePanel) {
    PlayArea* pa = open(10, 3);
    until(5.5);
    EXPECT_EQ(pa->clock.timeLabel->text(), "01:55");
    tapOn(pa->panels.pauseButton);
    EXPECT_TRUE(pa->isPaused());
    for (auto* m : hudMenus())
        EXPECT_FALSE(m->isEnabled());
    ASSERT_NE(pa->panels.pauseTitle, nullptr);
    advance(10);
    EXPECT_EQ(pa->clock.timeLabel->text(), "01:55");
    // freePointOn collects the menu buttons of the whole top screen, the panel's included, so this
    // tap misses them and is ignored because of the pause.
    tapObject(0);
    EXPECT_EQ(pa->finding.foundCount, 0);
    back();
    settle();
    EXPECT_EQ(play(), pa);
    EXPECT_FALSE(eng().screens().inTransition());

    tapOn(pa->panels.pauseResumeButton);
    EXPECT_FALSE(pa->isPaused());
    for (auto* m : hudMenus())
        EXPECT_TRUE(m->isEnabled());
    // Resuming does not remove the panel; its parts are parked together at the screen centre plus
    // 11000 each way, (512, 384) becoming (11512, 11384). The casts give the braced list the one
    // element type it needs.
    for (engine::Node* n : {static_cast<engine::Node*>(pa->panels.overlay),
                            static_cast<engine::Node*>(pa->panels.panelBackground),
                            static_cast<engine::Node*>(pa->panels.pauseTitle),
                            static_cast<engine::Node*>(pa->panels.pauseResumeMenu),
                            static_cast<engine::Node*>(pa->panels.pauseReplayMenu),
                            static_cast<engine::Node*>(pa->panels.pauseLevelMenu)})
        EXPECT_EQ(n->position(), Vec2(11512, 11384)) << n->name();
    advance(1.05f);
    EXPECT_EQ(pa->clock.timeLabel->text(), "01:54");
    tapObject(0);
    EXPECT_EQ(pa->finding.foundCount, 1);
}

TEST_F(PlayTimeTest, PausingAgainBuildsANewPanelAndLeavesTheOldOneParked) {
    PlayArea* pa = open(10, 1);
    tapOn(pa->panels.pauseButton);
    advance(0.3f);
    // The second pause overwrites these fields, so the first panel's nodes are kept here. They can
    // still be read afterwards because the parked panel remains a child of the level.
    engine::Node* firstPanel = pa->panels.panelBackground;
    engine::Node* firstResume = pa->panels.pauseResumeMenu;
    tapOn(pa->panels.pauseResumeButton);
    advance(0.5f);
    tapOn(pa->panels.pauseButton);
    EXPECT_NE(pa->panels.panelBackground, firstPanel);
    EXPECT_NE(pa->panels.pauseResumeMenu, firstResume);
    EXPECT_EQ(pa->panels.panelBackground->position(), Vec2(512, 384));
    EXPECT_EQ(firstPanel->position(), Vec2(11512, 11384));
    EXPECT_EQ(firstPanel->parent(), pa);
    advance(0.3f);
    tapOn(pa->panels.pauseResumeButton);
    EXPECT_FALSE(pa->isPaused());
}

// Leaving the level: which screen follows, through a fade of which length, with a tap sound?
struct LeaveCase {
    const char* name;
    bool paused;                                // from the pause panel
    engine::MenuButton* play::Panels::*button;  // null: the back key
    const char* kind;
    float fade;
    bool tapSound;
};

void PrintTo(const LeaveCase& v, std::ostream* os) {
    *os << v.name;
}

class LeaveTest : public PlayTimeTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, LeadsToItsScreen) {
    const LeaveCase c = GetParam();
    PlayArea* pa = open(2, 2);
    if (c.paused) {
        tapOn(pa->panels.pauseButton);
        advance(0.3f);
    }
    // Drops the sounds recorded so far, so that the tap on the pause button cannot be counted as
    // the tap that leaves.
    audio().clearCalls();
    if (c.button)
        tapOn(pa->panels.*c.button);
    else {
        back();
        frame();
    }
    EXPECT_EQ(audio().effectCount("Button.mp3"), c.tapSound ? 1 : 0);
    EXPECT_TRUE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), c.kind);
    // The two waits bracket the end of the fade: one of 0.5 s must still run at 0.4 s and be over
    // at 0.6 s. The new screen already counts as the top one while the fade runs.
    advance(c.fade - 0.1f);
    EXPECT_TRUE(eng().screens().inTransition());
    advance(0.2f);
    EXPECT_FALSE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LeaveTest,
    ::testing::Values(
        LeaveCase{"BackKey", false, nullptr, "LevelScreen", 0.5f, false},
        LeaveCase{"Home", false, &play::Panels::homeButton, "HelloWorld", 1, true},
        LeaveCase{"Map", false, &play::Panels::mapButton, "MapView", 1, true},
        LeaveCase{"PauseReplay", true, &play::Panels::pauseReplayButton, "PlayArea", 1, true},
        LeaveCase{"PauseLevel", true, &play::Panels::pauseLevelButton, "LevelScreen", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayTimeTest, TheHiddenBackButtonStillLeadsToTheLevelSelection) {
    PlayArea* pa = open(2, 1);
    // The button is activated directly, as a hidden one gives the test no touch to rely on.
    pa->panels.backButton->activate();
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(PlayTimeTest, AKeyOtherThanBackDoesNothing) {
    PlayArea* pa = open(2, 1);
    eng().input().keyRelease(engine::KeyCode::Enter);
    settle();
    EXPECT_EQ(play(), pa);
    // This also catches a screen change that is queued but has not begun, which comparing the top
    // screen alone would miss.
    EXPECT_FALSE(eng().screens().hasPending());
}

}  // namespace
