// The game's sound: effects only while MUSIC is 1, the tap sound, the background music and the
// sound switch.
#pragma once

#include <string>

#include "game/app/Game.h"

namespace conventions {

// Plays an effect (not looping, pitch 1, pan 0, gain 1) only while MUSIC is 1.
void playEffect(Game& game, const std::string& file);
// The tap sound (asset_names::sounds::kButton) while MUSIC is 1.
void tapSound(Game& game);
// Stops the background music and starts the game's music (asset_names::sounds::kMusic) looping,
// whatever MUSIC is.
void startBackgroundMusic(engine::Engine& eng);

// The sound switch's flip: MUSIC 1 -> 0 (music volume 0) or 0 -> 1 (volume 1). Returns the picture
// the switch shows now (asset_names::buttons::kSoundOff or kSoundOn). Other MUSIC values: no
// change, returns an empty string.
std::string flipSound(Game& game);
// The picture for the current MUSIC.
std::string soundPicture(const GameState& state);

}  // namespace conventions
