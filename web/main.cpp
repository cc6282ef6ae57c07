// The game in a browser page: start-up, the frame loop (engine/sdl/frame_loop.h) on the browser's
// animation frames, and the script interface the page offers to tests (casefile_script).
//
// The page has put the asset pack under /pack before main() runs (web/page/casefile-page.js);
// the store is read from the browser's storage before then too (web/browser_store.js).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "automation/host_actions.h"
#include "automation/recording.h"
#include "automation/script.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/tree_json.h"
#include "game/app/GameApplication.h"
#include "game/tables/AssetNames.h"
#include "web/browser.h"
#include "web/browser_store.h"

namespace {

constexpr const char* kPackFolder = "/pack";

void info(const std::string& line) {
    web::consoleLine("casefile: " + line);
}

// The visible picture whose box covers the most of the screen.
void largestPicture(const engine::Node& n, engine::Size screen, float& most, std::string& name) {
    if (!n.isVisible() || n.opacity() == 0) return;
    if (std::string picture = n.pictureName(); !picture.empty()) {
        engine::Rect box = n.worldBoundingBox();
        float w = std::min(box.maxX(), screen.width) - std::max(box.minX(), 0.0f);
        float h = std::min(box.maxY(), screen.height) - std::max(box.minY(), 0.0f);
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            name = picture;
        }
    }
    for (const engine::Node* c : n.children())
        largestPicture(*c, screen, most, name);
}

class WebGame {
  public:
    // The start, in two tasks of the page so that neither holds the page for long: the drawing
    // (SDL, the engine, the canvas's WebGL), then the game (its launch).
    bool startDrawing();
    bool startGame();
    void frame();
    // Runs script lines (one command a line); the answer is a JSON object (see runScript).
    std::string runScript(const std::string& lines);
    // What `state` and `tree` print, without taking the game over.
    std::string state() {
        return app_.game() ? automation::stateJson(*app_.game()) : std::string("null");
    }
    std::string tree() {
        engine::Screen* top = eng_->screens().top();
        return top ? engine::treeJson(*top) : std::string("null");
    }
    // The script hands the game back to the clock and the player.
    void release() {
        scripted_ = false;
        loop_->restartClock();
    }
    // The page asks the player to turn the phone: the game waits in the background meanwhile.
    void setAway(bool away);
    // The browser's back (a phone's back gesture, the back button): the device's back key, as
    // Escape is on the desktop.
    void pressBack();
    // The page shows "Tap to play" over the game: the game runs on behind it, undrawn.
    void setCovered(bool covered);
    // Mean CPU milliseconds of the last frames (events, step, draw, present), and the share of
    // them that were drawn.
    double frameMs() const { return frameCount_ ? frameTotalMs_ / frameCount_ : 0; }
    double drawnShare() const {
        return frameCount_ ? static_cast<double>(drawnCount_) / frameCount_ : 0;
    }
    void resetFrameMs() { frameTotalMs_ = 0, frameCount_ = 0, drawnCount_ = 0; }

  private:
    // The game asks to close (the back key on the main menu). A page cannot close its tab: after
    // the browser's back the page goes back past its own entry, as the browser would have; a
    // key on the keyboard leaves the page as it is.
    void exitAsked() {
        if (!backFromPage_) {
            info("exit asked for; the page stays open");
            return;
        }
        leftOnBack_ = true;
        web::leavePage();
    }
    // The page's own events, kept from the game.
    bool keepFromGame(const SDL_Event& e) const;
    void lookForBackdrop(double nowMs);
    void openAudio();
    void takeOverForScript() {
        scripted_ = true;
        loop_->events().cancelTouches();
        // The runner drives the game the launch started (a page opened for a script takes the
        // game over before the launch; its first lines come after it).
        if (!runner_ && app_.game()) {
            runner_ = std::make_unique<automation::ScriptRunner>(*app_.game(), app_, scriptOut_,
                                                                 automation::frameStep(1));
            // A shot draws on a software renderer of its own, beside the page's.
            runner_->setRendererFactory(engine::sdl::SdlRenderer::offscreen);
        }
    }

