// The pan-zoom container on its own, in a running screen: clamping, scale limits, drags, pinches,
// the glide and holding.
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/step_clock.h"
#include "game/panzoom/PanZoomLayer.h"
#include "support/GameTest.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The rectangle the case map sets for its 2048 x 1536 picture: centred on the layer's origin.
constexpr Rect kMapBounds{-1024, -768, 2048, 1536};

// Fixture that puts one pan-zoom layer into a running screen and hands it to the tests as pz. The
// tests drive it with touches or with its own setters and read its position, scale, touch list and
// glide fields straight afterwards. Touches act without a frame being stepped, so frames are run
// just where the passing of time or a screen change matters.
class PanZoomTest : public GameTest {
  protected:
    // Each std::move passes ownership up the tree, from the layer to the holder, the screen and
    // run, so pz has to be taken from addChild and not from the moved-from local.
    void SetUp() override {
        GameTest::SetUp();
        auto screen = engine::Screen::create(eng());
        auto holder = engine::Layer::create(eng());
        auto layer = PanZoomLayer::create(eng());
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use pz
        // without checking it.
        ASSERT_NE(layer, nullptr);
        pz = holder->addChild(std::move(layer), 0, "pzLayer");
        screen->addChild(std::move(holder));
        run(std::move(screen));
    }
    void TearDown() override {
        // The crossed-limits pinch test installs a sink that captures its local vector by
        // reference. Clearing it here also covers a test that left early through an ASSERT, so no
        // later log line writes to a dead vector.
        engine::setDebugSink(nullptr);
        GameTest::TearDown();
    }

    // One finger: down at `from`, then one move per step, each by its own offset.
    void dragBy(Vec2 from, const std::vector<Vec2>& steps) {
        // The finger stays down at the end and no frame is stepped, so the caller decides when to
        // lift it with up(0, ...). From (500, 300), the steps (-40, 10) and (-60, 5) send moves to
        // (460, 310) and (400, 315). An empty list gives a touch without a move.
        down(0, from.x, from.y);
        Vec2 at = from;
        for (Vec2 d : steps) {
            at = at + d;
            move(0, at.x, at.y);
        }
    }

    // Borrowed pointer: the screen tree owns the layer, so it is valid only while that tree lives.
    PanZoomLayer* pz = nullptr;
};

