// The game in a window: the SDL window, its clock and pacing, fullscreen, and the frame loop
// (engine/sdl/frame_loop.h) run until the window closes.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "automation/host_actions.h"
#include "automation/recorder.h"
#include "automation/recording.h"
#include "desktop/late_audio.h"
#include "desktop/program.h"
#include "desktop/shipped_page.h"
#include "desktop/store_line.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/step_clock.h"
#include "game/app/GameApplication.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

constexpr double kFramePeriod = engine::kStepPeriod;

void info(const std::string& line) {
    std::cerr << "casefile: " << line << std::endl;
}

// Borderless fullscreen on and off; the window gets its size back when it leaves fullscreen.
class FullscreenSwitch {
  public:
    FullscreenSwitch(SDL_Window* window, int width, int height)
        : window_(window), width_(width), height_(height) {}
    void toggle() {
        if (!fullscreen_) {
            SDL_GetWindowSize(window_, &width_, &height_);
            if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                info(std::string("cannot go fullscreen: ") + SDL_GetError());
                return;
            }
            fullscreen_ = true;
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, width_, height_);
            fullscreen_ = false;
        }
    }

  private:
    SDL_Window* window_;
    int width_, height_;
    bool fullscreen_ = false;
};

// Waits out the rest of the frame when presenting does not wait for the display.
class FramePacer {
  public:
    explicit FramePacer(bool byDisplay) : byDisplay_(byDisplay) {
        freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
        next_ = now() + kFramePeriod;
    }
    double now() const { return static_cast<double>(SDL_GetPerformanceCounter()) / freq_; }
    // `presented`: whether this frame was shown (only then has the display paced it).
    void wait(bool presented) {
        if (byDisplay_ && presented) {
            next_ = now() + kFramePeriod;
            return;
        }
        double t = now();
        if (t > next_ + kFramePeriod) next_ = t;  // fell behind: start afresh, don't race
        // Sleep most of the rest (the system's sleep is good to a fraction of a millisecond),
        // then wait out the last moment.
        while ((t = now()) < next_) {
            double left = next_ - t;
            if (left > 0.0005)
                std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.0003));
        }
        next_ += kFramePeriod;
    }
    void restart() { next_ = now() + kFramePeriod; }

  private:
    bool byDisplay_;
    double freq_ = 1;
    double next_ = 0;
};

// Vsync paces the loop only when the display refreshes at about 60 Hz; faster displays and
// renderers without vsync are paced by the timer.
bool pacedByDisplay(SDL_Window* window, SDL_Renderer* renderer) {
    SDL_RendererInfo ri;
    if (!renderer || SDL_GetRendererInfo(renderer, &ri) != 0) return false;
    if (!(ri.flags & SDL_RENDERER_PRESENTVSYNC)) return false;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
    return mode.refresh_rate >= 50 && mode.refresh_rate <= 61;
}

struct SdlSession {
    ~SdlSession() { SDL_Quit(); }
};

}  // namespace

