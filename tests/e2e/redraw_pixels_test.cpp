// A frame the window would skip as unchanged must look exactly like a full redraw of it: case 1
// is played through every kind of screen, and on frames judged unchanged the screen is drawn
// anyway and compared, pixel for pixel, with the last frame that was drawn.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/script.h"
#include "e2e/road_driver.h"
#include "engine/redraw.h"
#include "engine/render/renderer.h"
#include "game/app/GameApplication.h"
#include "support/GameTest.h"

namespace {

// Half the design size in each direction: a quarter of the pixels to draw, and every node of the
// game still covers several of them.
constexpr int kWidth = 512, kHeight = 384;

class RedrawPixels : public GameTest {
  protected:
    std::vector<uint32_t> pixels() {
        std::vector<uint32_t> out(static_cast<size_t>(kWidth) * kHeight);
        SDL_RenderReadPixels(renderer->sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                             out.data(), kWidth * 4);
        return out;
    }

    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace

TEST_F(RedrawPixels, AFrameSkippedAsUnchangedLooksLikeAFullRedrawOnEveryScreen) {
    std::string error;
    renderer = engine::Renderer::offscreen(kWidth, kHeight, &error);
    ASSERT_TRUE(renderer) << error;
    GameApplication app;
    app.initRenderConfig(eng().renderConfig());
    renderer->setDesignSize(eng().renderConfig().designResolution);
    app.applicationDidFinishLaunching();
    eng().step(0);

    engine::RedrawCheck check;
    std::vector<uint32_t> shown;
    bool drawnLast = true;
    int skippedInRow = 0;
    std::map<std::string, int> skipped, compared;
    int stale = 0;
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

    std::ostringstream out;
    desktop::ScriptRunner runner(eng(), app, out, kFrame);
    runner.setFrameHook(hook);
    std::istringstream script(road::launchToMap() + road::mapToCase1Levels() + road::playCase(1));
    std::ostringstream err;
    ASSERT_EQ(runner.run(script, err), 0) << err.str();

    // Every kind of screen stood still long enough to be skipped, and was looked at.
    for (const char* kind : {"New_Loading", "HelloWorld", "MapView", "LevelScreen", "PlayArea",
                             "PuzzleView", "ArrestView"}) {
        EXPECT_GT(skipped[kind], 0) << kind << " never stood still";
        EXPECT_GT(compared[kind], 0) << kind << " was never compared";
    }
}