// Both scale limits start at 1, so a layer without further setup cannot be zoomed. The zero
// rectangle stands for "no bounds", which the unclamped tests rely on.
TEST_F(PanZoomTest, BuildsTransparentAtItsStartingCorner) {
    EXPECT_EQ(pz->color(), (engine::Color4B{255, 0, 0, 0}));
    EXPECT_EQ(pz->contentSize(), (engine::Size{1024, 768}));
    EXPECT_EQ(pz->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(pz->position(), Vec2(1000, 384));
    EXPECT_FLOAT_EQ(pz->GetMinScale(), 1.0f);
    EXPECT_FLOAT_EQ(pz->GetMaxScale(), 1.0f);
    EXPECT_FLOAT_EQ(pz->productFactor, 55.0f);
    EXPECT_FALSE(pz->holding);
    EXPECT_TRUE(pz->panBoundsRect.isZero());
}

// Assigning bounds stores them and updates the lower scale limit but leaves the position alone,
// and a passing frame does not correct it either. The clamp is applied by setPosition.
TEST_F(PanZoomTest, SettingBoundsDoesNotReclampUntilTheNextMove) {
    // Bounds the size of the view: the only allowed position is (512, 384).
    pz->SetPanBoundsRect(Rect(-512, -384, 1024, 768));
    EXPECT_EQ(pz->position(), Vec2(1000, 384));
    EXPECT_FLOAT_EQ(pz->GetMinScale(), 1.0f);
    frame();
    EXPECT_EQ(pz->position(), Vec2(1000, 384));

    // Setting the position to its own value is enough to apply the clamp: x goes from 1000 to 512,
    // while y already fits.
    pz->setPosition(pz->position());
    EXPECT_EQ(pz->position(), Vec2(512, 384));
}

// The lower limit comes out as the larger of width / 1024 and height / 768: max(1, 2) = 2 for 1024
// x 1536, and max(3, 1) = 3 for 3072 x 768. The upper limit stays at 1, so wide bounds leave the
// two limits crossed.
TEST_F(PanZoomTest, BoundsWiderThanTheViewRaiseTheLowerScaleLimit) {
    struct Case {
        Rect bounds;
        float minScale;
    };
    const Case cases[] = {
        {kMapBounds, 2.0f},
        {Rect(0, 0, 1024, 1536), 2.0f},
        {Rect(0, 0, 3072, 768), 3.0f},
        {Rect(0, 0, 512, 384), 0.5f},
    };
    for (const Case& c : cases) {
        // The same layer takes the bounds one after another, so the last case also shows that the
        // limit is replaced and can fall again, from 3 to 0.5.
        pz->SetPanBoundsRect(c.bounds);
        EXPECT_FLOAT_EQ(pz->GetMinScale(), c.minScale) << c.bounds.size.width;
        EXPECT_FLOAT_EQ(pz->GetMaxScale(), 1.0f);
    }
}

// The text in `what` doubles as the test's name, so it must stay unique once spaces and
// punctuation have become underscores.
struct ClampCase {
    const char* what;
    Rect bounds;
    float scale;
    Vec2 requested;
    Vec2 expected;
};

// GoogleTest finds this overload through the namespace of ClampCase and prints the text in place
// of the raw bytes of the struct.
void PrintTo(const ClampCase& c, std::ostream* os) {
    *os << c.what;
}

class PanZoomClamp : public PanZoomTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PanZoomClamp, KeepsTheBoundsCoveringTheView) {
    const ClampCase& c = GetParam();
    // The order matters: setting the bounds also sets the lower scale limit, 2 for the map, so
    // both limits are pinned to the wanted scale afterwards.
    pz->SetPanBoundsRect(c.bounds);
    pz->SetMinScale(c.scale);
    pz->SetMaxScale(c.scale);
    pz->setScale(c.scale);
    // The allowed positions depend on the scale, so the checks below mean nothing if it is wrong.
    // On the map at 1.5, x may run from 1024 - 1536 = -512 to 1536.
    ASSERT_FLOAT_EQ(pz->scale(), c.scale);
    pz->setPosition(c.requested);
    EXPECT_NEAR(pz->position().x, c.expected.x, 1e-3);
    EXPECT_NEAR(pz->position().y, c.expected.y, 1e-3);
}

