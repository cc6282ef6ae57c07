// Finding objects: the order of each level, the partners, overlapping objects, the score, the
// magnifier drag, the More button and the tenth find.
#include <ostream>
#include <string>
#include <vector>

#include "game/puzzle/PuzzleView.h"
#include "game/screens/HelloWorld.h"
#include "play_fixture.h"

namespace {

using engine::Vec2;

// Counts the recorded plays of the find sound. With the sound on, a find adds one, so comparing
// this with foundCount catches a find that sounds twice; with the sound off it stays put while
// foundCount still rises.
int finds(engine::RecordingAudio& audio) {
    return audio.effectCount("Correct_Object.mp3");
}

TEST_F(PlayTest, Level1OpensObject4AfterTheFirstFourThenThePuzzleThenTheRest) {
    PlayArea* pa = open(2, 1);

    // tapObject aims at a point clear of other objects and buttons, so a count of 0 here comes
    // from the lock and not from something else taking the tap.
    tapObject(4);
    EXPECT_EQ(pa->finding.foundCount, 0) << "object 4 is locked until 0..3 are found";
    tapObject(7);
    EXPECT_EQ(pa->finding.foundCount, 0) << "objects 5..9 are locked until the puzzle";
    EXPECT_EQ(finds(audio()), 0);

    // Three of the first four finds, out of order, leave object 4 shut; the fourth, object 1,
    // opens it. In this level an objectFlags value of 1 bars an object and 0 opens it.
    findAll({2, 0, 3});
    EXPECT_EQ(pa->finding.objectFlags[4], 1);
    tapObject(1);
    EXPECT_EQ(pa->finding.foundCount, 4);
    EXPECT_EQ(pa->finding.objectFlags[4], 0);
    advance(1.1f);
    EXPECT_EQ(pa->finding.objectIcons[4]->opacity(), 255) << "icon 4 has faded in";
    EXPECT_EQ(pa->finding.casePanel->picture(), "Case_Panel.png");

    tapObject(4);
    EXPECT_EQ(pa->finding.foundCount, 5);
    EXPECT_EQ(pa->finding.casePanel->picture(), "Case_Panel1.png");
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(pa->finding.objectFlags[i], 0);
    EXPECT_EQ(topKind(), "PuzzleView");
    EXPECT_EQ(eng().screens().stack().size(), 2u);

    // Covered by the puzzle, the level's clock stands still.
    const std::string clock = pa->clock.timeLabel->text();
    advance(3);
    EXPECT_EQ(pa->clock.timeLabel->text(), clock);

    // The pop takes effect in the next frame. The level stayed on the stack below the puzzle,
    // which is why the same pa is expected back and its five finds still count toward the ten.
    eng().screens().pop();
    frame();
    ASSERT_EQ(play(), pa);
    advance(1.1f);
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(pa->finding.objectIcons[i]->opacity(), 255);
    findAll({9, 5, 8, 6, 7});
    EXPECT_EQ(pa->finding.foundCount, 10);
    EXPECT_EQ(pa->finding.score, 100);
    EXPECT_EQ(pa->finding.scoreLabel->text(), "100/100");
    EXPECT_EQ(finds(audio()), 10);
}

TEST_F(PlayTest, Level1FindFlagsTheObjectAndFliesItToItsIcon) {
    PlayArea* pa = open(1, 1);
    tapObject(2);
    EXPECT_EQ(pa->finding.objectFlags[2], 1);
    EXPECT_EQ(pa->finding.foundFlags[2], 1);
    EXPECT_EQ(pa->finding.objects[2]->opacity(), 250);
    EXPECT_EQ(pa->finding.scoreLabel->text(), "10/100");
    EXPECT_EQ(pa->finding.plusLabel->text(), "+10");
    // After 2.1 s the flight is over: the object has shrunk to nothing on its icon, and the icon
    // is transparent, which is how it looks when crossed off.
    advance(2.1f);
    EXPECT_EQ(pa->finding.objects[2]->position(), pa->finding.objectIcons[2]->position());
    EXPECT_FLOAT_EQ(pa->finding.objects[2]->scaleX(), 0);
    EXPECT_EQ(pa->finding.objectIcons[2]->opacity(), 0);
    EXPECT_FALSE(pa->finding.plusLabel->isVisible() && pa->finding.plusLabel->opacity() > 0);
}

TEST_F(PlayTest, Level2FindsInvisibleObjectsAnywhereAndOpensTheirPartners) {
    PlayArea* pa = open(3, 2);
    EXPECT_EQ(pa->lens.magnifier->position(), Vec2(512, 384));

    tapObject(6);
    EXPECT_EQ(pa->finding.foundCount, 0) << "object 6 waits for object 1";

    const Vec2 copyBefore = pa->lens.lensCopies[1]->position();
    tapObject(1);
    EXPECT_EQ(pa->finding.foundCount, 1);
    EXPECT_EQ(pa->finding.objectFlags[1], 1);
    // The flag reads differently from level 1: here the partner holds 1 once its opener is found,
    // and the tap further down still finds it. Code that tests objectFlags has to take the level
    // into account.
    EXPECT_EQ(pa->finding.objectFlags[6], 1);
    EXPECT_EQ(pa->finding.objects[1]->position(), Vec2(100000000, 100000000));
    EXPECT_NE(pa->lens.lensCopies[1]->position(), copyBefore);
    // The object and its copy in the lens are separate nodes with separate parking places: the
    // copy goes to 10000000, the object ten times as far.
    EXPECT_EQ(pa->lens.lensCopies[1]->position(), Vec2(10000000, 10000000));
    EXPECT_EQ(pa->finding.objects[6]->opacity(), 0) << "level 2 objects stay invisible";
    advance(1.1f);
    EXPECT_EQ(pa->finding.objectIcons[1]->opacity(), 0);
    EXPECT_EQ(pa->finding.objectIcons[6]->opacity(), 255);

    // The point is kept from before the find, since the object's box moves far away with it. The
    // second tap at the same spot then shows that nothing is left there to find.
    auto where = freePointOn(6);
    ASSERT_TRUE(where.has_value());
    tap(where->x, where->y);
    EXPECT_EQ(pa->finding.foundCount, 2);
    EXPECT_EQ(pa->finding.foundFlags[6], 1);
    tap(where->x, where->y);
    EXPECT_EQ(pa->finding.foundCount, 2) << "a found object has left the screen";
}

TEST_F(PlayTest, Level3PartnersOpenOnlyAfterTheirOpener) {
    PlayArea* pa = open(5, 3);
    tapObject(7);
    EXPECT_EQ(pa->finding.foundCount, 0);
    EXPECT_EQ(finds(audio()), 0);
    // Object 2 opens 7. In the pairs these tests use for levels 2 and 3, the partner's number is
    // the opener's plus five, as with 1 and 6 or 3 and 8.
    tapObject(2);
    tapObject(7);
    EXPECT_EQ(pa->finding.foundCount, 2);
    EXPECT_EQ(pa->finding.objectFlags[7], 1);
    EXPECT_EQ(pa->finding.foundFlags[7], 1);
    EXPECT_EQ(pa->finding.objects[7]->opacity(), 250);
}

// Two objects laid on one point and tapped there once.
struct Overlap {
    int level;
    int a, b;  // b is moved onto a
    int found;
};

// GoogleTest finds PrintTo by argument-dependent lookup and prints this text for the parameter of
// a failed test, so it has to stay in the namespace of Overlap.
void PrintTo(const Overlap& v, std::ostream* os) {
    *os << "level " << v.level << ", object " << v.b << " laid on " << v.a;
}

class OverlapTest : public PlayTest, public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlapTest, OneTapFindsEveryOpenObjectUnderIt) {
    const Overlap o = GetParam();
    PlayArea* pa = open(6, o.level);
    // The free point is worked out before b moves, because afterwards b would cover it and
    // freePointOn would look for another place.
    auto p = freePointOn(o.a);
    ASSERT_TRUE(p.has_value());
    pa->finding.objects[o.b]->setPosition(*p);
    tap(p->x, p->y);
    // With objects 0 and 5 of level 3, finding 0 opens 5 within the same tap, so two finds give a
    // score of 20. With 5 and 1, the opener 0 is still unfound, so 5 stays shut and the tap scores
    // 10.
    EXPECT_EQ(pa->finding.foundCount, o.found);
    EXPECT_EQ(pa->finding.score, 10 * o.found);
    EXPECT_EQ(finds(audio()), o.found);
}

