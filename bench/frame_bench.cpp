// The cost of one frame of a busy screen: a full-screen background, 40 sprites of about 96 px
// moving about, a full-screen translucent panel, a lens (a clipped circle of radius 90 over a
// second full-screen picture), two emitters of 150 additive particles and six labels, one of them
// a clock that changes every second.
//
//   casefile_bench                          update + draw on the software renderer, update alone
//   CASEFILE_BENCH_GL=1 casefile_bench      also update + draw through OpenGL in a window
//                                           (run under xvfb-run when there is no display)
//   CASEFILE_BENCH_ASSETS=DIR               take the pictures from DIR instead of making them
//   CASEFILE_BENCH_SHOT=FILE.png            save the last software frame
//
// The pictures are made once in a temporary folder (noisy, so that they compress like art).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "automation/headless_session.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/render/renderer.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"
#include "game/tables/AssetNames.h"
#include "game/tables/DesignSize.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// makePictures writes spr_00.png to spr_39.png from this count, BusyScreen loads the same names,
// and hideSkipped finds the sprites by child index 1 to kSprites, so all three change together.
constexpr int kSprites = 40;
constexpr float kStep = 1.0f / 60.0f;
const char* const kFont = asset_names::kDefaultFont;

// The extension picks the encoder, with anything but ".jpg" written as PNG. A failed write is only
// printed, and the run goes on without that picture.
void save(SDL_Surface* s, const fs::path& file) {
    int rc = file.extension() == ".jpg" ? IMG_SaveJPG(s, file.string().c_str(), 90)
                                        : IMG_SavePNG(s, file.string().c_str());
    if (rc != 0) std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), IMG_GetError());
}

// Pictures of the sizes the busy screen uses.
void makePictures(const fs::path& dir) {
    // The fixed seed gives the same noise on every run, so timings of different runs are taken
    // over the same pixels.
    std::mt19937 rng(7);
    auto surface = [](int w, int h) {
        return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    };
    // RGBA32 names the byte order in memory, so bytes 0 to 3 are red, green, blue and alpha on any
    // processor. Rows are stepped by pitch and not by width * 4, because SDL may pad them. The
    // caller keeps x and y inside the surface.
    auto put = [](SDL_Surface* s, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        auto* p = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
    for (int which = 0; which < 2; ++which) {
        SDL_Surface* s = surface(kDesignWidth, kDesignHeight);
        for (int y = 0; y < kDesignHeight; ++y)
            for (int x = 0; x < kDesignWidth; ++x) {
                // Noise of 0 to 47 is added to slow gradients, and the sums wrap at 256. With y =
                // 700, n = 47 and which = 1 the green sum is 175 + 47 + 90 = 312, stored as 56.
                int n = static_cast<int>(rng() % 48);
                put(s, x, y, static_cast<uint8_t>((x / 5 + n) % 256),
                    static_cast<uint8_t>((y / 4 + n + which * 90) % 256),
                    static_cast<uint8_t>((x + y) / 10 % 256), 255);
            }
        // The second picture can be a JPEG, which has no alpha channel, because every pixel above
        // is written with alpha 255.
        save(s, dir / (which == 0 ? "bg1.png" : "bg2.jpg"));
        SDL_FreeSurface(s);
    }
    {
        SDL_Surface* s = surface(kDesignWidth, kDesignHeight);
        for (int y = 0; y < kDesignHeight; ++y)
            for (int x = 0; x < kDesignWidth; ++x) {
                // No pixel of the panel is opaque: the border has alpha 200 and the inside 60 to
                // 99, so the whole screen has to be blended. At x = 100, y = 100 the inside value
                // is 60 + 200 % 40 = 60.
                bool frame = x < 40 || x > 984 || y < 60 || y > 708;
                put(s, x, y, 20, 30, 60, static_cast<uint8_t>(frame ? 200 : 60 + (x + y) % 40));
            }
        save(s, dir / "panel.png");
        SDL_FreeSurface(s);
    }
    for (int i = 0; i < kSprites; ++i) {
        SDL_Surface* s = surface(96, 96);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                // 47.5 is the middle of the pixel indexes 0 to 95, which keeps the disc
                // symmetrical.
                float d = std::hypot(x - 47.5f, y - 47.5f);
                // Full alpha up to 43 px from the middle, none from 44 px on, and a one-pixel soft
                // edge between: d = 43.5 gives 0.5, stored as 127.
                float a = std::clamp(44.0f - d, 0.0f, 1.0f);
                int n = static_cast<int>(rng() % 40);
                put(s, x, y, static_cast<uint8_t>((i * 53 + n) % 256),
                    static_cast<uint8_t>((i * 97 + y + n) % 256),
                    static_cast<uint8_t>((i * 31 + x) % 256), static_cast<uint8_t>(a * 255));
            }
        char name[32];
        std::snprintf(name, sizeof name, "spr_%02d.png", i);
        save(s, dir / name);
        SDL_FreeSurface(s);
    }
    {
        SDL_Surface* s = surface(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Alpha falls evenly with distance. The four middle pixels are 0.71 px off centre
                // and get about 232, while a corner at 10.6 px gives 1 - 1.33, which the clamp
                // raises to 0.
                float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
                put(s, x, y, 255, 255, 255,
                    static_cast<uint8_t>(std::clamp(1 - d, 0.0f, 1.0f) * 255));
            }
        save(s, dir / "particle.png");
        SDL_FreeSurface(s);
    }
}

