/*
 * Drives a menu and its buttons with raw touches at screen positions and checks which button
 * fires. A button fires when a touch that began on it also ends on it, and it is selected while
 * the touch is over it. The menu claims a touch that starts on one of its buttons and swallows it,
 * and lets others go on to what lies below. Hit areas follow the position and scale of the whole
 * tree.
 */
#include "engine/menu.h"
#include "engine/assets.h"
#include "engine/input.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

// Buttons without a picture file stand in at the placeholder size (64 x 64).
class MenuTest : public CoreTest {
  protected:
    MenuTest() {
        auto m = Menu::create(eng);
        // The button's centre is the menu's 100,100 plus its own 50,0, so 150,100. Half of the 64
        // placeholder pixels on each side gives the area noted below.
        m->setPosition(100, 100);
        menu = screen->addChild(std::move(m));
        button = menu->addChild(MenuButton::create(
            eng, "none.png", "none_on.png", [this](MenuButton* b) { pressed.push_back(b); }));
        button->setPosition(50, 0);  // covers 118..182 x 68..132 on screen
    }
    void touch(Vec2 down, Vec2 up) {
        eng.input().touchDown(0, down);
        eng.input().touchUp(0, up);
    }
    Menu* menu = nullptr;
    MenuButton* button = nullptr;
    std::vector<MenuButton*> pressed;
};

struct TapCase {
    const char* name;
    Vec2 down, up;
    bool fires;
};

TEST_F(MenuTest, ButtonFiresWhenTheTouchEndsOverIt) {
    const TapCase cases[] = {
        {"centre", {150, 100}, {150, 100}, true},
        {"edge counts", {182, 132}, {118, 68}, true},
        {"began outside", {183, 100}, {150, 100}, false},
        {"left before release", {150, 100}, {300, 100}, false},
        {"slid within", {130, 80}, {170, 120}, true},
    };
    for (const auto& c : cases) {
        // The rows share one button, so each starts with an empty list and must leave the button
        // unselected.
        pressed.clear();
        touch(c.down, c.up);
        EXPECT_EQ(pressed.size(), c.fires ? 1u : 0u) << c.name;
        if (c.fires) {
            EXPECT_EQ(pressed.front(), button) << c.name;
        }
        EXPECT_FALSE(button->isSelected()) << c.name;
    }
}

TEST_F(MenuTest, ButtonIsSelectedWhileTheTouchIsOverIt) {
    eng.input().touchDown(0, {150, 100});
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(button->pictureName(), "none_on.png");
    eng.input().touchMove(0, {300, 100});
    EXPECT_FALSE(button->isSelected());
    // Sliding back on selects the button again, since the touch still belongs to it after leaving.
    eng.input().touchMove(0, {151, 100});
    EXPECT_TRUE(button->isSelected());
}

TEST_F(MenuTest, ATouchThatEndedUnseenDoesNotHoldTheMenu) {
    eng.input().touchDown(0, {150, 100});
    eng.input().setBlocked(true);
    // The menu does not hear this release and still holds the touch. The next down with the same
    // id must start afresh instead of being ignored as a second finger.
    eng.input().touchUp(0, {150, 100});
    eng.input().setBlocked(false);
    EXPECT_TRUE(pressed.empty());
    touch({150, 100}, {150, 100});
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, DisabledHiddenOrScaledAway) {
    // Each obstacle is lifted before the next is set, so each touch tests one alone: the button,
    // the menu, then an invisible ancestor.
    button->setEnabled(false);
    touch({150, 100}, {150, 100});
    button->setEnabled(true);
    menu->setEnabled(false);
    touch({150, 100}, {150, 100});
    menu->setEnabled(true);
    screen->setVisible(false);
    touch({150, 100}, {150, 100});
    screen->setVisible(true);
    EXPECT_TRUE(pressed.empty());
    // The offset doubles with the size: the centre moves to 200,100 and reaches 64 each way. The
    // touch at 260,160 would miss the unscaled button.
    menu->setScale(2);  // the button now covers 136..264 x 36..164 on screen
    touch({260, 160}, {260, 160});
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, TopmostButtonWinsAndTheMenuSwallows) {
    MenuButton* over = menu->addChild(
        MenuButton::create(eng, "none.png", "", [this](MenuButton* b) { pressed.push_back(b); }));
    // Centred at 160,100 it covers 128 to 192 across, so both buttons lie under 150,100 and the
    // one added later wins.
    over->setPosition(60, 0);
    int below = 0;
    TouchListener l;
    l.onBegan = [&](Touch&) { return ++below, true; };
    eng.input().addTouchListener(screen, l);
    touch({150, 100}, {150, 100});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed.front(), over);
    EXPECT_EQ(below, 0);
    touch({500, 500}, {500, 500});  // not on a button: the touch goes on down
    EXPECT_EQ(below, 1);
}

}  // namespace
