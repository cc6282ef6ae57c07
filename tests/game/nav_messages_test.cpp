// The case messages: the briefing's and the ending's typed-out lines and their timing, the
// typing sound, and the SKIP button that leaves once only.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "automation/script.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/Messagescreen.h"
#include "nav_support.h"

namespace {

using nav::centreOf;
using nav::NavTest;

// Chooses which message a test shows. The state has no such single value; show() turns it into the
// two flags Start_Msg and End_Msg.
enum class Message { Briefing, Ending };

// show() sets the flags, runs the message as a screen of its own and returns its layer. Tests then
// follow the lines' percentages, the scheduled reveal steps and the recorded sounds as the clock
// moves. Where the message has to lie over something else, a test builds the screen by hand and
// adds the layer to it.
class MessagesTest : public NavTest {
  protected:
    Messagescreen* show(Message m) {
        // Both flags are written each time, so exactly one of them is on and nothing is left over
        // from an earlier message. They must be set before the scene is created, which builds its
        // lines from them.
        state().Start_Msg = m == Message::Briefing ? 1 : 0;
        state().End_Msg = m == Message::Ending ? 1 : 0;
        run(Messagescreen::createScene(game()));
        return topLayer<Messagescreen>();
    }
    // Copies the pointers out of whichever array belongs to the message. For the message that is
    // not shown they are null, so callers must not read through them.
    std::vector<engine::ProgressTimer*> lines(Messagescreen* screen, Message m) {
        if (m == Message::Briefing) return {screen->startLines.begin(), screen->startLines.end()};
        return {screen->endLines.begin(), screen->endLines.end()};
    }
    engine::Vec2 skip(Messagescreen* screen) { return centreOf(screen->skipButton->boundingBox()); }
    // Any reveal step still scheduled.
    bool revealing(Messagescreen* screen) {
        // Runs to 7 for the longer ending; the briefing has only five lines. Both families of step
        // names are looked up, so the answer does not depend on which message is shown.
        for (int k = 1; k <= 7; ++k)
            if (screen->isScheduled("startloadingProcess_" + std::to_string(k)) ||
                screen->isScheduled("endloadingProcess_" + std::to_string(k)))
                return true;
        return false;
    }
};

// The three lists run in parallel, one entry for each line of the message, from top to bottom.
struct LineSetUp {
    Message message;
    std::vector<std::string> pictures;
    std::vector<engine::Vec2> places;
    std::vector<float> percentages;
};

TEST_F(MessagesTest, BuildsOnlyTheLinesOfTheMessageShown) {
    // The first two lines of the ending start at 100 and are therefore readable at once; typing
    // begins with the third.
    const LineSetUp table[] = {
        {Message::Briefing,
         {"MSG_strt_1.png", "MSG_strt_2.png", "MSG_strt_3.png", "MSG_strt_4.png", "MSG_strt_5.png"},
         {{505, 508}, {506, 446}, {502, 384}, {503, 324}, {515, 267}},
         {0, 0, 0, 0, 0}},
        {Message::Ending,
         {"MSG_end_1.png", "MSG_end_2.png", "MSG_end_3.png", "MSG_end_4.png", "MSG_end_5.png",
          "MSG_end_6.png", "MSG_end_7.png"},
         {{506, 526}, {508, 476}, {512, 422}, {504, 368}, {514, 319}, {520, 269}, {519, 219}},
         {100, 100, 0, 0, 0, 0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.pictures.front());
        TearDown();
        SetUp();
        Messagescreen* screen = show(row.message);
        ASSERT_NE(screen, nullptr);
        std::vector<std::string> order = {"backdrop", "panelBackground"};
        const char* member = row.message == Message::Briefing ? "startLines" : "endLines";
        // Builds names such as startLines[0] or endLines[6], so the lines must lie between the
        // panel and the SKIP button in the drawing order.
        for (size_t i = 0; i < row.pictures.size(); ++i)
            order.push_back(std::string(member) + "[" + std::to_string(i) + "]");
        order.push_back("skipButton");
        EXPECT_EQ(nav::childNames(*screen), order);

        auto shown = lines(screen, row.message);
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(shown[i], nullptr);
            EXPECT_EQ(shown[i]->pictureName(), row.pictures[i]);
            EXPECT_EQ(shown[i]->position(), row.places[i]);
            EXPECT_EQ(shown[i]->timerKind(), engine::ProgressTimer::Kind::Bar);
            EXPECT_EQ(shown[i]->midpoint(), engine::Vec2(0, 0));
            EXPECT_EQ(shown[i]->barChangeRate(), engine::Vec2(1, 0));
            // One frame has run: a line that starts empty has not grown yet.
            EXPECT_FLOAT_EQ(shown[i]->percentage(), row.percentages[i]);
        }
        auto other =
            lines(screen, row.message == Message::Briefing ? Message::Ending : Message::Briefing);
        // The lines of the message that is not shown must not exist at all, not merely be hidden.
        for (auto* line : other)
            EXPECT_EQ(line, nullptr);

        EXPECT_EQ(screen->backdrop->pictureName(), "Msg_Transparnt.png");
        EXPECT_EQ(screen->panelBackground->pictureName(), "All_Panal_Bg.png");
        EXPECT_FLOAT_EQ(screen->panelBackground->scaleX(), screen->scaleFactorX * 1.4f);
        EXPECT_EQ(screen->skipButton->pictureName(), "Btn_SKIP.png");
        EXPECT_EQ(screen->skipButton->position(), engine::Vec2(521, 182));
        // Full opacity means that SKIP has not been used yet; the tests further down rely on its
        // change to 250.
        EXPECT_EQ(screen->skipButton->opacity(), 255);
    }
}

struct Reveal {
    Message message;
    // For each line: when it first grows and when it is first whole (seconds since shown;
    // negative: whole from the start).
    std::vector<double> grows, whole;
    double typingStops;
};

// One line at a time, 5 % every 0.1 s; a whole line hands on at the next call.
TEST_F(MessagesTest, LinesAreTypedOutOneAfterAnother) {
    // A line needs 20 steps of 5 %, so the first one grows at 0.1 s and is whole at 2.0 s. The
    // call at 2.1 s only hands on, and the next line grows at 2.2 s. In the ending the calls at
    // 0.1 s and 0.2 s pass over the two whole lines, so the third grows at 0.3 s.
    const Reveal table[] = {
        {Message::Briefing, {0.1, 2.2, 4.3, 6.4, 8.5}, {2.0, 4.1, 6.2, 8.3, 10.4}, 10.5},
        {Message::Ending,
         {-1, -1, 0.3, 2.4, 4.5, 6.6, 8.7},
         {-1, -1, 2.2, 4.3, 6.4, 8.5, 10.6},
         10.7},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.message == Message::Briefing ? "briefing" : "ending");
        TearDown();
        SetUp();
        Messagescreen* screen = show(row.message);
        auto shown = lines(screen, row.message);
        // Starting at -1 makes a line that was whole from the beginning match its table entry,
        // because neither condition below ever holds for it.
        std::vector<double> grows(shown.size(), -1), whole(shown.size(), -1);
        double typingStops = -1;
        // Opening the message with sound on already stops the effects once, so only an increase
        // over this number marks the end of the typing.
        int stops = audio().count("stopAllEffects");
        while (eng().time() < 12) {
            std::vector<float> before;
            // Taken before each single frame, so that a change can be pinned to the frame in which
            // it happens.
            for (auto* line : shown)
                before.push_back(line->percentage());
            frame();
            for (size_t i = 0; i < shown.size(); ++i) {
                const float p = shown[i]->percentage();
                // The first step away from zero. Comparing with the value before the frame keeps
                // later steps from overwriting the time.
                if (before[i] == 0 && p > 0) grows[i] = eng().time();
                if (before[i] < 100 && p == 100) whole[i] = eng().time();
                // Never more than one step at a time.
                EXPECT_LE(p - before[i], 5.0f);
            }
            if (audio().count("stopAllEffects") > stops) {
                stops = audio().count("stopAllEffects");
                typingStops = eng().time();
            }
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(grows[i], row.grows[i], nav::kFrameSlack) << "line " << i + 1;
            EXPECT_NEAR(whole[i], row.whole[i], nav::kFrameSlack) << "line " << i + 1;
            EXPECT_FLOAT_EQ(shown[i]->percentage(), 100) << "line " << i + 1;
        }
        EXPECT_NEAR(typingStops, row.typingStops, nav::kFrameSlack);
        // The last line must end its own schedule too; otherwise its step would go on being called
        // while the message waits.
        EXPECT_FALSE(revealing(screen));
        // Complete: the message stays until SKIP.
        EXPECT_EQ(topKind(), "Messagescreen");
        EXPECT_FALSE(eng().screens().hasPending());
    }
}