    std::unique_ptr<engine::Engine> eng_;
    GameApplication app_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer_;
    std::string info_;
    std::unique_ptr<engine::sdl::FrameLoop> loop_;
    bool firstFrame_ = true;
    // While script lines run, and for good on a page opened for a script, the game moves only
    // when a command says so, and every frame shows where the script left it.
    bool scripted_ = false;
    // The page shows its prompt to turn the phone: the game is in the background and nothing is
    // drawn until the prompt goes.
    bool pageAway_ = false;
    // A back from the browser waits for the next frame; when the game asks to close on it, the
    // page is left, and otherwise the page keeps its history entry again.
    bool backFromPage_ = false;
    bool leftOnBack_ = false;
    bool covered_ = false;
    // The picture the page's side bands were last given, when the screen was last looked at for
    // it, and whether a frame has been drawn since.
    std::string backdrop_;
    double backdropLookedMs_ = -1e9;
    bool drawnSinceLook_ = false;
    std::ostringstream scriptOut_;
    std::unique_ptr<automation::ScriptRunner> runner_;
    // A picture was drawn larger than the design's in the last frame drawn (a zoomed scene), and
    // what the page was last told of it.
    bool zoomed_ = false, pageZoomed_ = false;
    long scriptLine_ = 0;
    double frameTotalMs_ = 0;
    long frameCount_ = 0, drawnCount_ = 0;
};

bool WebGame::startDrawing() {
    // Touches arrive as finger events and the mouse as mouse events, never one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        web::showFailure(std::string("The game cannot start in this browser (") + SDL_GetError() +
                         ").");
        return false;
    }

    if (web::wantsDebugLines()) engine::setDebugSink(web::consoleLine);
    eng_ = std::make_unique<engine::Engine>();
    // Progress lives in the browser's storage, key by key (web/browser_store.*).
    eng_->setSettings(std::make_unique<engine::Settings>(std::make_unique<web::BrowserStore>()));
    eng_->assets().setFolders({kPackFolder});
    eng_->assets().setDefaultFont(asset_names::kDefaultFont);
    // The pack arrives in parts while the game runs; the page says which names are in place.
    eng_->assets().setArrivals({web::assetAvailability, web::wantAsset});
    engine::sdl::SdlRenderer::installTextMetrics();

    // The browser's sound (an AudioContext, slow to make) is opened after the first frame (see
    // openAudio); until then the game plays into a recording back end.
    std::string why;
    eng_->setAudio(std::make_unique<engine::RecordingAudio>());

    app_.initRenderConfig(eng_->renderConfig());
    engine::Size design = eng_->renderConfig().designResolution;
    // The page sizes the canvas (letterboxed, in CSS pixels); SDL follows it and gives the canvas
    // as many pixels as the display has.
    auto makeWindow = [&](Uint32 flags) {
        return SDL_CreateWindow("Casefile", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                static_cast<int>(design.width), static_cast<int>(design.height),
                                SDL_WINDOW_RESIZABLE | flags);
    };
    window_ = makeWindow(SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_)
        renderer_ =
            engine::sdl::SdlRenderer::forWindow(window_, true, eng_->assets(), design, &why);
    SDL_RendererInfo drawing;
    if (renderer_ && SDL_GetRendererInfo(renderer_->sdlRenderer(), &drawing) == 0 &&
        (drawing.flags & SDL_RENDERER_SOFTWARE)) {
        // Without WebGL SDL draws in software into a picture of the window's size in CSS
        // pixels: the canvas then has one pixel per CSS pixel, or the picture would fill only a
        // corner of it.
        info_ = "no WebGL here: drawing in software";
        renderer_.reset();
        SDL_DestroyWindow(window_);
        window_ = makeWindow(0);
        if (window_)
            renderer_ =
                engine::sdl::SdlRenderer::forWindow(window_, true, eng_->assets(), design, &why);
    }
    if (!renderer_) {
        web::showFailure(
            "This browser cannot draw the game: neither WebGL nor the software canvas is "
            "available" +
            (why.empty() ? std::string() : " (" + why + ")") +
            ". Try another browser, or turn on hardware acceleration.");
        return false;
    }
    return true;
}

