// A frame the window would skip as unchanged must look exactly like a full redraw of it. The game
// is played through every kind of screen; on frames judged unchanged the screen is drawn anyway
// and compared, pixel for pixel, with the last frame that was drawn.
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
        engine::RedrawCheck check;
        std::vector<uint32_t> shown;
        bool drawnLast = true;
        int skippedInRow = 0, stale = 0;
        auto hook = [&] {
            if (check.needsRedraw(eng().screens())) {
                renderer->drawFrame(eng().screens());
                shown = pixels();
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

    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
        SDL_RenderReadPixels(renderer->sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                             kWidth * 4);
        return out;
    }

    GameApplication app;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer;
    std::map<std::string, int> skipped, compared;
};

}  // namespace

TEST_F(RedrawPixels, AFrameSkippedAsUnchangedLooksLikeAFullRedrawOnEveryScreen) {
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

    for (const char* kind : {"New_Loading", "HelloWorld", "MapView", "LevelScreen", "PlayArea",
                             "PuzzleView", "ArrestView"}) {
        EXPECT_GT(skipped[kind], 0) << kind << " never stood still";
        EXPECT_GT(compared[kind], 0) << kind << " was never compared";
    }
}
