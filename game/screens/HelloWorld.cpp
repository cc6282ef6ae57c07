/*
 * Builds the main menu from plain sprites and hit-tests its touches by hand. init reads the scale
 * factors first, because addSprite and slideIn multiply their design coordinates by them, then
 * starts the music, adds the sprites and registers the listeners. A touch on Play takes the route
 * to the case map, one on the sound switch also swaps its picture, and More and the back key go
 * through HostBridge.
 */
#include "game/screens/HelloWorld.h"

#include "engine/actions.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/host/HostBridge.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::main_menu;

std::unique_ptr<engine::Screen> HelloWorld::createScene(Game& game) {
    return conventions::sceneOf<HelloWorld>(game);
}

engine::Sprite* HelloWorld::addSprite(const std::string& picture, const std::string& name, float x,
                                      float y) {
    auto sprite = engine::Sprite::create(engine(), picture);
    sprite->setScale(scaleFactorX, scaleFactorY);
    sprite->setPosition(x * scaleFactorX, y * scaleFactorY);
    // addChild takes the sprite over and returns the plain pointer that the members keep; the
    // local variable is spent after the move.
    return addChild(std::move(sprite), 0, name);
}

void HelloWorld::slideIn(engine::Sprite* sprite, float x, float y, float duration) {
    // Moves from wherever the sprite stands, so addSprite must have put it at its starting point:
    // playButton travels from design x -201 to 201 in 0.8 s.
    sprite->runAction(engine::easeBackIn(
        engine::moveTo(duration, engine::Vec2(x * scaleFactorX, y * scaleFactorY))));
}

bool HelloWorld::init() {
    auto factors = conventions::scaleFactors(engine());
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    // The menu's music plays whatever the sound switch says; with sound off it is at volume 0.
    conventions::startBackgroundMusic(engine());

    background = addSprite(files::kBackground, "background", 0, 0);
    // Replaces the 0, 0 given above. The centre is taken from the visible size, so it must not be
    // multiplied by the scale factors as addSprite would do.
    background->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    character2 = addSprite(files::kCharacter2, "character2", 1000, 276);
    slideIn(character2, 822, 276, 0.7f);
    character1 = addSprite(files::kCharacter1, "character1", -554, 278);
    slideIn(character1, 554, 278, 0.7f);
    playButton = addSprite(files::kPlay, "playButton", -201, 360);
    slideIn(playButton, 201, 360, 0.8f);
    moreButton = addSprite(files::kMore, "moreButton", -201, 260);
    slideIn(moreButton, 201, 260, 1.0f);
    soundButton = addSprite(conventions::soundPicture(state()), "soundButton", 980, 667);
    title1 = addSprite(files::kTitle1, "title1", 280, 658);
    title2 = addSprite(files::kTitle2, "title2", 283, 565);
    title3 = addSprite(files::kTitle3, "title3", 497, 669);

    conventions::listenForTouches(this, true, [this](engine::Touch& t) { onTouchBegan(t); });
    conventions::listenForKeys(this, [this](engine::KeyCode k) { onKeyReleased(k); });
    return true;
}

void HelloWorld::pressed(engine::Sprite* button) {
    button->runAction(conventions::pressFeedback(scaleFactorX, scaleFactorY, 1.1f, 0.1f, 0.2f));
}

// The buttons are tested where they are at this instant, also while they still slide in; the
// first one hit decides.
void HelloWorld::onTouchBegan(engine::Touch& touch) {
    // The sprites' bounding boxes are in this layer's coordinates, so the touch is converted
    // before it is compared with them.
    engine::Vec2 location = convertToNodeSpace(touch.location);
    if (playButton->boundingBox().containsPoint(location)) {
        pressed(playButton);
        game().go(kToCaseMap);
    } else if (soundButton->boundingBox().containsPoint(location)) {
        // The tap sound is decided before the switch: switching sound on is silent.
        conventions::tapSound(game());
        pressed(soundButton);
        std::string picture = conventions::flipSound(game());
        // An empty name means there is nothing to change to, and the switch keeps the picture it
        // has.
        if (!picture.empty()) soundButton->setPicture(picture);
    } else if (moreButton->boundingBox().containsPoint(location)) {
        conventions::tapSound(game());
        pressed(moreButton);
        HostBridge::openURL(engine(), "moreshow");
    }
}

void HelloWorld::onKeyReleased(engine::KeyCode key) {
    if (key == engine::KeyCode::Back) call_java_func();
}

void HelloWorld::call_java_func() {
    HostBridge::ExitByBackKey(engine());
}