bool WebGame::startGame() {
    automation::registerHostActions(
        eng_->host(), web::moreUrl(),
        automation::HostActions{
            [](const std::string& url) { return web::openPage(url); }, [this] { exitAsked(); },
            [](const std::string& text) { return web::copyToClipboard(text); }, info});

    if (!info_.empty()) info(info_);
    engine::sdl::FrameLoop::Hooks hooks;
    hooks.keepFromGame = [this](const SDL_Event& e) { return keepFromGame(e); };
    hooks.holdsGame = [this] { return scripted_; };
    hooks.hidden = [this] { return pageAway_; };
    hooks.covered = [this] { return covered_; };
    // Quitting and fullscreen are the browser's: the loop's own hooks stay empty.
    loop_ = std::make_unique<engine::sdl::FrameLoop>(
        *eng_, app_, window_, *renderer_, [] { return emscripten_get_now() / 1000.0; },
        automation::frameStep(1), std::move(hooks));
    if (web::startsScripted()) takeOverForScript();
    // The launch frame, as in a headless run.
    loop_->launch();
    // What only the safety copy held (a tab closed before its save ended) goes to the main
    // store now, merged by the rules.
    eng_->settings().flush();
    return true;
}

void WebGame::pressBack() {
    backFromPage_ = true;
    SDL_Event e{};
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.state = SDL_PRESSED;
    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    e.key.state = SDL_RELEASED;
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

// The browser's sound, opened in a task of its own once the first frame is on the canvas; the
// music the game started meanwhile goes on in it. The page keeps it silent until the player's
// first gesture.
void WebGame::openAudio() {
    std::string why;
    std::unique_ptr<engine::sdl::MixerAudio> mixer =
        engine::sdl::MixerAudio::open(eng_->assets(), &why);
    if (!mixer) {
        info("no sound (" + (why.empty() ? std::string("no audio in this browser") : why) +
             "); playing silently");
        return;
    }
    if (auto* recorded = dynamic_cast<engine::RecordingAudio*>(&eng_->audio()))
        recorded->continueMusicOn(*mixer);
    eng_->setAudio(std::move(mixer));
    web::soundOpened();
}

// The page's prompt sends the game to the background as a hidden page does, through the loop's
// one way there (and back).
void WebGame::setAway(bool away) {
    if (away == pageAway_) return;
    pageAway_ = away;
    SDL_Event e{};
    e.type = away ? SDL_APP_DIDENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
}

// Behind the cover nothing is drawn, so the game need not wait for the display's frames, which
// cost the browser as much again as the frame itself: it steps on a timer, a frame every 50 ms,
// three steps of the usual length each (the clock catches up), so its time runs as before.
void WebGame::setCovered(bool covered) {
    constexpr int kCoveredFrameMs = 50;
    if (covered == covered_) return;
    covered_ = covered;
    if (covered)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kCoveredFrameMs);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

bool WebGame::keepFromGame(const SDL_Event& e) const {
    // The browser's focus moves with every click outside the canvas: only a hidden page is away.
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                      e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        return true;
    return scripted_;  // the script alone moves the game
}

// The page's side bands take the colours of the picture that covers most of the screen (as a
// rule the screen's own background): the page decodes that picture's file at a small size, away
// from the frame, rather than reading the canvas back, which would wait for the frame to be
// drawn. The screen is looked at once a frame has been drawn since the last look, at most twice a
// second.
void WebGame::lookForBackdrop(double nowMs) {
    constexpr double kLookEveryMs = 500;
    if (!drawnSinceLook_ || nowMs - backdropLookedMs_ < kLookEveryMs) return;
    backdropLookedMs_ = nowMs;
    drawnSinceLook_ = false;
    const engine::Screen* top = eng_->screens().top();
    if (!top) return;
    float most = 0;
    std::string name;
    largestPicture(*top, eng_->renderConfig().designResolution, most, name);
    if (name.empty() || name == backdrop_) return;
    backdrop_ = name;
    if (auto path = eng_->assets().findPicture(name)) web::backdropPicture(path->string());
}

void WebGame::frame() {
    double begin = emscripten_get_now();
    // Told before the frame: the page resizes the canvas's pixels at once, and this frame draws
    // into the new ones (a resize after drawing would clear what the page is about to show).
    if (zoomed_ != pageZoomed_) {
        pageZoomed_ = zoomed_;
        web::setZoomed(zoomed_);
    }
    if (loop_->frame().presented) {
        ++drawnCount_;
        drawnSinceLook_ = true;
        const float density = static_cast<float>(renderer_->outputWidth()) /
                              eng_->renderConfig().designResolution.width;
        zoomed_ = renderer_->sharperStretch() > density * 1.001f;
    }
    // The frame took the browser's back (a screen in the background, a transition or a script
    // drops it, as they drop the keyboard's back key).
    if (backFromPage_) {
        if (!leftOnBack_) web::backKeptByGame();
        backFromPage_ = leftOnBack_ = false;
    }
    lookForBackdrop(begin);
    frameTotalMs_ += emscripten_get_now() - begin;
    ++frameCount_;
    if (firstFrame_) {
        firstFrame_ = false;
        web::firstFrameShown();
        emscripten_async_call([](void* g) { static_cast<WebGame*>(g)->openAudio(); }, this, 0);
    }
}

std::string jsonText(const std::string& s) {
    return "\"" + engine::jsonEscape(s) + "\"";
}

// {"status": 0 | 2, "out": "<what the commands printed>", "error": "line N: ..." | ""}
// Line numbers count every line sent since the page started, as one long script.
// On a page opened for a script the game then stays the script's; on a page a player is playing
// the lines run at once and the game goes back to the player and the clock.
std::string WebGame::runScript(const std::string& lines) {
    takeOverForScript();
    scriptOut_.str("");
    scriptOut_.clear();
    std::istringstream in(lines);
    std::string line, error;
    int status = 0;
    while (!runner_->quitRequested() && std::getline(in, line)) {
        ++scriptLine_;
        automation::ParsedLine parsed = automation::parseScriptLine(line);
        if (parsed.kind == automation::ParsedLine::Kind::Skip) continue;
        if (parsed.kind == automation::ParsedLine::Kind::Error) error = parsed.error;
        if (!error.empty() || !runner_->execute(parsed.command, error)) {
            error = "line " + std::to_string(scriptLine_) + ": " + error;
            status = 2;
            break;
        }
    }
    if (!web::startsScripted()) release();
    return "{\"status\":" + std::to_string(status) + ",\"out\":" + jsonText(scriptOut_.str()) +
           ",\"error\":" + jsonText(error) + "}";
}

WebGame* game = nullptr;

char* copyForPage(const std::string& text) {
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

}  // namespace

extern "C" {

// Called by the page: runs script lines and answers with a JSON object (a string the caller
// frees with free()).
EMSCRIPTEN_KEEPALIVE char* casefile_script(const char* lines) {
    std::string answer = game ? game->runScript(lines ? lines : "")
                              : std::string(
                                    "{\"status\":2,\"out\":\"\",\"error\":\"the game has "
                                    "not started\"}");
    return copyForPage(answer);
}

EMSCRIPTEN_KEEPALIVE char* casefile_state() {
    return copyForPage(game ? game->state() : "null");
}

EMSCRIPTEN_KEEPALIVE char* casefile_tree() {
    return copyForPage(game ? game->tree() : "null");
}

EMSCRIPTEN_KEEPALIVE void casefile_release() {
    if (game) game->release();
}

EMSCRIPTEN_KEEPALIVE void casefile_set_away(int away) {
    if (game) game->setAway(away != 0);
}

EMSCRIPTEN_KEEPALIVE void casefile_back() {
    if (game) game->pressBack();
}

EMSCRIPTEN_KEEPALIVE void casefile_set_covered(int covered) {
    if (game) game->setCovered(covered != 0);
}

// Mean CPU milliseconds per frame since the last call to casefile_frame_reset.
EMSCRIPTEN_KEEPALIVE double casefile_frame_ms() {
    return game ? game->frameMs() : 0;
}

// The share of those frames that were drawn (the others looked as the one before).
EMSCRIPTEN_KEEPALIVE double casefile_frames_drawn() {
    return game ? game->drawnShare() : 0;
}

EMSCRIPTEN_KEEPALIVE void casefile_frame_reset() {
    if (game) game->resetFrameMs();
}
}

int main() {
    static WebGame theGame;
    if (!theGame.startDrawing()) return 1;
    emscripten_async_call(
        [](void*) {
            if (!theGame.startGame()) return;
            game = &theGame;
            emscripten_set_main_loop([] { game->frame(); }, 0, false);
        },
        nullptr, 0);
    return 0;
}
