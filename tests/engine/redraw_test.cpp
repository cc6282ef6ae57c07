// The redraw check: a frame is drawn again exactly when something that reaches a pixel changed.
#include "engine/redraw.h"

#include <functional>

#include "core_fixture.h"
#include "engine/actions.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"

using namespace engine;

namespace {

// A still screen holding one node of every kind that draws.
class RedrawTest : public CoreTest {
  public:
    // Every test starts from this tree after one frame has been drawn and recorded. The pointers
    // kept here do not own their nodes: addChild and setStencil take ownership and hand back a
    // plain pointer.
    RedrawTest() {
        colour = screen->addChild(ColorLayer::create(eng, {10, 20, 30, 255}, {200, 100}));
        sprite = screen->addChild(Sprite::create(eng, "a.png"), 1);
        child = sprite->addChild(Sprite::create(eng, "b.png"));
        label = screen->addChild(Label::create(eng, "00:00", "fonts/a.ttf", 20), 2);
        auto m = Menu::create(eng, MenuButton::create(eng, "n.png", "s.png", nullptr));
        // Fetched before the menu is moved into the screen. The move passes on ownership only, so
        // the button stays at the same address.
        button = static_cast<MenuButton*>(m->children().front());
        screen->addChild(std::move(m), 3);
        timer = screen->addChild(ProgressTimer::create(eng, "bar.png"), 4);
        timer->setPercentage(50);
        shapes = screen->addChild(DrawNode::create(eng), 5);
        shapes->drawSolidCircle({0, 0}, 10, 0, 8, {1, 1, 1, 1});
        clip = screen->addChild(ClippingNode::create(eng), 6);
        stencil = clip->setStencil(DrawNode::create(eng));
        stencil->drawSolidCircle({0, 0}, 30, 0, 16, {1, 1, 1, 1});
        clipped = clip->addChild(Sprite::create(eng, "c.png"));
        // An invisible parent with a sprite inside: showing the parent must redraw, while moving
        // the sprite under it must not.
        hidden = screen->addChild(std::make_unique<Node>(eng), 7);
        hidden->setVisible(false);
        hiddenChild = hidden->addChild(Sprite::create(eng, "d.png"));
        frame();
        // needsRedraw compares the screens with what its previous call recorded, then records them
        // anew. The first call has nothing to compare with and answers true; the second sees the
        // same picture and answers false. Asking twice in one frame therefore loses the answer for
        // that frame.
        EXPECT_TRUE(check.needsRedraw(eng.screens()));  // the first frame is always drawn
        EXPECT_FALSE(check.needsRedraw(eng.screens()));
    }

    RedrawCheck check;
    ColorLayer* colour = nullptr;
    Sprite *sprite = nullptr, *child = nullptr, *clipped = nullptr, *hiddenChild = nullptr;
    Label* label = nullptr;
    MenuButton* button = nullptr;
    ProgressTimer* timer = nullptr;
    DrawNode *shapes = nullptr, *stencil = nullptr;
    ClippingNode* clip = nullptr;
    Node* hidden = nullptr;
};

// The fixture on its own, for a table of cases that each need a fresh one.
class Scene : public RedrawTest {
  public:
    using CoreTest::eng;
    using CoreTest::frame;
    using CoreTest::screen;
    // Test declares TestBody pure virtual, so an empty one is needed to create the fixture as a
    // plain object. Built by hand it gets no SetUp call from the framework, which is why the tree
    // is made in the constructor.
    void TestBody() override {}
};

// One row of the table: a change to a fresh scene, and whether the next check must ask for a
// redraw.
struct Change {
    const char* what;
    bool redraws;
    std::function<void(Scene&)> apply;
};

}  // namespace

