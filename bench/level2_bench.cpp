// The frame cost of a real game screen: level 2 of case 1 with the magnifier out, reached by the
// screenshot tour's script lines as the browser test plays them, so that the desktop figure stands
// beside the browser's (docs/performance.md).
//
//   casefile_level2_bench                       update + draw on the software renderer
//   CASEFILE_BENCH_GL=1 casefile_level2_bench   also update + draw through OpenGL in a window
//   CASEFILE_BENCH_ZOOM=3 casefile_level2_bench the same with the scene zoomed 3 x about its centre
//
// A frame is Engine::step(1/60 s) and a full redraw; CPU time is the program's main thread.
// BM_Level2RedrawCheckStill is what the redraw check costs on the level with no frame stepped in
// between (counters: the nodes in the tree, and whether the check still judged it changed, as it
// does while particles live).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "automation/host_actions.h"
#include "automation/script.h"
#include "engine/engine.h"
#include "engine/redraw.h"
#include "engine/screens.h"
#include "engine/sdl/sdl_renderer.h"
#include "game/app/GameApplication.h"
#include "game/tables/AssetNames.h"
#include "game/tables/DesignSize.h"

namespace {

// The scene zoomed about the centre of the screen by the mouse wheel (1.1 a notch), when
// CASEFILE_BENCH_ZOOM asks for it.
std::string zoomLines() {
    const char* asked = std::getenv("CASEFILE_BENCH_ZOOM");
    const double zoom = asked ? std::atof(asked) : 1;
    if (!(zoom > 1)) return {};
    const int notches = static_cast<int>(std::ceil(std::log(zoom) / std::log(1.1) - 1e-6));
    return "wheel 512 384 " + std::to_string(notches) + "\nwait 0.5\n";
}

// The tour up to its level-2 shot, with the magnifier's touch lifted.
std::string scriptToLevel2() {
    std::ifstream in(CASEFILE_TOUR_SCRIPT);
    std::string line, text;
    while (std::getline(in, line)) {
        if (line.find("level2_magnifier.png") != std::string::npos)
            return text + "up 0 870 440\n" + zoomLines();
        if (line.rfind("shot ", 0) != 0) text += line + "\n";
    }
    return {};
}

class Level2 {
  public:
    bool start(std::string& error) {
        engine::sdl::SdlRenderer::installTextMetrics();
        eng_.setSettings(std::make_unique<engine::Settings>());
        eng_.setAudio(std::make_unique<engine::RecordingAudio>());
        eng_.assets().setFolders({CASEFILE_ASSET_PACK});
        eng_.assets().setDefaultFont(asset_names::kDefaultFont);
        automation::registerLoggingHost(eng_.host(), nullptr);
        app_.initRenderConfig(eng_.renderConfig());
        app_.applicationDidFinishLaunching(eng_);
        eng_.step(0);
        std::ostringstream out;
        automation::ScriptRunner runner(*app_.game(), app_, out, 1.0f / 60.0f);
        std::istringstream script(scriptToLevel2());
        std::ostringstream err;
        if (script.str().empty() || runner.run(script, err) != 0) {
            error = "cannot reach level 2: " + err.str();
            return false;
        }
        engine::Screen* top = eng_.screens().top();
        if (!top || top->children().empty() || top->children().front()->kind() != "PlayArea") {
            error = "the script did not end on a level";
            return false;
        }
        return true;
    }
    engine::Engine& engine() { return eng_; }

  private:
    engine::Engine eng_;
    GameApplication app_;
};

void BM_Level2Software(benchmark::State& state) {
    Level2 level;
    std::string error;
    if (!level.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine& eng = level.engine();
    // Created after the level has been reached, so start-up and the script are not drawn at all.
    auto renderer = engine::sdl::SdlRenderer::offscreen(
        kDesignWidth, kDesignHeight, eng.assets(), eng.renderConfig().designResolution, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The first draw is left out of the timing, as it may have pictures to load.
    renderer->drawFrame(eng.screens());
    for (auto _ : state) {
        eng.step(1.0f / 60.0f);
        renderer->drawFrame(eng.screens());
        renderer->present();
    }
}

int nodesUnder(const engine::Node& node) {
    int n = 1;
    for (const engine::Node* child : node.children())
        n += nodesUnder(*child);
    return n;
}

void BM_Level2RedrawCheckStill(benchmark::State& state) {
    Level2 level;
    std::string error;
    if (!level.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine& eng = level.engine();
    engine::RedrawCheck check;
    check.needsRedraw(eng.screens());
    bool changed = false;
    for (auto _ : state) {
        changed |= check.needsRedraw(eng.screens());
        benchmark::DoNotOptimize(changed);
    }
    state.counters["judged_changed"] = changed;
    state.counters["nodes"] = nodesUnder(*eng.screens().top());
}

void BM_Level2OpenGL(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Takes effect only for renderers created afterwards, so it comes before forWindow.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window =
        SDL_CreateWindow("casefile level 2", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         kDesignWidth, kDesignHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        state.SkipWithError(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        Level2 level;
        std::string error;
        // Stays null if either the level or the renderer fails, so one check below reports both,
        // with error filled by whichever failed. Being declared last, it is destroyed before the
        // level and, through the block, before the window.
        std::unique_ptr<engine::sdl::SdlRenderer> renderer;
        if (level.start(error))
            renderer = engine::sdl::SdlRenderer::forWindow(
                window, false, level.engine().assets(),
                level.engine().renderConfig().designResolution, &error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
        } else {
            engine::Engine& eng = level.engine();
            renderer->drawFrame(eng.screens());
            renderer->present();
            for (auto _ : state) {
                SDL_PumpEvents();
                eng.step(1.0f / 60.0f);
                renderer->drawFrame(eng.screens());
                renderer->present();
            }
        }
    }
    // Reached on success and on failure alike, and in the reverse order of creation.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK(BM_Level2Software)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_Level2RedrawCheckStill)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The window benchmark exists only when the variable is set to something that does not start
    // with 0; it must be registered before the benchmarks are run.
    if (const char* gl = std::getenv("CASEFILE_BENCH_GL"); gl && *gl && *gl != '0')
        benchmark::RegisterBenchmark("BM_Level2OpenGL", BM_Level2OpenGL)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(600);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
