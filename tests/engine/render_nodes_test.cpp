// Pixels drawn by the software renderer for each kind of node.
#include <fstream>
#include <limits>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "tests/engine/render_fixture.h"

using namespace engine;

namespace {
// The float colours given to DrawNode and the particle definition further down run from 0 to 1,
// while these run from 0 to 255. Since near() compares red, green and blue but not alpha, `none`
// and `black` look alike to it; the two differ when compared with EXPECT_EQ.
constexpr Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
    white{255, 255, 255, 255}, black{0, 0, 0, 255}, none{0, 0, 0, 0};
}  // namespace

// Where a sprite lands for a position, anchor and scale: its colour fills exactly its box.
TEST_F(RenderTest, OpaqueSpriteFillsItsBoxAndNothingElse) {
    writePicture("box.png", 40, 20, red);
    // The expected box starts at position minus anchor times scaled size. In the third case the
    // size is 40 * 2 by 20 * 3, or 80 x 60, and anchor (1, 1) puts the position at its top right
    // corner: 200 - 80 = 120 and 300 - 60 = 240.
    struct Case {
        Vec2 position, anchor;
        float sx, sy;
        Rect box;  // expected, design space
    } cases[] = {
        {{200, 300}, {0.5f, 0.5f}, 1, 1, {180, 290, 40, 20}},
        {{200, 300}, {0, 0}, 1, 1, {200, 300, 40, 20}},
        {{200, 300}, {1, 1}, 2, 3, {120, 240, 80, 60}},
        {{500, 100}, {0.5f, 0.5f}, 0.5f, 0.5f, {490, 95, 20, 10}},
        // A mirrored sprite still covers its box.
        {{600, 400}, {0.5f, 0.5f}, -1, 1, {580, 390, 40, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box at " << c.box.minX() << ", " << c.box.minY());
        auto root = Layer::create(eng);
        auto* s = root->addChild(Sprite::create(eng, "box.png"));
        s->setPosition(c.position);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.sx, c.sy);
        renderer->drawTree(*root);
        // The probes stay one pixel clear of the edge on both sides. For a box over x 180..220,
        // column 218 must be red and column 221 black, so rounding of the edge itself can't fail
        // the test, but a shift of two pixels does.
        const Rect& b = c.box;
        EXPECT_TRUE(near(at(b.midX(), b.midY()), red));
        EXPECT_TRUE(near(at(b.minX() + 1, b.minY() + 1), red));
        EXPECT_TRUE(near(at(b.maxX() - 2, b.maxY() - 2), red));
        EXPECT_TRUE(isBlack(at(b.minX() - 2, b.midY())));
        EXPECT_TRUE(isBlack(at(b.maxX() + 1, b.midY())));
        EXPECT_TRUE(isBlack(at(b.midX(), b.minY() - 2)));
        EXPECT_TRUE(isBlack(at(b.midX(), b.maxY() + 1)));
    }
    // The fixture's sink collects engine warnings, so an empty list shows that the picture was
    // found and loaded without complaint.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RenderTest, StretchedSpriteOverTheEdgeShowsItsVisiblePartInPlace) {
    // Left half red, right half blue, so that a shifted or squeezed copy shows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    // The split runs across x, so these pixels tell apart left and right but not top and bottom.
    SDL_Rect left{0, 0, 20, 20}, right{20, 0, 20, 20};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "halves.png").string().c_str()), 0);
    SDL_FreeSurface(s);
    auto root = Layer::create(eng);
    auto* sprite = root->addChild(Sprite::create(eng, "halves.png"));
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(4);            // 160 x 80
    sprite->setPosition(-60, 730);  // covers x -60..100 (red up to 20), y 730..810
    renderer->drawTree(*root);
    // If the box were clamped to the visible 0..100 without trimming the picture to match, the
    // whole picture would be squeezed in and the colour change would move from x 20 to x 50. The
    // probe at 23 would then come out red. Probes at 17 and 23 leave room for filtering around the
    // seam.
    EXPECT_TRUE(near(at(2, 740), red));
    EXPECT_TRUE(near(at(17, 760), red));
    EXPECT_TRUE(near(at(23, 760), blue));
    EXPECT_TRUE(near(at(97, 765), blue));
    EXPECT_TRUE(isBlack(at(102, 760)));
    EXPECT_TRUE(isBlack(at(50, 727)));
}

TEST_F(RenderTest, LaterZOrderAndLaterArrivalDrawOnTop) {
    writePicture("r.png", 50, 50, red);
    writePicture("g.png", 50, 50, green);
    writePicture("b.png", 50, 50, blue);
    auto root = Layer::create(eng);
    auto* r = root->addChild(Sprite::create(eng, "r.png"), 1);
    auto* g = root->addChild(Sprite::create(eng, "g.png"), 0);
    auto* b = root->addChild(Sprite::create(eng, "b.png"), 1);
    // All three share one place and size, so a single probe at the centre tells which was drawn
    // last.
    for (Sprite* s : {r, g, b})
        s->setPosition(300, 300);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 300), blue)) << "equal z: the later added is on top";

    // The value is the same as before, yet the call must not be skipped as a no-op: it moves the
    // node behind its equals in arrival order, which puts it on top of the blue one.
    r->setLocalZOrder(1);  // now counts as the latest among z 1
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 300), red));

    g->setLocalZOrder(2);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 300), green));
}

