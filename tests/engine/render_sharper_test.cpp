// A picture drawn larger than its own pixels is drawn with its sharper copy ("x@2x.png") when the
// copy is there, in the picture's own box; anywhere else, and without a copy, with the picture.
#include <cmath>
#include <string>
#include <vector>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/redraw.h"
#include "engine/screens.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sprite.h"
#include "render_fixture.h"

using namespace engine;

namespace {

constexpr Color4B red{220, 0, 0, 255}, green{0, 200, 0, 255};
constexpr int kSide = 16;  // of the ordinary picture

}  // namespace

TEST_F(RenderTest, TheSharperCopyIsDrawnWhereThePictureIsStretchedAndNowhereElse) {
    enum class Copy { Beside, None, NoLarger, InALaterFolder };
    struct Case {
        const char* name;
        float scale;  // of the sprite
        int outputWidth;
        bool throughALens;
        Copy copy;
        bool wantCopy;
    };
    const Case cases[] = {
        {"pixel for pixel", 1, 1024, false, Copy::Beside, false},
        {"stretched a little", 1.15f, 1024, false, Copy::Beside, false},
        {"zoomed 3 x", 3, 1024, false, Copy::Beside, true},
        {"zoomed 3 x and mirrored", -3, 1024, false, Copy::Beside, true},
        {"at 1 x on an output of twice the pixels", 1, 2048, false, Copy::Beside, true},
        {"shrunk on an output of twice the pixels", 0.5f, 2048, false, Copy::Beside, false},
        {"zoomed 3 x through a lens", 3, 1024, true, Copy::Beside, true},
        {"zoomed 3 x, no copy", 3, 1024, false, Copy::None, false},
        {"zoomed 3 x, a copy no larger than the picture", 3, 1024, false, Copy::NoLarger, false},
        // A delivered picture never pairs with another pack's copy.
        {"zoomed 3 x, the copy only in a later folder", 3, 1024, false, Copy::InALaterFolder,
         false},
    };
    const auto later = dir / "later";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(later);
        eng.assets().setFolders({dir, later});
        warnings.clear();
        writePicture("pic.png", kSide, kSide, red);
        if (c.copy == Copy::Beside) writePicture("pic@2x.png", 2 * kSide, 2 * kSide, green);
        if (c.copy == Copy::NoLarger) writePicture("pic@2x.png", kSide, kSide, green);
        if (c.copy == Copy::InALaterFolder)
            writePicture("later/pic@2x.png", 2 * kSide, 2 * kSide, green);
        makeRenderer(c.outputWidth, c.outputWidth * 3 / 4);

        auto root = Layer::create(eng);
        Node* parent = root.get();
        if (c.throughALens) {
            auto* clip = root->addChild(ClippingNode::create(eng));
            auto circle = DrawNode::create(eng);
            circle->drawSolidCircle({512, 384}, 200, 0, 64, {1, 1, 1, 1});
            clip->setStencil(std::move(circle));
            parent = clip;
        }
        auto* sprite = parent->addChild(Sprite::create(eng, "pic.png"));
        sprite->setPosition(512, 384);
        sprite->setScale(c.scale);
        EXPECT_EQ(sprite->contentSize().width, kSide);
        renderer->drawTree(*root);

        // The box stays the picture's: its edge lies where the ordinary picture's would.
        const float k = static_cast<float>(c.outputWidth) / 1024;
        const int cx = static_cast<int>(512 * k), cy = static_cast<int>(384 * k);
        const int half = static_cast<int>(std::fabs(c.scale) * kSide / 2 * k);
        const Color4B colour = c.wantCopy ? green : red;
        EXPECT_TRUE(near(renderer->readPixel(cx, cy), colour));
        EXPECT_TRUE(near(renderer->readPixel(cx + half - 2, cy - half + 2), colour));
        EXPECT_TRUE(isBlack(renderer->readPixel(cx + half + 2, cy)));
        EXPECT_TRUE(isBlack(renderer->readPixel(cx, cy - half - 2)));

        const auto held = static_cast<sdl::SdlRenderer&>(*renderer).picturesHeld();
        const std::vector<std::string> want =
            c.wantCopy ? std::vector<std::string>{"pic.png", "pic@2x.png"}
                       : std::vector<std::string>{"pic.png"};
        EXPECT_EQ(held, want);
        EXPECT_EQ(warnings.size(), c.copy == Copy::NoLarger ? 1u : 0u);
    }
}

