/*
 * Checks the scene tree and the nodes built on it: geometry, child order, running state, shapes,
 * labels and pictures. Most tests hang nodes on the fixture's running screen and read results
 * straight back, without stepping the engine. Positions refer to a node's anchor, which is its
 * centre unless set, so the expected numbers come from scaling about that point and then moving
 * it. The last test holds two engines of its own and checks that a node stays with the one it was
 * made with.
 */
#include <functional>
#include <utility>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

class NodeTest : public CoreTest {};

struct BoxCase {
    const char* name;
    Size content;
    Vec2 anchor, position;
    float sx, sy;
    Rect expected;
};

// The box starts at the position minus anchor times scaled size. Scaled by 2 and 0.5 about its
// centre, a 100 by 50 node at 200,100 starts at 100,87.5 and measures 200 by 25. A negative scale
// flips it to the other side of the anchor, but the width stays positive.
TEST_F(NodeTest, BoundingBoxFollowsScaleAndAnchor) {
    const BoxCase cases[] = {
        {"centred", {100, 50}, {0.5f, 0.5f}, {200, 100}, 1, 1, {150, 75, 100, 50}},
        {"bottom-left anchor", {100, 50}, {0, 0}, {200, 100}, 1, 1, {200, 100, 100, 50}},
        {"top-right anchor", {100, 50}, {1, 1}, {200, 100}, 1, 1, {100, 50, 100, 50}},
        {"scaled about the anchor",
         {100, 50},
         {0.5f, 0.5f},
         {200, 100},
         2,
         0.5f,
         {100, 87.5f, 200, 25}},
        {"scaled from a corner", {100, 50}, {0, 0}, {0, 0}, 3, 2, {0, 0, 300, 100}},
        {"mirrored", {100, 50}, {0, 0}, {0, 0}, -1, 1, {-100, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        n->setContentSize(c.content);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.sx, c.sy);
        EXPECT_EQ(n->boundingBox(), c.expected) << c.name;
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConvertBothWays) {
    Node* parent = addNode();
    parent->setContentSize({200, 100});
    parent->setPosition(300, 200);  // content from 200,150 to 400,250 before scaling
    parent->setScale(2);            // now 100,100 to 500,300
    Node* child = parent->addChild(std::make_unique<Node>(eng));
    child->setContentSize({20, 10});
    child->setPosition(50, 25);  // centre of the child, in the parent's space

    EXPECT_EQ(parent->convertToNodeSpace({100, 100}), Vec2(0, 0));
    // The AR variants measure from the anchor instead of the bottom-left corner, so the parent's
    // own position maps to zero.
    EXPECT_EQ(parent->convertToNodeSpaceAR({300, 200}), Vec2(0, 0));
    // From the parent's corner at 100,100, the child's 50,25 doubles to 100,50 and lands at
    // 200,150. Its corner lies half its size back, 10,5, also doubled: 180,140.
    EXPECT_EQ(child->convertToWorldSpaceAR({0, 0}), Vec2(200, 150));
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Vec2(180, 140));
    EXPECT_EQ(child->worldBoundingBox(), Rect(180, 140, 40, 20));
    Vec2 p{123, 77};
    Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
    // Going there and back divides and multiplies floats, so the result is compared with a
    // tolerance.
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    // A point on the far edge of a rectangle counts as inside.
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint({10, 10}));
}

TEST_F(NodeTest, ChildrenDrawByZThenArrival) {
    Node* parent = addNode();
    Node* a = parent->addChild(std::make_unique<Node>(eng), 1);
    Node* b = parent->addChild(std::make_unique<Node>(eng), 0);
    Node* c = parent->addChild(std::make_unique<Node>(eng), 1);
    Node* d = parent->addChild(std::make_unique<Node>(eng), -2);
    // Nodes with the same z keep the order in which they came, so a stays before c.
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, b, a, c}));
    a->setLocalZOrder(1);  // same z, but now the latest
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, b, c, a}));
    b->setLocalZOrder(5);
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, c, a, b}));
}