TEST_F(RenderTest, ChildrenBehindTheirParentOnlyWithNegativeZ) {
    writePicture("r.png", 50, 50, red);
    writePicture("g.png", 50, 50, green);
    writePicture("b.png", 50, 50, blue);
    auto root = Layer::create(eng);
    auto* parent = root->addChild(Sprite::create(eng, "r.png"));
    parent->setPosition(300, 300);
    // The child is as large as its parent and lies exactly over it, so whichever is drawn last
    // hides the other completely at the probe.
    auto* behind = parent->addChild(Sprite::create(eng, "g.png"), -1);
    behind->setPosition(25, 25);  // parent's centre, in the parent's space
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 300), red));
    // Zero is enough to come in front: children with a negative z are drawn before their parent's
    // own picture, and the rest after it.
    auto* front = parent->addChild(Sprite::create(eng, "b.png"), 0);
    front->setPosition(25, 25);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 300), blue));
}

TEST_F(RenderTest, OpacityBlendsOwnNodeOnlyAndInvisibleHidesTheSubtree) {
    writePicture("w.png", 100, 100, white);
    writePicture("b.png", 100, 100, blue);
    auto root = Layer::create(eng);
    // Opacity 128 is about half, so white over the black ground gives 255 * 128 / 255 = 128 in the
    // three channels.
    auto* half = root->addChild(Sprite::create(eng, "w.png"));
    half->setPosition(200, 200);
    half->setOpacity(128);
    // A child of a translucent node keeps its own full opacity.
    auto* child = half->addChild(Sprite::create(eng, "b.png"));
    // Scaled to 20 x 20, the child covers 190..210 of a parent that covers 150..250. That leaves
    // (180, 180) showing the parent alone, while (200, 200) shows the child.
    child->setScale(0.2f);
    child->setPosition(50, 50);
    // Half white over blue.
    auto* under = root->addChild(Sprite::create(eng, "b.png"), -1);
    under->setPosition(400, 200);
    auto* over = root->addChild(Sprite::create(eng, "w.png"));
    over->setPosition(400, 200);
    over->setOpacity(128);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(180, 180), {128, 128, 128, 255}));
    // Full blue proves that opacity isn't handed down. If the child took on its parent's 128, it
    // would mix with the grey under it and give about (64, 64, 192).
    EXPECT_TRUE(near(at(200, 200), blue));
    // Red and green rise halfway from 0 to 255, while blue is 255 in both pictures and so stays
    // put.
    EXPECT_TRUE(near(at(400, 200), {128, 128, 255, 255}));

    half->setVisible(false);
    renderer->drawTree(*root);
    // Going back to black also depends on drawTree starting from an empty picture: the same
    // renderer drew the grey square here a moment ago.
    EXPECT_TRUE(isBlack(at(180, 180)));
    EXPECT_TRUE(isBlack(at(200, 200))) << "the child of a hidden node is hidden";
}

TEST_F(RenderTest, SpriteColourTintsThePicture) {
    writePicture("w.png", 40, 40, white);
    auto root = Layer::create(eng);
    auto* s = root->addChild(Sprite::create(eng, "w.png"));
    s->setPosition(100, 100);
    // The tint multiplies the picture's channels, so a white picture takes on exactly the tint and
    // its blue is multiplied down to 0.
    s->setColor({255, 255, 0});
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(100, 100), {255, 255, 0, 255}));
}

TEST_F(RenderTest, ColorLayerFillsItsContentWithItsAlphaAndOpacity) {
    auto root = Layer::create(eng);
    auto* layer = root->addChild(ColorLayer::create(eng, {0, 0, 255, 255}, {200, 100}));
    // A colour layer is placed by its lower left corner, unlike the sprites, which are placed by
    // their centre. This one covers x 100..300 and y 100..200, and the probes below sit just
    // inside and just outside of that.
    layer->setPosition(100, 100);
    auto* veil = root->addChild(ColorLayer::create(eng, {255, 255, 255, 128}, {100, 100}));
    veil->setPosition(500, 500);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(102, 102), blue));
    EXPECT_TRUE(near(at(297, 197), blue));
    EXPECT_TRUE(isBlack(at(302, 150)));
    EXPECT_TRUE(near(at(550, 550), {128, 128, 128, 255}));

    // The layer's own alpha and its opacity multiply, so an opacity of 0 hides it although its
    // colour still has alpha 128.
    veil->setOpacity(0);
    renderer->drawTree(*root);
    EXPECT_TRUE(isBlack(at(550, 550)));
}

namespace {
// Green over the whole screen inside a clipping node whose stencil is a circle of radius 90: a
// picture (drawn straight through the stencil) or a colour layer (drawn through a target).
ClippingNode* addLens(Layer& root, Vec2 centre, bool picture) {
    // The clipping node belongs to root, so the returned pointer is good only while root lives.
    // The stencil is handed over through setStencil and doesn't become one of the node's children,
    // which leaves the green child at the front of that list.
    auto* clip = root.addChild(ClippingNode::create(root.engine()));
    auto circle = DrawNode::create(root.engine());
    // With 64 sides the polygon comes as close as 90 * cos(180 / 64 degrees), about 89.9, to the
    // centre. The tests that probe at 85 and 95 therefore don't depend on how round it is.
    circle->drawSolidCircle(centre, 90, 0, 64, {1, 1, 1, 1});
    clip->setStencil(std::move(circle));
    if (picture)
        clip->addChild(Sprite::create(root.engine(), "scene.png"))->setPosition(512, 384);
    else
        clip->addChild(ColorLayer::create(root.engine(), {0, 255, 0, 255}));
    return clip;
}
}  // namespace