// The rows that expect no redraw matter as much as the others. Setting a value again to what it
// was, or touching something that is never drawn, must not count, so noticing that a setter was
// called is not enough; the values that reach the picture have to differ.
TEST(RedrawCheckTest, EachChangeThatReachesAPixelRedrawsOnceAndNothingElseDoes) {
    const Change cases[] = {
        {"sprite moved", true, [](Scene& t) { t.sprite->setPosition(5, 0); }},
        {"child moved (its world place changes)", true,
         [](Scene& t) { t.child->setPosition(1, 2); }},
        {"scaled", true, [](Scene& t) { t.sprite->setScale(1.5f); }},
        {"scaled on one axis", true, [](Scene& t) { t.sprite->setScaleY(0.5f); }},
        {"anchor moved", true,
         [](Scene& t) {
             t.sprite->setAnchorPoint({0, 0});
         }},
        {"faded", true, [](Scene& t) { t.sprite->setOpacity(254); }},
        {"hidden", true, [](Scene& t) { t.sprite->setVisible(false); }},
        {"shown", true, [](Scene& t) { t.hidden->setVisible(true); }},
        {"picture replaced", true, [](Scene& t) { t.sprite->setPicture("e.png"); }},
        {"tinted", true,
         [](Scene& t) {
             t.sprite->setColor({255, 0, 0});
         }},
        {"text changed", true, [](Scene& t) { t.label->setText("00:01"); }},
        {"text coloured", true,
         [](Scene& t) {
             t.label->setColor({0, 255, 0});
         }},
        {"layer coloured", true,
         [](Scene& t) {
             // Red, green and blue are as built; only the alpha goes from 255 to 128.
             t.colour->setColor({10, 20, 30, 128});
         }},
        {"layer resized", true,
         [](Scene& t) {
             t.colour->setContentSize({10, 10});
         }},
        {"button pressed", true, [](Scene& t) { t.button->select(); }},
        {"button picture replaced", true, [](Scene& t) { t.button->setNormalPicture("m.png"); }},
        {"progress moved", true, [](Scene& t) { t.timer->setPercentage(51); }},
        {"progress kind", true, [](Scene& t) { t.timer->setKind(ProgressTimer::Kind::Bar); }},
        {"shapes redrawn", true,
         [](Scene& t) {
             t.shapes->clear();
             // Still one circle of 8 segments, with radius 11 instead of 10, so comparing the
             // number of shapes would miss the change.
             t.shapes->drawSolidCircle({0, 0}, 11, 0, 8, {1, 1, 1, 1});
         }},
        {"stencil moved", true, [](Scene& t) { t.stencil->setPosition(3, 3); }},
        {"stencil inverted", true, [](Scene& t) { t.clip->setInverted(true); }},
        {"clipped picture moved", true, [](Scene& t) { t.clipped->setPosition(3, 3); }},
        {"child added", true, [](Scene& t) { t.screen->addChild(std::make_unique<Node>(t.eng)); }},
        {"child taken away", true, [](Scene& t) { t.sprite->detachChild(t.child); }},
        {"drawing order changed", true, [](Scene& t) { t.sprite->setLocalZOrder(10); }},
        {"same position set again", false, [](Scene& t) { t.sprite->setPosition(0, 0); }},
        {"same text set again", false, [](Scene& t) { t.label->setText("00:00"); }},
        {"same picture set again", false, [](Scene& t) { t.sprite->setPicture("a.png"); }},
        {"change inside a hidden node", false,
         [](Scene& t) { t.hiddenChild->setPosition(100, 100); }},
        {"name and tag (never drawn)", false,
         [](Scene& t) {
             t.sprite->setName("x");
             t.sprite->setTag(3);
         }},
        {"a frame with nothing running", false, [](Scene& t) { t.frame(); }},
    };
    for (const Change& c : cases) {
        // A new scene for each row, so no change leaks into the next. No frame is run between the
        // change and the check: the check must see the new state of the nodes by itself.
        Scene t;
        c.apply(t);
        EXPECT_EQ(t.check.needsRedraw(t.eng.screens()), c.redraws) << c.what;
        // The call before this one has recorded the changed state, so the same change must not be
        // reported again.
        EXPECT_FALSE(t.check.needsRedraw(t.eng.screens())) << c.what << " (the frame after)";
    }
}

// The check is asked exactly once per frame, as a real loop would do it, so the count is the
// number of frames drawn.
TEST_F(RedrawTest, AnActionRedrawsEveryFrameWhileItRunsAndNotAfter) {
    sprite->runAction(moveTo(0.1f, {60, 0}));
    int drawn = 0;
    for (int i = 0; i < 30; ++i) {
        frame();
        if (check.needsRedraw(eng.screens())) ++drawn;
    }
    // At 60 frames a second 0.1 s is 6 frames; the other 24 of the 30 must be skipped.
    EXPECT_EQ(drawn, 6);  // 0.1 s of frames, then still
}

