#include "game/screens/New_Loading.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/play/LevelContent.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::loading;

namespace {

// Dark (or still lit, for a sprite that starts visible) for `off` seconds, lit for `on`, for ever.
engine::ActionPtr blink(float off, float on) {
    using namespace engine;
    return repeatForever(sequence(delay(off), show(), delay(on), hide()));
}

using conventions::indexed;

// How often a loading screen whose time is up looks again for the next screen's pictures.
constexpr float kPictureCheck = 0.1f;

// What the next screen shows of its own, and the music it starts.
std::vector<std::string> nextScreenAssets(const GameState& state) {
    if (state.IS_playarea != 0)
        return level_content::levelPictures(state.isCaseNo, state.isLevelNo);
    return {asset_names::main_menu::kBackground, asset_names::sounds::kMusic};
}

}  // namespace

std::unique_ptr<engine::Screen> New_Loading::createScene(Game& game) {
    return conventions::sceneOf<New_Loading>(game);
}

engine::Sprite* New_Loading::addSprite(const std::string& picture, const std::string& name,
                                       bool visible) {
    auto sprite = engine::Sprite::create(engine(), picture);
    sprite->setScale(scaleFactorX, scaleFactorY);
    sprite->setVisible(visible);
    return addChild(std::move(sprite), 0, name);
}

void New_Loading::place(engine::Node* node, float x, float y) {
    node->setPosition(x * scaleFactorX, y * scaleFactorY);
}

bool New_Loading::init() {
    using namespace engine;

    // The siren only while sound is on; otherwise whatever plays goes on unheard.
    if (state().MUSIC == 1) {
        auto& audio = engine().audio();
        audio.stopMusic();
        audio.playMusic(files::kSiren, true);
    }

    auto factors = conventions::scaleFactors(engine());
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    background = addSprite(files::kBackground, "background", true);
    background->setPosition(factors.visibleSize.width * 0.5f, factors.visibleSize.height * 0.5f);

    character1 = addSprite(files::kCharacter1, "character1", true);
    place(character1, -167, 287);
    character1->runAction(easeBackIn(moveTo(1.0f, Vec2(167 * scaleFactorX, 287 * scaleFactorY))));
    character2 = addSprite(files::kCharacter2, "character2", true);
    place(character2, 1200, 267);
    character2->runAction(easeBackIn(moveTo(1.0f, Vec2(842 * scaleFactorX, 267 * scaleFactorY))));

    // The roof lights: the two outer rows are added in turn, then placed.
    for (size_t i = 0; i < lightsA.size(); ++i) {
        lightsA[i] = addSprite(files::kLight2, indexed("lightsA", i), false);
        lightsB[i] = addSprite(files::kLight3, indexed("lightsB", i), false);
    }
    const float lightsAX[] = {467, 483, 497};
    const float lightsBX[] = {534, 548, 561};
    for (size_t i = 0; i < lightsA.size(); ++i) {
        place(lightsA[i], lightsAX[i], 405);
        place(lightsB[i], lightsBX[i], 405);
    }
    const float lightsCX[] = {523, 514};
    for (size_t i = 0; i < lightsC.size(); ++i) {
        lightsC[i] = addSprite(files::kLight1, indexed("lightsC", i), false);
        place(lightsC[i], lightsCX[i], 405);
    }
    for (auto* light : lightsA)
        light->runAction(blink(0.5f, 0.7f));
    for (auto* light : lightsB)
        light->runAction(blink(1.4f, 0.4f));
    for (auto* light : lightsC)
        light->runAction(blink(0.8f, 1.0f));

    // The headlights start lit.
    lightsD[0] = addSprite(files::kLight4, "lightsD[0]", true);
    place(lightsD[0], 453, 332);
    lightsD[0]->runAction(blink(0.5f, 0.7f));
    lightsD[1] = addSprite(files::kLight4, "lightsD[1]", true);
    place(lightsD[1], 578, 334);
    lightsD[1]->runAction(blink(0.5f, 0.7f));

    loadingText = addSprite(files::kText, "loadingText", true);
    place(loadingText, 471, 209);

    const float dotsX[] = {611, 637, 662};
    for (size_t i = 0; i < dots.size(); ++i) {
        dots[i] = addSprite(files::kDot, indexed("dots", i), false);
        place(dots[i], dotsX[i], 200);
    }
    dots[0]->runAction(blink(0.5f, 1.0f));
    dots[1]->runAction(blink(0.8f, 0.7f));
    dots[2]->runAction(blink(1.0f, 0.5f));

    scheduleOnce([this](float dt) { Replace_Screen(dt); }, 10.0f, "Replace_Screen");
    // A platform still fetching them fetches them first.
    engine().assets().want(nextScreenAssets(state()));

    // Claims and swallows every touch, so nothing reacts while the screen is shown.
    conventions::listenForTouches(this, true, [](engine::Touch&) {});
    return true;
}

void New_Loading::Replace_Screen(float /*dt*/) {
    if (leaveIfReady()) return;
    schedule(
        [this](float) {
            if (leaveIfReady()) unschedule("waitForPictures");
        },
        kPictureCheck, "waitForPictures");
}

bool New_Loading::leaveIfReady() {
    switch (engine().assets().availability(nextScreenAssets(state()))) {
        case engine::Availability::Ready:
            handOver();
            return true;
        case engine::Availability::Unreachable:
            // Without the main menu's pictures there is no screen to go back to: the scene plays
            // on while the platform tries again.
            if (state().IS_playarea == 0) return false;
            engine::logWarning(
                "loading screen: the level's pictures cannot be fetched; back to the case map");
            game().go(kBackToCaseMap);
            return true;
        case engine::Availability::Coming:
            break;
    }
    return false;
}

void New_Loading::handOver() {
    if (state().IS_playarea != 0)
        game().go(kToLevel);
    else
        game().go(kToMainMenu);
}