INSTANTIATE_TEST_SUITE_P(Levels, OverlapTest,
                         ::testing::Values(Overlap{3, 0, 1, 2},   // both open
                                           Overlap{3, 0, 5, 2},   // the partner just opened
                                           Overlap{3, 5, 1, 1},   // the partner is not open yet
                                           Overlap{2, 3, 4, 2},   // invisible, both open
                                           Overlap{2, 2, 7, 2},   // invisible partner
                                           Overlap{1, 0, 1, 1}),  // level 1: the lowest only
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "Objects" +
                                    std::to_string(info.param.a) + "And" +
                                    std::to_string(info.param.b);
                         });

// An icon that is still fading in when its object is found stays crossed off.
struct QuickFind {
    int level;
    std::vector<int> order;  // the last find comes within a second of the one that opened it
    int icon;
};

void PrintTo(const QuickFind& v, std::ostream* os) {
    *os << "level " << v.level << ", icon " << v.icon;
}

class QuickFindTest : public PlayTest, public ::testing::WithParamInterface<QuickFind> {};

TEST_P(QuickFindTest, TheIconStaysCrossedOff) {
    const QuickFind q = GetParam();
    PlayArea* pa = open(1, q.level);
    // There is no wait between the taps, so the icon's fade-in is still running when its object is
    // found. A fade left to finish would bring the crossed-off icon back to 255.
    findAll(q.order);
    ASSERT_EQ(pa->finding.foundFlags[q.icon], 1);
    // The level 1 row ends under the puzzle, since object 4 is its fifth find. The puzzle has to
    // go before the wait below, because the level's time stands still beneath it.
    if (topKind() == "PuzzleView") {
        eng().screens().pop();
        frame();
    }
    advance(1.5f);
    EXPECT_EQ(pa->finding.objectIcons[q.icon]->opacity(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, QuickFindTest,
                         ::testing::Values(QuickFind{1, {0, 1, 2, 3, 4}, 4},
                                           QuickFind{2, {3, 8}, 8}, QuickFind{3, {1, 6}, 6}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(PlayTest, AFoundObjectAtOpacity250CannotBeFoundAgainWhileItFlies) {
    PlayArea* pa = open(7, 3);
    tapObject(3);
    const Vec2 p = pa->finding.objects[3]->position();
    tap(p.x, p.y);
    advance(0.3f);
    const Vec2 q = pa->finding.objects[3]->position();
    tap(q.x, q.y);
    EXPECT_EQ(pa->finding.foundCount, 1);
    EXPECT_EQ(pa->finding.score, 10);
    EXPECT_EQ(finds(audio()), 1);
}

TEST_F(PlayTest, TheMoreButtonOverAnObjectOpensTheMorePageAndFindsTheObject) {
    PlayArea* pa = open(8, 3);
    // The More button does not claim the touch as a menu button would, so one tap both opens the
    // page and reaches the object beneath.
    pa->finding.objects[0]->setPosition(pa->panels.moreButton->position());
    tap(pa->panels.moreButton->position().x, pa->panels.moreButton->position().y);
    EXPECT_EQ(host().count("openURL"), 1);
    ASSERT_FALSE(host().calls().empty());
    EXPECT_EQ(host().calls().back().args, std::vector<std::string>{"moreshow"});
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_EQ(pa->finding.foundCount, 1);
}

TEST_F(PlayTest, TheMagnifierDragsOnlyFromAStartOnTheGlass) {
    PlayArea* pa = open(1, 2);
    // A drag that begins off the glass moves nothing.
    down(0, 100, 700);
    frame();
    move(0, 300, 500);
    frame();
    up(0, 300, 500);
    frame();
    EXPECT_EQ(pa->lens.magnifier->position(), Vec2(512, 384));

    down(0, 512, 384);
    frame();
    EXPECT_TRUE(pa->lens.isDragging);
    move(0, 600, 300);
    frame();
    // The glass sits 70 above the touch: 300 + 70 = 370. lensPoint is taken from the touch itself,
    // relative to the centre (512, 384): 600 - 512 = 88 and 300 - 384 = -84.
    EXPECT_EQ(pa->lens.magnifier->position(), Vec2(600, 370));
    EXPECT_EQ(pa->lens.lensPoint, Vec2(88, -84));
    EXPECT_EQ(pa->lens.lensStencil->position(), Vec2(88, -84));
    up(0, 600, 300);
    frame();
    EXPECT_FALSE(pa->lens.isDragging);
}

TEST_F(PlayTest, TheTenthFindCompletesTheLevelOnceOneSecondLater) {
    PlayArea* pa = open(1, 3);
    completeLevel3();
    ASSERT_EQ(pa->finding.foundCount, 10);
    EXPECT_EQ(pa->finding.scoreLabel->text(), "100/100");
    advance(0.5f);
    tap(512, 384);  // a touch while the completion is pending does not schedule another
    advance(0.3f);
    // This is 0.5 + 0.3 = 0.8 s after the last find, still short of the one-second delay; the next
    // 0.3 s brings it to 1.1.
    EXPECT_EQ(pa->completion.levelCompleteTitle, nullptr);
    advance(0.3f);
    ASSERT_NE(pa->completion.levelCompleteTitle, nullptr);
    EXPECT_TRUE(pa->isPaused());
    advance(3);
    EXPECT_EQ(audio().effectCount("Level complete.mp3"), 1);
    EXPECT_EQ(state().subLevel(1), 2);
}

TEST_F(PlayTest, MutedOnTheMenuTheLevelsSwitchShowsOffAndOnePressTurnsBothOn) {
    run(HelloWorld::createScene(game()));
    advance(1.1f);
    HelloWorld* menu = topLayer<HelloWorld>();
    tapOn(menu->soundButton);
    ASSERT_EQ(state().MUSIC, 0);

    // The mute is carried by the game state, so a level built afterwards has to show Off at once
    // and start with the music volume at 0.
    PlayArea* pa = open(2, 1);
    EXPECT_EQ(pa->panels.soundButton->normalPicture(), "Panal_Sound_Off.png");
    EXPECT_EQ(pa->panels.soundButton->selectedPicture(), "Panal_Sound_Off.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0);
    tapOn(pa->panels.soundButton);
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1);
    EXPECT_EQ(pa->panels.soundButton->normalPicture(), "Panal_Sound_On.png");
    EXPECT_EQ(pa->panels.soundButton->selectedPicture(), "Panal_Sound_On.png");
}

TEST_F(PlayTest, SoundOffSilencesFindsButStillScores) {
    PlayArea* pa = open(9, 3);
    tapOn(pa->panels.soundButton);
    EXPECT_EQ(state().MUSIC, 0);
    EXPECT_EQ(pa->panels.soundButton->normalPicture(), "Panal_Sound_Off.png");
    EXPECT_EQ(pa->panels.soundButton->selectedPicture(), "Panal_Sound_Off.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0);
    advance(0.5f);
    tapObject(0);
    EXPECT_EQ(pa->finding.foundCount, 1);
    EXPECT_EQ(finds(audio()), 0);

    tapOn(pa->panels.soundButton);
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(pa->panels.soundButton->normalPicture(), "Panal_Sound_On.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1);
    tapObject(1);
    // The count is 1 and not 2: the find made while muted is not played later.
    EXPECT_EQ(finds(audio()), 1);
    // The tap sound is heard only when switching off.
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
}

}  // namespace