// For bounds centred on the origin, x stays within [W - B.width * s / 2, B.width * s / 2] and y
// within [H - B.height * s / 2, B.height * s / 2].
INSTANTIATE_TEST_SUITE_P(
    Positions, PanZoomClamp,
    ::testing::Values(
        ClampCase{"inside", kMapBounds, 1, {500, 300}, {500, 300}},
        ClampCase{"lower corner exactly", kMapBounds, 1, {0, 0}, {0, 0}},
        ClampCase{"upper corner exactly", kMapBounds, 1, {1024, 768}, {1024, 768}},
        ClampCase{"past the left", kMapBounds, 1, {-10, 300}, {0, 300}},
        ClampCase{"past the right", kMapBounds, 1, {2000, 300}, {1024, 300}},
        ClampCase{"past the bottom", kMapBounds, 1, {500, -5}, {500, 0}},
        ClampCase{"past the top", kMapBounds, 1, {500, 900}, {500, 768}},
        ClampCase{"past two edges", kMapBounds, 1, {-100, 1000}, {0, 768}},
        ClampCase{"zoomed in, past the left and top", kMapBounds, 1.5f, {-600, 1200}, {-512, 1152}},
        ClampCase{
            "zoomed in, past the right and bottom", kMapBounds, 1.5f, {1600, -400}, {1536, -384}},
        ClampCase{"zoomed in, inside", kMapBounds, 1.5f, {-500, 1100}, {-500, 1100}},
        ClampCase{
            "zoomed out to the exact fit, from below", kMapBounds, 0.5f, {100, 0}, {512, 384}},
        ClampCase{
            "zoomed out to the exact fit, from above", kMapBounds, 0.5f, {900, 700}, {512, 384}},
        // Bounds narrower than the view: both tests of an axis read the requested position, and
        // the later correction wins only when its own test holds.
        ClampCase{
            "narrow bounds, both corrections", {-250, -250, 500, 500}, 1, {500, 500}, {250, 518}},
        ClampCase{"narrow bounds, first correction only",
                  {-250, -250, 500, 500},
                  1,
                  {100, 100},
                  {774, 518}},
        ClampCase{"off-centre bounds", {0, 0, 2048, 1536}, 1, {3000, -3000}, {2048, 768}}),
    [](const ::testing::TestParamInfo<ClampCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "past the left"
        // becomes past_the_left.
        std::string name;
        // The cast to unsigned char is needed because isalnum is undefined for negative char
        // values.
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The zero rectangle from construction switches the clamp off, so a position far outside the view
// is kept as given.
TEST_F(PanZoomTest, NoBoundsMeansNoClamp) {
    pz->setPosition(Vec2(-5000, 9000));
    EXPECT_EQ(pz->position(), Vec2(-5000, 9000));
}

TEST_F(PanZoomTest, ScaleLimits) {
    struct Case {
        float minScale, maxScale, requested, expected;
    };
    const Case cases[] = {
        // The limits of a 2048 x 1536 map cross (min 2, max 1): the upper one wins every time.
        {2, 1, 0.1f, 1},
        {2, 1, 1, 1},
        {2, 1, 1.5f, 1},
        {2, 1, 2, 1},
        {2, 1, 3, 1},
        {2, 1, 10, 1},
        // Ordinary limits.
        {0.5f, 3, 0.1f, 0.5f},
        {0.5f, 3, 2, 2},
        {0.5f, 3, 3, 3},
        {0.5f, 3, 5, 3},
    };
    for (const Case& c : cases) {
        pz->SetMinScale(c.minScale);
        pz->SetMaxScale(c.maxScale);
        pz->setScale(c.requested);
        EXPECT_FLOAT_EQ(pz->scale(), c.expected)
            << "limits " << c.minScale << ".." << c.maxScale << ", asked " << c.requested;
        EXPECT_FLOAT_EQ(pz->scaleY(), c.expected);
    }
}

// These bounds raise the lower limit to 2 while the upper one is still 1, so neither smaller nor
// larger requests get through. Zooming on the map needs a higher SetMaxScale first, as in the next
// test.
TEST_F(PanZoomTest, TheMapBoundsAllowOnlyScaleOne) {
    pz->SetPanBoundsRect(kMapBounds);
    for (float requested : {0.25f, 0.5f, 1.5f, 2.0f, 4.0f}) {
        pz->setScale(requested);
        EXPECT_FLOAT_EQ(pz->scale(), 1.0f) << requested;
    }
}

TEST_F(PanZoomTest, ScalingReclampsThePositionAtTheNewScale) {
    pz->SetPanBoundsRect(kMapBounds);
    // Raising the upper limit uncrosses the pair: the bounds have set the lower one to 2, so the
    // scales 3 and 2 used below are both allowed.
    pz->SetMaxScale(3);
    pz->setScale(3);
    pz->setPosition(Vec2(3000, 2000));  // inside [-2048, 3072] x [-2304, 2304] at scale 3
    ASSERT_EQ(pz->position(), Vec2(3000, 2000));
    pz->setScale(2);  // now [-1024, 2048] x [-768, 1536]
    EXPECT_FLOAT_EQ(pz->position().x, 2048);
    EXPECT_FLOAT_EQ(pz->position().y, 1536);
}

// Without bounds the layer follows the finger one to one: (1000, 384) plus (-40, 10) and (-60, 5)
// gives (900, 399).
TEST_F(PanZoomTest, OneFingerMovesTheLayerByTheDrag) {
    dragBy({500, 300}, {{-40, 10}, {-60, 5}});
    EXPECT_EQ(pz->position(), Vec2(900, 399));
    ASSERT_EQ(pz->touches.size(), 1u);
    up(0, 400, 315);
    EXPECT_TRUE(pz->touches.empty());
}

// The first step asks for x = 1200 and is held at 1024, and the second changes nothing. On the way
// back the moves of -500 take x through 524 and 24, and from the third on it is held at 0.
TEST_F(PanZoomTest, ADragStopsAtTheEdgeOfTheBounds) {
    pz->SetPanBoundsRect(kMapBounds);
    dragBy({100, 300}, {{200, 0}, {200, 0}});
    EXPECT_EQ(pz->position(), Vec2(1024, 384));
    up(0, 500, 300);
    dragBy({900, 300}, {});
    for (int i = 0; i < 5; ++i)
        move(0, 900.0f - 500 * (i + 1), 300);
    EXPECT_EQ(pz->position(), Vec2(0, 384));
}

// When a step turns by less than thirty degrees from the previous one, it replaces dragTotal; a
// sharper turn is added to it. The total is kept as a fraction of the content size, so 20 pixels
// across are stored as 20 / 1024, while lastDrag stays in pixels.
TEST_F(PanZoomTest, ThirtyDegreeRuleOfTheGlideDirection) {
    struct Case {
        const char* what;
        Vec2 first, second;
        Vec2 dragTotal;  // in pixels of the 1024 x 768 content
    };
    // 57.29578 is the number of degrees in a radian. The two angles lie five degrees to either
    // side of the limit.
    const float turn25 = 25.0f / 57.29578f, turn35 = 35.0f / 57.29578f;
    const Case cases[] = {
        {"straight: starts afresh", {10, 0}, {20, 0}, {20, 0}},
        {"turn of 25 degrees: starts afresh",
         {10, 0},
         {20 * std::cos(turn25), 20 * std::sin(turn25)},
         {20 * std::cos(turn25), 20 * std::sin(turn25)}},
        {"turn of 35 degrees: adds up",
         {10, 0},
         {20 * std::cos(turn35), 20 * std::sin(turn35)},
         {10 + 20 * std::cos(turn35), 20 * std::sin(turn35)}},
        {"turn of 90 degrees: adds up", {10, 0}, {0, 30}, {10, 30}},
        // Directions are compared as plain angles: just either side of straight left they lie
        // almost 360 degrees apart, so the drag adds up.
        {"left, across the half turn", {-10, 1}, {-10, -1}, {-20, 0}},
    };
    for (const Case& c : cases) {
        dragBy({500, 400}, {c.first, c.second});
        EXPECT_NEAR(pz->glide.dragTotal.x, c.dragTotal.x / 1024, 1e-5) << c.what;
        EXPECT_NEAR(pz->glide.dragTotal.y, c.dragTotal.y / 768, 1e-5) << c.what;
        EXPECT_NEAR(pz->glide.lastDrag.x, c.second.x, 1e-3) << c.what;
        EXPECT_NEAR(pz->glide.lastDrag.y, c.second.y, 1e-3) << c.what;
        // The next touch clears the glide, so the cases do not add to one another.
        up(0, 0, 0);
    }
}

// The reset belongs to the new touch, so a glide stops as soon as a finger lands and cannot leak
// into the next flick.
TEST_F(PanZoomTest, ATouchStartsFromAFreshGlide) {
    dragBy({500, 400}, {{30, 0}, {10, 30}});
    ASSERT_GT(pz->glide.glideSpeed, 0);
    up(0, 540, 430);
    down(0, 500, 400);
    EXPECT_EQ(pz->glide.dragTotal, Vec2(0, 0));
    EXPECT_EQ(pz->glide.glideSpeed, 0);
}

// No bounds are set, so the decay alone ends the glide. At about 0.9655 a frame, roughly an eighth
// of the speed is left after sixty frames.
TEST_F(PanZoomTest, GlideSlowsDownAtSixtyFramesASecondAndStops) {
    dragBy({200, 400}, {{30, 0}, {30, 0}, {30, 0}});
    up(0, 290, 400);
    const double start = pz->glide.glideSpeed;
    ASSERT_GT(start, 0.004);

    double speed = start;
    float x = pz->position().x;
    int frames = 0;
    // The cap on frames keeps a glide that does not end from hanging the test.
    while (pz->glide.glideSpeed > 0 && frames < 1000) {
        frame();
        ++frames;
        // Leaving before the updates keeps speed and x at their values from the last gliding
        // frame. The checks below then show that the speed fell under 0.004 before it was set to
        // 0, and that the stopping frame did not move the layer.
        if (pz->glide.glideSpeed == 0) break;
        EXPECT_NEAR(pz->glide.glideSpeed / speed, 0.9655, 1e-4) << "frame " << frames;
        EXPECT_GT(pz->position().x, x) << "frame " << frames;  // along the drag, to the right
        EXPECT_FLOAT_EQ(pz->position().y, 384);
        speed = pz->glide.glideSpeed;
        x = pz->position().x;
    }
    EXPECT_EQ(pz->glide.glideSpeed, 0);
    EXPECT_LT(speed, 0.004);
    EXPECT_GT(frames, 10);
    advance(0.5f);
    EXPECT_EQ(pz->position().x, x);
}

// The factor is 40 * 0.95 / 60, about 0.633 a frame, so a finger that rests for ten frames before
// lifting leaves about a hundredth of the glide.
TEST_F(PanZoomTest, AHeldFingerDrainsTheGlideEachFrame) {
    dragBy({200, 400}, {{30, 0}, {30, 0}});
    const double before = pz->glide.glideSpeed;
    const Vec2 at = pz->position();
    frame();
    EXPECT_NEAR(pz->glide.glideSpeed, before * (1.0 / 60 * 40 * 0.95), 1e-6);
    EXPECT_EQ(pz->position(), at);
}

// A skipped frame leaves the speed untouched, hence the exact comparisons, whether the finger is
// down or lifted.
TEST_F(PanZoomTest, LongFramesNeitherGlideNorDecay) {
    struct Case {
        const char* what;
        bool fingerDown;
    };
    for (const Case c : {Case{"finger held", true}, Case{"gliding", false}}) {
        pz->setPosition(Vec2(500, 384));
        dragBy({200, 400}, {{30, 0}, {30, 0}});
        if (!c.fingerDown) up(0, 260, 400);
        const double speed = pz->glide.glideSpeed;
        const Vec2 at = pz->position();
        // A long step of its own, or a late frame of the loop caught up in fixed steps: the
        // glide skips every step of it.
        struct Frame {
            int steps;
            float dt;
        };
        // Two steps of 1/60 s make a frame of 1/30 s, so it is the whole frame's length that
        // counts, not the dt of a step.
        for (const Frame f : {Frame{1, 1.0f / 50}, Frame{1, 1.0f / 30}, Frame{1, 0.5f},
                              Frame{2, 1.0f / 60}, Frame{6, 1.0f / 60}}) {
            eng().runFrame(f.steps, f.dt);
            EXPECT_EQ(pz->glide.glideSpeed, speed) << c.what << " " << f.steps << " x " << f.dt;
            EXPECT_EQ(pz->position(), at) << c.what << " " << f.steps << " x " << f.dt;
        }
        eng().runFrame(1, 1.0f / 60);  // back to one step a frame: the layer reacts again
        EXPECT_LT(pz->glide.glideSpeed, speed) << c.what;
        if (c.fingerDown) up(0, 260, 400);
        pz->glide.glideSpeed = 0;
    }
}

// The same flick, then the frames of a device at a given frame rate, stepped by the frame loop's
// clock (at 50 fps most frames still run one step): only a device at 55 fps or more glides.
TEST_F(PanZoomTest, OnlyFramesAtFiftyFiveFramesASecondOrMoreGlide) {
    struct Case {
        int fps;
        bool glides;
    };
    for (const Case c : {Case{60, true}, Case{50, false}, Case{40, false}, Case{30, false}}) {
        pz->setPosition(Vec2(300, 384));
        dragBy({200, 400}, {{30, 0}, {30, 0}, {30, 0}});
        up(0, 290, 400);
        const float from = pz->position().x;
        const double speed = pz->glide.glideSpeed;
        ASSERT_GT(speed, 0.004);

        engine::StepClock clock(engine::kStepPeriod, engine::kLongestFrame, 0);
        int oneStepFrames = 0;
        // Three seconds of frames. Computing each time as i / fps, not by adding up, keeps
        // rounding errors from piling up.
        for (int i = 1; i <= 3 * c.fps; ++i) {
            // At 50 fps 1.2 steps fall due per frame, so most frames run a single step, just as at
            // 60 fps. The step count cannot tell the two apart, which is why the clock's frameRate
            // is passed on to runFrame.
            const engine::StepClock::Due due = clock.advance(static_cast<double>(i) / c.fps);
            oneStepFrames += due.steps == 1;
            eng().runFrame(due.steps, 1.0f / 60, due.frameRate);
        }
        const float glided = pz->position().x - from;
        if (c.glides) {
            EXPECT_GT(glided, 100) << c.fps << " fps";
            EXPECT_EQ(pz->glide.glideSpeed, 0) << c.fps << " fps: the glide has ended";
        } else {
            EXPECT_EQ(glided, 0) << c.fps << " fps";
            EXPECT_EQ(pz->glide.glideSpeed, speed) << c.fps << " fps: it waits, undiminished";
            // At 30 fps about two steps fall due per frame, so single-step frames are expected
            // just at the faster rates.
            if (c.fps >= 40) {
                EXPECT_GT(oneStepFrames, 0) << c.fps << " fps: frames of one step too";
            }
        }
        pz->glide.glideSpeed = 0;
    }
}

// While holding, the layer skips the lift as well as new touches, so touch 0 remains listed
// although its finger is gone.
TEST_F(PanZoomTest, HoldingIgnoresTouchesAndKeepsALiftedTouchListed) {
    down(0, 300, 300);
    pz->Holding();
    up(0, 300, 300);
    EXPECT_EQ(pz->touches.size(), 1u);

    // A touch that begins while holding is not listed and does not move the layer.
    down(1, 500, 500);
    move(1, 450, 450);
    EXPECT_EQ(pz->touches.size(), 1u);
    EXPECT_EQ(pz->position(), Vec2(1000, 384));

    // Its end, after holding, is skipped; the lifted touch stays listed.
    pz->UnHolding();
    up(1, 450, 450);
    // Fatal on purpose, since front() on an empty list is undefined.
    ASSERT_EQ(pz->touches.size(), 1u);
    EXPECT_EQ(pz->touches.front()->id, 0);
}

// A leftover entry would make the next finger the second one in the list, and two listed touches
// pinch instead of panning.
TEST_F(PanZoomTest, ACancelledTouchIsForgottenSoLaterDragsStillPan) {
    down(0, 300, 300);
    eng().input().touchCancel(0);
    EXPECT_TRUE(pz->touches.empty());
    dragBy({300, 300}, {{-25, 0}});
    EXPECT_EQ(pz->touches.size(), 1u);
    EXPECT_EQ(pz->position(), Vec2(975, 384));
}

// Holding shuts out touches but not the per-frame update, so a flick made beforehand keeps moving
// the layer.
TEST_F(PanZoomTest, AGlideGoesOnWhileHolding) {
    dragBy({200, 400}, {{30, 0}, {30, 0}});
    up(0, 260, 400);
    pz->Holding();
    const float x = pz->position().x;
    advance(0.1f);
    EXPECT_GT(pz->position().x, x);
}

// The late lifts of the two old fingers must do no harm. The closing drag then moves the layer by
// exactly 25, from 1000 to 975; a listener registered twice would show up as a doubled move or a
// second entry.
TEST_F(PanZoomTest, LeavingTheStageForgetsTouchesAndComingBackListensOnce) {
    down(0, 300, 300);
    down(1, 400, 300);
    ASSERT_EQ(pz->touches.size(), 2u);
    eng().screens().push(engine::Screen::create(eng()));
    frame();
    EXPECT_TRUE(pz->touches.empty());
    eng().screens().pop();
    frame();
    up(0, 300, 300);
    up(1, 400, 300);

    dragBy({300, 300}, {{-25, 0}});
    EXPECT_EQ(pz->touches.size(), 1u);
    EXPECT_EQ(pz->position(), Vec2(975, 384));
}

// The midpoint goes from (500, 400) to (475, 410), so the layer moves by (-25, 10) to (975, 394).
// The finger distance grows from 200 to about 250.8, which asks for a scale of about 1.25, but the
// crossed limits hold it at 1.
TEST_F(PanZoomTest, PinchWithCrossedLimitsOnlyFollowsTheMidpoint) {
    std::vector<std::string> lines;
    engine::setDebugSink([&](const std::string& line) { lines.push_back(line); });
    pz->SetPanBoundsRect(kMapBounds);
    down(0, 400, 400);
    down(1, 600, 400);
    move(0, 350, 420);
    EXPECT_FLOAT_EQ(pz->scale(), 1.0f);
    EXPECT_FLOAT_EQ(pz->position().x, 975);
    EXPECT_FLOAT_EQ(pz->position().y, 394);

    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "touch1 350.000000");
    EXPECT_EQ(lines[1], "touch2 600.000000");
    EXPECT_EQ(lines[2], "curPosLayer 475.000000 410.000000");
    EXPECT_EQ(lines[3], "prevPosLayer 500.000000 400.000000");
    // The requested scale, before the limits.
    EXPECT_EQ(lines[4].rfind("setScale 1.25", 0), 0u) << lines[4];
}

// The expected x is 1000 + 200 + 100. The midpoint lies 400 left of the layer's origin, which is
// 200 in layer units at scale 2, and that difference of 200 is the correction; the last 100 is the
// midpoint's own move. For y, 16 becomes 8, so 384 drops to 376.
TEST_F(PanZoomTest, PinchZoomsAboutTheFingers) {
    pz->SetMinScale(0.5f);
    pz->SetMaxScale(3);
    down(0, 400, 400);
    down(1, 600, 400);
    move(1, 800, 400);  // the fingers twice as far apart
    EXPECT_FLOAT_EQ(pz->scale(), 2.0f);
    // Corrected for the point under the midpoint (600, 400) at the new scale, then moved along
    // with the midpoint from (500, 400).
    EXPECT_FLOAT_EQ(pz->position().x, 1300);
    EXPECT_FLOAT_EQ(pz->position().y, 376);
    EXPECT_EQ(pz->touches.size(), 2u);
    EXPECT_EQ(pz->glide.glideSpeed, 0);
}

// The starting distance is 0, so a ratio of distances would divide by zero. The scale is left
// alone and the layer just follows the midpoint, from 400 to 450, which gives 1050.
TEST_F(PanZoomTest, PinchFromOnePointKeepsTheScale) {
    pz->SetMinScale(0.5f);
    pz->SetMaxScale(3);
    down(0, 400, 400);
    down(1, 400, 400);
    move(1, 500, 400);
    EXPECT_FLOAT_EQ(pz->scale(), 1.0f);
    EXPECT_TRUE(std::isfinite(pz->position().x));
    EXPECT_FLOAT_EQ(pz->position().x, 1050);
}

TEST_F(PanZoomTest, TwoFingersNeitherGlideNorDecay) {
    down(0, 400, 400);
    down(1, 600, 400);
    move(0, 380, 400);
    // The glide is set by hand because a pinch leaves the speed at 0, and an unchanged 0 would
    // prove nothing.
    pz->glide.glideSpeed = 0.5;
    pz->glide.dragTotal = Vec2(0.1f, 0);
    const Vec2 at = pz->position();
    advance(0.2f);
    EXPECT_EQ(pz->glide.glideSpeed, 0.5);
    EXPECT_EQ(pz->position(), at);
}

}  // namespace
