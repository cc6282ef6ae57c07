// The main menu: its build, the slide-in, the three touch targets in their order, the sound
// switch and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/screens/HelloWorld.h"
#include "nav_support.h"

namespace {

using nav::centreOf;
using nav::NavTest;

// Most tests start from openSettled(), touch a button at the centre of its current bounding box,
// and read the outcome from the game state, the recorded sounds, the recorded host calls and the
// screen stack. The build and slide tests run the scene themselves, since they need the menu
// before it has come to rest.
class MenuTest : public NavTest {
  protected:
    // The menu, with its buttons slid into place and the recordings of the build cleared.
    HelloWorld* openSettled() {
        run(HelloWorld::createScene(game()));
        // The longest slide takes 1.0 s, so after 1.1 s each bounding box is at its final place.
        // Clearing the calls then drops the menu music's start, which would otherwise be counted
        // with a test's own sounds.
        advance(1.1f);
        audio().clearCalls();
        return topLayer<HelloWorld>();
    }
    // A design point inside none of the three buttons.
    engine::Vec2 pointOffTheButtons(HelloWorld* menu) {
        // Tries a grid of points 20 units apart, row by row from (10, 10), and takes the first one
        // outside the three boxes. Searching keeps the tests independent of the size of the button
        // pictures.
        for (float y = 10; y < 768; y += 20)
            for (float x = 10; x < 1024; x += 20) {
                engine::Vec2 p{x, y};
                if (!menu->playButton->boundingBox().containsPoint(p) &&
                    !menu->soundButton->boundingBox().containsPoint(p) &&
                    !menu->moreButton->boundingBox().containsPoint(p))
                    return p;
            }
        // Marks the test as failed but does not end it, so a point still has to be returned.
        ADD_FAILURE() << "the buttons cover the whole screen";
        return {};
    }
};

TEST_F(MenuTest, BuildsItsSpritesInDrawingOrder) {
    run(HelloWorld::createScene(game()));
    auto* menu = topLayer<HelloWorld>();
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> order = {"background", "character2", "character1",
                                            "playButton", "moreButton", "soundButton",
                                            "title1",     "title2",     "title3"};
    EXPECT_EQ(nav::childNames(*menu), order);
    const std::vector<std::string> pictures = {
        "Main_BG.jpg",     "Main_Char2.png",  "Main_Char1.png",
        "Main_Play.png",   "Main_More.png",   "Panal_Sound_On.png",
        "Main_Title1.png", "Main_Title2.png", "Main_Title3.png"};
    // The two lists run in parallel with the children: entry i names the child, its picture and
    // its place in the drawing order.
    for (size_t i = 0; i < order.size(); ++i) {
        auto* child = menu->children()[i];
        EXPECT_EQ(child->pictureName(), pictures[i]) << order[i];
        EXPECT_EQ(child->localZOrder(), 0) << order[i];
        EXPECT_FLOAT_EQ(child->scaleX(), menu->scaleFactorX) << order[i];
        EXPECT_FLOAT_EQ(child->scaleY(), menu->scaleFactorY) << order[i];
    }
}

// An `over` of 0 marks a sprite that does not slide; its from and to are then equal.
struct Slide {
    const char* name;
    engine::Vec2 from, to;
    float over;
};

TEST_F(MenuTest, FiguresAndButtonsSlideIntoPlace) {
    const Slide table[] = {
        {"background", {512, 384}, {512, 384}, 0},
        {"character2", {1000, 276}, {822, 276}, 0.7f},
        {"character1", {-554, 278}, {554, 278}, 0.7f},
        {"playButton", {-201, 360}, {201, 360}, 0.8f},
        {"moreButton", {-201, 260}, {201, 260}, 1.0f},
        {"soundButton", {980, 667}, {980, 667}, 0},
        {"title1", {280, 658}, {280, 658}, 0},
        {"title2", {283, 565}, {283, 565}, 0},
        {"title3", {497, 669}, {497, 669}, 0},
    };
    auto screen = HelloWorld::createScene(game());
    for (const auto& row : table) {
        auto* node = screen->children().front()->childByName(row.name);
        ASSERT_NE(node, nullptr) << row.name;
        EXPECT_EQ(node->position(), row.from) << row.name;
    }
    // The screen is handed over here, so later lookups go through find() and not through the local
    // pointer.
    run(std::move(screen));
    // Just before each slide ends its sprite is not there yet; just after, exactly there.
    for (float end : {0.7f, 0.8f, 1.0f}) {
        // Two frames early, a slide that finished too soon would already stand on its target and
        // fail the check below.
        advanceTo(end - 2.0 / 60.0);
        for (const auto& row : table)
            if (row.over == end) {
                EXPECT_NE(find(row.name)->position(), row.to) << row.name;
            }
        advanceTo(end + 1.0 / 60.0);
        for (const auto& row : table) {
            // Slides that take longer are skipped until their turn. At 0.8 s, for instance, the
            // 0.7 s figures and the resting sprites are checked again, which shows that they stay
            // put.
            if (row.over > end) continue;
            EXPECT_FLOAT_EQ(find(row.name)->position().x, row.to.x) << row.name;
            EXPECT_FLOAT_EQ(find(row.name)->position().y, row.to.y) << row.name;
        }
    }
}

struct MusicOnEntry {
    int music;
    const char* picture;
};

TEST_F(MenuTest, StartsTheMenuMusicWhateverTheSoundSwitchSays) {
    const MusicOnEntry table[] = {{1, "Panal_Sound_On.png"}, {0, "Panal_Sound_Off.png"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.music);
        TearDown();
        SetUp();
        state().MUSIC = row.music;
        // Another track is playing first, so the name read at the end proves that the menu
        // replaced it.
        audio().playMusic("constant_wail_from_police_siren.mp3", true);
        audio().clearCalls();
        run(HelloWorld::createScene(game()));
        ASSERT_GE(audio().calls().size(), 2u);
        EXPECT_EQ(audio().calls()[0].op, "stopMusic");
        EXPECT_EQ(audio().calls()[1].op, "playMusic");
        EXPECT_TRUE(audio().calls()[1].loop);
        EXPECT_EQ(audio().music(), "the_last_crusade.mp3");
        // With sound off the menu music still starts; among the values checked here, only the
        // picture on the switch follows MUSIC.
        EXPECT_EQ(topLayer<HelloWorld>()->soundButton->pictureName(), row.picture);
    }
}

TEST_F(MenuTest, PlayLeadsToTheCaseMapSilently) {
    HelloWorld* menu = openSettled();
    tapAt(centreOf(menu->playButton->boundingBox()));
    EXPECT_EQ(audio().effectCount("Button.mp3"), 0);
    // The top screen is already the incoming one while the fade is still running, hence the second
    // check once it has settled.
    EXPECT_EQ(topKind(), "MapView");
    EXPECT_TRUE(eng().screens().inTransition());
    // tap() stepped two frames of the fade already.
    settle();
    EXPECT_EQ(topKind(), "MapView");
}

TEST_F(MenuTest, PlayFadesOverHalfASecond) {
    HelloWorld* menu = openSettled();
    // A bare press leaves the fade to be measured from its beginning; tapAt would already have
    // stepped into it.
    press(centreOf(menu->playButton->boundingBox()));
    EXPECT_NEAR(fadeLength(), 0.5, nav::kFrameSlack);
    EXPECT_EQ(topKind(), "MapView");
}

TEST_F(MenuTest, PlaysPressFeedbackUnderItsFade) {
    HelloWorld* menu = openSettled();
    press(centreOf(menu->playButton->boundingBox()));
    frame();  // the fade starts
    ASSERT_TRUE(eng().screens().inTransition());
    // The frame above counts as part of the 0.1 s, so one frame is taken off here.
    advance(0.1f - kFrame);  // 0.1 s into the fade: the top of the 0.1 s growth
    EXPECT_NEAR(menu->playButton->scaleX(), menu->scaleFactorX * 1.1f, 0.01f);
    // Early in the fade the picture shown is still the old screen, which is why the button's
    // growth can be seen at all.
    EXPECT_EQ(eng().screens().fadeShownScreen(), menu->parent());
    advance(0.2f);
    // By now 0.3 s of the 0.5 s fade have passed, so the old menu must stay alive and keep running
    // its actions until the fade ends.
    EXPECT_NEAR(menu->playButton->scaleX(), menu->scaleFactorX, 0.01f);
}

TEST_F(MenuTest, SoundSwitchRoundTrip) {
    HelloWorld* menu = openSettled();
    const engine::Vec2 p = centreOf(menu->soundButton->boundingBox());

    tapAt(p);
    EXPECT_EQ(state().MUSIC, 0);
    EXPECT_EQ(menu->soundButton->pictureName(), "Panal_Sound_Off.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.0f);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_EQ(audio().music(), "the_last_crusade.mp3");  // still playing, unheard

    // A button in mid-feedback is scaled and has a different box, so the second tap waits and
    // takes the centre afresh.
    advance(0.5f);  // the press feedback has ended
    tapAt(centreOf(menu->soundButton->boundingBox()));
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(menu->soundButton->pictureName(), "Panal_Sound_On.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.0f);
    // Switching on is silent: the tap sound was decided while sound was still off.
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_EQ(topKind(), "HelloWorld");
    EXPECT_FALSE(eng().screens().hasPending());
}

TEST_F(MenuTest, SoundSwitchGivesPressFeedback) {
    HelloWorld* menu = openSettled();
    tapAt(centreOf(menu->soundButton->boundingBox()));
    // advanceTo expects a time on the engine's clock, so the delay is added to the present time.
    advanceTo(eng().time() + 0.07);
    EXPECT_GT(menu->soundButton->scaleX(), menu->scaleFactorX);
    advance(0.4f);
    // The feedback must return to the exact starting scale; a remainder would build up with each
    // further tap.
    EXPECT_FLOAT_EQ(menu->soundButton->scaleX(), menu->scaleFactorX);
    EXPECT_FLOAT_EQ(menu->soundButton->scaleY(), menu->scaleFactorY);
}

TEST_F(MenuTest, MoreOnlyAsksTheHost) {
    HelloWorld* menu = openSettled();
    tapAt(centreOf(menu->moreButton->boundingBox()));
    // The request is recorded by the host double, and its argument is passed on as a plain key.
    // The index below relies on this count.
    ASSERT_EQ(host().count("openURL"), 1);
    EXPECT_EQ(host().calls()[0].args, std::vector<std::string>{"moreshow"});
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(topKind(), "HelloWorld");
    EXPECT_FALSE(eng().screens().hasPending());
}

TEST_F(MenuTest, TheFirstButtonHitDecides) {
    // Play is tested before the sound switch: a switch laid over Play does not switch.
    HelloWorld* menu = openSettled();
    // With both buttons at one place the tap hits the two of them, so only the order of the tests
    // in the menu decides.
    menu->soundButton->setPosition(menu->playButton->position());
    tapAt(centreOf(menu->playButton->boundingBox()));
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(topKind(), "MapView");

    // The sound switch is tested before More: More laid over the switch is not asked.
    TearDown();
    SetUp();
    menu = openSettled();
    menu->moreButton->setPosition(menu->soundButton->position());
    tapAt(centreOf(menu->soundButton->boundingBox()));
    EXPECT_EQ(state().MUSIC, 0);
    EXPECT_EQ(host().count("openURL"), 0);
}

TEST_F(MenuTest, ButtonsReactWhileStillSlidingIn) {
    run(HelloWorld::createScene(game()));
    // Play slides from -201 to 201 in 0.8 s. At an even speed its position would be about 176 by
    // now (-201 + 402 * 0.9375), so the bound of 150 below also relies on the easing.
    advanceTo(0.75);
    auto* menu = topLayer<HelloWorld>();
    // Where Play is at this instant, on screen but not yet where it will rest.
    const engine::Vec2 p = centreOf(menu->playButton->boundingBox());
    ASSERT_GT(p.x, 0);
    ASSERT_LT(p.x, 150);
    press(p);
    EXPECT_GT(fadeLength(), 0);
    EXPECT_EQ(topKind(), "MapView");
}

TEST_F(MenuTest, TapOffTheButtonsDoesNothing) {
    HelloWorld* menu = openSettled();
    tapAt(pointOffTheButtons(menu));
    // Checked apart from the state below, because a tap could make a sound or start a change
    // without touching MUSIC.
    expectNoReaction();
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(topKind(), "HelloWorld");
}

TEST_F(MenuTest, BackKeyAsksTheHostToCloseTheGame) {
    openSettled();
    // The other keys go first and must have no effect, so the single host call counted later can
    // only come from the back key.
    eng().input().keyRelease(engine::KeyCode::Menu);
    eng().input().keyRelease(engine::KeyCode::Enter);
    frame();
    expectNoReaction();

    back();
    frame();
    EXPECT_EQ(host().count("exitByBackKey"), 1);
    // One call in total: the menu leaves the closing to the host and stays on screen itself.
    EXPECT_EQ(host().calls().size(), 1u);
    EXPECT_EQ(audio().effectCount(), 0);
    EXPECT_EQ(topKind(), "HelloWorld");
    EXPECT_FALSE(eng().screens().hasPending());
}

}  // namespace
