// What a still screen costs: the game's main menu left alone for a simulated minute (3600 steps
// of 1/60 s), drawn on the software renderer only when a frame would look different, as the
// window does, and, for comparison, drawn every frame as it used to be.
//
//   casefile_bench --benchmark_filter=Idle
//
// Counters: frames_drawn (of the 3600 stepped in the minute, the first one included); the time
// is that of the whole minute. BM_IdleMenuRedrawCheck is the redraw check alone on the still menu,
// asked again and again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/redraw.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/settings.h"
#include "game/app/GameApplication.h"
#include "game/tables/AssetNames.h"
#include "game/tables/DesignSize.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kStepsPerMinute = 3600;

// The game launched on the generated pack and waited through the loading screen until the main
// menu has slid in.
class IdleMenu {
  public:
    IdleMenu() {
        eng_.setSettings(std::make_unique<engine::Settings>());
        eng_.assets().setFolders({CASEFILE_ASSET_PACK});
        eng_.assets().setDefaultFont(asset_names::kDefaultFont);
        engine::sdl::SdlRenderer::installTextMetrics();
        app_.initRenderConfig(eng_.renderConfig());
        app_.applicationDidFinishLaunching(eng_);
        eng_.step(0);
        for (int i = 0; i < 13 * 60; ++i)
            eng_.step(kStep);
        renderer_ =
            engine::sdl::SdlRenderer::offscreen(kDesignWidth, kDesignHeight, eng_.assets(),
                                                eng_.renderConfig().designResolution, &error_);
    }
    engine::Engine& engine() { return eng_; }
    engine::sdl::SdlRenderer* renderer() { return renderer_.get(); }
    const std::string& error() const { return error_; }

  private:
    engine::Engine eng_;
    GameApplication app_;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer_;
    std::string error_;
};

void idleMinute(benchmark::State& state, bool onlyWhenChanged) {
    IdleMenu menu;
    if (!menu.renderer()) {
        state.SkipWithError(menu.error().c_str());
        return;
    }
    auto& eng = menu.engine();
    long long drawn = 0;
    for (auto _ : state) {
        engine::RedrawCheck check;  // each minute starts with a first frame drawn
        for (int i = 0; i < kStepsPerMinute; ++i) {
            eng.step(kStep);
            if (onlyWhenChanged && !check.needsRedraw(eng.screens())) continue;
            menu.renderer()->drawFrame(eng.screens());
            menu.renderer()->present();
            ++drawn;
        }
    }
    state.counters["frames_drawn"] =
        static_cast<double>(drawn) / static_cast<double>(state.iterations());
    state.counters["frames_stepped"] = kStepsPerMinute;
}

void BM_IdleMenu(benchmark::State& state) {
    idleMinute(state, true);
}

void BM_IdleMenuDrawingEveryFrame(benchmark::State& state) {
    idleMinute(state, false);
}

}  // namespace

void BM_IdleMenuRedrawCheck(benchmark::State& state) {
    IdleMenu menu;
    auto& eng = menu.engine();
    engine::RedrawCheck check;
    check.needsRedraw(eng.screens());
    bool changed = false;
    for (auto _ : state) {
        changed |= check.needsRedraw(eng.screens());
        benchmark::DoNotOptimize(changed);
    }
    if (changed) state.SkipWithError("the still menu was judged changed");
}

BENCHMARK(BM_IdleMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IdleMenuRedrawCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleMenuDrawingEveryFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