// Particles are born for 0.05 s and live 0.2 s, so the burst is over after about 0.25 s. The
// counts leave out frames 12 to 29, in which the last particle dies, because the exact frame is
// not fixed; that one is caught by watching the list become empty.
TEST_F(RedrawTest, LivingParticlesRedrawEveryFrameUntilTheLastDies) {
    ParticleDefinition def;
    def.duration = 0.05f;
    def.life = 0.2f;
    def.emissionRate = 200;
    auto* system = screen->addChild(ParticleSystem::create(eng, def));
    int drawn = 0, stillAfter = 0, lastDied = -1;
    bool living = false;
    for (int i = 0; i < 60; ++i) {
        frame();
        bool redraw = check.needsRedraw(eng.screens());
        if (i < 12) drawn += redraw;  // the burst lives about 0.25 s = 15 frames
        if (i >= 30) stillAfter += redraw;
        // living still holds the state after the previous frame here, so this is true only in the
        // frame where the list goes from filled to empty. It must be updated after this test, not
        // before.
        if (living && system->particles().empty()) {
            lastDied = i;
            // The frame they are gone in must not keep showing the last of them.
            EXPECT_TRUE(redraw) << "the frame the last particle died in was skipped";
        }
        living = !system->particles().empty();
    }
    // Proves that the burst was seen both alive and gone; otherwise the expectation inside the
    // loop would never have run.
    EXPECT_GT(lastDied, 0);
    EXPECT_EQ(drawn, 12);
    EXPECT_EQ(stillAfter, 0);
}

// A fade of 0.5 s is 30 frames. The thirtieth shows the new screen without the fade and still
// differs from the one before, so it is drawn too; the remaining 30 rounds of the loop must stay
// still.
TEST_F(RedrawTest, AFadeRedrawsEveryFrameAndTheNewScreenOnce) {
    eng.screens().replaceWithFade(Screen::create(eng), 0.5f);
    int drawn = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        if (check.needsRedraw(eng.screens())) ++drawn;
    }
    // 29 frames under the fade, then the new screen without it.
    EXPECT_EQ(drawn, 30);
    frame();
    EXPECT_FALSE(check.needsRedraw(eng.screens()));
}

// After the pop the first screen is back exactly as it was recorded in the fixture, yet it must be
// drawn: the comparison is with the last frame shown, which was the pushed screen.
TEST_F(RedrawTest, APushedScreenAndThePopBackRedraw) {
    eng.screens().push(Screen::create(eng));
    frame();
    EXPECT_TRUE(check.needsRedraw(eng.screens()));
    EXPECT_FALSE(check.needsRedraw(eng.screens()));
    eng.screens().pop();
    frame();
    EXPECT_TRUE(check.needsRedraw(eng.screens()));
}

// Nothing in the tree changes here, so the single redraw comes from invalidate alone, and the next
// call uses it up.
TEST_F(RedrawTest, InvalidatingRedrawsTheNextFrameOnly) {
    check.invalidate();
    EXPECT_TRUE(check.needsRedraw(eng.screens()));
    EXPECT_FALSE(check.needsRedraw(eng.screens()));
}

namespace {

// Where a frame changed: two colour layers at known places, one with a child that moves with it.
class DamageScene : public CoreTest {
  public:
    using CoreTest::eng;
    using CoreTest::frame;
    using CoreTest::frames;
    using CoreTest::screen;
    void TestBody() override {}

    // left covers 100 to 200 on both axes and right covers 700 to 750 by 500 to 550. inner lies
    // outside its parent's box, at 900 to 910 by 500 to 510, so naming the parent's box alone
    // cannot pass for naming the child.
    DamageScene() {
        left = screen->addChild(ColorLayer::create(eng, {255, 0, 0, 255}, {100, 100}));
        left->setPosition(100, 100);
        right = screen->addChild(ColorLayer::create(eng, {0, 255, 0, 255}, {50, 50}));
        right->setPosition(700, 500);
        inner = right->addChild(ColorLayer::create(eng, {0, 0, 255, 255}, {10, 10}));
        inner->setPosition(200, 0);  // (900, 500) in the world
        frame();
        // The answer is not needed. The call records the finished scene, so that damage measured
        // later holds only what a case changes.
        check.needsRedraw(eng.screens());
    }

