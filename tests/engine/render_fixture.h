// An engine whose only asset folder is a fresh temporary folder, with pictures written into it by
// the test itself, and an offscreen software renderer of the design size (one pixel per unit).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/renderer.h"
#include "engine/sdl/sdl_renderer.h"

class RenderTest : public ::testing::Test {
  protected:
    // The tests' design area, drawn one pixel per unit unless a test asks for another output.
    static constexpr engine::Size kDesign{1024, 768};

    RenderTest() {
        engine::setWarningSink([this](const std::string& line) { warnings.push_back(line); });
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("casefile-render-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir / "fonts");
        eng.assets().setFolders({dir});
        eng.assets().setDefaultFont("fonts/test.ttf");
        eng.renderConfig().designResolution = kDesign;
    }
    ~RenderTest() override {
        renderer.reset();
        engine::setWarningSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void SetUp() override {
        makeRenderer(static_cast<int>(kDesign.width), static_cast<int>(kDesign.height));
    }

    void makeRenderer(int w, int h) {
        renderer.reset();
        std::string error;
        renderer = engine::sdl::SdlRenderer::offscreen(w, h, eng.assets(),
                                                       eng.renderConfig().designResolution, &error);
        ASSERT_TRUE(renderer) << error;
    }

    // A picture of one colour (alpha included).
    void writePicture(const std::string& name, int w, int h, engine::Color4B c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    // Copies a system font in as the default font; false when the machine has none.
    bool installFont() {
        for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              CASEFILE_ASSET_PACK "/fonts/DejaVuSans.ttf"}) {
            std::error_code ec;
            if (std::filesystem::copy_file(f, dir / "fonts/test.ttf",
                                           std::filesystem::copy_options::overwrite_existing, ec))
                return true;
        }
        return false;
    }

    // The pixel at a design point (y up), on a renderer of the design size.
    engine::Color4B at(float x, float y) {
        return renderer->readPixel(static_cast<int>(x), static_cast<int>(768 - y - 1));
    }

    static bool isBlack(engine::Color4B c) { return c.r == 0 && c.g == 0 && c.b == 0; }

    std::vector<std::string> warnings;
    std::filesystem::path dir;
    engine::Engine eng;
    std::unique_ptr<engine::Renderer> renderer;
};

// Colours compared channel by channel, with a tolerance for rounding in blending.
inline ::testing::AssertionResult near(engine::Color4B got, engine::Color4B want,
                                       int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
               << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}
