// The case map: markers by progress, the map picture by visible size, choosing a case, home, back,
// More, and panning through the map.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/app/GameState.h"
#include "game/panzoom/PanZoomLayer.h"
#include "game/screens/MapView.h"
#include "game/screens/Messagescreen.h"
#include "game/tables/MapPlaces.h"
#include "support/GameTest.h"

namespace {

using engine::Vec2;

// Used as an inclusive bound: cases count from 1, while caseButtons counts from 0.
constexpr int kLastCase = GameState::kCases;

// Cases `from` to `to`, both included.
std::set<int> casesFromTo(int from, int to) {
    // Yields an empty set when `from` is greater than `to`.
    std::set<int> cases;
    for (int n = from; n <= to; ++n)
        cases.insert(n);
    return cases;
}

// Prepares progress in the store, opens the map and reads back what its markers and overlays show.
// Progress has to be stored before openMap(), because building the map loads it from there.
class MapTest : public GameTest {
  protected:
    // The store as progress left it: the unlocked cases and the case in progress.
    void storeProgress(const std::set<int>& unlocked, int caseInProgress) {
        // Every case is written, the locked ones as 0, so nothing from an earlier seeding remains
        // unlocked.
        for (int n = 1; n <= kLastCase; ++n)
            store().setInt(GameState::levelKey(n), unlocked.count(n) ? 1 : 0);
        store().setInt("actionNo", caseInProgress);
        store().flush();
    }
    // Seeding comes first, because loading then copies those values from the store into the state.
    void freshGame() {
        state().seedProgressKeys(store());
        state().loadProgressKeys(store());
    }
    MapView* openMap() {
        run(MapView::createScene(game()));
        MapView* map = topLayer<MapView>();
        // ASSERT_NE cannot be used in a function that returns a value, so a missing map is
        // reported here and returned as null.
        EXPECT_NE(map, nullptr);
        return map;
    }
    // A tap on the centre of the node's box on screen.
    void tapOn(const engine::Node* node) {
        // The box is taken at the moment of the tap, so it follows the map after panning. The node
        // must be in view for the tap to reach it.
        engine::Rect box = node->worldBoundingBox();
        tap(box.midX(), box.midY());
    }
    // Any running action counts as a pulse.
    static bool pulsing(const engine::Node* button) { return button->numberOfRunningActions() > 0; }
    // Both pictures have to change, or the marker would turn back to unsolved while pressed.
    static bool showsSolved(const engine::MenuButton* button) {
        return button->normalPicture() == "location2.png" &&
               button->selectedPicture() == "location2.png";
    }
    // The overlays laid over the map layer.
    static int briefings(const MapView* map) {
        // Counts the briefings among the map's direct children and checks on the way that each one
        // lies at z-order 100.
        int count = 0;
        for (auto* child : map->children())
            if (dynamic_cast<Messagescreen*>(child)) {
                EXPECT_EQ(child->localZOrder(), 100);
                ++count;
            }
        return count;
    }
};

TEST_F(MapTest, BuildingSetsTheMessageGlobalsAndThePanZoomLayer) {
    freshGame();
    // Both globals start with the opposite of the expected values, so a map that left them alone
    // would fail.
    state().Start_Msg = 0;
    state().End_Msg = 1;
    MapView* map = openMap();
    EXPECT_EQ(state().Start_Msg, 1);
    EXPECT_EQ(state().End_Msg, 0);
    ASSERT_NE(state().pzLayer, nullptr);
    EXPECT_EQ(state().pzLayer, find("pzLayer"));
    EXPECT_EQ(state().pzLayer->parent(), map);
    EXPECT_EQ(map->mapPicture->parent(), state().pzLayer);
    EXPECT_EQ(map->caseMenu->parent(), state().pzLayer);
    // The More menu belongs to the map and not to the pan-zoom layer, which keeps it in place
    // while the map moves.
    EXPECT_EQ(map->moreMenu->parent(), map);
    EXPECT_EQ(map->moreMenu->localZOrder(), 15);
    // Above the map picture.
    EXPECT_EQ(state().pzLayer->children().back(), map->caseMenu);

    // Every member is found by its name.
    EXPECT_EQ(find("mapPicture"), map->mapPicture);
    EXPECT_EQ(find("homeButton"), map->homeButton);
    EXPECT_EQ(find("caseMenu"), map->caseMenu);
    EXPECT_EQ(find("moreButton"), map->moreButton);
    EXPECT_EQ(find("moreMenu"), map->moreMenu);
    for (int i = 0; i < kLastCase; ++i) {
        EXPECT_EQ(find("caseButtons[" + std::to_string(i) + "]"), map->caseButtons[i]);
        // Names and array indexes count from 0, tags from 1: caseButtons[0] carries tag 1.
        EXPECT_EQ(map->caseButtons[i]->tag(), i + 1);
    }
    // Home first, then the cases in order.
    ASSERT_EQ(map->caseMenu->children().size(), size_t{1} + kLastCase);
    EXPECT_EQ(map->caseMenu->children()[0], map->homeButton);
    EXPECT_EQ(map->caseMenu->children()[kLastCase], map->caseButtons[kLastCase - 1]);
}

TEST_F(MapTest, TheMapIsRebuiltFromTheStoreEachTime) {
    freshGame();
    storeProgress({1, 2, 3}, 3);
    // The state is made to disagree with the store: case 2 locked and actionNo 1, against unlocked
    // and 3. Building the map must replace both.
    state().Level(2) = 0;
    state().actionNo = 1;
    openMap();
    EXPECT_EQ(state().Level(2), 1);
    EXPECT_EQ(state().Level(3), 1);
    EXPECT_EQ(state().Level(4), 0);
    EXPECT_EQ(state().actionNo, 3);
}

// One row of stored progress and the markers it should lead to.
struct MarkerCase {
    const char* what;
    std::set<int> unlocked;
    int actionNo;
    int pulsingCase;  // 0: none
    std::set<int> solved;
};

// GoogleTest finds this overload through the argument's type and prints the description instead of
// the raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.what;
}