fs::path assetFolder() {
    // A static local runs this once per process, so several BusyScreens share one folder and the
    // pictures are not made again. The process id keeps runs that overlap apart.
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("casefile-bench-" + std::to_string(getpid()));
        fs::create_directories(d / "fonts");
        std::error_code ec;
        // The first font that copies wins. The error code keeps a failed copy from throwing, so
        // the loop goes on to the next path. CASEFILE_ASSET_PACK has to be a string literal,
        // because it is joined to the text after it at compile time.
        for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              CASEFILE_ASSET_PACK "/fonts/DejaVuSans.ttf"})
            if (fs::copy_file(f, d / kFont, fs::copy_options::overwrite_existing, ec)) break;
        // With a pack given, this folder holds no pictures and supplies just the font.
        if (!std::getenv("CASEFILE_BENCH_ASSETS")) makePictures(d);
        return d;
    }();
    return dir;
}

// The path is put together again here, because calling assetFolder would create the folder and its
// pictures in a run that never needed them. Both expressions must stay the same.
void removeAssetFolder() {
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("casefile-bench-" + std::to_string(getpid())), ec);
}

// The two emitters differ in colour alone. The end colour repeats the start colour with alpha 0,
// so a particle fades out without changing hue.
ParticleDefinition fountain(Color4F colour) {
    ParticleDefinition d;
    d.maxParticles = 150;
    d.life = 1.2f;
    d.lifeVariance = 0.4f;
    d.speed = 150;
    d.speedVariance = 70;
    d.angle = 90;
    d.angleVariance = 26;
    d.gravity = {0, -60};
    d.positionVariance = {5, 0};
    d.startSize = 12;
    d.startColor = colour;
    d.endColor = {colour.r, colour.g, colour.b, 0};
    d.additive = true;
    d.texture = "particle.png";
    return d;
}

// The busy screen, moved on every frame by its own update.
// The pack to draw: CASEFILE_BENCH_ASSETS ahead of the generated one.
std::vector<fs::path> benchFolders() {
    std::vector<fs::path> folders;
    if (const char* given = std::getenv("CASEFILE_BENCH_ASSETS")) folders.emplace_back(given);
    // Added even when a pack is given, since the copied font lives here.
    folders.push_back(assetFolder());
    return folders;
}

// The node pointers kept here do not own anything: the nodes belong to the screen, which is handed
// to the session's screen stack. The scheduled callback captures this, so the object has to stay
// at one address while the session runs.
class BusyScreen {
  public:
    BusyScreen() : session_({benchFolders(), kFont}) {
        Engine& eng = session_.eng();
        auto screen = Screen::create(eng);
        auto* layer = screen->addChild(Layer::create(eng));
        // The order of the addChild calls is relied on by hideSkipped: background at index 0,
        // sprites at 1 to 40, panel at 41.
        layer->addChild(Sprite::create(eng, "bg1.png"))->setPosition(512, 384);
        for (int i = 0; i < kSprites; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "spr_%02d.png", i);
            Sprite* s = layer->addChild(Sprite::create(eng, name));
            // 37 and 40 share no factor, so i * 37 % 40 takes each value from 0 to 39 once and the
            // scales spread evenly from 0.5 to 1.3 in a mixed order. Sprite 1 gets 0.5 + 0.8 * 37
            // / 39, about 1.26.
            s->setScale(0.5f + 0.8f * static_cast<float>((i * 37) % 40) / 39.0f);
            // Opacity goes round in threes, which makes 14 sprites fully opaque and 13 each at 180
            // and 110.
            s->setOpacity(i % 3 == 0 ? 255 : i % 3 == 1 ? 180 : 110);
            sprites_.push_back(s);
        }
        layer->addChild(Sprite::create(eng, "panel.png"))->setPosition(512, 384);