TEST_F(NodeTest, OpacityIsKeptExactlyAndClamped) {
    const std::pair<int, int> cases[] = {{250, 250}, {254, 254}, {255, 255}, {0, 0},
                                         {-5, 0},    {300, 255}, {1, 1}};
    Node* n = addNode();
    // Values near the top such as 250 and 254 must read back unchanged, while those outside 0 to
    // 255 stop at the nearest end.
    for (auto [set, read] : cases) {
        n->setOpacity(set);
        EXPECT_EQ(n->opacity(), read) << set;
    }
}

TEST_F(NodeTest, EnteringAndLeavingTheRunningTree) {
    auto loose = std::make_unique<Node>(eng);
    Node* inner = loose->addChild(std::make_unique<Node>(eng));
    auto clip = ClippingNode::create(eng);
    // A stencil is held apart from the children, so the clipping node itself has to pass on
    // entering and leaving the running tree.
    Node* stencil = clip->setStencil(DrawNode::create(eng));
    Node* clipped = inner->addChild(std::move(clip));
    EXPECT_FALSE(inner->isRunning());
    Node* n = screen->addChild(std::move(loose));
    EXPECT_TRUE(n->isRunning());
    EXPECT_TRUE(inner->isRunning());
    EXPECT_TRUE(clipped->isRunning());
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_TRUE(clipped->children().empty());  // the stencil is not a child
    // Detaching hands the ownership back, so the subtree lives on in this variable and can still
    // be asked for its state.
    auto back = screen->detachChild(n);
    EXPECT_FALSE(inner->isRunning());
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(back->parent(), nullptr);
}

TEST_F(NodeTest, VisibilityInTheTreeNeedsEveryAncestor) {
    Node* parent = addNode();
    Node* child = parent->addChild(std::make_unique<Node>(eng));
    EXPECT_TRUE(child->isVisibleInTree());
    parent->setVisible(false);
    // The node's own flag is untouched; only the answer for the whole tree changes.
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isVisibleInTree());
}

TEST_F(NodeTest, DrawNodeHitsItsConvexShapesEdgesIncluded) {
    auto d = DrawNode::create(eng);
    d->drawSolidCircle({0, 0}, 10, 0, 32, colors::magenta);
    // Clockwise on purpose: the winding must not matter.
    d->drawSolidPolygon({{100, 0}, {100, 10}, {110, 10}, {110, 0}}, colors::magenta);
    ASSERT_EQ(d->shapes().size(), 2u);
    EXPECT_EQ(d->shapes()[0].points.size(), 32u);
    // 7.5,7.5 is about 10.6 from the centre, outside the radius of 10 though both coordinates are
    // below it. The corner 110,10 counts as inside.
    const std::pair<Vec2, bool> cases[] = {
        {{0, 0}, true},   {{9.5f, 0}, true}, {{0, 11}, false},  {{7.5f, 7.5f}, false},
        {{105, 5}, true}, {{110, 10}, true}, {{111, 5}, false}, {{50, 5}, false},
    };
    for (auto [p, inside] : cases)
        EXPECT_EQ(d->containsLocalPoint(p), inside) << p.x << "," << p.y;

    auto line = DrawNode::create(eng);
    // Three points on one line enclose no area. 20,20 lies on that same line, so a test of which
    // side of each edge it is on gives zero every time and must not count as a hit.
    line->drawSolidPolygon({{0, 0}, {5, 5}, {10, 10}}, colors::magenta);
    EXPECT_FALSE(line->containsLocalPoint({20, 20}));
}

TEST_F(NodeTest, StencilSitsInItsClippingNodesSpace) {
    auto* clip = addNode()->addChild(ClippingNode::create(eng));
    clip->setPosition(300, 200);
    clip->setScale(2);
    auto* stencil = clip->setStencil(DrawNode::create(eng));
    stencil->setPosition(10, 5);
    // Stencil offset first, then the clipping node's scale, then its position: 1,1 becomes 11,6,
    // then 22,12, then 322,212.
    EXPECT_EQ(clip->stencilToWorldTransform().apply({1, 1}), Vec2(322, 212));
}

