/*
 * Gives screens one way to reach the engine's audio, input, actions and screen changes. MUSIC in
 * the game state ties the sound helpers together: flipSound changes it, playEffect checks it
 * before playing, so tapSound falls silent with it, and soundPicture picks the button's picture
 * from it. The screen changes take ownership of the screen they are given, and a null one only
 * logs a warning.
 */
#include "game/app/Conventions.h"

#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/host/HostBridge.h"
#include "game/tables/DesignSize.h"
#include "game/tables/ScreenAssets.h"

namespace conventions {

using engine::Engine;

namespace {
void noScreen() {
    engine::logWarning("screens: no screen was given to show; the current one stays");
}
}  // namespace

std::string indexed(const char* member, size_t i) {
    return std::string(member) + "[" + std::to_string(i) + "]";
}

// The pattern may use only int conversions, three at most; unused arguments are ignored. A result
// over 127 characters is cut to fit the buffer.
std::string assetName(const char* pattern, int a, int b, int c) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, a, b, c);
    return name;
}

// A visible size of 2048 x 768 gives the factors 2 and 1.
ScaleFactors scaleFactors(Engine& eng) {
    ScaleFactors f;
    f.visibleSize = eng.visibleSize();
    // 0.0009765625 is exactly 1 / 1024: the width divided by the design width is the same float.
    f.scaleFactorX = f.visibleSize.width / kDesignSize.width;
    f.scaleFactorY = f.visibleSize.height / kDesignSize.height;
    return f;
}

void playEffect(Game& game, const std::string& file) {
    if (game.state().MUSIC != 1) return;
    game.engine().audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void tapSound(Game& game) {
    playEffect(game, asset_names::sounds::kButton);
}

void startBackgroundMusic(Engine& eng) {
    auto& audio = eng.audio();
    audio.stopMusic();
    audio.playMusic(asset_names::sounds::kMusic, true);
}

// Both scale targets are worked out from the resting scale passed in, not from the node's current
// one, so a press that interrupts another still ends at rest.
engine::ActionPtr pressFeedback(float restX, float restY, float k, float upTime, float downTime,
                                float delay) {
    std::vector<engine::ActionPtr> steps;
    if (delay >= 0) steps.push_back(engine::delay(delay));
    steps.push_back(engine::scaleTo(upTime, restX * k, restY * k));
    steps.push_back(engine::scaleTo(downTime, restX, restY));
    return engine::sequence(std::move(steps));
}

std::string flipSound(Game& game) {
    auto& audio = game.engine().audio();
    // A reference, so the assignments below write to the game state itself.
    int32_t& MUSIC = game.state().MUSIC;
    if (MUSIC == 1) {
        // Only the volume drops; the music is not stopped, so switching on again needs no restart.
        audio.setMusicVolume(0.0f);
        MUSIC = 0;
        return asset_names::buttons::kSoundOff;
    }
    if (MUSIC == 0) {
        audio.setMusicVolume(1.0f);
        MUSIC = 1;
        return asset_names::buttons::kSoundOn;
    }
    return {};
}

// Any value other than 1 shows the off picture, while flipSound answers only 0 and 1.
std::string soundPicture(const GameState& state) {
    return state.MUSIC == 1 ? asset_names::buttons::kSoundOn : asset_names::buttons::kSoundOff;
}

// Factors 2 and 1 give 1.5 * 1.3 = 1.95.
float moreButtonScale(float scaleFactorX, float scaleFactorY) {
    return (scaleFactorX + scaleFactorY) * 0.5f * 1.3f;
}

// The last step ends on the button's uniform scale, so each round's wait is spent at that size.
engine::ActionPtr moreWobble(float sx, float sy) {
    using namespace engine;
    return repeatForever(sequence(
        delay(1.0f), scaleTo(0.1f, sx * 1.3f, sy * 1.5f), scaleTo(0.1f, sx * 1.5f, sy * 1.3f),
        scaleTo(0.1f, sx * 1.3f, sy * 1.5f), scaleTo(0.1f, sx * 1.3f, sy * 1.5f),
        scaleTo(0.1f, sx, sy), scaleTo(0.1f, moreButtonScale(sx, sy))));
}

void moreAction(Game& game) {
    tapSound(game);
    HostBridge::openURL(game.engine(), "moreshow");
}

int listenForTouches(engine::Node* layer, bool swallow, std::function<void(engine::Touch&)> began,
                     std::function<void(engine::Touch&)> moved,
                     std::function<void(engine::Touch&)> ended) {
    engine::TouchListener l;
    l.swallow = swallow;
    // The wrappers hold copies of the handlers and test them first, because calling an empty
    // std::function throws.
    l.onBegan = [began](engine::Touch& t) {
        if (began) began(t);
        return true;
    };
    l.onMoved = [moved](engine::Touch& t) {
        if (moved) moved(t);
    };
    l.onEnded = [ended](engine::Touch& t) {
        if (ended) ended(t);
    };
    return layer->engine().input().addTouchListener(layer, std::move(l));
}

int listenForKeys(engine::Node* layer, std::function<void(engine::KeyCode)> handler) {
    engine::KeyListener l;
    l.onReleased = std::move(handler);
    return layer->engine().input().addKeyListener(layer, std::move(l));
}

void replaceScreen(std::unique_ptr<engine::Screen> screen, float fade) {
    if (!screen) return noScreen();
    // The engine is reached through the screen before the argument takes the pointer over, an
    // order C++17 guarantees for the call.
    screen->engine().screens().replaceWithFade(std::move(screen), fade);
}

void replaceScreenNow(std::unique_ptr<engine::Screen> screen) {
    if (!screen) return noScreen();
    screen->engine().screens().replace(std::move(screen));
}

void pushScreen(std::unique_ptr<engine::Screen> screen) {
    if (!screen) return noScreen();
    screen->engine().screens().push(std::move(screen));
}

void popScreen(Engine& eng) {
    eng.screens().pop();
}

}  // namespace conventions