class MapMarkers : public MapTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MapMarkers, ShowSolvedCasesAndPulseTheCaseInProgress) {
    const MarkerCase& c = GetParam();
    // The store alone is prepared, since the map loads its progress from there.
    storeProgress(c.unlocked, c.actionNo);
    MapView* map = openMap();
    for (int n = 1; n <= kLastCase; ++n) {
        auto* button = map->caseButtons[n - 1];
        // A pulsingCase of 0 matches no case, so then every marker must be still.
        EXPECT_EQ(pulsing(button), n == c.pulsingCase) << "case " << n;
        EXPECT_EQ(showsSolved(button), c.solved.count(n) == 1) << "case " << n;
        if (!c.solved.count(n)) {
            EXPECT_EQ(button->normalPicture(), "location1.png") << "case " << n;
            EXPECT_EQ(button->selectedPicture(), "location1.png") << "case " << n;
        }
    }
    // Without a pulsing marker there is nothing to sample, and the index below would be -1.
    if (c.pulsingCase == 0) return;
    // The pulse stretches the marker upwards and back, over and over.
    auto* button = map->caseButtons[c.pulsingCase - 1];
    // Both start outside the possible range, so the first frame replaces them.
    float highest = 0, lowest = 10;
    for (int i = 0; i < 60; ++i) {
        frame();
        highest = std::max(highest, button->scaleY());
        lowest = std::min(lowest, button->scaleY());
        // Only the height changes; the width stays at rest throughout.
        EXPECT_FLOAT_EQ(button->scaleX(), 1.0f);
    }
    // The tolerance allows for frames that fall just beside the turning points of the pulse.
    EXPECT_NEAR(highest, 1.2f, 0.01f);
    EXPECT_NEAR(lowest, 1.0f, 0.01f);
}