    // Whether the damage named the design point.
    bool named(Vec2 p) const {
        // Damage is a list of rectangles that may lie apart; one that holds the point is enough.
        for (const Rect& r : check.damage())
            if (r.containsPoint(p)) return true;
        return false;
    }

    RedrawCheck check;
    ColorLayer *left = nullptr, *right = nullptr, *inner = nullptr;
};

}  // namespace

// The points in notNamed guard against damage that is too wide. When left moves from x 100 to x
// 300, the places 100 to 200 and 300 to 400 must be named, but x 250 in the gap must not, which
// one box around both would include. The same holds for (800, 400) when right moves down.
TEST(DamageTest, AChangeNamesWhereTheNodeAndItsChildrenWereAndAreAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(DamageScene&)> apply;
        std::vector<Vec2> named, notNamed;
    };
    const std::vector<Case> cases = {
        {"a colour",
         [](DamageScene& t) {
             t.left->setColor({1, 2, 3, 255});
         },
         {{150, 150}},
         {{725, 525}, {905, 505}}},
        {"a move: the old place and the new",
         [](DamageScene& t) { t.left->setPosition(300, 100); },
         {{105, 150}, {395, 150}},
         {{250, 150}, {725, 525}}},
        {"a parent's move takes its child along",
         [](DamageScene& t) { t.right->setPosition(700, 300); },
         {{905, 505}, {905, 305}},
         {{150, 150}, {800, 400}}},
        {"a child alone",
         [](DamageScene& t) { t.inner->setOpacity(10); },
         {{905, 505}},
         {{725, 525}, {150, 150}}},
        {"a parent's opacity reaches its child",
         [](DamageScene& t) { t.right->setOpacity(0); },
         {{725, 525}, {905, 505}},
         {{150, 150}}},
    };
    for (const Case& c : cases) {
        DamageScene t;
        c.apply(t);
        t.frame();
        ASSERT_TRUE(t.check.needsRedraw(t.eng.screens())) << c.what;
        // A whole change comes with an empty damage list, so the points below mean something only
        // when this is false.
        ASSERT_FALSE(t.check.changedWhole()) << c.what;
        for (Vec2 p : c.named)
            EXPECT_TRUE(t.named(p)) << c.what << ": (" << p.x << ", " << p.y << ") not named";
        for (Vec2 p : c.notNamed)
            EXPECT_FALSE(t.named(p)) << c.what << ": (" << p.x << ", " << p.y << ") named";
    }
}

// Here nodes cannot be matched one to one with the last frame, or the last frame itself no longer
// counts, so no list of places is given. A caller has to ask changedWhole first: an empty damage
// list after a redraw means everything, not nothing.
TEST(DamageTest, NodesThatComeOrGoTheFirstFrameAFadeAndAnInvalidatedOutputChangeTheWhole) {
    const std::vector<std::pair<const char*, std::function<void(DamageScene&)>>> cases = {
        {"a child added",
         [](DamageScene& t) { t.right->addChild(Sprite::create(t.eng, "a.png")); }},
        {"a node hidden (its children are no longer walked)",
         [](DamageScene& t) { t.right->setVisible(false); }},
        {"a fade",
         [](DamageScene& t) { t.eng.screens().replaceWithFade(Screen::create(t.eng), 1); }},
        {"invalidated", [](DamageScene& t) { t.check.invalidate(); }},
    };
    for (const auto& [what, apply] : cases) {
        DamageScene t;
        apply(t);
        t.frame();
        ASSERT_TRUE(t.check.needsRedraw(t.eng.screens())) << what;
        EXPECT_TRUE(t.check.changedWhole()) << what;
        EXPECT_TRUE(t.check.damage().empty()) << what;
    }
    DamageScene t;
    // Each check has its own memory. The scene's check has already recorded this frame, but a new
    // one has seen nothing and must ask for the whole.
    RedrawCheck fresh;
    EXPECT_TRUE(fresh.needsRedraw(t.eng.screens()));
    EXPECT_TRUE(fresh.changedWhole());
}