TEST_F(RenderTest, ClippedCircleShowsChildrenInsideItsRadiusOnly) {
    writePicture("scene.png", 1024, 768, green);
    struct Case {
        // The second circle reaches from -50 to 130 on both axes, past the left and bottom edges.
        // The probes go right and up from the centre, so they stay on the output for both circles.
        Vec2 centre;
    } cases[] = {{{512, 384}}, {{40, 40}} /* partly off the output */};
    for (const auto& c : cases) {
        for (bool picture : {true, false}) {
            SCOPED_TRACE(testing::Message() << "circle at " << c.centre.x << ", " << c.centre.y
                                            << (picture ? " over a picture" : " over a layer"));
            // A fresh tree for each centre and child kind, but one node for both inversion states,
            // so setInverted must take effect on a tree that has already been drawn.
            auto root = Layer::create(eng);
            ClippingNode* clip = addLens(*root, c.centre, picture);
            Vec2 m = c.centre;
            for (bool inverted : {false, true}) {
                SCOPED_TRACE(inverted ? "inverted" : "plain");
                clip->setInverted(inverted);
                renderer->drawTree(*root);
                auto inside = [&](Color4B p) { return inverted ? isBlack(p) : near(p, green); };
                auto outside = [&](Color4B p) { return inverted ? near(p, green) : isBlack(p); };
                EXPECT_TRUE(inside(at(m.x, m.y)));
                EXPECT_TRUE(inside(at(m.x + 85, m.y)));
                EXPECT_TRUE(inside(at(m.x, m.y + 85)));
                // The diagonal probes tell a circle from its bounding box: (60, 60) is about 84.9
                // from the centre and inside, while (70, 70) is about 99 away and outside, though
                // a 90-unit square would include it.
                EXPECT_TRUE(inside(at(m.x + 60, m.y + 60)));
                EXPECT_TRUE(outside(at(m.x + 95, m.y)));
                EXPECT_TRUE(outside(at(m.x, m.y + 95)));
                EXPECT_TRUE(outside(at(m.x + 70, m.y + 70)));
                EXPECT_TRUE(outside(at(m.x + 300, m.y + 300)));
            }
        }
    }
}

TEST_F(RenderTest, ClippingNodeWithoutStencilShowsNothingUnlessInverted) {
    writePicture("scene.png", 1024, 768, green);
    auto root = Layer::create(eng);
    // A missing stencil acts like an empty one: it marks no pixel as visible, and inverting that
    // makes the whole area visible.
    auto* clip = root->addChild(ClippingNode::create(eng));
    clip->addChild(Sprite::create(eng, "scene.png"))->setPosition(512, 384);
    renderer->drawTree(*root);
    EXPECT_TRUE(isBlack(at(512, 384)));
    clip->setInverted(true);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(512, 384), green));
}

TEST_F(RenderTest, NestedClippingShowsOnlyWhereBothStencilsDraw) {
    writePicture("scene.png", 1024, 768, green);
    auto root = Layer::create(eng);
    auto* outer = root->addChild(ClippingNode::create(eng));
    auto left = DrawNode::create(eng);
    // The outer stencil lets through x below 600 and the inner one y below 400, so the four probes
    // fall in the four combinations: both, inner alone, outer alone, neither. If the inner stencil
    // replaced the outer one instead of narrowing it, (800, 200) would turn green.
    left->drawSolidPolygon({{0, 0}, {600, 0}, {600, 768}, {0, 768}}, {1, 1, 1, 1});
    outer->setStencil(std::move(left));
    auto* inner = outer->addChild(ClippingNode::create(eng));
    auto bottom = DrawNode::create(eng);
    bottom->drawSolidPolygon({{0, 0}, {1024, 0}, {1024, 400}, {0, 400}}, {1, 1, 1, 1});
    inner->setStencil(std::move(bottom));
    inner->addChild(Sprite::create(eng, "scene.png"))->setPosition(512, 384);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(300, 200), green));
    EXPECT_TRUE(isBlack(at(800, 200)));
    EXPECT_TRUE(isBlack(at(300, 600)));
    EXPECT_TRUE(isBlack(at(800, 600)));
}