// What the browser's page asks to know whether the scene is zoomed: the stretch of the largest
// picture drawn from its copy, once it covers half the screen; a small one counts for nothing.
TEST_F(RenderTest, TheStretchOfAZoomedSceneIsToldAndASmallPicturesIsNot) {
    writePicture("scene.png", 256, 192, red);
    writePicture("scene@2x.png", 512, 384, green);
    writePicture("pic.png", kSide, kSide, red);
    writePicture("pic@2x.png", 2 * kSide, 2 * kSide, green);
    struct Case {
        const char* name;
        float sceneScale;  // 0: no scene
        float picScale;    // 0: no small picture
        float want;
    };
    const Case cases[] = {
        {"a scene over the whole screen, 4 texels a pixel", 4, 0, 4},
        {"a scene over a little more than half the screen", 3, 0, 3},
        {"a scene over less than half the screen", 2.5f, 0, 0},
        {"a scene drawn from its own picture", 1, 0, 0},
        {"only a small picture, zoomed", 0, 3, 0},
        {"a small picture zoomed more than the scene", 4, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Layer::create(eng);
        if (c.sceneScale > 0) {
            auto* scene = root->addChild(Sprite::create(eng, "scene.png"));
            scene->setPosition(512, 384);
            scene->setScale(c.sceneScale);
        }
        if (c.picScale > 0) {
            auto* pic = root->addChild(Sprite::create(eng, "pic.png"));
            pic->setPosition(300, 300);
            pic->setScale(c.picScale);
        }
        renderer->drawTree(*root);
        EXPECT_FLOAT_EQ(static_cast<sdl::SdlRenderer&>(*renderer).sharperStretch(), c.want);
    }
}

// A zoomed scene that stood still is kept in the still picture and not drawn again each frame:
// the page must still be told it is zoomed.
TEST_F(RenderTest, AZoomedSceneKeptAsTheStillPictureIsStillToldZoomed) {
    writePicture("scene.png", 256, 192, red);
    writePicture("scene@2x.png", 512, 384, green);
    writePicture("pic.png", kSide, kSide, red);
    auto screen = Screen::create(eng);
    auto* scene = screen->addChild(Sprite::create(eng, "scene.png"));
    scene->setPosition(512, 384);
    scene->setScale(4);
    auto* moving = screen->addChild(Sprite::create(eng, "pic.png"));
    eng.screens().runFirst(std::move(screen));
    eng.step(0);
    RedrawCheck check;
    auto& sdlRenderer = static_cast<sdl::SdlRenderer&>(*renderer);
    for (int i = 0; i < 8; ++i) {
        moving->setPosition(100.0f + static_cast<float>(i), 100);
        eng.step(1.0f / 60);
        ASSERT_TRUE(check.needsRedraw(eng.screens()));
        sdlRenderer.setStillPart(check.hasStillPart(), check.firstMoving(), check.stillSignature());
        sdlRenderer.drawFrame(eng.screens());
        EXPECT_FLOAT_EQ(sdlRenderer.sharperStretch(), 4) << "frame " << i;
    }
}

// The copy is held while its picture is: kept under a pushed screen, let go with the screen.
TEST_F(RenderTest, ASharperCopyGoesWithItsPicturesScreen) {
    writePicture("pic.png", kSide, kSide, red);
    writePicture("pic@2x.png", 2 * kSide, 2 * kSide, green);
    writePicture("other.png", kSide, kSide, red);
    auto& sdl = static_cast<sdl::SdlRenderer&>(*renderer);
    auto& screens = eng.screens();
    auto showing = [&](const char* picture, float scale) {
        auto screen = Screen::create(eng);
        screen->addChild(Sprite::create(eng, picture))->setScale(scale);
        return screen;
    };
    auto frame = [&] {
        eng.step(1.0f / 60);
        renderer->drawFrame(screens);
    };

    screens.runFirst(showing("pic.png", 3));
    frame();
    EXPECT_EQ(sdl.picturesHeld(), (std::vector<std::string>{"pic.png", "pic@2x.png"}));
    screens.push(showing("other.png", 1));
    frame();
    EXPECT_EQ(sdl.picturesHeld(), (std::vector<std::string>{"other.png", "pic.png", "pic@2x.png"}));
    screens.pop();
    frame();
    screens.replace(showing("other.png", 3));
    frame();
    frame();
    EXPECT_EQ(sdl.picturesHeld(), (std::vector<std::string>{"other.png"}));
}