// A case shows as solved when the next one is unlocked: {1, 7} marks case 6 but not 2 to 5. The
// last case has no next one, and in these rows it shows as solved only when actionNo is kLastCase
// + 1; one more than that marks nothing and pulses nothing.
INSTANTIATE_TEST_SUITE_P(
    Progress, MapMarkers,
    ::testing::Values(MarkerCase{"fresh game", {1}, 1, 1, {}},
                      MarkerCase{"fourth case reached", {1, 2, 3, 4}, 4, 4, {1, 2, 3}},
                      MarkerCase{"last case reached", casesFromTo(1, kLastCase), kLastCase,
                                 kLastCase, casesFromTo(1, kLastCase - 1)},
                      MarkerCase{"every case closed", casesFromTo(1, kLastCase), kLastCase + 1, 0,
                                 casesFromTo(1, kLastCase)},
                      MarkerCase{"no case in progress", {1}, 0, 0, {}},
                      MarkerCase{"beyond the last case", {1}, kLastCase + 2, 0, {}},
                      // Solved is read from the next case's lock alone.
                      MarkerCase{"a later case unlocked alone", {1, 7}, 1, 1, {6}}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) {
        // Test names may hold only letters, digits and underscores, so "fresh game" becomes
        // "fresh_game".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST_F(MapTest, MapPictureByVisibleSize) {
    struct Case {
        float width, height;
        const char* picture;
    };
    // Particular sizes have pictures of their own and the rest fall back to mapbg.png. Orientation
    // matters: 960 x 704 gives mapbg2.png, 704 x 960 the fallback.
    const Case cases[] = {
        {2048, 1536, "mapbg1.png"}, {960, 704, "mapbg2.png"},  {960, 640, "mapbg2.png"},
        {2208, 1242, "mapbg4.png"}, {1136, 640, "mapbg3.png"}, {1334, 750, "mapbg5.png"},
        {2732, 2048, "mapbg6.png"}, {1196, 720, "mapbg8.png"}, {1024, 768, "mapbg.png"},
        {1280, 720, "mapbg.png"},   {704, 960, "mapbg.png"},   {640, 1136, "mapbg.png"},
    };
    for (const Case& c : cases) {
        // The size is set before the map is created, because the picture is chosen while it is
        // built. The screen never has to run for this.
        eng().renderConfig().designResolution = engine::Size(c.width, c.height);
        auto screen = MapView::createScene(game());
        // Guards the call to front() below, which is undefined on an empty list.
        ASSERT_FALSE(screen->children().empty());
        auto* map = dynamic_cast<MapView*>(screen->children().front());
        ASSERT_NE(map, nullptr);
        SCOPED_TRACE(std::to_string(int(c.width)) + " x " + std::to_string(int(c.height)));
        EXPECT_EQ(map->mapPicture->picture(), c.picture);

        // Centred on the pan-zoom layer's origin at its own size, the bounds its rectangle.
        const engine::Size size = map->mapPicture->contentSize();
        EXPECT_EQ(map->mapSize, size);
        EXPECT_EQ(map->mapPicture->anchorPoint(), Vec2(0, 0));
        EXPECT_EQ(map->mapPicture->position(), Vec2(size.width * -0.5f, size.height * -0.5f));
        EXPECT_EQ(map->mapPicture->scaleX(), 1.0f);
        EXPECT_EQ(map->mapPicture->scaleY(), 1.0f);
        EXPECT_EQ(state().pzLayer->panBoundsRect,
                  engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
    }
}

TEST_F(MapTest, MarkersFollowTheScaleFactors) {
    // Twice 1024 x 768 in both directions, so every factor is 2.
    eng().renderConfig().designResolution = engine::Size(2048, 1536);
    freshGame();
    MapView* map = openMap();
    EXPECT_EQ(map->scaleFactorX, 2.0f);
    EXPECT_EQ(map->scaleFactorY, 2.0f);
    // The menu's own position is not scaled; only the places of the buttons inside it are.
    EXPECT_EQ(map->caseMenu->position(), Vec2(512, 384));
    // Relative to the map's centre: (512 + x * scaleFactorX, 384 + y * scaleFactorY).
    for (size_t n = 0; n < map_places::kCasePlaces.size(); ++n)
        EXPECT_EQ(map->caseButtons[n]->position(), map_places::kCasePlaces[n] * 2)
            << "case " << n + 1;
    EXPECT_EQ(map->homeButton->position(), map_places::kHomePlace * 2);
    EXPECT_EQ(map->homeButton->scaleX(), 2.0f);
    EXPECT_EQ(map->caseButtons[4]->scaleY(), 2.0f);
    EXPECT_EQ(map->moreMenu->position(), Vec2(958 * 2, 60 * 2));
    // The More button rests at 1.3 times the scale factor: 1.3 * 2 = 2.6.
    EXPECT_FLOAT_EQ(map->moreButton->scaleX(), 2.6f);
    // Twice the starting position of (1000, 384) that the layer has at scale 1.
    EXPECT_EQ(state().pzLayer->position(), Vec2(2000, 768));
}

TEST_F(MapTest, OnAFreshGameOnlyTheFirstCaseReacts) {
    freshGame();
    MapView* map = openMap();
    for (int n = 2; n <= kLastCase; ++n) {
        audio().clearCalls();
        // Activated directly instead of tapped, so markers outside the view are covered as well.
        map->caseButtons[n - 1]->activate();
        frame();
        EXPECT_EQ(audio().effectCount("Button.mp3"), 1) << "case " << n;
        // The total is checked too, so no second sound may accompany the button's.
        EXPECT_EQ(audio().effectCount(), 1) << "case " << n;
        EXPECT_EQ(briefings(map), 0) << "case " << n;
        EXPECT_EQ(state().isCaseNo, 1) << "case " << n;
        EXPECT_EQ(topLayer<MapView>(), map) << "case " << n;
        EXPECT_FALSE(eng().screens().inTransition()) << "case " << n;
    }
    EXPECT_TRUE(pulsing(map->caseButtons[0]));

    // The locked markers must have left the map usable: case 1 still opens its briefing.
    map->caseButtons[0]->activate();
    EXPECT_EQ(briefings(map), 1);
    EXPECT_EQ(state().isCaseNo, 1);
}

TEST_F(MapTest, ALockedCaseTappedOnScreenOnlySounds) {
    freshGame();
    MapView* map = openMap();
    // The value doubles as the expected number of sounds: one with the switch on, none with it
    // off.
    for (int music : {1, 0}) {
        state().MUSIC = music;
        audio().clearCalls();
        tapOn(map->caseButtons[1]);  // case 2, on screen at the start
        EXPECT_EQ(audio().effectCount("Button.mp3"), music) << "MUSIC " << music;
        EXPECT_EQ(briefings(map), 0);
        EXPECT_EQ(state().isCaseNo, 1);
        EXPECT_EQ(topLayer<MapView>(), map);
    }
}

TEST_F(MapTest, TappingTheFirstCaseShowsTheBriefingOverTheMap) {
    freshGame();
    // A value other than 1, so that the check below proves the tap sets it.
    state().isCaseNo = 7;
    MapView* map = openMap();
    const Vec2 at = state().pzLayer->position();
    tapOn(map->caseButtons[0]);
    EXPECT_EQ(state().isCaseNo, 1);
    EXPECT_EQ(briefings(map), 1);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_EQ(topLayer<MapView>(), map);
    EXPECT_EQ(state().pzLayer->position(), at);

    // The briefing takes every touch: the map does not pan and no second briefing opens.
    down(0, 600, 300);
    move(0, 400, 300);
    up(0, 400, 300);
    frame();
    // A second tap on the same marker, now covered, must not add another overlay.
    tapOn(map->caseButtons[0]);
    EXPECT_EQ(state().pzLayer->position(), at);
    EXPECT_EQ(briefings(map), 1);
}

// One row: the case chosen, the case in progress, whether the briefing replaces the map, and which
// marker still pulses afterwards.
struct ChoiceCase {
    const char* what;
    int chosen;
    int actionNo;
    bool ownScreen;
    int pulsingAfter;  // 0: none
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.what;
}

class MapChoice : public MapTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MapChoice, ChoosingAnUnlockedCase) {
    const ChoiceCase& c = GetParam();
    // Cases 1 to 6 are unlocked, so every chosen case in the rows is open and only actionNo
    // varies.
    storeProgress({1, 2, 3, 4, 5, 6}, c.actionNo);
    MapView* map = openMap();
    map->caseButtons[c.chosen - 1]->activate();
    EXPECT_EQ(state().isCaseNo, c.chosen);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    for (int n = 1; n <= kLastCase; ++n)
        EXPECT_EQ(pulsing(map->caseButtons[n - 1]), n == c.pulsingAfter) << "case " << n;

    if (c.ownScreen) {
        EXPECT_EQ(briefings(map), 0);
        // The change of screen is checked after one frame has run.
        frame();
        // The briefing alone, at once: no fade.
        EXPECT_FALSE(eng().screens().inTransition());
        EXPECT_EQ(topKind(), "Messagescreen");
        // The map is replaced and not kept beneath the briefing, so the pan-zoom pointer has to be
        // null by then.
        EXPECT_EQ(eng().screens().stack().size(), 1u);
        EXPECT_EQ(state().pzLayer, nullptr);
    } else {
        EXPECT_EQ(briefings(map), 1);
        // Half a second passes to show that no delayed change of screen follows the overlay.
        advance(0.5f);
        EXPECT_EQ(topLayer<MapView>(), map);
        EXPECT_FALSE(eng().screens().inTransition());
    }
}

// Choosing the case in progress stops its pulse, except for case 1. Choosing another case leaves
// the pulse where it was: with case 4 in progress, choosing 2 keeps 4 pulsing. Only case 5 leaves
// the map.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapChoice,
    ::testing::Values(ChoiceCase{"first case in progress keeps pulsing", 1, 1, false, 1},
                      ChoiceCase{"third case in progress stops pulsing", 3, 3, false, 0},
                      ChoiceCase{"another case leaves the pulse alone", 2, 4, false, 4},
                      ChoiceCase{"first case while another is in progress", 1, 6, false, 6},
                      ChoiceCase{"fifth case has a screen of its own", 5, 5, true, 0},
                      ChoiceCase{"sixth case in progress", 6, 6, false, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST_F(MapTest, FirstCaseKeepsPulsingUnderTheBriefing) {
    freshGame();
    MapView* map = openMap();
    tapOn(map->caseButtons[0]);
    ASSERT_EQ(briefings(map), 1);
    // A running action alone could be a stalled one, so the height is compared across 0.3 seconds
    // to show that it really moves.
    const float before = map->caseButtons[0]->scaleY();
    advance(0.3f);
    EXPECT_TRUE(pulsing(map->caseButtons[0]));
    EXPECT_NE(map->caseButtons[0]->scaleY(), before);
}

// One way off the map, with the screen it leads to and the length of the fade in seconds.
struct LeaveCase {
    const char* what;
    bool home;  // the home button; otherwise the back key
    const char* next;
    float fade;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.what;
}

class MapLeave : public MapTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(MapLeave, FadesToTheNextScreen) {
    const LeaveCase& c = GetParam();
    freshGame();
    // Set to 1 beforehand because the two ways differ: the home button resets it to 0, the back
    // key leaves it.
    state().IS_playarea = 1;
    MapView* map = openMap();
    // Drops whatever was recorded while the map opened, so the count covers only the way out.
    audio().clearCalls();
    if (c.home) {
        tapOn(map->homeButton);
    } else {
        back();
        frame();
    }
    EXPECT_EQ(audio().effectCount("Button.mp3"), c.home ? 1 : 0);
    EXPECT_EQ(state().IS_playarea, c.home ? 0 : 1);
    // The next screen already counts as the top one while the fade is still running.
    EXPECT_EQ(topKind(), c.next);
    EXPECT_TRUE(eng().screens().inTransition());
    // Checks both sides of the fade's end: for home, 0.9 seconds is still in transition and 1.1 is
    // not.
    advance(c.fade - 0.1f);
    EXPECT_TRUE(eng().screens().inTransition());
    advance(0.2f);
    EXPECT_FALSE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), c.next);
}

INSTANTIATE_TEST_SUITE_P(Ways, MapLeave,
                         ::testing::Values(LeaveCase{"home", true, "New_Loading", 1.0f},
                                           LeaveCase{"back", false, "HelloWorld", 0.5f}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                             // The descriptions are single words here, so they serve as test names
                             // unchanged.
                             return std::string(info.param.what);
                         });

TEST_F(MapTest, OtherKeysDoNothing) {
    freshGame();
    MapView* map = openMap();
    for (auto key : {engine::KeyCode::Menu, engine::KeyCode::Enter, engine::KeyCode::Space,
                     engine::KeyCode::Other}) {
        // Only the release is sent, which is the event a key press on this screen would be acted
        // on.
        eng().input().keyRelease(key);
        frame();
        EXPECT_EQ(topLayer<MapView>(), map);
        EXPECT_FALSE(eng().screens().inTransition());
    }
}

TEST_F(MapTest, TheBackKeyStillWorksUnderTheBriefing) {
    freshGame();
    MapView* map = openMap();
    tapOn(map->caseButtons[0]);
    ASSERT_EQ(briefings(map), 1);
    // The briefing holds back touches but not keys, so the map still answers this one.
    back();
    frame();
    EXPECT_EQ(topKind(), "HelloWorld");
}

TEST_F(MapTest, MoreAsksTheHostAndStays) {
    freshGame();
    MapView* map = openMap();
    EXPECT_TRUE(pulsing(map->moreButton));
    for (int music : {1, 0}) {
        state().MUSIC = music;
        audio().clearCalls();
        // Emptied in each round, so a count of 1 shows that the host is asked with the sound off
        // as well.
        host().clear();
        tapOn(map->moreButton);
        ASSERT_EQ(host().count("openURL"), 1);
        EXPECT_EQ(host().calls().back().args, std::vector<std::string>{"moreshow"});
        EXPECT_EQ(audio().effectCount("Button.mp3"), music);
        EXPECT_EQ(topLayer<MapView>(), map);
        EXPECT_FALSE(eng().screens().inTransition());
    }
}

TEST_F(MapTest, DraggingTheMapPansItWithinThePicture) {
    freshGame();
    MapView* map = openMap();
    // The map picture covers the view; at scale 1 the layer's corner stays within
    // [1024 - width / 2, width / 2] x [768 - height / 2, height / 2].
    ASSERT_GE(map->mapSize.width, 1024);
    // The limits below make sense only for a picture at least as large as the view; for a narrower
    // one, left would exceed right.
    ASSERT_GE(map->mapSize.height, 768);
    const float left = 1024 - map->mapSize.width / 2, right = map->mapSize.width / 2;
    EXPECT_EQ(state().pzLayer->position(), Vec2(1000, 384));

    // Away from every marker: the map's own listener passes the touch on.
    down(0, 500, 80);
    frame();
    // The layer follows the finger one to one: 80 to the left takes it from 1000 to 920.
    move(0, 420, 80);
    frame();
    EXPECT_EQ(state().pzLayer->position(), Vec2(920, 384));
    // Far more than the room that is left, so the layer stops at its right limit.
    move(0, 2000, 80);
    EXPECT_EQ(state().pzLayer->position(), Vec2(right, 384));
    up(0, 2000, 80);
    frame();

    // The markers move with the map; the More button stays put.
    const engine::Rect more = map->moreButton->worldBoundingBox();
    // Both boxes are taken at the right limit, as the reference for the drag to the other side.
    const engine::Rect firstCase = map->caseButtons[0]->worldBoundingBox();
    // Twenty moves of 150 take the finger from 500 to -2500, which is 3000 in all and has to end
    // at the left limit.
    down(0, 500, 80);
    for (int i = 1; i <= 20; ++i)
        move(0, 500.0f - 150 * i, 80);
    up(0, -2500, 80);
    EXPECT_EQ(state().pzLayer->position(), Vec2(left, 384));
    EXPECT_EQ(map->moreButton->worldBoundingBox(), more);
    // Between the two limits a marker travels the full pan range, right - left, which equals the
    // map's width minus 1024.
    EXPECT_FLOAT_EQ(map->caseButtons[0]->worldBoundingBox().minX(),
                    firstCase.minX() - (right - left));

    // The last markers come into view and can be tapped.
    const engine::Rect tenth = map->caseButtons[9]->worldBoundingBox();
    EXPECT_GT(tenth.minX(), 0);
    EXPECT_LT(tenth.maxX(), 1024);
    // A lifted drag can go on gliding, so time passes before the marker's place is read for the
    // tap.
    advance(1.0f);
    audio().clearCalls();
    tapOn(map->caseButtons[9]);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
}

TEST_F(MapTest, AFastDragGlides) {
    freshGame();
    MapView* map = openMap();
    ASSERT_GE(map->mapSize.width, 1024);
    down(0, 700, 80);
    // Four moves of 40, each followed by a frame, give the drag a speed. The layer ends at 1000 -
    // 160 = 840.
    for (int i = 1; i <= 4; ++i) {
        move(0, 700.0f - 40 * i, 80);
        frame();
    }
    // Lifted where the last move ended, so the release itself adds no distance.
    up(0, 540, 80);
    const float lifted = state().pzLayer->position().x;
    EXPECT_FLOAT_EQ(lifted, 840);
    advance(0.2f);
    // The map goes on in the direction of the drag after the finger has left, and only sideways,
    // since the finger kept its height.
    EXPECT_LT(state().pzLayer->position().x, lifted);
    EXPECT_FLOAT_EQ(state().pzLayer->position().y, 384);
}

TEST_F(MapTest, ThePanZoomGlobalDoesNotOutliveTheMap) {
    freshGame();
    openMap();
    ASSERT_NE(state().pzLayer, nullptr);
    back();
    frame();
    // The pointer is checked once the change of screen has settled, because the old map may still
    // be in use during the fade.
    settle();
    EXPECT_EQ(topKind(), "HelloWorld");
    EXPECT_EQ(state().pzLayer, nullptr);
}

}  // namespace