TEST_F(RenderTest, RadialTimerSweepsClockwiseFromTwelveOClock) {
    writePicture("w.png", 200, 200, white);
    auto root = Layer::create(eng);
    auto* timer = root->addChild(ProgressTimer::create(eng, "w.png"));
    timer->setPosition(400, 400);  // covers 300..500
    struct Case {
        float percent;
        bool topRight, bottomRight, bottomLeft, topLeft;
    } cases[] = {
        {0, false, false, false, false}, {25, true, false, false, false},
        {50, true, true, false, false},  {75, true, true, true, false},
        {100, true, true, true, true},
    };
    // The quarters are probed at their middles, 50 units from both axes, so the sweep's edge,
    // which lies on an axis at 25, 50 and 75 percent, doesn't touch a probe.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " %");
        timer->setPercentage(c.percent);
        renderer->drawTree(*root);
        auto lit = [&](float x, float y) { return near(at(x, y), white); };
        EXPECT_EQ(lit(450, 450), c.topRight);
        EXPECT_EQ(lit(450, 350), c.bottomRight);
        EXPECT_EQ(lit(350, 350), c.bottomLeft);
        EXPECT_EQ(lit(350, 450), c.topLeft);
        // To reach the picture's corners the sweep has to extend about 141 units from the centre,
        // yet it must be cut off at the picture's sides, which are 100 away.
        EXPECT_TRUE(isBlack(at(510, 400)));
    }
    // 12.5 %: the first half of the top-right quadrant only (up to the corner's diagonal).
    timer->setPercentage(12.5f);
    renderer->drawTree(*root);
    // At 12.5 percent the hand stands 45 degrees past twelve. This probe lies 20 right and 80 up
    // of the centre, about 14 degrees, so it has been swept; the next lies 80 right and 20 up,
    // about 76 degrees, so it hasn't.
    EXPECT_TRUE(near(at(420, 480), white));
    EXPECT_TRUE(isBlack(at(480, 420)));
}