struct Typing {
    Message message;
    int music;
};

TEST_F(MessagesTest, TypingSoundOnlyWithSoundOnYetAlwaysStoppedAtTheEnd) {
    const Typing table[] = {
        {Message::Briefing, 1}, {Message::Briefing, 0}, {Message::Ending, 1}, {Message::Ending, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.music);
        SCOPED_TRACE(row.message == Message::Briefing ? "briefing" : "ending");
        TearDown();
        SetUp();
        state().MUSIC = row.music;
        show(row.message);
        if (row.music == 1) {
            // The stop comes before the typing sound, as the other order would cut off the sound
            // just started. The count also guards the indexes below.
            ASSERT_EQ(audio().calls().size(), 2u);
            EXPECT_EQ(audio().calls()[0].op, "stopAllEffects");
            EXPECT_EQ(audio().calls()[1].op, "playEffect");
            EXPECT_EQ(audio().calls()[1].file, "Printalphabet.mp3");
            EXPECT_FALSE(audio().calls()[1].loop);
        } else {
            EXPECT_TRUE(audio().calls().empty());
        }
        // Drops the calls made on opening, so that the one left after the wait is the stop at the
        // end.
        audio().clearCalls();
        // Longer than either message takes: the typing ends at 10.5 s in the briefing and at 10.7
        // s in the ending.
        advance(11.0f);
        ASSERT_EQ(audio().calls().size(), 1u);
        EXPECT_EQ(audio().calls()[0].op, "stopAllEffects");
    }
}

