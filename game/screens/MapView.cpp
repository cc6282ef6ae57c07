#include "game/screens/MapView.h"

#include <utility>
#include <vector>

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/panzoom/PanZoomLayer.h"
#include "game/tables/AssetNames.h"
#include "game/tables/MapPlaces.h"
#include "game/tables/ScreenAssets.h"

namespace {

using map_places::kCasePlaces;
using map_places::kHomePlace;
static_assert(kCasePlaces.size() == GameState::kCases, "a place on the map for every case");

constexpr const char* kOpenMarker = asset_names::case_map::kLocation1;
constexpr const char* kSolvedMarker = asset_names::case_map::kLocation2;

void showPicture(engine::MenuButton* button, const std::string& picture) {
    button->setNormalPicture(picture);
    button->setSelectedPicture(picture);
}

}  // namespace

std::unique_ptr<engine::Screen> MapView::createScene(Game& game) {
    return conventions::sceneOf<MapView>(game);
}

MapView::~MapView() {
    if (panZoom_ && state().pzLayer == panZoom_) state().pzLayer = nullptr;
}

std::string MapView::mapPictureFor(engine::Size visible) {
    for (const auto& picture : asset_names::kMapPictures)
        if (visible.width == static_cast<float>(picture.width) &&
            visible.height == static_cast<float>(picture.height))
            return picture.file;
    return asset_names::kMapPicture;
}

bool MapView::init() {
    // The next message is a briefing; progress comes fresh from the store.
    state().Start_Msg = 1;
    state().End_Msg = 0;
    state().loadCaseMapProgress(engine().settings());

    // The screen's size and its scale from the design size.
    auto factors = conventions::scaleFactors(engine());
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    // Every touch is accepted and passed on, so the pan-zoom layer still sees it.
    conventions::listenForTouches(this, false, [](engine::Touch&) {});

    // The map picture, centred on the pan-zoom layer's origin, at its own size.
    auto picture = engine::Sprite::create(engine(), mapPictureFor(visibleSize));
    mapPicture = picture.get();
    mapPicture->setName("mapPicture");
    mapSize = mapPicture->contentSize();
    mapPicture->setAnchorPoint(engine::Vec2(0, 0));
    mapPicture->setPosition(engine::Vec2(mapSize.width * -0.5f, mapSize.height * -0.5f));

    // The pan-zoom layer that holds the map, panning no further than the map's edges.
    auto panZoom = PanZoomLayer::create(engine());
    if (!panZoom) return false;
    PanZoomLayer* pz = addChild(std::move(panZoom), 0, "pzLayer");
    panZoom_ = pz;
    state().pzLayer = pz;
    pz->SetPanBoundsRect(
        engine::Rect(-mapSize.width / 2, -mapSize.height / 2, mapSize.width, mapSize.height));
    pz->addChild(std::move(picture), 0, "mapPicture");

    // The home button and a marker for every case, scaled with the screen.
    std::vector<std::unique_ptr<engine::MenuButton>> buttons;
    buttons.push_back(engine::MenuButton::create(
        engine(), asset_names::buttons::kHome, asset_names::buttons::kHome,
        [this](engine::MenuButton*) { call_Home_Click(); }));
    homeButton = buttons.back().get();
    homeButton->setName("homeButton");
    homeButton->setScale(scaleFactorX, scaleFactorY);
    homeButton->setPosition(kHomePlace.x * scaleFactorX, kHomePlace.y * scaleFactorY);
    for (int n = 1; n <= GameState::kCases; ++n) {
        buttons.push_back(
            engine::MenuButton::create(engine(), kOpenMarker, kOpenMarker,
                                       [this](engine::MenuButton* sender) { menuAction(sender); }));
        engine::MenuButton* button = buttons.back().get();
        caseButtons[n - 1] = button;
        button->setName(conventions::indexed("caseButtons", n - 1));
        button->setTag(n);
        button->setScale(scaleFactorX, scaleFactorY);
        const engine::Vec2& place = kCasePlaces[n - 1];
        button->setPosition(place.x * scaleFactorX, place.y * scaleFactorY);
    }

    // The case in progress pulses; once every case is closed the last marker shows solved.
    constexpr int kCases = GameState::kCases;
    if (state().actionNo >= 1 && state().actionNo <= kCases) {
        caseButtons[state().actionNo - 1]->runAction(engine::repeatForever(
            engine::sequence(engine::scaleTo(0.2f, scaleFactorX, scaleFactorY),
                             engine::scaleTo(0.2f, scaleFactorX, scaleFactorY * 1.2f))));
    } else if (state().actionNo == kCases + 1) {
        caseButtons[kCases - 1]->stopAllActions();
        showPicture(caseButtons[kCases - 1], kSolvedMarker);
    }

    // A case is solved once the next one is unlocked.
    for (int n = 1; n < kCases; ++n)
        if (state().Level(n + 1) == 1) showPicture(caseButtons[n - 1], kSolvedMarker);

    // The markers move and zoom with the map; the More button stays put.
    auto menu = engine::Menu::create(engine());
    caseMenu = menu.get();
    for (auto& button : buttons) {
        std::string name = button->name();
        caseMenu->addChild(std::move(button), 0, name);
    }
    caseMenu->setPosition(512, 384);
    pz->addChild(std::move(menu), 0, "caseMenu");

    auto more = engine::MenuButton::create(engine(), asset_names::buttons::kMore,
                                           asset_names::buttons::kMore,
                                           [this](engine::MenuButton*) { More_Action(); });
    moreButton = more.get();
    moreButton->setScale(conventions::moreButtonScale(scaleFactorX, scaleFactorY));
    auto moreHolder = engine::Menu::create(engine(), std::move(more));
    moreMenu = moreHolder.get();
    moreButton->setName("moreButton");
    moreMenu->setPosition(958 * scaleFactorX, 60 * scaleFactorY);
    addChild(std::move(moreHolder), 15, "moreMenu");
    moreButton->runAction(conventions::moreWobble(scaleFactorX, scaleFactorY));

    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    return true;
}

void MapView::menuAction(engine::MenuButton* sender) {
    if (!sender) return;
    const int n = sender->tag();
    tapSound();
    if (n < 1 || n > GameState::kCases || state().Level(n) != 1) return;

    state().isCaseNo = n;
    // Choosing the case in progress ends its pulse, except for the first case.
    if (n != 1) caseButtons[n - 1]->stopAllActions();

    if (n != 5) {
        if (auto briefing = game().caseMessageOverlay()) addChild(std::move(briefing), 100);
    } else {
        // The fifth case's briefing has a screen of its own.
        game().go(kToBriefingAlone);
    }
}

void MapView::call_Home_Click() {
    tapSound();
    state().IS_playarea = 0;
    game().go(kToLoading);
}

void MapView::More_Action() {
    conventions::moreAction(game());
}

void MapView::tapSound() {
    conventions::tapSound(game());
}

void MapView::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    game().go(kToMainMenu);
}
