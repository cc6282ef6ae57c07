// Pictures follow the screens: once a left screen is gone, the textures only it showed are let go.
#include <string>
#include <vector>

#include "engine/screens.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"
#include "render_fixture.h"

using namespace engine;

namespace {

std::unique_ptr<Screen> screenShowing(Engine& eng, const std::vector<std::string>& pictures) {
    auto screen = Screen::create(eng);
    for (const auto& p : pictures)
        screen->addChild(Sprite::create(eng, p))->setPosition(100, 100);
    return screen;
}

}  // namespace

TEST_F(RenderTest, ALeftScreensPicturesGoOnceTheNextRunsAndSharedOnesStay) {
    for (const char* name : {"left.png", "shared.png", "next.png", "under.png"})
        writePicture(name, 8, 8, {200, 0, 0, 255});
    auto& sdl = static_cast<sdl::SdlRenderer&>(*renderer);
    auto held = [&] { return sdl.picturesHeld(); };
    auto& screens = eng.screens();

    screens.runFirst(screenShowing(eng, {"left.png", "shared.png"}));
    eng.step(0);
    renderer->drawFrame(screens);
    EXPECT_EQ(held(), (std::vector<std::string>{"left.png", "shared.png"}));

    // Under the fade both screens are drawn and both keep their pictures.
    screens.replaceWithFade(screenShowing(eng, {"shared.png", "next.png"}), 0.5f);
    for (int i = 0; i < 20; ++i) {
        eng.step(1.0f / 60);
        renderer->drawFrame(screens);
    }
    ASSERT_TRUE(screens.inTransition());
    EXPECT_EQ(held(), (std::vector<std::string>{"left.png", "next.png", "shared.png"}));

    for (int i = 0; i < 20; ++i) {
        eng.step(1.0f / 60);
        renderer->drawFrame(screens);
    }
    ASSERT_FALSE(screens.inTransition());
    EXPECT_EQ(held(), (std::vector<std::string>{"next.png", "shared.png"}));

    // A screen pushed over another: the one underneath keeps its pictures for when it returns.
    screens.push(screenShowing(eng, {"under.png"}));
    eng.step(1.0f / 60);
    renderer->drawFrame(screens);
    EXPECT_EQ(held(), (std::vector<std::string>{"next.png", "shared.png", "under.png"}));
    screens.pop();
    eng.step(1.0f / 60);
    renderer->drawFrame(screens);
    EXPECT_EQ(held(), (std::vector<std::string>{"next.png", "shared.png"}));
}
