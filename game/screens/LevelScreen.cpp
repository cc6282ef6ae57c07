/*
 * Builds the level selection of the current case and starts the level the player taps. init loads
 * the progress into the game state, creates the three pictures with closed locks and empty stars,
 * then opens locks and fills in stars from that progress before the pictures slide in.
 * onTouchBegan reads the lock's opacity back to decide whether a picture reacts, so openLevel is
 * what makes a level playable. The arrays count from 0 while level numbers count from 1, which is
 * why indices shift by one throughout.
 */
#include "game/screens/LevelScreen.h"

#include <iterator>

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/host/HostBridge.h"
#include "game/tables/AssetNames.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level_selection;

namespace {

std::string levelPicture(int caseNo, int level) {
    return conventions::assetName(asset_names::kLevelPicture, caseNo, level);
}

// The stored star record of a completed level: 0 shows nothing, 1 and 2 their pictures, any
// other value the full three stars.
std::string starPicture(int stored) {
    // The empty name tells init to leave the star sprite without a picture. A stored 2 gives
    // picture 2, while 3, 7 or a negative value gives picture 3.
    if (stored == 0) return {};
    return conventions::assetName(asset_names::kStars, stored == 1 || stored == 2 ? stored : 3);
}

using conventions::indexed;

constexpr int kLevels = GameState::kLevels;

}  // namespace

std::unique_ptr<engine::Screen> LevelScreen::createScene(Game& game) {
    return conventions::sceneOf<LevelScreen>(game);
}

bool LevelScreen::init() {
    using namespace engine;
    auto& store = engine().settings();

    // Has to come before subLevel and CURRENT_LEVEL are read below, as both take their values from
    // the state.
    state().loadLevelSelectionProgress(store);

    auto factors = conventions::scaleFactors(engine());
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    auto bg = Sprite::create(engine(), files::kBackground);
    bg->setScale(scaleFactorX, scaleFactorY);
    bg->setPosition(factors.visibleSize.width * 0.5f, factors.visibleSize.height * 0.5f);
    background = addChild(std::move(bg), 0, "background");

    auto home = Sprite::create(engine(), asset_names::buttons::kHome);
    home->setScale(scaleFactorX, scaleFactorY);
    home->setPosition(957 * scaleFactorX, 702 * scaleFactorY);
    homeButton = addChild(std::move(home), 0, "homeButton");

    auto more = Sprite::create(engine(), asset_names::buttons::kMore);
    more->setScale(conventions::moreButtonScale(scaleFactorX, scaleFactorY));
    more->setPosition(85 * scaleFactorX, 689 * scaleFactorY);
    moreButton = addChild(std::move(more), 0, "moreButton");
    moreButton->runAction(conventions::moreWobble(scaleFactorX, scaleFactorY));

    const int caseNo = state().isCaseNo;
    for (int i = 0; i < kLevels; ++i) {
        auto picture = Sprite::create(engine(), levelPicture(caseNo, i + 1));
        picture->setScale(scaleFactorX, scaleFactorY);
        // The picture gets no position yet; the slides further down place it. The lock and stars
        // are its children, so they travel and scale with it.
        levelPictures[i] = addChild(std::move(picture), 0, indexed("levelPictures", i));

        // The lock and the stars sit in the picture's own, unscaled coordinates.
        auto lock = Sprite::create(engine(), files::kLock);
        lock->setPosition(42, 208);
        // Each level starts closed, and openLevel below changes only those the progress allows.
        lock->setOpacity(kLockClosed);
        levelLocks[i] = levelPictures[i]->addChild(std::move(lock), 0, indexed("levelLocks", i));
        auto stars = Sprite::create(engine());
        stars->setPosition(263, 29);
        levelStars[i] = levelPictures[i]->addChild(std::move(stars), 0, indexed("levelStars", i));
    }

    // subLevel counts the level completions of the case: 1 opens level 1, 2 levels 1 and 2, and
    // any other value all three.
    const int opened = state().subLevel(caseNo);
    // A stored 2 opens levels 1 and 2; 0, 3 or 8 falls outside the test and opens all three. The
    // result stays within 1 to kLevels, so openLevel cannot index past the locks.
    const int openCount = opened >= 1 && opened < kLevels ? opened : kLevels;
    for (int level = 1; level <= openCount; ++level)
        openLevel(level);

    // Stars only for the levels below the case's progress value (compared, not subtracted from,
    // so that no stored value can overflow).
    const int progress = state().CURRENT_LEVEL(caseNo);
    // A progress of 3 shows stars for levels 1 and 2, 1 or less shows none, and 4 or more shows
    // all three.
    for (int level = 1; level <= kLevels && level < progress; ++level) {
        std::string star = starPicture(GameState::storedStars(store, caseNo, level));
        if (!star.empty()) levelStars[level - 1]->setPicture(star);
    }

    struct Slide {
        Vec2 start, place;
    };
    const Slide slides[] = {
        {{-100, 481}, {300, 481}}, {{1200, 481}, {746, 481}}, {{-100, 196}, {531, 196}}};
    static_assert(std::size(slides) == kLevels, "one place on the screen for every level");
    for (int i = 0; i < kLevels; ++i) {
        levelPictures[i]->setPosition(slides[i].start.x * scaleFactorX,
                                      slides[i].start.y * scaleFactorY);
        // Each picture starts beyond the side it enters from and overshoots its place slightly
        // before settling; level 2 goes from design x 1200 to 746 in 1 s.
        levelPictures[i]->runAction(easeBackOut(moveTo(
            1.0f, Vec2(slides[i].place.x * scaleFactorX, slides[i].place.y * scaleFactorY))));
    }

    conventions::listenForTouches(this, true, [this](Touch& t) { onTouchBegan(t); });
    conventions::listenForKeys(this, [this](KeyCode k) { onKeyReleased(k); });
    return true;
}