TEST_F(RenderTest, BarTimerRevealsAlongItsChangeRateFromTheMidpoint) {
    writePicture("w.png", 200, 100, white);
    auto root = Layer::create(eng);
    auto* bar = root->addChild(ProgressTimer::create(eng, "w.png"));
    bar->setKind(ProgressTimer::Kind::Bar);
    bar->setAnchorPoint({0, 0});
    bar->setPosition(100, 100);  // covers x 100..300, y 100..200
    // The rate picks the axis that grows: 1 scales that side with the percentage and 0 keeps it
    // full. The shown part starts at the picture's edge plus midpoint times the hidden length. For
    // midpoint 1 at 30 percent that is 100 + 1 * (200 - 60) = 240; for 0.5 at 50 percent it is 100
    // + 0.5 * 100 = 150.
    struct Case {
        Vec2 midpoint, rate;
        float percent;
        Rect shown;  // design space
    } cases[] = {
        {{0, 0}, {1, 0}, 30, {100, 100, 60, 100}},         // from the left edge
        {{1, 0}, {1, 0}, 30, {240, 100, 60, 100}},         // from the right edge
        {{0.5f, 0.5f}, {1, 0}, 50, {150, 100, 100, 100}},  // from the middle outwards
        {{0, 0}, {0, 1}, 40, {100, 100, 200, 40}},         // from the bottom
        {{0, 0}, {1, 0}, 100, {100, 100, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.percent << " % from " << c.midpoint.x << ", " << c.midpoint.y);
        // One bar goes through all the cases, so every setting that differs between them is
        // written again before drawing.
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        renderer->drawTree(*root);
        const Rect& s = c.shown;
        EXPECT_TRUE(near(at(s.minX() + 2, s.minY() + 2), white));
        EXPECT_TRUE(near(at(s.maxX() - 3, s.maxY() - 3), white));
        // These checks look at the hidden rest of the picture, and so are made just on sides where
        // the shown part stops short of the picture's edge. The lower side needs none because the
        // shown part starts at y 100 in all the cases.
        if (s.minX() > 100) {
            EXPECT_TRUE(isBlack(at(s.minX() - 3, s.midY())));
        }
        if (s.maxX() < 300) {
            EXPECT_TRUE(isBlack(at(s.maxX() + 2, s.midY())));
        }
        if (s.maxY() < 200) {
            EXPECT_TRUE(isBlack(at(s.midX(), s.maxY() + 2)));
        }
    }
    // The bar was full in the last case, so this pixel was white until now and has to be emptied.
    bar->setPercentage(0);
    renderer->drawTree(*root);
    EXPECT_TRUE(isBlack(at(105, 150)));
}

TEST_F(RenderTest, FadeIsBlackAtItsMidpointAndClearAtItsEnds) {
    auto first = Screen::create(eng);
    first->addChild(ColorLayer::create(eng, {255, 0, 0, 255}));
    auto second = Screen::create(eng);
    second->addChild(ColorLayer::create(eng, {0, 0, 255, 255}));
    eng.screens().runFirst(std::move(first));
    eng.step(1.0f / 60);
    renderer->drawFrame(eng.screens());
    EXPECT_TRUE(near(at(512, 384), red));

    // Over a fade of one second the old screen darkens in the first half and the new one brightens
    // in the second. After 0.25 s the brightness is 1 - 0.25 / 0.5 = 0.5, so red 255 becomes about
    // 128; the tolerance of 3 allows for rounding in timing and blending.
    eng.screens().replaceWithFade(std::move(second), 1.0f);
    eng.step(0);  // the fade starts
    eng.step(0.25f);
    renderer->drawFrame(eng.screens());
    EXPECT_TRUE(near(at(512, 384), {128, 0, 0, 255}, 3)) << "the old screen, half dark";
    eng.step(0.25f);
    renderer->drawFrame(eng.screens());
    EXPECT_TRUE(near(at(512, 384), black));
    eng.step(0.25f);
    renderer->drawFrame(eng.screens());
    EXPECT_TRUE(near(at(512, 384), {0, 0, 128, 255}, 3)) << "the new screen, half dark";
    // This brings the fade to 1.05 s, past its end. After a further step of no time the transition
    // must be over and the new screen fully bright.
    eng.step(0.3f);
    eng.step(0);
    renderer->drawFrame(eng.screens());
    EXPECT_FALSE(eng.screens().inTransition());
    EXPECT_TRUE(near(at(512, 384), blue));
}

TEST_F(RenderTest, ExactFitStretchesTheDesignAreaToTheOutput) {
    writePicture("box.png", 100, 100, red);
    // Twice the design size across, the same height: the box is twice as wide in pixels.
    makeRenderer(2048, 768);
    auto root = Layer::create(eng);
    root->addChild(Sprite::create(eng, "box.png"))->setPosition(100, 668);  // 50..150, 618..718
    renderer->drawTree(*root);
    // Pixels are read directly here because at() assumes an output of the design size. The box
    // covers columns 100..300, twice 50..150, and rows 50..150, since 768 - 718 = 50 and 768 - 618
    // = 150.
    EXPECT_TRUE(near(renderer->readPixel(105, 55), red));
    EXPECT_TRUE(near(renderer->readPixel(295, 145), red));
    EXPECT_TRUE(isBlack(renderer->readPixel(95, 100)));
    EXPECT_TRUE(isBlack(renderer->readPixel(305, 100)));
    EXPECT_TRUE(isBlack(renderer->readPixel(200, 155)));
}

// Both axes scale on their own, then y is turned over: x = px * 1024 / w and y = 768 - py * 768 /
// h. At 1280 x 600 the factors are 0.8 and 1.28, so (640, 600) gives 512 and 768 - 768 = 0. Points
// are edges rather than pixel centres, which is why the far corner (1024, 768) maps exactly to
// (1024, 0).
TEST(RenderMapping, OutputPointsMapBackToDesignPointsWithYFlipped) {
    const Size design{1024, 768};
    struct Case {
        int w, h;
        Vec2 pixel, want;
    } cases[] = {
        {1024, 768, {0, 0}, {0, 768}},
        {1024, 768, {1024, 768}, {1024, 0}},
        {1024, 768, {100, 700}, {100, 68}},
        {2048, 1536, {0, 0}, {0, 768}},
        {2048, 1536, {2048, 1536}, {1024, 0}},
        {2048, 1536, {1024, 768}, {512, 384}},
        {2048, 1536, {200, 1400}, {100, 68}},
        {800, 600, {400, 150}, {512, 576}},  // non-uniform stretch
        {1280, 600, {640, 600}, {512, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << " x " << c.h << " at " << c.pixel.x << ", " << c.pixel.y);
        Vec2 got = outputToDesign(c.pixel, c.w, c.h, design);
        EXPECT_NEAR(got.x, c.want.x, 1e-3);
        EXPECT_NEAR(got.y, c.want.y, 1e-3);
    }
    // A size of zero would mean dividing by zero, so the mapping has to answer with the origin
    // instead.
    EXPECT_EQ(outputToDesign({10, 10}, 0, 0, design), Vec2(0, 0)) << "no output: no crash";
}

TEST_F(RenderTest, RendererMapsItsOwnOutputPoints) {
    makeRenderer(2048, 1536);
    EXPECT_EQ(renderer->outputWidth(), 2048);
    Vec2 p = renderer->outputToDesign({200, 1400});
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 68, 1e-3);
}

TEST_F(RenderTest, MissingOrBrokenPictureIsAVisiblePlaceholderWarnedOnce) {
    {
        // The block closes the stream, so the bytes are in the file before a sprite loads it. They
        // begin with the PNG signature, so the file looks like a PNG until it is decoded.
        std::ofstream bad(dir / "broken.png", std::ios::binary);
        bad << "\x89PNG\r\n\x1a\n but not really a picture";
    }
    for (const char* name : {"nowhere.png", "broken.png"}) {
        SCOPED_TRACE(name);
        // The list is shared by both names; emptying it keeps the count below to the current
        // picture.
        warnings.clear();
        auto root = Layer::create(eng);
        auto* s = root->addChild(Sprite::create(eng, name));
        s->setPosition(300, 300);
        EXPECT_EQ(s->contentSize(), Assets::placeholderSize);
        // Drawing twice makes a warning given per draw show up as a count above one.
        renderer->drawTree(*root);
        renderer->drawTree(*root);
        // Somewhere in the box the checker's bright colour shows.
        int lit = 0;
        // A grid of 15 x 15 samples is used because the checker's exact layout isn't fixed here:
        // more than 10 bright hits out of 225 will do.
        for (int y = 270; y < 330; y += 4)
            for (int x = 270; x < 330; x += 4)
                if (near(at(x, y), {255, 0, 255, 255}, 8)) ++lit;
        EXPECT_GT(lit, 10);
        EXPECT_TRUE(isBlack(at(300, 340)));
        int aboutIt = 0;
        for (const auto& w : warnings)
            aboutIt += w.find(name) != std::string::npos;
        EXPECT_EQ(aboutIt, 1) << "one warning for the picture, however often it is drawn";
    }
}

TEST_F(RenderTest, LabelsUseRealFontMetricsAndShowTheirCurrentText) {
    // The font has to be in place before the label is created, because the label's size is
    // measured from it.
    if (!installFont()) GTEST_SKIP() << "no TrueType font on this machine";
    auto root = Layer::create(eng);
    auto* label = root->addChild(Label::create(eng, "I", "fonts/test.ttf", 40));
    float narrow = label->contentSize().width;
    // The size must follow the new text at once, without a draw in between. In a proportional font
    // W is much wider than I, so four of them exceed four times the width of one I.
    label->setText("WWWW");
    float wide = label->contentSize().width;
    EXPECT_GT(wide, 4 * narrow);
    label->setPosition(300, 300);
    label->setColor({255, 0, 0});
    renderer->drawTree(*root);
    auto countLit = [&] {
        int n = 0;
        for (int y = 280; y < 320; ++y)
            for (int x = 200; x < 400; ++x) {
                Color4B c = at(x, y);
                // The threshold skips the faint edge pixels of smoothed letters. In those that
                // count, green must stay low; text left white would have it as bright as red.
                if (c.r > 128) {
                    ++n;
                    EXPECT_LT(c.g, 64) << "drawn in the label's colour";
                }
            }
        return n;
    };
    int many = countLit();
    EXPECT_GT(many, 100);
    // The text changes after it has been drawn, so a picture of the old text kept by the renderer
    // would leave the count as high as before.
    label->setText("I");
    renderer->drawTree(*root);
    int few = countLit();
    EXPECT_GT(few, 0);
    EXPECT_LT(few * 3, many);
}

TEST_F(RenderTest, TranslucentPictureThroughAStencilKeepsItsOpacity) {
    writePicture("scene.png", 1024, 768, green);
    auto root = Layer::create(eng);
    ClippingNode* clip = addLens(*root, {512, 384}, true);
    // The cast holds because addLens was asked for a picture, which makes the first child a
    // Sprite.
    static_cast<Sprite*>(clip->children().front())->setOpacity(128);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(512, 384), {0, 128, 0, 255}));
    EXPECT_TRUE(isBlack(at(512 + 95, 384)));
}