// Gravity moves every particle in each frame, while the wide positionVariance spreads them out
// sideways. One box around them all would then be mostly empty space, and the area limit at the
// end would catch it.
TEST(DamageTest, MovingParticlesNameEachParticleNotTheBoxAroundThemAll) {
    DamageScene t;
    ParticleDefinition def;
    def.duration = -1;
    def.life = 5;
    def.emissionRate = 2;
    def.startSize = 8;
    def.speed = 0;
    def.gravity = {0, -50};
    def.positionVariance = {400, 0};
    auto* system = t.screen->addChild(ParticleSystem::create(t.eng, def));
    system->setPosition(512, 400);
    // At 2 particles a second, 60 frames give time for two to be born. The check after them takes
    // in the added system, a whole change, so that the one frame that follows shows movement
    // alone.
    t.frames(60);
    t.check.needsRedraw(t.eng.screens());
    t.frame();
    ASSERT_TRUE(t.check.needsRedraw(t.eng.screens()));
    ASSERT_FALSE(t.check.changedWhole());
    ASSERT_GE(system->particles().size(), 2u);
    // Particle positions are relative to the system, so its place at (512, 400) is added to get
    // the design point.
    for (const Particle& p : system->particles())
        EXPECT_TRUE(t.named(p.position + Vec2(512, 400))) << "a particle is not named";
    float area = 0;
    for (const Rect& r : t.check.damage())
        area += r.size.width * r.size.height;
    // Each particle's box before and after, not the band they are spread over.
    EXPECT_LT(area, 2.0f * static_cast<float>(system->particles().size()) * 14 * 14 + 1);
}

// Only a cover that is opaque and unchanged hides what lies under it. If the cover moves or turns
// see-through, the point is named again. A node that moves is judged at its old and new place
// separately: left ends up at x 300 to 400 while the cover ends at 350, so x 375 shows although x
// 150 stays hidden.
TEST(DamageTest, AChangeHiddenUnderAStillOpaqueNodeDrawnOverItIsNotNamed) {
    // `top` (an opaque layer drawn after `left`) covers 50..350 both ways; `left` lies under it.
    struct Case {
        const char* what;
        std::function<void(DamageScene&, ColorLayer& top)> apply;
        Vec2 at;
        bool named;
    };
    const std::vector<Case> cases = {
        {"under the cover",
         [](DamageScene& t, ColorLayer&) { t.left->setOpacity(9); },
         {150, 150},
         false},
        {"under a cover that moved too",
         [](DamageScene& t, ColorLayer& top) {
             t.left->setOpacity(9);
             top.setPosition(60, 50);
         },
         {150, 150},
         true},
        {"under a cover seen through",
         [](DamageScene& t, ColorLayer& top) {
             t.left->setOpacity(9);
             top.setOpacity(200);
         },
         {150, 150},
         true},
        {"moved half out from under it: the old place stays hidden",
         [](DamageScene& t, ColorLayer&) { t.left->setPosition(300, 100); },
         {150, 150},
         false},
        {"moved half out from under it: the new place shows",
         [](DamageScene& t, ColorLayer&) { t.left->setPosition(300, 100); },
         {375, 150},
         true},
    };
    for (const Case& c : cases) {
        DamageScene t;
        auto* top = t.screen->addChild(ColorLayer::create(t.eng, {9, 9, 9, 255}, {300, 300}), 1);
        top->setPosition(50, 50);
        // Gives the check the part of a node that hides what is behind it, in the node's own
        // coordinates. An empty Rect means it hides nothing, the answer for anything but a layer
        // at full opacity. It is set before the frame recorded below, so that frame already knows
        // the cover.
        t.check.setOpaqueCore([](const Node& n) {
            bool opaque = n.type() == NodeType::ColorLayer && n.opacity() == 255;
            return opaque ? Rect{0, 0, n.contentSize().width, n.contentSize().height} : Rect{};
        });
        t.frame();
        // Takes in the adding of top, which would otherwise count as a whole change and leave no
        // damage to look at.
        t.check.needsRedraw(t.eng.screens());
        c.apply(t, *top);
        t.frame();
        ASSERT_TRUE(t.check.needsRedraw(t.eng.screens())) << c.what;
        ASSERT_FALSE(t.check.changedWhole()) << c.what;
        EXPECT_EQ(t.named(c.at), c.named) << c.what;
    }
}
