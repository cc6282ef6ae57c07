// Zoom in the level's scene: the pinch, the pan, the double tap and the wheel; the eases and the
// glide; a find at any zoom and at any moment of an ease or a glide is where the object is drawn;
// the head-up display stays fixed; the hint brings its object into view; the scene covers the
// screen at every zoom and pan; the magnifier's lens under zoom; fingers the level stops hearing
// (paused, covered, in the background) leave no gesture behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/step_clock.h"
#include "game/app/GameApplication.h"
#include "game/play/SceneEase.h"
#include "game/play/SceneGestures.h"
#include "game/play/SceneView.h"
#include "play_fixture.h"

namespace {

using engine::Rect;
using engine::Vec2;
using play::SceneEase;
using play::SceneView;

constexpr float kNear = 0.01f;
// The steps of one ease.
constexpr int kEaseSteps = 15;

void expectNear(Vec2 a, Vec2 b, const std::string& what, float tolerance = kNear) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

// The view alone: what it keeps under a point, and the covering rule.
TEST(SceneViewMath, ZoomAboutAPointKeepsItAndTheSceneCoversTheScreen) {
    SceneView view({1024, 768});
    EXPECT_EQ(view.toScreen({300, 200}), Vec2(300, 200));

    view.zoomAbout({600, 400}, 2);
    EXPECT_FLOAT_EQ(view.zoom(), 2);
    expectNear(view.toScreen({600, 400}), {600, 400}, "the point under the zoom");

    // Near a corner the scene stops at its edge instead of showing what lies beyond it.
    view.place(3, {0, 0}, {10, 10});
    EXPECT_EQ(view.offset(), Vec2(0, 0));
    view.panBy({500, -5000});
    EXPECT_EQ(view.offset(), Vec2(0, 768 - 768 * 3.0f));

    view.zoomAbout({512, 384}, 10);
    EXPECT_FLOAT_EQ(view.zoom(), SceneView::kMaxZoom);
    EXPECT_GE(SceneView::kMaxZoom, 2.5f);
    view.zoomAbout({512, 384}, 0.2f);
    EXPECT_FLOAT_EQ(view.zoom(), 1);
    EXPECT_EQ(view.offset(), Vec2(0, 0)) << "at 1 x the scene lies exactly on the screen";
}

class ZoomTest : public PlayTest {
  protected:
    const SceneView& view() { return play()->zoom.view(); }