TEST_F(RenderTest, TranslucentChildrenOfAClippingNodeBlendOnceOverWhatIsUnder) {
    auto root = Layer::create(eng);
    root->addChild(ColorLayer::create(eng, {0, 0, 255, 255}));
    auto* clip = root->addChild(ClippingNode::create(eng));
    auto circle = DrawNode::create(eng);
    circle->drawSolidCircle({512, 384}, 90, 0, 64, {1, 1, 1, 1});
    clip->setStencil(std::move(circle));
    clip->addChild(ColorLayer::create(eng, {255, 255, 255, 128}));
    // Half white over blue, blended once. A second blend of the same layer would lift red and
    // green from 128 to about 192.
    const Color4B mixed{128, 128, 255, 255};
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        clip->setInverted(inverted);
        renderer->drawTree(*root);
        EXPECT_TRUE(near(at(512, 384), inverted ? blue : mixed));
        EXPECT_TRUE(near(at(900, 100), inverted ? mixed : blue));
    }
}

TEST_F(RenderTest, UnreadableFontDrawsNoTextAndSaysWhichFont) {
    // The temporary stream closes at the end of this statement, so the bad file is complete before
    // the label asks for it.
    std::ofstream(dir / "fonts/test.ttf", std::ios::binary) << "not a font";
    auto root = Layer::create(eng);
    root->addChild(Label::create(eng, "Hello", "fonts/test.ttf", 30))->setPosition(300, 300);
    renderer->drawTree(*root);
    renderer->drawTree(*root);
    for (int x = 250; x < 350; x += 5)
        EXPECT_TRUE(isBlack(at(x, 300)));
    int aboutIt = 0;
    for (const auto& w : warnings)
        aboutIt += w.find("fonts/test.ttf") != std::string::npos;
    EXPECT_EQ(aboutIt, 1);
}