int runWindow(const Options& options, const fs::path& exeDir) {
    // Touches arrive as finger events and the mouse as mouse events, never one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "casefile: no display to open a window on (" << SDL_GetError()
                  << "); use --headless to run without a window\n";
        return 1;
    }
    SdlSession sdl;
    // With no display SDL falls back to its invisible drivers; only someone who asks for one by
    // name (SDL_VIDEODRIVER, as the tests do) gets it.
    if (const char* driver = SDL_GetCurrentVideoDriver()) {
        std::string name = driver;
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible = name == "offscreen" || name == "dummy";
        if (invisible && !(asked && name == asked)) {
            std::cerr << "casefile: no display to open a window on (neither X11 nor Wayland is "
                         "reachable; is DISPLAY set?); use --headless to run without a window\n";
            return 1;
        }
    }

    fs::path dataDir = options.dataDir ? *options.dataDir : engine::defaultDataDir();
    {
        std::unique_ptr<automation::SessionRecorder>
            recorder;  // outlives the engine that reports to it
        if (options.record) {
            std::string error;
            recorder = automation::SessionRecorder::create(*options.record, error);
            if (!recorder) {
                std::cerr << "casefile: " << error << "\n";
                return 2;
            }
        }
        auto eng = std::make_unique<engine::Engine>();
        std::unique_ptr<engine::sdl::FrameLoop> loop;  // made once the window can be drawn in
        if (!setUpEngine(*eng, options, dataDir, exeDir, std::cerr)) return 2;
        // The sound device is opened once the first frame is up (see LateAudio); until then the
        // game plays into a recording back end.
        eng->setAudio(std::make_unique<engine::RecordingAudio>());
        LateAudio audio;
        std::string why;

        GameApplication app;
        app.initRenderConfig(eng->renderConfig());

        SDL_Window* window = SDL_CreateWindow(
            "Casefile", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
            options.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            std::cerr << "casefile: cannot open a window (" << SDL_GetError()
                      << "); use --headless to run without a window\n";
            return 1;
        }
        struct WindowGuard {
            SDL_Window* w;
            ~WindowGuard() { SDL_DestroyWindow(w); }
        } windowGuard{window};

        std::unique_ptr<engine::sdl::SdlRenderer> renderer = engine::sdl::SdlRenderer::forWindow(
            window, true, eng->assets(), eng->renderConfig().designResolution, &why);
        if (!renderer) {
            std::cerr << "casefile: cannot draw in the window (" << why
                      << "); use --headless to run without a window\n";
            return 1;
        }

        FullscreenSwitch fullscreen(window, options.windowWidth, options.windowHeight);
        FramePacer pacer(pacedByDisplay(window, renderer->sdlRenderer()) &&
                         renderer->presentWaitsForDisplay());
        StoreLine storeLine(eng->assets());
        bool gameAskedToQuit = false;
        engine::sdl::FrameLoop::Hooks hooks;
        hooks.quit = [&loop = loop] { loop->stop(); };
        hooks.toggleFullscreen = [&fullscreen] { fullscreen.toggle(); };
        hooks.hidden = [window] {
            return (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
        };
        hooks.overChanged = [&storeLine, &eng, &pacer] {
            return storeLine.update(eng->settings(), pacer.now());
        };
        hooks.drawOver = [&storeLine, &renderer] { storeLine.draw(renderer->sdlRenderer()); };
        hooks.overShown = [&storeLine] { return !storeLine.shown().empty(); };
        hooks.returned = [&pacer, &recorder](double away) {
            pacer.restart();
            if (recorder) recorder->background(away);
        };
        if (recorder) {
            hooks.longFrame = [&r = *recorder](const engine::StepClock::Due& due) {
                r.longFrame(due.clockSeconds, due.steps, due.droppedSeconds);
            };
            hooks.stepped = [&r = *recorder, &app](int steps, int frameRate) {
                r.stepped(steps, frameRate, *app.game());
            };
        }
        // The game steps a fixed period; the clock says how many steps each frame is due.
        loop = std::make_unique<engine::sdl::FrameLoop>(
            *eng, app, window, *renderer, [&pacer] { return pacer.now(); },
            automation::frameStep(options.timeScale), std::move(hooks));

        automation::registerHostActions(
            eng->host(), morePage(options.moreUrl, eng->assets().folders()),
            automation::HostActions{
                [](const std::string& url) {
                    if (SDL_OpenURL(url.c_str()) == 0) return true;
                    info("cannot open " + url + ": " + SDL_GetError());
                    return false;
                },
                [&loop = loop, &gameAskedToQuit] {
                    gameAskedToQuit = true;
                    loop->stop();
                },
                [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; },
                info});
        if (options.fullscreen) fullscreen.toggle();

        if (recorder) {
            recorder->begin({kVersion, options.windowWidth, options.windowHeight, options.timeScale,
                             options.assets},
                            eng->settings());
            eng->input().setObserver([&r = *recorder](const engine::InputEvent& e) { r.input(e); });
        }
        // The launch frame, as in a headless run: the first screen is on top before any event.
        loop->launch();
        if (recorder) recorder->launched(*app.game());
        pacer.restart();
        const double started = pacer.now();

        bool firstShown = false;
        while (!loop->stopped()) {
            // In the background nothing runs: wait for the window to come back.
            if (loop->inBackground()) loop->waitForEvent(100);
            engine::sdl::FrameLoop::Frame frame = loop->frame();
            if (loop->stopped()) break;
            if (frame.presented && !firstShown) {
                firstShown = true;
                audio.start(eng->assets());
            }
            audio.handOver(*eng, info);
            if (!loop->inBackground()) pacer.wait(frame.presented);
        }
        engine::logDebug("window: %llu frames stepped, %llu drawn in %.2f s", eng->frames(),
                         loop->framesDrawn(), pacer.now() - started);
        if (recorder) {
            // A session that ends away still came back in the replay: the state is the same.
            if (loop->inBackground()) recorder->background(loop->secondsAway());
            recorder->end(*app.game(), gameAskedToQuit ? "the game closed itself (exitByBackKey)"
                                                       : "the window was closed");
        }
        // The store has been flushed by every write: nothing is left to save.
        loop.reset();
        renderer.reset();
        eng.reset();
    }
    return 0;
}

}  // namespace desktop