    // Two fingers from `spread` apart to `to` apart about `mid`, in four moves.
    void pinch(Vec2 mid, float spread, float to, Vec2 midEnd = {-1, -1}) {
        if (midEnd.x < 0) midEnd = mid;
        down(1, mid.x - spread / 2, mid.y);
        down(2, mid.x + spread / 2, mid.y);
        frame();
        for (int k = 1; k <= 4; ++k) {
            const float d = spread + (to - spread) * k / 4;
            const Vec2 m = mid + (midEnd - mid) * (k / 4.0f);
            move(1, m.x - d / 2, m.y);
            move(2, m.x + d / 2, m.y);
            frame();
        }
        up(1, midEnd.x - to / 2, midEnd.y);
        up(2, midEnd.x + to / 2, midEnd.y);
        frame();
    }
    // One finger from `from` to `to` in four moves, held still there long enough for the glide
    // to drain away before it is lifted.
    void dragFinger(Vec2 from, Vec2 to) {
        flick(from, to);
        advance(0.2f);
        up(0, to.x, to.y);
        frame();
    }
    // The same, lifted while still moving: the scene glides on.
    void flick(Vec2 from, Vec2 to) {
        down(0, from.x, from.y);
        frame();
        for (int k = 1; k <= 4; ++k) {
            const Vec2 p = from + (to - from) * (k / 4.0f);
            move(0, p.x, p.y);
            frame();
        }
    }
    void release(Vec2 at) { up(0, at.x, at.y); }
    // A point of the screen's open part on no object, button or magnifier.
    Vec2 backgroundPoint() {
        PlayArea* pa = play();
        std::vector<engine::Node*> blockers;
        collectButtons(top(), blockers);
        blockers.push_back(pa->panels.moreButton);
        if (pa->lens.magnifier) blockers.push_back(pa->lens.magnifier);
        for (auto* o : pa->finding.objects)
            if (o) blockers.push_back(o);
        for (float y = 200; y < 600; y += 13)
            for (float x = 150; x < 900; x += 17) {
                bool free = true;
                for (auto* b : blockers)
                    if (b->worldBoundingBox().containsPoint({x, y})) free = false;
                if (free) return {x, y};
            }
        ADD_FAILURE() << "no free background point";
        return {512, 384};
    }
    // The scene still covers the whole screen.
    void expectCovered(const std::string& when) {
        const Rect box = play()->zoom.background->worldBoundingBox();
        EXPECT_LE(box.minX(), 0.01f) << when;
        EXPECT_LE(box.minY(), 0.01f) << when;
        EXPECT_GE(box.maxX(), 1024 - 0.01f) << when;
        EXPECT_GE(box.maxY(), 768 - 0.01f) << when;
    }
};

TEST_F(ZoomTest, EveryLevelStartsAtOneTimes) {
    for (int level = 1; level <= 3; ++level) {
        PlayArea* pa = open(2, level);
        EXPECT_FLOAT_EQ(pa->zoom.view().zoom(), 1) << "level " << level;
        pa->zoom.zoomScene({512, 384}, 2.5f);
        EXPECT_FLOAT_EQ(pa->zoom.view().zoom(), 2.5f);
    }
    // The replay builds a new level at 1 x.
    open(1, 3)->zoom.zoomScene({512, 384}, 2);
    play()->panels.Pause_Restert_Click();
    settle();
    EXPECT_FLOAT_EQ(play()->zoom.view().zoom(), 1);
}

TEST_F(ZoomTest, APinchZoomsAboutTheFingersMidpointUpToTheLargestZoom) {
    PlayArea* pa = open(1, 3);
    const Vec2 mid = backgroundPoint();
    const Vec2 underFingers = view().toScene(mid);
    const float sx = pa->zoom.background->scaleX();
    pinch(mid, 100, 200);
    EXPECT_NEAR(view().zoom(), 2, kNear);
    expectNear(view().toScreen(underFingers), mid, "the point between the fingers", 0.5f);
    EXPECT_NEAR(pa->zoom.background->scaleX(), sx * 2, kNear);

    // Pinching in goes back to the whole scene and no further.
    pinch(mid, 300, 30);
    EXPECT_FLOAT_EQ(view().zoom(), 1);
    EXPECT_EQ(view().offset(), Vec2(0, 0));

    // Far apart: the largest zoom, at least 2.5 x, once the pinch has settled back to it.
    pinch(mid, 60, 600);
    advance(0.3f);
    EXPECT_FLOAT_EQ(view().zoom(), SceneView::kMaxZoom);
    expectCovered("at the largest zoom");
}

// Pulled beyond the largest zoom the scene gives way ever less; released, it eases back to the
// largest zoom about where the fingers were, covering the screen all along.
TEST_F(ZoomTest, APinchReleasedBeyondTheLargestZoomSettlesBack) {
    open(1, 3);
    const Vec2 mid(512, 400);
    down(1, mid.x - 50, mid.y);
    down(2, mid.x + 50, mid.y);
    frame();
    float pulled = 0;
    for (float spread : {200.0f, 300.0f, 400.0f, 600.0f, 1000.0f}) {
        move(1, mid.x - spread / 2, mid.y);
        move(2, mid.x + spread / 2, mid.y);
        frame();
        EXPECT_GE(view().zoom(), pulled) << spread;
        pulled = view().zoom();
    }
    EXPECT_GT(pulled, SceneView::kMaxZoom) << "held beyond the largest zoom";
    EXPECT_LT(pulled, SceneView::kStretchZoom) << "but only a little";
    const Vec2 under = view().toScene(mid);
    up(1, mid.x - 500, mid.y);
    up(2, mid.x + 500, mid.y);

    float last = pulled;
    for (int k = 1; k <= kEaseSteps; ++k) {
        frame();
        SCOPED_TRACE("step " + std::to_string(k));
        EXPECT_LT(view().zoom(), last) << "it settles steadily";
        last = view().zoom();
        expectNear(view().toScreen(under), mid, "the point between the fingers", 0.05f);
        expectCovered("settling");
    }
    EXPECT_FLOAT_EQ(view().zoom(), SceneView::kMaxZoom);
    advance(0.5f);
    EXPECT_FLOAT_EQ(view().zoom(), SceneView::kMaxZoom);

    // A pinch that goes on from a stretched scene (a third finger) does not jump.
    EXPECT_NEAR(SceneView::stretched(SceneView::unstretched(3.4f)), 3.4f, 1e-4f);
}

TEST_F(ZoomTest, TwoFingersMovingTogetherPanTheScene) {
    open(1, 3);
    const Vec2 mid = backgroundPoint();
    pinch(mid, 100, 200);
    const Vec2 held = view().toScene(mid);
    pinch(mid, 200, 200, mid + Vec2(-40, 30));
    expectNear(view().toScreen(held), mid + Vec2(-40, 30), "the scene follows the fingers", 0.5f);
}

TEST_F(ZoomTest, OneFingerOnTheBackgroundPansTheZoomedSceneOnly) {
    PlayArea* pa = open(1, 3);
    const Vec2 from = backgroundPoint();
    const Vec2 bg = pa->zoom.background->position();
    dragFinger(from, from + Vec2(60, -40));
    EXPECT_EQ(pa->zoom.background->position(), bg) << "at 1 x there is nothing to pan";
    EXPECT_EQ(view().offset(), Vec2(0, 0));

    pa->zoom.zoomScene({512, 384}, 2);
    const Vec2 offset = view().offset();
    const Vec2 start = backgroundPoint();
    dragFinger(start, start + Vec2(60, -40));
    expectNear(view().offset(), offset + Vec2(60, -40), "the scene moved with the finger");
    expectCovered("after the pan");

    // Dragged far past the edge, it stops there.
    dragFinger(start, start + Vec2(900, 900));
    EXPECT_NEAR(view().offset().x, 0, kNear);
    EXPECT_NEAR(view().offset().y, 0, kNear);
    expectCovered("dragged past the corner");
}

TEST_F(ZoomTest, ADoubleTapTogglesBetweenOneAndTwoTimes) {
    struct Case {
        const char* name;
        float secondAfter;  // seconds between the taps
        Vec2 secondOffset;  // from the first tap
        bool toggles;
    };
    const Case cases[] = {
        {"quick and close", 0.15f, {4, -3}, true},
        {"too slow", 0.6f, {0, 0}, false},
        {"too far apart", 0.15f, {150, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(1, 3);
        const Vec2 p = backgroundPoint();
        const Vec2 underTap = view().toScene(p);
        tap(p.x, p.y);
        advance(c.secondAfter);
        tap(p.x + c.secondOffset.x, p.y + c.secondOffset.y);
        if (!c.toggles) {
            EXPECT_FLOAT_EQ(view().zoom(), 1);
            continue;
        }
        advance(0.25f);
        EXPECT_FLOAT_EQ(view().zoom(), SceneView::kDoubleTapZoom);
        const Vec2 q = p + c.secondOffset;
        expectNear(view().toScreen(view().toScene(q)), q, "about the tap");
        EXPECT_LT(view().toScreen(underTap).distance(p), 12) << "what was tapped stays near";
        // Again: back to the whole scene.
        advance(0.5f);
        tap(q.x, q.y);
        advance(0.15f);
        tap(q.x, q.y);
        advance(0.25f);
        EXPECT_FLOAT_EQ(view().zoom(), 1);
        EXPECT_EQ(view().offset(), Vec2(0, 0));
    }
}

// A double tap eases to its zoom in a quarter of a second, quick at first and slowing into place,
// keeping the tapped point under the finger all along (or, beside an edge, as near it as the
// scene allows while it covers the screen).
TEST_F(ZoomTest, ADoubleTapEasesToItsZoomAboutTheTappedPoint) {
    struct Case {
        const char* name;
        float fromZoom;  // 1: the whole scene
        Vec2 at;
        float toZoom;
        bool pointStays;  // no edge of the scene is in the way
    };
    const Case cases[] = {
        {"in, in the middle", 1, {430, 360}, SceneView::kDoubleTapZoom, true},
        {"in, by a corner", 1, {60, 660}, SceneView::kDoubleTapZoom, false},
        {"out from the largest zoom", SceneView::kMaxZoom, {600, 300}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayArea* pa = open(1, 3);
        if (c.fromZoom > 1) pa->zoom.zoomScene({512, 384}, c.fromZoom);
        const Vec2 under = view().toScene(c.at);
        SceneView target = view();
        if (c.toZoom > 1)
            target.zoomAbout(c.at, c.toZoom);
        else
            target.reset();
        tap(c.at.x, c.at.y);
        advance(0.15f);
        down(0, c.at.x, c.at.y);
        frame();
        up(0, c.at.x, c.at.y);
        ASSERT_FLOAT_EQ(view().zoom(), c.fromZoom) << "the zoom jumped";

        float last = c.fromZoom;
        float halfway = 0;
        for (int k = 1; k <= kEaseSteps; ++k) {
            frame();
            SCOPED_TRACE("step " + std::to_string(k));
            const float z = view().zoom();
            EXPECT_TRUE(c.toZoom > c.fromZoom ? z > last : z < last) << "it moves every step";
            last = z;
            if (k == (kEaseSteps + 1) / 2) halfway = (z - c.fromZoom) / (c.toZoom - c.fromZoom);
            if (c.pointStays) expectNear(view().toScreen(under), c.at, "the tapped point", 0.05f);
            expectCovered("easing");
            if (k < kEaseSteps) {
                EXPECT_NE(z, c.toZoom) << "arrived early";
            }
        }
        EXPECT_GT(halfway, 0.7f) << "eased: most of the way in the first half of the time";
        EXPECT_FLOAT_EQ(view().zoom(), target.zoom()) << "at a quarter of a second";
        expectNear(view().offset(), target.offset(), "where the double tap aimed");
        frame();
        EXPECT_FLOAT_EQ(view().zoom(), target.zoom()) << "and it stays";
    }
}

TEST_F(ZoomTest, TwoQuickTapsThatFindAreFindsAndNoDoubleTap) {
    PlayArea* pa = open(1, 3);
    tapObject(0);
    advance(0.1f);
    tapObject(1);
    EXPECT_EQ(pa->finding.foundCount, 2);
    EXPECT_FLOAT_EQ(view().zoom(), 1);
}

// A find at any zoom is where the object is drawn; where the object lay at 1 x now shows the
// background and finds nothing. In level 2, whose objects are unseen, too.
TEST_F(ZoomTest, ATouchFindsTheObjectWhereItIsDrawnAtZoom) {
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        PlayArea* pa = open(3, level);
        const Rect before = pa->finding.objects[0]->worldBoundingBox();
        const Vec2 at1x(before.midX(), before.midY());
        // Zoomed about a point beside the object, away from the middle, so that the object
        // moves towards the middle of the screen.
        const Vec2 toMiddle = Vec2(512, 400) - at1x;
        pa->zoom.zoomScene(at1x - toMiddle * (80 / toMiddle.length()), 2.5f);
        const Rect drawn = pa->finding.objects[0]->worldBoundingBox();
        EXPECT_NEAR(drawn.size.width, before.size.width * 2.5f, 0.05f);
        ASSERT_FALSE(drawn.containsPoint(at1x)) << "the object did not move";
        tap(at1x.x, at1x.y);
        EXPECT_EQ(pa->finding.foundFlags[0], 0) << "found where it is no longer drawn";
        advance(0.5f);
        auto p = freePointOn(0);
        ASSERT_TRUE(p.has_value());
        tap(p->x, p->y);
        EXPECT_EQ(pa->finding.foundFlags[0], 1);
        EXPECT_EQ(pa->finding.score, 10);
    }
}

TEST_F(ZoomTest, ADragThatBeginsOnAnObjectFindsItAndDoesNotPan) {
    PlayArea* pa = open(2, 3);
    const Rect box = pa->finding.objects[0]->worldBoundingBox();
    pa->zoom.zoomScene({box.midX(), box.midY()}, 2);
    const Vec2 offset = view().offset();
    auto p = freePointOn(0);
    ASSERT_TRUE(p.has_value());
    dragFinger(*p, *p + Vec2(80, 0));
    EXPECT_EQ(pa->finding.foundFlags[0], 1);
    EXPECT_EQ(view().offset(), offset);
}

// The tray, clock, score, buttons, hint and panels stay where they are, at their own size.
TEST_F(ZoomTest, TheHeadUpDisplayStaysFixedAndUnscaled) {
    PlayArea* pa = open(1, 3);
    std::vector<engine::Node*> hud = {
        pa->finding.casePanel, pa->panels.moreButton,  pa->clock.timePanel, pa->finding.scorePanel,
        pa->clock.timeLabel,   pa->finding.scoreLabel, pa->hint.hintLabel,  pa->hint.hintBackground,
        pa->panels.pauseMenu,  pa->panels.soundMenu,   pa->panels.homeMenu, pa->panels.mapMenu,
        pa->hint.hintMenu};
    for (auto* icon : pa->finding.objectIcons)
        hud.push_back(icon);
    std::vector<Rect> boxes;
    for (auto* n : hud)
        boxes.push_back(n->worldBoundingBox());
    pa->zoom.zoomScene({700, 300}, 3);
    dragFinger(backgroundPoint(), backgroundPoint() + Vec2(-50, 20));
    for (size_t k = 0; k < hud.size(); ++k)
        EXPECT_EQ(hud[k]->worldBoundingBox(), boxes[k]) << hud[k]->name();

    // The pause panel too, opened while zoomed.
    tapOn(pa->panels.pauseButton);
    advance(0.5f);
    EXPECT_EQ(pa->panels.panelBackground->worldBoundingBox().midX(), 512);
    EXPECT_EQ(pa->panels.panelBackground->scaleX(), pa->scaleFactorX);
}

TEST_F(ZoomTest, TheHintBringsItsObjectIntoView) {
    PlayArea* pa = open(1, 3);
    // Zoomed into the corner away from object 0.
    const Rect box = pa->finding.objects[0]->worldBoundingBox();
    const Vec2 far(box.midX() < 512 ? 1000 : 24, box.midY() < 384 ? 700 : 100);
    pa->zoom.zoomScene(far, 3);
    const Rect away = pa->finding.objects[0]->worldBoundingBox();
    ASSERT_FALSE(Rect(0, 0, 1024, 768).intersectsRect(away)) << "object 0 is still on screen";

    advance(20.1f);
    pa->hint.Show_is_Hint();
    EXPECT_EQ(pa->finding.objects[0]->worldBoundingBox(), away) << "the scene jumped";
    // The scene eases there in a quarter of a second.
    frame();
    const Rect first = pa->finding.objects[0]->worldBoundingBox();
    advance(0.25f);
    const Rect shown = pa->finding.objects[0]->worldBoundingBox();
    const auto mid = [](const Rect& r) { return Vec2(r.midX(), r.midY()); };
    EXPECT_GT(mid(first).distance(mid(away)), 0) << "it did not start";
    EXPECT_LT(mid(first).distance(mid(away)), mid(shown).distance(mid(away)) / 2)
        << "one step went most of the way";
    EXPECT_FLOAT_EQ(view().zoom(), 3) << "the hint keeps the zoom";
    EXPECT_GE(shown.minX(), 0);
    EXPECT_LE(shown.maxX(), 1024);
    EXPECT_GE(shown.minY(), 82) << "under the tray";
    EXPECT_LE(shown.maxY(), 711) << "under the top bar";
    expectCovered("after the hint");

    // The mark lies on the object and moves with the scene.
    engine::Node* mark = nullptr;
    for (auto* c : pa->children())
        if (c->type() == engine::NodeType::ParticleSystem && c->localZOrder() == 5) mark = c;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->position(), pa->finding.objects[0]->position());
    dragFinger(backgroundPoint(), backgroundPoint() + Vec2(30, 30));
    EXPECT_EQ(mark->position(), pa->finding.objects[0]->position());
}

TEST_F(ZoomTest, TheHintLeavesAnObjectInViewWhereItIs) {
    PlayArea* pa = open(2, 3);
    const Rect box = pa->finding.objects[0]->worldBoundingBox();
    pa->zoom.zoomScene({box.midX(), box.midY()}, 2);
    const Vec2 offset = view().offset();
    advance(20.1f);
    pa->hint.Show_is_Hint();
    EXPECT_EQ(view().offset(), offset);
}

// Whatever the fingers and the wheel do, no edge of the scene ever shows.
TEST_F(ZoomTest, TheSceneCoversTheScreenAtEveryZoomAndPan) {
    PlayArea* pa = open(4, 3);
    const Vec2 corners[] = {{5, 5}, {1019, 5}, {5, 763}, {1019, 763}, {512, 384}};
    for (const Vec2 c : corners) {
        pinch(c, 80, 260);
        expectCovered("pinched at a corner");
        pa->zoom.wheelScene(c, 7);
        expectCovered("wheel at a corner");
        dragFinger(backgroundPoint(), backgroundPoint() + Vec2(-700, 500));
        expectCovered("dragged");
        pa->zoom.wheelScene(c, -3);
        expectCovered("wheel out");
    }
}

TEST_F(ZoomTest, TheWheelZoomsAboutThePointerAndNotWhilePaused) {
    PlayArea* pa = open(1, 3);
    const Vec2 p(600, 420);
    const Vec2 under = view().toScene(p);
    eng().input().wheel(p, 5);
    EXPECT_NEAR(view().zoom(), std::pow(1.1f, 5.0f), 0.001f);
    expectNear(view().toScreen(under), p, "under the pointer");
    eng().input().wheel(p, -100);
    EXPECT_FLOAT_EQ(view().zoom(), 1);

    tapOn(pa->panels.pauseButton);
    frame();
    eng().input().wheel(p, 5);
    EXPECT_FLOAT_EQ(view().zoom(), 1) << "the paused level turned";
}

// In level 2 a drag that begins on the glass drags it at any zoom, and the lens shows the scene
// that lies under it, at the scene's zoom, with the lens itself keeping its size.
TEST_F(ZoomTest, TheMagnifierDragsAndShowsWhatLiesUnderItAtZoom) {
    PlayArea* pa = open(5, 2);
    pa->zoom.zoomScene({400, 300}, 2.5f);
    const Vec2 offset = view().offset();
    const Rect glass = pa->lens.magnifier->worldBoundingBox();
    const Vec2 grab(glass.midX(), glass.midY());
    const Vec2 to = grab + Vec2(-120, -60);
    dragFinger(grab, to);
    EXPECT_EQ(view().offset(), offset) << "the glass drag panned the scene";
    EXPECT_EQ(pa->lens.magnifier->position(), Vec2(to.x, to.y + 70 * pa->scaleFactorY));
    EXPECT_EQ(pa->lens.magnifier->scaleX(), 1) << "the glass keeps its size";

    // The lens is centred on the finger at its own size.
    const auto stencilToWorld = pa->lens.lensClip->stencilToWorldTransform();
    expectNear(stencilToWorld.apply({0, 0}), to, "the lens centre", 0.05f);
    expectNear(stencilToWorld.apply({90, 0}) - stencilToWorld.apply({0, 0}), {90, 0},
               "the lens radius", 0.05f);
    // What the lens shows lies over the scene exactly: the lens picture and the scene picture
    // have one transform on the screen.
    const auto lens = pa->lens.lensBackground->nodeToWorldTransform();
    const auto scene = pa->zoom.background->nodeToWorldTransform();
    expectNear(lens.apply({0, 0}), scene.apply({0, 0}), "the pictures' corners", 0.05f);
    expectNear(lens.apply({100, 100}), scene.apply({100, 100}), "the pictures' scale", 0.05f);

    // Panning with the glass at rest keeps the lens under the glass.
    dragFinger(backgroundPoint(), backgroundPoint() + Vec2(50, 0));
    EXPECT_NE(view().offset(), offset);
    expectNear(pa->lens.lensClip->stencilToWorldTransform().apply({0, 0}), to,
               "still under the glass", 0.05f);
}

// Lifted while moving, the zoomed scene glides on along the drag and slows to a stop, as the case
// map does, never past the scene's edge; only at 55 frames a second or more (judged from the
// frames' real intervals), and at a slower rate it waits.
TEST_F(ZoomTest, AReleasedPanGlidesSlowsAndStopsWithinTheScene) {
    struct Case {
        const char* name;
        int fps;
        Vec2 drag;
        bool glides;
        bool toTheCorner;  // it glides into the corner and stops there
    };
    const Case cases[] = {
        {"60 fps", 60, {-80, 0}, true, false},
        {"60 fps, into a corner", 60, {240, 240}, true, true},
        {"50 fps", 50, {-80, 0}, false, false},
        {"40 fps", 40, {-80, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayArea* pa = open(1, 3);
        pa->zoom.zoomScene({512, 400}, 2);
        const Vec2 from(560, 400);
        flick(from, from + c.drag);
        release(from + c.drag);
        const Vec2 released = view().offset();

        // The frames of a device at the case's rate, stepped by the frame loop's clock.
        engine::StepClock clock(engine::kStepPeriod, engine::kLongestFrame, 0);
        Vec2 last = released;
        float lastStep = 1e9f;
        int moving = 0;
        for (int i = 1; i <= 3 * c.fps; ++i) {
            const engine::StepClock::Due due = clock.advance(static_cast<double>(i) / c.fps);
            eng().runFrame(due.steps, kFrame, due.frameRate);
            const Vec2 now = view().offset();
            const float stepped = now.distance(last);
            if (stepped > 0) {
                ++moving;
                const Vec2 dir = now - last;
                EXPECT_GE(dir.x * c.drag.x + dir.y * c.drag.y, 0) << "along the drag";
                EXPECT_LE(stepped, lastStep + 1e-3f) << "slowing";
                lastStep = stepped;
            }
            last = now;
            expectCovered("gliding");
        }
        if (c.toTheCorner) {
            EXPECT_GT(moving, 0);
            EXPECT_EQ(last, Vec2(0, 0)) << "held at the scene's corner";
            EXPECT_FALSE(pa->zoom.isGliding()) << "and stopped";
        } else if (c.glides) {
            EXPECT_GT(moving, 10);
            EXPECT_GT(last.distance(released), 20) << "it glided";
            EXPECT_FALSE(pa->zoom.isGliding()) << "and stopped";
        } else {
            EXPECT_EQ(last, released) << "no glide below 55 fps";
        }
    }
}

// A touch stops the glide where it is drawn: on the background, and on an object it finds.
TEST_F(ZoomTest, ATouchStopsTheGlide) {
    struct Case {
        const char* name;
        bool onObject;
    };
    for (const Case c : {Case{"on the background", false}, Case{"on an object", true}}) {
        SCOPED_TRACE(c.name);
        PlayArea* pa = open(1, 3);
        pa->zoom.zoomScene({512, 400}, 2);
        flick({600, 400}, {520, 400});
        release({520, 400});
        advance(0.1f);
        ASSERT_TRUE(pa->zoom.isGliding());
        Vec2 p = backgroundPoint();
        if (c.onObject) {
            int i = 0;
            while (i < 10 && !(Rect(0, 90, 1024, 615)
                                   .intersectsRect(pa->finding.objects[i]->worldBoundingBox())))
                ++i;
            ASSERT_LT(i, 10) << "no object in view";
            const auto on = freePointOn(i);
            ASSERT_TRUE(on.has_value());
            p = *on;
        }
        const int found = pa->finding.foundCount;
        const Vec2 at = view().offset();
        down(0, p.x, p.y);
        advance(0.5f);
        up(0, p.x, p.y);
        advance(0.5f);
        EXPECT_EQ(view().offset(), at);
        EXPECT_FALSE(pa->zoom.isGliding());
        EXPECT_EQ(pa->finding.foundCount, found + (c.onObject ? 1 : 0));
    }
}

// At any moment of an ease or a glide, a touch finds the object under the finger as drawn when
// the touch began: not where it was before the scene moved, nor where it is going.
TEST_F(ZoomTest, ATouchMidMoveFindsWhatIsDrawnUnderIt) {
    struct Case {
        const char* name;
        bool glide;  // else a double tap's ease
    };
    for (const Case c : {Case{"mid-ease", false}, Case{"mid-glide", true}}) {
        SCOPED_TRACE(c.name);
        PlayArea* pa = open(3, 3);
        const Rect at1x = pa->finding.objects[0]->worldBoundingBox();
        const Vec2 o(at1x.midX(), at1x.midY());
        // Away from the object, towards the middle, so that the zoom moves it a long way.
        const Vec2 toMiddle = Vec2(512, 400) - o;
        const Vec2 about = o + toMiddle * (200 / toMiddle.length());
        Rect before = at1x;
        if (c.glide) {
            pa->zoom.zoomScene(about, 2);
            before = pa->finding.objects[0]->worldBoundingBox();
            // A flick along the line to the object: it glides towards the middle.
            const Vec2 start = backgroundPoint();
            const Vec2 d = toMiddle * (90 / toMiddle.length());
            flick(start, start + d);
            release(start + d);
            advance(0.2f);
            ASSERT_TRUE(pa->zoom.isGliding());
        } else {
            tap(about.x, about.y);
            advance(0.15f);
            down(0, about.x, about.y);
            frame();
            up(0, about.x, about.y);
            for (int k = 0; k < 4; ++k)
                frame();
            ASSERT_TRUE(pa->zoom.isEasing());
        }
        const Rect drawn = pa->finding.objects[0]->worldBoundingBox();
        const auto p = freePointOn(0);
        ASSERT_TRUE(p.has_value());
        ASSERT_FALSE(before.containsPoint(*p)) << "the object has not moved off the point yet";
        if (!c.glide) {
            // Where the double tap is taking it.
            SceneView target(pa->visibleSize);
            target.zoomAbout(about, SceneView::kDoubleTapZoom);
            const Vec2 low = target.toScreen({at1x.minX(), at1x.minY()});
            const Rect going(low.x, low.y, at1x.size.width * 2, at1x.size.height * 2);
            ASSERT_FALSE(going.containsPoint(*p)) << "the point lies where it is going too";
        }
        ASSERT_TRUE(drawn.containsPoint(*p));
        tap(p->x, p->y);
        EXPECT_EQ(pa->finding.foundFlags[0], 1);
    }
}

// One finger of a pinch lifts (or the platform takes it away) and the other pans on: the scene
// follows it from where it is, with no jump; beyond the largest zoom the scene settles back
// meanwhile and the pan moves with it.
TEST_F(ZoomTest, OneFingerLeftOfAPinchPansOn) {
    struct Case {
        const char* name;
        float spread;    // the fingers' last distance, from 100
        bool cancelled;  // the first finger is taken away instead of lifted
    };
    const Case cases[] = {
        {"within the zooms", 200, false},
        {"beyond the largest zoom", 1000, false},
        {"beyond the largest zoom, the first finger cancelled", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(1, 3);
        const Vec2 mid(512, 400);
        down(1, mid.x - 50, mid.y);
        down(2, mid.x + 50, mid.y);
        frame();
        move(1, mid.x - c.spread / 2, mid.y);
        move(2, mid.x + c.spread / 2, mid.y);
        frame();
        const bool stretched = view().isStretched();
        EXPECT_EQ(stretched, c.spread > 500);
        SceneView settled = view();
        settled.zoomAbout(mid, SceneView::kMaxZoom);
        if (c.cancelled)
            eng().input().touchCancel(1);
        else
            up(1, mid.x - c.spread / 2, mid.y);

        Vec2 finger(mid.x + c.spread / 2, mid.y);
        const Vec2 under = view().toScene(finger);
        const Vec2 step(-15, 10);
        for (int k = 0; k < 4; ++k) {
            finger = finger + step;
            move(2, finger.x, finger.y);
            if (!stretched) expectNear(view().toScreen(under), finger, "under the finger", 0.05f);
            frame();
            expectCovered("panning");
        }
        advance(0.3f);
        if (stretched) {
            EXPECT_FLOAT_EQ(view().zoom(), SceneView::kMaxZoom);
            expectNear(view().offset(), settled.offset() + step * 4, "settled and panned");
        } else {
            expectNear(view().toScreen(under), finger, "under the finger", 0.05f);
        }
        up(2, finger.x, finger.y);
        frame();
    }
}

// However the level stops hearing the fingers on the scene (the window goes to the background and
// the platform cancels them, the pause panel, the puzzle pushed over the level), and whether they
// lift while it cannot hear them or stay down until it can again: a stretched pinch settles back
// to the largest zoom once the level plays on, a held pan neither glides nor jumps, a dragged
// magnifier stays where it was left, and the next finger pans afresh.
TEST_F(ZoomTest, FingersTheLevelStopsHearingLeaveNoGestureBehind) {
    enum class Away { Background, Paused, Puzzle };
    struct Case {
        const char* name;
        Away away;
        bool liftedAway;  // the fingers lift while the level cannot hear them
    };
    const Case cases[] = {
        {"the background cancels them", Away::Background, true},
        {"lifted under the pause panel", Away::Paused, true},
        {"held through the pause panel", Away::Paused, false},
        {"lifted under the puzzle", Away::Puzzle, true},
        {"held through the puzzle", Away::Puzzle, false},
    };
    enum class Gesture { StretchedPinch, HeldPan, DraggedGlass };
    GameApplication app;
    // The fingers of the gesture: the pinch's 1 and 2, the pan's and the glass's 3; touch 0 taps
    // the buttons.
    const auto goAway = [&](const Case& c, const std::vector<int>& fingers) {
        PlayArea* pa = play();
        switch (c.away) {
            case Away::Background:
                for (int id : fingers)
                    eng().input().touchCancel(id);
                app.applicationDidEnterBackground(eng());
                break;
            case Away::Paused:
                tapOn(pa->panels.pauseButton);
                ASSERT_TRUE(pa->isPaused());
                break;
            case Away::Puzzle:
                game().go(PlayArea::kToPuzzle);
                frame();
                ASSERT_EQ(topKind(), "PuzzleView");
                break;
        }
        advance(0.5f);
    };
    const auto comeBack = [&](const Case& c, PlayArea* pa) {
        switch (c.away) {
            case Away::Background:
                app.applicationWillEnterForeground(eng());
                break;
            case Away::Paused:
                advance(0.3f);
                tapOn(pa->panels.pauseResumeButton);
                ASSERT_FALSE(pa->isPaused());
                break;
            case Away::Puzzle:
                eng().screens().pop();
                frame();
                ASSERT_EQ(play(), pa);
                break;
        }
    };
    for (const Case& c : cases) {
        for (const Gesture g : {Gesture::StretchedPinch, Gesture::HeldPan, Gesture::DraggedGlass}) {
            const char* gestures[] = {", a stretched pinch", ", a held pan", ", a dragged glass"};
            SCOPED_TRACE(std::string(c.name) + gestures[static_cast<int>(g)]);
            PlayArea* pa = g == Gesture::DraggedGlass ? open(5, 2) : open(1, 3);
            std::vector<std::pair<int, Vec2>> fingers;
            if (g == Gesture::StretchedPinch) {
                const Vec2 mid(512, 400);
                down(1, mid.x - 50, mid.y);
                down(2, mid.x + 50, mid.y);
                frame();
                for (float spread : {400.0f, 1000.0f}) {
                    move(1, mid.x - spread / 2, mid.y);
                    move(2, mid.x + spread / 2, mid.y);
                    frame();
                }
                ASSERT_TRUE(view().isStretched());
                fingers = {{1, mid - Vec2(500, 0)}, {2, mid + Vec2(500, 0)}};
            } else {
                pa->zoom.zoomScene({400, 300}, 2);
                Vec2 p = backgroundPoint();
                if (g == Gesture::DraggedGlass) {
                    const Rect glass = pa->lens.magnifier->worldBoundingBox();
                    p = {glass.midX(), glass.midY()};
                }
                down(3, p.x, p.y);
                frame();
                for (int k = 0; k < 4; ++k) {
                    p = p + Vec2(-20, 0);
                    move(3, p.x, p.y);
                    frame();
                }
                ASSERT_EQ(pa->lens.isDragging, g == Gesture::DraggedGlass);
                fingers = {{3, p}};
            }
            std::vector<int> ids;
            for (const auto& [id, at] : fingers)
                ids.push_back(id);
            goAway(c, ids);
            if (c.liftedAway && c.away != Away::Background)
                for (const auto& [id, at] : fingers)
                    up(id, at.x, at.y);
            comeBack(c, pa);
            const float zoom = view().zoom();
            const Vec2 offset = view().offset();
            const auto glassAt = [pa] {
                return pa->lens.magnifier ? pa->lens.magnifier->position() : Vec2();
            };
            const Vec2 glass = glassAt();

            if (!c.liftedAway) {
                // The fingers still down move and lift once the level hears again: nobody's.
                for (auto& [id, at] : fingers) {
                    at = at + Vec2(70, -40);
                    move(id, at.x, at.y);
                }
                frame();
                if (g != Gesture::StretchedPinch) {
                    EXPECT_EQ(view().offset(), offset) << "it jumped";
                }
                for (const auto& [id, at] : fingers)
                    up(id, at.x, at.y);
            }
            advance(0.5f);
            if (g == Gesture::StretchedPinch) {
                EXPECT_FLOAT_EQ(view().zoom(), SceneView::kMaxZoom) << "still stretched";
            } else {
                EXPECT_FLOAT_EQ(view().zoom(), zoom);
                EXPECT_EQ(view().offset(), offset) << "the pan glided on";
            }
            EXPECT_FALSE(pa->zoom.isGliding());
            expectCovered("played on");

            // A new finger is a pan of its own, not the second finger of a pinch, and drags no
            // glass.
            const Vec2 settled = view().offset();
            const Vec2 from = backgroundPoint();
            dragFinger(from, from + Vec2(40, -30));
            EXPECT_FLOAT_EQ(view().zoom(),
                            g == Gesture::StretchedPinch ? SceneView::kMaxZoom : zoom);
            expectNear(view().offset(), settled + Vec2(40, -30), "the new finger's pan");
            EXPECT_EQ(glassAt(), glass) << "the glass moved";
        }
    }
}

}  // namespace