TEST_F(RenderTest, LabelTextKeepsItsProportionsInsideItsBoxAtAnyOutputSize) {
    if (!installFont()) GTEST_SKIP() << "no TrueType font on this machine";
    // The lit columns of one row band, in output pixels.
    auto litSpan = [&](int y0, int y1) {
        int first = -1, last = -1;
        for (int x = 0; x < renderer->outputWidth(); ++x)
            for (int y = y0; y < y1; ++y)
                if (renderer->readPixel(x, y).r > 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    int inkAtDesignSize = 0;
    // The order matters: the span measured at one pixel per unit is the yardstick for the double
    // size.
    for (int k : {1, 2}) {
        SCOPED_TRACE(testing::Message() << k << " output pixels per design unit");
        makeRenderer(1024 * k, 768 * k);
        auto root = Layer::create(eng);
        auto* label = root->addChild(Label::create(eng, "WWWW", "fonts/test.ttf", 40));
        label->setPosition(512, 384);
        float width = label->contentSize().width;
        renderer->drawTree(*root);
        // The label's centre at y 384 falls on row 768 - 384 = 384, so rows 374..394 cut through
        // the middle of the letters. At two pixels per unit the band is 748..788.
        auto [a, b] = litSpan(374 * k, 394 * k);
        if (k == 1) {
            inkAtDesignSize = b - a;
            EXPECT_NEAR(b - a, width, 10) << "about as wide as measured";
        } else {
            EXPECT_NEAR(b - a, k * inkAtDesignSize, 2 * k) << "the same text, k times the pixels";
        }
        EXPECT_NEAR((a + b) / 2.0, 512 * k, 2 * k);

        // A box wider than the text: the text keeps its width, centred by the anchor.
        label->setContentSize({width * 3, label->contentSize().height});
        renderer->drawTree(*root);
        auto [c, d] = litSpan(374 * k, 394 * k);
        // Text stretched to fill the box would come out about three times as wide here.
        EXPECT_NEAR(d - c, b - a, 1);
        EXPECT_NEAR((c + d) / 2.0, 512 * k, 2 * k);
    }
}

TEST_F(RenderTest, MenuButtonShowsItsSelectedPictureWhileSelected) {
    writePicture("n.png", 60, 60, red);
    writePicture("s.png", 60, 60, green);
    auto root = Layer::create(eng);
    auto* menu =
        root->addChild(Menu::create(eng, MenuButton::create(eng, "n.png", "s.png", nullptr)));
    menu->setPosition(200, 200);
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(200, 200), red));
    // The button is selected directly, with no input passing through the menu, so what changes is
    // the picture and not where the button stands.
    static_cast<MenuButton*>(menu->children().front())->select();
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(200, 200), green));
}

TEST_F(RenderTest, DrawNodeFillsItsPolygonsAndBorders) {
    auto root = Layer::create(eng);
    auto* shapes = root->addChild(DrawNode::create(eng));
    shapes->drawSolidPolygon({{100, 100}, {300, 100}, {200, 300}}, {0, 0, 1, 1});
    shapes->drawPolygon({{500, 100}, {700, 100}, {700, 300}, {500, 300}}, {0, 0, 0, 0}, 10,
                        {1, 0, 0, 1});
    renderer->drawTree(*root);
    EXPECT_TRUE(near(at(200, 150), blue));
    // This point lies within the triangle's bounding box but outside its left side, which at y 250
    // has reached x 175.
    EXPECT_TRUE(isBlack(at(120, 250)));
    // The probe is on the outline itself, so it is red whether the border grows inwards, outwards
    // or both ways.
    EXPECT_TRUE(near(at(500, 200), red)) << "on the border";
    EXPECT_TRUE(isBlack(at(600, 200))) << "a clear fill";
}

TEST_F(RenderTest, ParticlesDrawAtTheSystemAndAddWhenAdditive) {
    ParticleDefinition def;
    // In 0.1 s a rate of 1000 would give 100 particles, so the limit of 20 is reached. With no
    // speed and a life of 10 s they all stay stacked on the emitter, and equal start and end
    // colours make their age irrelevant.
    def.maxParticles = 20;
    def.emissionRate = 1000;
    def.life = 10;
    def.speed = 0;
    def.startSize = 40;
    def.startColor = {1, 0, 0, 0.5f};
    def.endColor = def.startColor;
    auto root = Layer::create(eng);
    root->addChild(ColorLayer::create(eng, {0, 0, 200, 255}), -1);
    auto* plain = root->addChild(ParticleSystem::create(eng, def));
    plain->setPosition(200, 200);
    // Switched on after the first system has been created, so that the two are meant to differ in
    // blending alone.
    def.additive = true;
    auto* added = root->addChild(ParticleSystem::create(eng, def));
    added->setPosition(600, 200);
    // No screen is running that would pass time on to the systems, so they are updated by hand
    // before drawing.
    plain->update(0.1f);
    added->update(0.1f);
    ASSERT_FALSE(plain->particles().empty());
    renderer->drawTree(*root);
    Color4B p = at(200, 200), a = at(600, 200);
    EXPECT_GT(p.r, 100);
    // Half-transparent red takes blue from 200 down to about 100 with the first particle and lower
    // with the following ones. Adding red, which has no blue, leaves it at 200, and the limit of
    // 198 below allows for rounding.
    EXPECT_LT(p.b, 200) << "normal blending covers the ground";
    EXPECT_GT(a.r, 100);
    EXPECT_GE(a.b, 198) << "additive blending keeps the ground and adds to it";
    EXPECT_TRUE(near(at(200, 300), {0, 0, 200, 255}));
}

TEST_F(RenderTest, ShotsAreWrittenAsPngAndBadPathsReported) {
    writePicture("box.png", 40, 40, green);
    auto root = Layer::create(eng);
    root->addChild(Sprite::create(eng, "box.png"))->setPosition(100, 100);
    renderer->drawTree(*root);
    std::string error;
    ASSERT_TRUE(renderer->savePNG(dir / "shot.png", &error)) << error;
    SDL_Surface* back = IMG_Load((dir / "shot.png").string().c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 1024);
    EXPECT_EQ(back->h, 768);
    // The loaded picture may use another pixel layout; after conversion the bytes are red, green,
    // blue, alpha in that order. The address uses the pitch because a row can be longer than its
    // width times 4.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_TRUE(rgba);
    const uint8_t* px =
        static_cast<const uint8_t*>(rgba->pixels) + (768 - 100) * rgba->pitch + 100 * 4;
    EXPECT_TRUE(near({px[0], px[1], px[2], px[3]}, green));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(back);

    EXPECT_FALSE(renderer->savePNG(dir / "no/such/folder/shot.png", &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos);
    // Outside the output the answer is fully zero, alpha included, which tells it from a black
    // pixel that was drawn. Column 1024 is the first one past the right edge.
    EXPECT_EQ(renderer->readPixel(-1, 5), none);
    EXPECT_EQ(renderer->readPixel(1024, 5), none);
}

TEST(RenderOffscreen, BadSizesAreRefusedWithAMessage) {
    // Zero, negative and far too large sizes each have to give no renderer and a reason. The error
    // string is new for each case, so a message can't be left over from the one before.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}}) {
        std::string error;
        Assets assets;
        EXPECT_FALSE(engine::sdl::SdlRenderer::offscreen(w, h, assets, {1024, 768}, &error));
        EXPECT_FALSE(error.empty());
    }
}

