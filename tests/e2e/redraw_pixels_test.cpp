// A frame the window would skip as unchanged must look exactly like a full redraw of it, and a
// frame that draws again only what changed must not leave a changed pixel outside it. The game
// is played through every kind of screen; on frames judged unchanged the screen is drawn anyway
// and compared, pixel for pixel, with the last frame that was drawn; on frames judged changed in
// parts, every pixel that differs from the last frame must lie in a part the check named.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/script.h"
#include "e2e/road_driver.h"
#include "engine/redraw.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"
#include "game/play/PlayArea.h"
#include "game/screens/MapView.h"
#include "support/GameTest.h"

namespace {

// Half the design size in each direction: a quarter of the pixels to draw, and every node of the
// game still covers several of them.
constexpr int kWidth = 512, kHeight = 384;

class RedrawPixels : public GameTest {
  protected:
    // Plays `script` and compares the skipped frames; counts them by the top screen's class.
    void play(const std::string& script) {
        std::string error;
        if (!renderer) {
            renderer = engine::sdl::SdlRenderer::offscreen(
                kWidth, kHeight, eng().assets(), eng().renderConfig().designResolution, &error);
            ASSERT_TRUE(renderer) << error;
        }
        if (!cached) {
            renderer->keepStillPart(false);
            cached = engine::sdl::SdlRenderer::offscreen(
                kWidth, kHeight, eng().assets(), eng().renderConfig().designResolution, &error);
            ASSERT_TRUE(cached) << error;
        }
        engine::RedrawCheck check;
        check.setOpaqueCore(
            [this](const engine::Node& node) { return renderer->opaqueCore(node); });
        std::vector<uint32_t> shown;
        bool drawnLast = true;
        int skippedInRow = 0, stale = 0;
        int outside = 0, unlike = 0;
        auto hook = [&] {
            if (check.needsRedraw(eng().screens())) {
                renderer->drawFrame(eng().screens());
                std::vector<uint32_t> now = pixels();
                // Beside it, the part that stood still kept as one picture and the rest over it.
                cached->setStillPart(check.hasStillPart(), check.firstMoving(),
                                     check.stillSignature());
                cached->drawFrame(eng().screens());
                std::vector<uint32_t> kept = pixels(*cached);
                size_t off = 0, at = 0;
                for (size_t i = 0; i < now.size(); ++i)
                    if (kept[i] != now[i] && off++ == 0) at = i;
                if (off > 0 && unlike++ < 5)
                    ADD_FAILURE() << "the still part kept as one picture differs from a full "
                                     "redraw on "
                                  << topKind() << " at " << eng().time() << " s: " << off
                                  << " pixels, the first at (" << at % kWidth << ", " << at / kWidth
                                  << ")";
                if (!check.changedWhole() && !shown.empty()) {
                    std::string scene = topKind();
                    ++partial[scene];
                    size_t missed = 0, first = 0;
                    for (size_t i = 0; i < now.size(); ++i)
                        if (now[i] != shown[i] && !named(check.damage(), i) && missed++ == 0)
                            first = i;
                    if (missed > 0 && outside++ < 5)
                        ADD_FAILURE() << "a frame drawn in parts would have left " << missed
                                      << " changed pixels stale on " << scene << " at "
                                      << eng().time() << " s, the first at (" << first % kWidth
                                      << ", " << first / kWidth << ")";
                }
                shown = std::move(now);
                drawnLast = true;
                return;
            }
            std::string scene = topKind();
            ++skipped[scene];
            // The first skipped frame after a drawn one, where a change missed would show first,
            // and every eighth one after it.
            if (!drawnLast && ++skippedInRow % 8 != 0) return;
            if (drawnLast) skippedInRow = 0;
            drawnLast = false;
            renderer->drawFrame(eng().screens());
            std::vector<uint32_t> now = pixels();
            ++compared[scene];
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != shown[i] && differing++ == 0) first = i;
            if (differing > 0 && stale++ < 5)
                ADD_FAILURE() << "a skipped frame would have shown a stale picture on " << scene
                              << " at " << eng().time() << " s: " << differing
                              << " pixels differ, the first at (" << first % kWidth << ", "
                              << first / kWidth << ")";
        };
        std::ostringstream out, err;
        automation::ScriptRunner runner(*app.game(), app, out, kFrame);
        runner.setFrameHook(hook);
        std::istringstream in(script);
        ASSERT_EQ(runner.run(in, err), 0) << err.str();
    }