// Takes a level number from 1 to kLevels, not an array index. The opacity is the state that
// counts, and the open padlock picture only shows it.
void LevelScreen::openLevel(int level) {
    engine::Sprite* lock = levelLocks[level - 1];
    lock->setOpacity(kLockOpen);
    lock->setPicture(files::kOpenLock);
}

// Every test is made for every touch; a closed level does not even sound.
void LevelScreen::onTouchBegan(engine::Touch& touch) {
    using namespace engine;
    const Vec2 location = touch.location;

    if (moreButton->boundingBox().containsPoint(location)) conventions::moreAction(game());

    for (int i = 0; i < kLevels; ++i) {
        // The box is read at the moment of the touch, so a picture can be tapped while it is still
        // sliding in.
        if (!levelPictures[i]->boundingBox().containsPoint(location)) continue;
        if (levelLocks[i]->opacity() != kLockOpen) continue;
        conventions::tapSound(game());
        // Grows by a tenth and returns to the normal scale, 0.4 s in all, well within the 1 s fade
        // of kToLoading.
        levelPictures[i]->runAction(
            sequence(scaleTo(0.2f, scaleFactorX * 1.1f, scaleFactorY * 1.1f),
                     scaleTo(0.2f, scaleFactorX, scaleFactorY)));
        // The chosen level is stored before go is called, so the state already names it whenever
        // the next screen is built.
        state().isLevelNo = i + 1;
        state().IS_playarea = 1;
        HostBridge::openURL(engine(), HostBridge::kAdUnitId);
        game().go(kToLoading);
    }

    if (homeButton->boundingBox().containsPoint(location)) {
        conventions::tapSound(game());
        homeButton->runAction(sequence(scaleTo(0.2f, scaleFactorX * 1.6f, scaleFactorY * 1.6f),
                                       scaleTo(0.2f, scaleFactorX * 1.5f, scaleFactorY * 1.5f)));
        game().go(kToCaseMap);
    }
}

void LevelScreen::onKeyReleased(engine::KeyCode key) {
    if (key == engine::KeyCode::Back) game().go(kBackToCaseMap);
}