// A window renderer on whatever video driver the run has (the dummy one in the test suite, where
// no accelerated renderer exists and the software fallback draws into the window's framebuffer).
TEST_F(RenderTest, WindowRendererDrawsStretchedAndReadsBack) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("render test", 0, 0, 512, 384, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    {
        // The inner block destroys the renderer before the window it draws into, and the window
        // goes before the video subsystem is shut down.
        std::string error;
        auto onWindow =
            engine::sdl::SdlRenderer::forWindow(window, false, eng.assets(), {1024, 768}, &error);
        ASSERT_TRUE(onWindow) << error;
        EXPECT_EQ(onWindow->outputWidth(), 512);
        EXPECT_EQ(onWindow->outputHeight(), 384);
        writePicture("box.png", 100, 100, red);
        auto root = Layer::create(eng);
        root->addChild(Sprite::create(eng, "box.png"))->setPosition(100, 668);  // 50..150, 618..718
        onWindow->drawTree(*root);
        // Half the design size: the box lands at 25..75 across, 25..75 down.
        EXPECT_TRUE(near(onWindow->readPixel(50, 50), red));
        EXPECT_TRUE(isBlack(onWindow->readPixel(80, 50)));
        EXPECT_TRUE(isBlack(onWindow->readPixel(50, 80)));
        // Pixel (50, 50) is doubled to (100, 100) and turned over: 768 - 100 = 668, the box's
        // centre.
        Vec2 p = onWindow->outputToDesign({50, 50});
        EXPECT_NEAR(p.x, 100, 1e-3);
        EXPECT_NEAR(p.y, 668, 1e-3);
        ASSERT_TRUE(onWindow->savePNG(dir / "window.png", &error)) << error;
        SDL_Surface* back = IMG_Load((dir / "window.png").string().c_str());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->w, 512);
        SDL_FreeSurface(back);
        // Presenting comes last because SDL doesn't promise what the back buffer holds afterwards,
        // so the pixels and the saved picture have to be read first.
        onWindow->present();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Transforms no screen should have: nothing may crash, and nothing shows where it should not.
TEST_F(RenderTest, DegenerateTransformsDoNotBreakDrawing) {
    writePicture("box.png", 40, 40, red);
    writePicture("scene.png", 1024, 768, green);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Scaled by 1e12, a 40-unit box is far beyond the range of int, and NaN has no integer value
    // at all; converting either to a pixel coordinate is undefined in C++. The renderer therefore
    // has to deal with such values before it makes integers of them.
    struct Case {
        float scale;
        Vec2 position;
    } cases[] = {{0, {512, 384}}, {1e12f, {512, 384}}, {-1e12f, {10, 10}},
                 {1, {nan, 300}}, {nan, {512, 384}},   {1, {1e30f, -1e30f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.position.x);
        auto root = Layer::create(eng);
        root->addChild(Sprite::create(eng, "box.png"))->setScale(c.scale);
        // The sprite is the last child just now; this must come before the clipping node is added,
        // or back() would be a different node.
        root->children().back()->setPosition(c.position);
        auto* clip = root->addChild(ClippingNode::create(eng));
        auto circle = DrawNode::create(eng);
        circle->drawSolidCircle({0, 0}, 90, 0, 64, {1, 1, 1, 1});
        // Just the stencil gets the bad transform. The clipping node and its green picture keep a
        // normal one, so what shows is decided by how the stencil is handled.
        clip->setStencil(std::move(circle))->setScale(c.scale);
        clip->stencil()->setPosition(c.position);
        clip->addChild(Sprite::create(eng, "scene.png"))->setPosition(512, 384);
        auto* timer = root->addChild(ProgressTimer::create(eng, "box.png"));
        timer->setScale(c.scale);
        timer->setPosition(c.position);
        timer->setPercentage(60);
        renderer->drawTree(*root);
        // Zero scale is the one case with a definite picture to check. For the others it is enough
        // that drawing returns, both plain and inverted.
        if (c.scale == 0) {
            // Nothing has any size: the lens shows nothing, the picture and the timer neither.
            EXPECT_TRUE(isBlack(at(512, 384)));
            EXPECT_TRUE(isBlack(at(1000, 740)));
        }
        clip->setInverted(true);
        renderer->drawTree(*root);
        if (c.scale == 0) {
            EXPECT_TRUE(near(at(512, 384), green)) << "an empty stencil hides nothing inverted";
        }
    }
}
