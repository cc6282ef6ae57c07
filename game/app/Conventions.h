// What every screen of the game shares: scale factors, the tap sound, the press feedback, the
// sound switch, the background music, the More button and its wobble, touch and back-key set-up,
// and screen changes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "game/app/Game.h"

namespace conventions {

struct ScaleFactors {
    engine::Size visibleSize;
    float scaleFactorX = 1;  // visible width * 0.0009765625 (/ the design width, 1024)
    float scaleFactorY = 1;  // visible height / the design height, 768
};
ScaleFactors scaleFactors(engine::Engine& eng);

// Plays an effect (not looping, pitch 1, pan 0, gain 1) only while MUSIC is 1.
void playEffect(Game& game, const std::string& file);
// The tap sound (asset_names::sounds::kButton) while MUSIC is 1.
void tapSound(Game& game);
// Stops the background music and starts the game's music (asset_names::sounds::kMusic) looping,
// whatever MUSIC is.
void startBackgroundMusic(engine::Engine& eng);

// Two scale steps to k times the resting scale and back, optionally after a delay (< 0: none).
engine::ActionPtr pressFeedback(float restX, float restY, float k, float upTime, float downTime,
                                float delay = -1);

// The sound switch's flip: MUSIC 1 -> 0 (music volume 0) or 0 -> 1 (volume 1). Returns the picture
// the switch shows now (asset_names::buttons::kSoundOff or kSoundOn). Other MUSIC values: no
// change, returns an empty string.
std::string flipSound(Game& game);
// The picture for the current MUSIC.
std::string soundPicture(const GameState& state);

// The More button's uniform scale: (scaleFactorX + scaleFactorY) * 0.5 * 1.3.
float moreButtonScale(float scaleFactorX, float scaleFactorY);
// The attention wobble, repeated for ever.
engine::ActionPtr moreWobble(float scaleFactorX, float scaleFactorY);
// Tap sound, then the host is asked to open "moreshow".
void moreAction(Game& game);

// A one-by-one listener on the layer with its handlers; began returns true whatever it did.
int listenForTouches(engine::Node* layer, bool swallow, std::function<void(engine::Touch&)> began,
                     std::function<void(engine::Touch&)> moved = {},
                     std::function<void(engine::Touch&)> ended = {});
// Key releases reach `handler` (it receives every key; screens act on KeyCode::Back only).
int listenForKeys(engine::Node* layer, std::function<void(engine::KeyCode)> handler);

// Screen changes on the screen's own engine (they take effect at the start of the next frame).
void replaceScreen(std::unique_ptr<engine::Screen> screen, float fade);
void replaceScreenNow(std::unique_ptr<engine::Screen> screen);  // no transition
void pushScreen(std::unique_ptr<engine::Screen> screen);
void popScreen(engine::Engine& eng);

// A screen of the engine holding one layer at z-order 0.
template <class L>
std::unique_ptr<engine::Screen> screenWith(engine::Engine& eng, std::unique_ptr<L> layer) {
    auto screen = engine::Screen::create(eng);
    if (layer) screen->addChild(std::move(layer), 0);
    return screen;
}

// The createScene of a screen class: a new layer of that class for the game, initialised, on a
// screen of its own; an empty screen when the layer's init fails.
template <class L>
std::unique_ptr<engine::Screen> sceneOf(Game& game) {
    auto layer = std::make_unique<L>(game);
    if (!layer->init()) return engine::Screen::create(game.engine());
    return screenWith(game.engine(), std::move(layer));
}

// The node name of element i of a member array: "objects[3]".
std::string indexed(const char* member, size_t i);

// A numbered file's name from its pattern in game/tables/AssetNames.h: assetName(kStars, 2).
std::string assetName(const char* pattern, int a, int b = 0, int c = 0);

}  // namespace conventions