TEST_F(NodeTest, LabelMeasuresByCharactersAndCountsRevisions) {
    auto l = Label::create(eng, "héllo", "fonts/arial.ttf", 20);
    // Five characters give 55. The accented letter takes two bytes in UTF-8, so counting bytes
    // would give 66.
    EXPECT_FLOAT_EQ(l->contentSize().width, 0.55f * 20 * 5);
    EXPECT_FLOAT_EQ(l->contentSize().height, 1.25f * 20);
    unsigned r = l->revision();
    l->setText("héllo");
    // Setting the same text is not a change, so anything that compares revisions has no reason to
    // redo its work.
    EXPECT_EQ(l->revision(), r);
    l->setText("hi");
    EXPECT_GT(l->revision(), r);
    EXPECT_FLOAT_EQ(l->contentSize().width, 0.55f * 20 * 2);
    r = l->revision();
    l->setColor(colors::yellow);
    EXPECT_GT(l->revision(), r);

    Label::setMeasurer(
        [](Assets&, const std::string&, const std::string&, float) { return Size(7, 3); });
    EXPECT_EQ(Label::create(eng, "x", "f", 10)->contentSize(), Size(7, 3));
    // The measurer is shared by all labels. Passing null brings back the built-in estimate, 0.55 x
    // 10 for one character, and keeps later tests from measuring 7 by 3.
    Label::setMeasurer(nullptr);
    EXPECT_FLOAT_EQ(Label::create(eng, "x", "f", 10)->contentSize().width, 5.5f);
}

TEST_F(NodeTest, PicturesGiveTheirSizeAndMissingOnesThePlaceholder) {
    auto s = Sprite::create(eng, "no such picture.png");
    EXPECT_EQ(s->contentSize(), Assets::placeholderSize);
    // Without a picture there is nothing to stand in for, so the size is zero rather than the
    // placeholder's.
    EXPECT_EQ(Sprite::create(eng)->contentSize(), Size(0, 0));
    auto timer = ProgressTimer::create(eng, "no such picture.png");
    EXPECT_EQ(timer->contentSize(), Assets::placeholderSize);
    const std::pair<float, float> cases[] = {{50, 50}, {-1, 0}, {140, 100}, {100, 100}};
    for (auto [set, read] : cases) {
        timer->setPercentage(set);
        EXPECT_EQ(timer->percentage(), read) << set;
    }
}

}  // namespace

// A node's callbacks, actions and clean-up belong to the engine it was made with, even when a
// newer engine exists (a test or tool may hold two).
TEST(NodeOfTwoEngines, UsesItsOwnEngineNotTheNewest) {
    Engine first;
    auto node = std::make_unique<Node>(first);
    // Made after the node, this is now the running engine, so a node that looked up the running
    // engine would register its timer and action here.
    Engine second;
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->runAction(delay(10));
    // Kept for lookups after the node is destroyed. From then on it serves as a key and must not
    // be dereferenced.
    const Node* raw = node.get();
    EXPECT_TRUE(first.scheduler().isScheduled(raw, "tick"));
    EXPECT_FALSE(second.scheduler().isScheduled(raw, "tick"));
    EXPECT_EQ(first.actions().count(raw), 1);
    EXPECT_EQ(second.actions().count(raw), 0);
    // Destroyed, it leaves its own engine's timers and actions, which then never reach it.
    node.reset();
    EXPECT_FALSE(first.scheduler().isScheduled(raw, "tick"));
    EXPECT_EQ(first.actions().count(raw), 0);
    // A timer left behind would fire in this step and raise the count.
    first.step(1);
    EXPECT_EQ(ticks, 0);
}