        auto* lens = layer->addChild(ClippingNode::create(eng));
        auto circle = DrawNode::create(eng);
        circle->drawSolidCircle({0, 0}, 90, 0, 64, {1, 1, 1, 1});
        // The lens takes over the circle, and the returned pointer is what move() shifts. The
        // picture inside stays put, so the opening slides across it.
        lensStencil_ = lens->setStencil(std::move(circle));
        lens->addChild(Sprite::create(eng, "bg2.jpg"))->setPosition(512, 384);

        emitters_[0] = layer->addChild(ParticleSystem::create(eng, fountain({1, 0.6f, 0.25f, 1})));
        emitters_[1] = layer->addChild(ParticleSystem::create(eng, fountain({0.3f, 0.6f, 1, 1})));

        const char* texts[] = {"Level 7 - The Old Library",
                               "Score: 12345",
                               "Hints: 3",
                               "Find: golden key, blue vase, old map",
                               "Items left: 12",
                               "Time: 00:00"};
        // Positions run parallel to texts. The sixth entry is the clock, which move() reaches as
        // labels_[5].
        const Vec2 at[] = {{24, 748}, {700, 748}, {880, 748}, {24, 68}, {700, 68}, {860, 708}};
        for (int i = 0; i < 6; ++i) {
            Label* l = layer->addChild(Label::create(eng, texts[i], kFont, 24));
            l->setAnchorPoint({0, 1});
            l->setPosition(at[i]);
            labels_.push_back(l);
        }
        // Must follow the last addChild, as it goes by child index and type.
        hideSkipped(layer);
        layer->schedule([this](float dt) { move(dt); }, 0, "move");
        // Puts sprites, lens and emitters in place before the first step; a dt of 0 leaves t_ at
        // 0.
        move(0);
        session_.eng().screens().runFirst(std::move(screen));
        start_ = std::chrono::steady_clock::now();
        // Let the fountains fill up.
        for (int i = 0; i < 120; ++i)
            session_.eng().step(kStep);
    }

    void update() { session_.eng().step(kStep); }
    const ScreenStack& screens() { return session_.eng().screens(); }
    Engine& engine() { return session_.eng(); }
    int clockChanges() const { return clockChanges_; }
    size_t particleCount() const {
        return emitters_[0]->particles().size() + emitters_[1]->particles().size();
    }

  private:
    // CASEFILE_BENCH_SKIP=bg,sprites,panel,lens,particles,text hides those parts, to see what
    // each one costs.
    void hideSkipped(Layer* layer) {
        const char* skip = std::getenv("CASEFILE_BENCH_SKIP");
        if (!skip) return;
        // Commas at both ends let each name be matched whole, including the first and last. Spaces
        // are not trimmed: "bg, text" becomes ",bg, text,", in which ",text," is not found.
        std::string list = std::string(",") + skip + ",";
        auto has = [&](const char* part) {
            return list.find(std::string(",") + part + ",") != std::string::npos;
        };
        const auto& kids = layer->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            Node* n = kids[i];
            // Background, sprites and panel are all Sprite nodes, so they are told apart by index;
            // the other parts are known by their type.
            bool hide =
                (i == 0 && has("bg")) ||
                (n->type() == NodeType::Sprite && i >= 1 && i <= kSprites && has("sprites")) ||
                (i == kSprites + 1 && has("panel")) ||
                (n->type() == NodeType::ClippingNode && has("lens")) ||
                (n->type() == NodeType::ParticleSystem && has("particles")) ||
                (n->type() == NodeType::Label && has("text"));
            // Hiding instead of removing keeps the pointers that move() uses valid.
            if (hide) n->setVisible(false);
        }
    }

    // Positions are computed from the total time t_ and not added up step by step, so nothing
    // drifts and equal step counts give equal layouts. Only the clock label follows real time.
    void move(float dt) {
        t_ += dt;
        for (int i = 0; i < kSprites; ++i) {
            float size = 96 * sprites_[i]->scale();
            float x = 40 + static_cast<float>(i % 8) * 120 + 20 * std::sin(t_ * 0.9f + i);
            float y = 90 + static_cast<float>(i / 8) * 120 + 15 * std::cos(t_ * 1.1f + i * 0.7f);
            // x and y are a top-left corner measured from the top, in a grid of 8 columns and 5
            // rows; this turns them into a middle point measured from the bottom. Sprite 0 is 48
            // px wide, so a corner at (40, 90) becomes (64, 654).
            sprites_[i]->setPosition(x + size / 2, 768 - y - size / 2);
        }
        // The centre stays within 212 to 812 across and 184 to 584 up, so the circle of radius 90
        // never leaves the screen.
        lensStencil_->setPosition(512 + 300 * std::sin(t_ * 0.7f), 384 - 200 * std::cos(t_ * 0.9f));
        emitters_[0]->setPosition(256 + 60 * std::sin(t_), 128);
        emitters_[1]->setPosition(768 + 60 * std::cos(t_), 128);
        // The clock shows wall-clock seconds, as a player would see it.
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
        // The text is set only when the whole second changes, so most frames reuse the label as it
        // is. 75 seconds show as "Time: 01:15".
        if (secs != shown_) {
            shown_ = secs;
            char text[32];
            std::snprintf(text, sizeof text, "Time: %02d:%02d", static_cast<int>(secs / 60),
                          static_cast<int>(secs % 60));
            labels_[5]->setText(text);
            ++clockChanges_;
        }
    }

    // Declared first and so destroyed last, after the members that point into its nodes.
    automation::HeadlessSession session_;
    std::vector<Sprite*> sprites_;
    DrawNode* lensStencil_ = nullptr;
    ParticleSystem* emitters_[2] = {};
    std::vector<Label*> labels_;
    float t_ = 0;
    // No elapsed second equals -1, so the first call of move() sets the text.
    long long shown_ = -1;
    int clockChanges_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// clock_redraws is a plain total since the screen was built, warm-up included. fps is the