    // Whether output pixel `i` lies in one of the boxes (design space, y up), each taken a pixel
    // wider at the half-size output as the renderer does.
    static bool named(const std::vector<engine::Rect>& damage, size_t i) {
        const float x = static_cast<float>(i % kWidth) + 0.5f;
        const float y = static_cast<float>(i / kWidth) + 0.5f;
        const float sx = 1024.0f / kWidth, sy = 768.0f / kHeight;
        for (const engine::Rect& r : damage) {
            float x0 = r.minX() / sx - 1, x1 = r.maxX() / sx + 1;
            float y0 = (768 - r.maxY()) / sy - 1, y1 = (768 - r.minY()) / sy + 1;
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) return true;
        }
        return false;
    }

    std::vector<uint32_t> pixels() { return pixels(*renderer); }
    static std::vector<uint32_t> pixels(engine::sdl::SdlRenderer& from) {
        std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
        SDL_RenderReadPixels(from.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                             kWidth * 4);
        return out;
    }

    GameApplication app;
    // Every frame drawn whole; and with the part that stood still kept as one picture.
    std::unique_ptr<engine::sdl::SdlRenderer> renderer, cached;
    std::map<std::string, int> skipped, compared, partial;
};

}  // namespace

TEST_F(RedrawPixels, SkippedAndPartFramesLookLikeAFullRedrawOnEveryScreen) {
    // Case 1 from the launch to its ending: loading screen, main menu, briefing, level
    // selection, the three levels with the puzzle, the line-up and the ending.
    app.initRenderConfig(eng().renderConfig());
    app.applicationDidFinishLaunching(eng());
    eng().step(0);
    play(road::launchToMap() + road::mapToCase1Levels() + road::playCase(1));

    // The case map pulses the case in progress until every case is closed; then it stands still.
    Game& launched = *app.game();
    launched.state().actionNo = 11;
    run(MapView::createScene(launched));
    play(road::wait(3) + "drag 600 400 400 300 0.3\n" + road::wait(3));

    // A level with weather (falling leaves, lights) is never still; case 4 has none.
    launched.state().isCaseNo = 4;
    launched.state().isLevelNo = 3;
    run(PlayArea::createScene(launched));
    play(road::wait(2) + road::findObjects(4, 3, 1, 3) + road::wait(3));

    // Case 1's first level again: paused over its weather, zoomed in and panned, and its second
    // level's magnifier dragged over the zoomed scene.
    launched.state().isCaseNo = 1;
    launched.state().isLevelNo = 1;
    run(PlayArea::createScene(launched));
    play(road::wait(1) + road::tap(road::kPauseButton) + road::wait(2) +
         road::tap(road::kPauseResume) + road::wait(0.5) + "wheel 300 300 3\n" + road::wait(1) +
         "drag 500 400 420 330 0.4\n" + road::wait(1) + road::findObjects(1, 1, 0, 1) +
         road::wait(1));
    launched.state().isLevelNo = 2;
    run(PlayArea::createScene(launched));
    play(road::wait(1) + "wheel 512 384 2\n" + road::wait(1) + "drag 512 384 300 250 0.6\n" +
         road::wait(1) + "drag 300 250 700 500 0.6\n" + road::wait(1));

    for (const char* kind : {"New_Loading", "HelloWorld", "MapView", "LevelScreen", "PlayArea",
                             "PuzzleView", "ArrestView"}) {
        EXPECT_GT(skipped[kind], 0) << kind << " never stood still";
        EXPECT_GT(compared[kind], 0) << kind << " was never compared";
    }
    for (const char* kind : {"MapView", "PlayArea", "PuzzleView", "ArrestView"})
        EXPECT_GT(partial[kind], 0) << kind << " never changed in parts";
}