// A message left while it is still typing (the back key of the screen it lies over) takes its
// typing sound with it; one already typed out, or silent, leaves the sound alone.
struct LeftEarly {
    const char* name;
    Message message;
    int music;
    // 2 s falls in the middle of the typing and 11 s after its end.
    float shownFor;  // seconds before the screen beneath is left
    bool typingStopped;
};

TEST_F(MessagesTest, TheTypingSoundGoesWithAMessageLeftEarly) {
    const LeftEarly table[] = {
        {"ending while typing", Message::Ending, 1, 2.0f, true},
        {"briefing while typing", Message::Briefing, 1, 2.0f, true},
        {"ending typed out", Message::Ending, 1, 11.0f, false},
        {"ending with sound off", Message::Ending, 0, 2.0f, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        state().MUSIC = row.music;
        state().Start_Msg = row.message == Message::Briefing ? 1 : 0;
        state().End_Msg = row.message == Message::Ending ? 1 : 0;
        // Built by hand so that the message is a child of another layer, as an overlay is, and
        // leaves together with that layer.
        auto screen = engine::Screen::create(eng());
        auto* beneath = screen->addChild(engine::Layer::create(eng()), 0, "beneath");
        beneath->addChild(Messagescreen::create(game()), 100, "message");
        run(std::move(screen));
        advance(row.shownFor);
        // Everything up to here is forgotten, including the regular stop of a message already
        // typed out. A stop counted below therefore comes from leaving.
        audio().clearCalls();
        // Leaves by a direct screen change and not through SKIP, which would stop the sound on its
        // own account.
        game().go(fadeTo(Place::LevelSelection, 0.5f));
        settle();
        EXPECT_EQ(topKind(), "LevelScreen");
        EXPECT_EQ(audio().count("stopAllEffects"), row.typingStopped ? 1 : 0);
        // The typing sound must not start again on the way out either.
        EXPECT_EQ(audio().effectCount("Printalphabet.mp3"), 0);
    }
}

TEST_F(MessagesTest, SkipInTheBriefingLeadsToTheLevelSelection) {
    Messagescreen* screen = show(Message::Briefing);
    // At 3.0 s the second line is being typed, as it runs from 2.2 s to 4.1 s, so SKIP has a
    // schedule and a sound to end.
    advanceTo(3.0);
    audio().clearCalls();
    press(skip(screen));
    // The small drop from 255 marks the button as used, and a later press is refused by it.
    EXPECT_EQ(screen->skipButton->opacity(), 250);
    EXPECT_FALSE(revealing(screen));
    ASSERT_EQ(audio().calls().size(), 2u);
    EXPECT_EQ(audio().calls()[0].file, "Button.mp3");
    EXPECT_EQ(audio().calls()[1].op, "stopAllEffects");
    // The remaining lines are never typed.
    const float third = screen->startLines[2]->percentage();
    advance(0.3f);
    EXPECT_FLOAT_EQ(screen->startLines[2]->percentage(), third);
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(MessagesTest, SkipFadesOverOneSecond) {
    for (Message m : {Message::Briefing, Message::Ending}) {
        TearDown();
        SetUp();
        Messagescreen* screen = show(m);
        // A bare press, so that the fade can still be measured over its whole length.
        press(skip(screen));
        EXPECT_NEAR(fadeLength(), 1.0, nav::kFrameSlack);
        EXPECT_EQ(topKind(), m == Message::Briefing ? "LevelScreen" : "MapView");
    }
}

TEST_F(MessagesTest, SkipInTheEndingLeadsToTheCaseMap) {
    Messagescreen* screen = show(Message::Ending);
    // The typing has already ended by itself, yet SKIP stops the effects again, so both messages
    // give the same two calls.
    advance(11.0f);  // complete
    audio().clearCalls();
    press(skip(screen));
    EXPECT_EQ(screen->skipButton->opacity(), 250);
    ASSERT_EQ(audio().calls().size(), 2u);
    EXPECT_EQ(audio().calls()[0].file, "Button.mp3");
    EXPECT_EQ(audio().calls()[1].op, "stopAllEffects");
    settle();
    EXPECT_EQ(topKind(), "MapView");
}

TEST_F(MessagesTest, SkipIsAcceptedOnceOnly) {
    for (Message m : {Message::Briefing, Message::Ending}) {
        TearDown();
        SetUp();
        Messagescreen* screen = show(m);
        audio().clearCalls();
        // Two presses before the screen change takes effect: the second finds opacity 250.
        press(skip(screen), 0);
        press(skip(screen), 1);
        // One button sound for two presses shows that the second was turned away before it had any
        // effect.
        EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
        EXPECT_EQ(screen->skipButton->opacity(), 250);
        settle();
        EXPECT_EQ(topKind(), m == Message::Briefing ? "LevelScreen" : "MapView");
    }
}

TEST_F(MessagesTest, SkipWithSoundOffIsSilent) {
    // Set before the message is shown, so that the typing sound does not start either and the
    // count below can be zero.
    state().MUSIC = 0;
    Messagescreen* screen = show(Message::Briefing);
    press(skip(screen));
    EXPECT_EQ(audio().effectCount(), 0);
    EXPECT_EQ(screen->skipButton->opacity(), 250);
}

TEST_F(MessagesTest, TheStateListsTheMessageAsAnOverlayWhateverItsZOrder) {
    // A layer is an overlay by what it is, not by how high it lies.
    state().Start_Msg = 1;
    auto screen = engine::Screen::create(eng());
    auto* beneath = screen->addChild(engine::Layer::create(eng()), 0, "beneath");
    // Lies far above the message, 200 against 5, and would be listed if height alone made an
    // overlay.
    beneath->addChild(engine::Layer::create(eng()), 200, "plain");
    beneath->addChild(Messagescreen::create(game()), 5, "message");
    run(std::move(screen));
    const std::string state = automation::stateJson(game());
    // The whole list is matched, brackets included, so neither the plain layer nor the one beneath
    // may appear in it.
    EXPECT_NE(state.find("\"overlays\":[\"Messagescreen\"]"), std::string::npos) << state;
}

TEST_F(MessagesTest, OverlaySwallowsEveryTouchAndOnlySkipReacts) {
    // The overlay laid over another layer that would claim any touch.
    state().Start_Msg = 1;
    auto screen = engine::Screen::create(eng());
    auto* beneath = screen->addChild(engine::Layer::create(eng()), 0, "beneath");
    // Counted through a reference by the listener below, so this variable has to outlive the
    // running screen's touches.
    int reached = 0;
    conventions::listenForTouches(beneath, false, [&](engine::Touch&) { ++reached; });
    auto* overlay = beneath->addChild(Messagescreen::create(game()), 100, "overlay");
    run(std::move(screen));
    // The typing sound has started with the message and would otherwise count as a reaction to the
    // taps.
    audio().clearCalls();

    tapAt({40, 40});
    // The first tap falls near a corner and this one on the panel, so the message must swallow
    // touches both around its panel and on it.
    tapAt(centreOf(overlay->panelBackground->boundingBox()));
    EXPECT_EQ(reached, 0);
    expectNoReaction();
    EXPECT_EQ(overlay->skipButton->opacity(), 255);

    // SKIP replaces the whole screen, the layer beneath included.
    tapAt(skip(overlay));
    // Even the touch that SKIP accepts must not go on to the layer beneath.
    EXPECT_EQ(reached, 0);
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(MessagesTest, WithNeitherMessageSkipDoesNothing) {
    // With both flags at 0 the panel and the button are still built, but there are no lines and
    // SKIP has no destination.
    state().Start_Msg = 0;
    state().End_Msg = 0;
    run(Messagescreen::createScene(game()));
    auto* screen = topLayer<Messagescreen>();
    for (auto* line : screen->startLines)
        EXPECT_EQ(line, nullptr);
    for (auto* line : screen->endLines)
        EXPECT_EQ(line, nullptr);
    tapAt(skip(screen));
    expectNoReaction();
    // Still 255: a press that leads nowhere does not use up the button.
    EXPECT_EQ(screen->skipButton->opacity(), 255);
}

}  // namespace