// iteration count divided by the measured time, which is real time for both callers.
void reportRate(benchmark::State& state, const BusyScreen& screen) {
    state.counters["clock_redraws"] = screen.clockChanges();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameSoftware(benchmark::State& state) {
    // Labels are measured with the real font metrics, as in the game.
    engine::sdl::SdlRenderer::installTextMetrics();
    // Built after the metrics are installed, because the constructor already creates the labels.
    BusyScreen screen;
    std::string error;
    // The renderer uses the screen's assets, so it is declared after the screen and destroyed
    // before it.
    auto renderer = engine::sdl::SdlRenderer::offscreen(
        kDesignWidth, kDesignHeight, screen.engine().assets(),
        screen.engine().renderConfig().designResolution, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer->drawFrame(screen.screens());  // pictures loaded before timing
    for (auto _ : state) {
        screen.update();
        renderer->drawFrame(screen.screens());
        renderer->present();
    }
    reportRate(state, screen);
    state.counters["particles"] = static_cast<double>(screen.particleCount());
    // Outside the timed loop, so saving costs nothing in the result. The picture shows the scene
    // after 120 + 1200 steps, 22 simulated seconds.
    if (const char* shot = std::getenv("CASEFILE_BENCH_SHOT")) {
        std::string why;
        if (!renderer->savePNG(shot, &why)) std::fprintf(stderr, "%s\n", why.c_str());
    }
}

void BM_FrameOpenGL(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // The hint has to be set before the renderer is created. SDL may still choose another driver,
    // which is why the name of the one in use becomes the label below.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window =
        SDL_CreateWindow("casefile bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         kDesignWidth, kDesignHeight, SDL_WINDOW_SHOWN);
    if (!window) {
        state.SkipWithError(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    {
        // The inner block ends the renderer and the screen before the window is destroyed.
        engine::sdl::SdlRenderer::installTextMetrics();
        BusyScreen screen;
        std::string error;
        auto renderer = engine::sdl::SdlRenderer::forWindow(
            window, false, screen.engine().assets(),
            screen.engine().renderConfig().designResolution, &error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
        } else {
            SDL_RendererInfo info;
            SDL_GetRendererInfo(renderer->sdlRenderer(), &info);
            state.SetLabel(info.name);
            renderer->drawFrame(screen.screens());
            renderer->present();
            for (auto _ : state) {
                // Keeps the window answering the system during the loop; its cost is part of the
                // measured frame.
                SDL_PumpEvents();
                screen.update();
                renderer->drawFrame(screen.screens());
                renderer->present();
            }
            reportRate(state, screen);
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// No renderer is made here, so the time is that of the scene's step alone and can be set against
// BM_FrameSoftware to find the share of drawing.
void BM_UpdateOnly(benchmark::State& state) {
    BusyScreen screen;
    for (auto _ : state)
        screen.update();
}

}  // namespace

BENCHMARK(BM_FrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1200);
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // Registered at run time, so the benchmark is not even listed unless asked for. An unset or
    // empty variable, or a value starting with 0, leaves it out.
    if (const char* gl = std::getenv("CASEFILE_BENCH_GL"); gl && *gl && *gl != '0')
        benchmark::RegisterBenchmark("BM_FrameOpenGL", BM_FrameOpenGL)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1200);
    benchmark::Initialize(&argc, argv);
    // Leaving here needs no clean-up, since the folder is first made when a BusyScreen is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeAssetFolder();
    return 0;
}
