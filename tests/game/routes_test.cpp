// The routes: each place is built by its own screen class, and each way in shows it as it says
// (at once, through a fade of the route's length, or over the running screen).
#include <gtest/gtest.h>

#include <string>

#include "game/app/Game.h"
#include "game/app/Route.h"
#include "nav_support.h"

namespace {

class RoutesTest : public nav::NavTest {};

TEST_F(RoutesTest, EachPlaceIsBuiltByItsScreenClass) {
    const struct {
        Place place;
        const char* kind;
    } places[] = {
        {Place::Loading, "New_Loading"}, {Place::MainMenu, "HelloWorld"},
        {Place::CaseMap, "MapView"},     {Place::LevelSelection, "LevelScreen"},
        {Place::Level, "PlayArea"},      {Place::Puzzle, "PuzzleView"},
        {Place::Arrest, "ArrestView"},   {Place::CaseMessage, "Messagescreen"},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.kind);
        auto screen = game().screenFor(p.place);
        ASSERT_NE(screen, nullptr);
        ASSERT_FALSE(screen->children().empty());
        EXPECT_EQ(screen->children().front()->kind(), p.kind);
        EXPECT_EQ(&screen->engine(), &eng());
    }
    auto overlay = game().caseMessageOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->kind(), "Messagescreen");
    EXPECT_TRUE(overlay->isOverlay());
}

TEST_F(RoutesTest, EachTransitionShowsThePlaceAsItSays) {
    const struct {
        const char* name;
        Route route;
        float fade;      // seconds; 0 for none
        size_t stacked;  // screens on the stack after it
    } routes[] = {
        {"cut", cutTo(Place::MainMenu), 0, 1},
        {"fade of 0.5 s", fadeTo(Place::MainMenu, 0.5f), 0.5f, 1},
        {"fade of 1 s", fadeTo(Place::MainMenu, 1.0f), 1.0f, 1},
        {"push", pushOn(Place::MainMenu), 0, 2},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        run(game().screenFor(Place::CaseMap));
        game().go(r.route);
        EXPECT_NEAR(fadeLength(), r.fade, nav::kFrameSlack);
        settle();
        EXPECT_EQ(topKind(), "HelloWorld");
        EXPECT_EQ(eng().screens().stack().size(), r.stacked);
    }
}

}  // namespace
