/*
 * Ties effects and music to the single MUSIC flag in the game state. The switch changes only the
 * music volume, so the looping track needs no restart when sound returns.
 */
#include "game/app/Sound.h"

#include "game/tables/ScreenAssets.h"

namespace conventions {

void playEffect(Game& game, const std::string& file) {
    if (game.state().MUSIC != 1) return;
    game.engine().audio().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void tapSound(Game& game) {
    playEffect(game, asset_names::sounds::kButton);
}

void startBackgroundMusic(engine::Engine& eng) {
    auto& audio = eng.audio();
    audio.stopMusic();
    audio.playMusic(asset_names::sounds::kMusic, true);
}

std::string flipSound(Game& game) {
    auto& audio = game.engine().audio();
    // A reference, so the assignments below write into the game state itself, which playEffect
    // reads on its next call.
    int32_t& MUSIC = game.state().MUSIC;
    if (MUSIC == 1) {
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

std::string soundPicture(const GameState& state) {
    return state.MUSIC == 1 ? asset_names::buttons::kSoundOn : asset_names::buttons::kSoundOff;
}

}  // namespace conventions
