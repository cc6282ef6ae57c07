// A shot draws through the renderer interface only, with the offscreen renderer the program hands
// the script runner: made once, on the first shot, at one pixel per design unit.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automation/script.h"
#include "engine/engine.h"
#include "engine/render/renderer.h"
#include "engine/screens.h"
#include "game/app/Game.h"

namespace {

// The script runner needs an application to drive; this one does nothing, so whatever the tests
// observe comes from the runner and the renderer.
class StillApplication : public engine::Application {
  public:
    bool applicationDidFinishLaunching(engine::Engine&) override { return true; }
    void applicationDidEnterBackground(engine::Engine&) override {}
    void applicationWillEnterForeground(engine::Engine&) override {}
};

// What the runner asked of the renderers it was handed.
struct Asked {
    // One entry per call of the noting factory, so the length of the list tells how often a
    // renderer was made.
    std::vector<std::string> made;  // "W x H" of each renderer made
    int frames = 0;
    std::vector<std::string> saved;
};

// Draws nothing and writes its calls into an Asked owned by the test, which must outlive it. The
// record can then be read after the runner and its renderer are gone.
class NotingRenderer : public engine::Renderer {
  public:
    // design_ belongs to the base class, so it has to be assigned in the body and cannot stand in
    // the initialiser list.
    NotingRenderer(Asked& asked, engine::Size design) : asked_(asked) { design_ = design; }
    void drawFrame(const engine::ScreenStack&) override { ++asked_.frames; }
    void drawTree(const engine::Node&) override {}
    void present() override {}
    bool savePNG(const std::filesystem::path& file, std::string* error) override {
        // The file name chooses the outcome: full.png in any folder fails with a reason, other
        // names succeed. A failed save returns before it is noted, so saved lists successes only.
        if (file.filename() == "full.png") {
            if (error) *error = "the disk is full";
            return false;
        }
        asked_.saved.push_back(file.string());
        return true;
    }
    engine::Color4B readPixel(int, int) override { return {}; }
    int outputWidth() const override { return 1; }
    int outputHeight() const override { return 1; }

  private:
    Asked& asked_;
};

struct ShotRun {
    int status;
    std::string err;
};

// Builds a fresh engine with a 320 by 200 design and an empty first screen, then runs the script
// from a string. Only the exit status and the error text are returned; the script's ordinary
// output is dropped.
ShotRun runShots(const std::string& script, engine::OffscreenRendererFactory factory) {
    engine::Engine eng;
    eng.renderConfig().designResolution = {320, 200};
    eng.screens().runFirst(engine::Screen::create(eng));
    eng.step(0);
    StillApplication app;
    std::ostringstream out, err;
    automation::ScriptRunner runner(Game::start(eng), app, out, 1.0f / 60.0f);
    // An empty factory is not handed over at all, which leaves the runner as it is in a program
    // without a renderer.
    if (factory) runner.setRendererFactory(std::move(factory));
    std::istringstream in(script);
    const int status = runner.run(in, err);
    return {status, err.str()};
}

}  // namespace

TEST(ScriptShots, DrawWithTheRendererTheProgramHandsOverMadeOnceAtTheDesignSize) {
    Asked asked;
    ShotRun run = runShots("shot one.png\nwait 0.1\nshot two.png\n",
                           [&](int w, int h, engine::Assets&, engine::Size design, std::string*) {
                               // Noted inside the factory: two shots but a single "320 x 200"
                               // entry prove that the second shot reuses the first renderer.
                               asked.made.push_back(std::to_string(w) + " x " + std::to_string(h));
                               return std::make_unique<NotingRenderer>(asked, design);
                           });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(asked.made, std::vector<std::string>{"320 x 200"});
    EXPECT_EQ(asked.frames, 2);
    EXPECT_EQ(asked.saved, (std::vector<std::string>{"one.png", "two.png"}));
}

TEST(ScriptShots, WithoutARendererOrAPictureTheLineFailsAndSaysWhy) {
    Asked asked;
    const struct {
        const char* what;
        engine::OffscreenRendererFactory factory;
        const char* message;
    } cases[] = {
        {"no renderer handed over", nullptr, "line 1: shot: cannot draw without a renderer\n"},
        {"the back end cannot make one",
         [](int, int, engine::Assets&, engine::Size, std::string* error) {
             *error = "no video memory";
             // A null renderer reports the failure, and the text put in error ends up after the
             // last colon of the runner's message.
             return std::unique_ptr<engine::Renderer>();
         },
         "line 1: shot: cannot draw without a renderer: no video memory\n"},
        {"the picture cannot be written",
         [&](int, int, engine::Assets&, engine::Size design, std::string*) {
             return std::make_unique<NotingRenderer>(asked, design);
         },
         "line 1: shot: the disk is full\n"},
    };
    for (const auto& c : cases) {
        // The name full.png matters only in the last case, where it makes NotingRenderer refuse to
        // save; the first two fail before there is a renderer to ask.
        ShotRun run = runShots("shot full.png\nstate\n", c.factory);
        EXPECT_EQ(run.status, 2) << c.what;
        // Compared whole, so the valid state line after the failed shot may not add any error text
        // of its own.
        EXPECT_EQ(run.err, c.message) << c.what;
    }
}
