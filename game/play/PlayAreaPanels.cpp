// The level screen's pause panel, its HUD buttons and the panel pieces the other panels share.
#include "game/play/PlayArea.h"

#include "engine/actions.h"
#include "game/app/Buttons.h"
#include "game/app/Sound.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Menu;
using engine::MenuButton;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// Where the pause panel is parked when play resumes.
constexpr Vec2 kParked{11512, 11384};

}  // namespace

// Switches the HUD off and pauses the layer before the panel goes up. Each call builds new nodes
// and overwrites the panel fields, so Pause_Resume_Click acts on the latest set.
void PlayArea::call_Pause_btn_Click() {
    conventions::tapSound(game());
    pressFeedback(pauseButton);
    setHudEnabled(false);
    pause();
    addPanel();

    // addPanel must have run by now, since the title is added to the panelBackground it creates.
    pauseTitle =
        panelBackground->addChild(Sprite::create(engine(), files::kPauseText), 0, "pauseTitle");
    pauseTitle->setPosition(228, 325);

    pauseLevelMenu = addPanelButton(files::kLevels, &PlayArea::Pause_Home_Click, {512, 440},
                                    "pauseLevel", &pauseLevelButton);
    pauseReplayMenu = addPanelButton(files::kReplay, &PlayArea::Pause_Restert_Click, {512, 360},
                                     "pauseReplay", &pauseReplayButton);
    pauseResumeMenu = addPanelButton(files::kResume, &PlayArea::Pause_Resume_Click, {512, 280},
                                     "pauseResume", &pauseResumeButton);
}

// Undoes the pause and the HUD lock, then moves the panel's pieces off the screen. They are
// parked, not removed, so the button whose callback is running still exists while its press
// feedback plays.
void PlayArea::Pause_Resume_Click() {
    conventions::tapSound(game());
    pressFeedback(pauseResumeButton);
    resume();
    setHudEnabled(true);

    // The parking point lies 11000 design units from the screen centre {512, 384} on both axes,
    // far outside the view.
    const Vec2 parked(kParked.x * scaleFactorX, kParked.y * scaleFactorY);
    // The casts give the list a single element type, which a braced list in a range-for needs;
    // sprites and menus would not deduce to one.
    for (Node* node : {static_cast<Node*>(overlay), static_cast<Node*>(panelBackground),
                       static_cast<Node*>(pauseTitle), static_cast<Node*>(pauseResumeMenu),
                       static_cast<Node*>(pauseReplayMenu), static_cast<Node*>(pauseLevelMenu)})
        if (node) node->setPosition(parked);
}

void PlayArea::Pause_Restert_Click() {
    conventions::tapSound(game());
    game().go(kReplay);
}

// Leads to the level selection, unlike the HUD's call_Home_Click, which goes to the main menu.
void PlayArea::Pause_Home_Click() {
    conventions::tapSound(game());
    game().go(kToLevelSelection);
}

void PlayArea::call_Sound_On_Off() {
    conventions::tapSound(game());
    pressFeedback(soundButton);
    // The tap sound is requested before this flip, while the old setting still holds.
    const std::string picture = conventions::flipSound(game());
    // With no picture returned, the button keeps the one it has.
    if (picture.empty()) return;
    soundButton->setNormalPicture(picture);
    soundButton->setSelectedPicture(picture);
}

void PlayArea::onEnter() {
    engine::Layer::onEnter();
    showSoundState();
}

// Does nothing until the sound button is built. The normal and selected pictures are compared
// separately, and one is replaced only if it differs from the current setting's picture.
void PlayArea::showSoundState() {
    if (!soundButton) return;
    const std::string picture = conventions::soundPicture(state());
    if (soundButton->normalPicture() != picture) soundButton->setNormalPicture(picture);
    if (soundButton->selectedPicture() != picture) soundButton->setSelectedPicture(picture);
}

void PlayArea::call_Home_Click() {
    conventions::tapSound(game());
    game().go(kToMainMenu);
}

void PlayArea::call_Map_Click() {
    conventions::tapSound(game());
    game().go(kToCaseMap);
}

void PlayArea::call_GoNext_Click() {
    conventions::tapSound(game());
    game().go(kToLevelSelection);
}

// ---------------------------------------------------------------------------------------------
// Panels

void PlayArea::setHudEnabled(bool enabled) {
    // A menu not built yet is skipped. A new HUD menu has to join this list, or it stays pressable
    // under an open panel. The panels' own menus are left out so that they keep working.
    for (Menu* menu : {pauseMenu, hintMenu, soundMenu, backMenu, homeMenu, mapMenu})
        if (menu) menu->setEnabled(enabled);
}

// Hides the node until its action runs, then scales it to the plain factors in 0.2 s. The caller
// sets the starting size first: the panel and its buttons start at double size and shrink into
// place.
void PlayArea::popIn(Node* node) {
    node->setVisible(false);
    node->runAction(
        engine::sequence(engine::show(), engine::scaleTo(0.2f, scaleFactorX, scaleFactorY)));
}

// The dimmer is added before the panel, both at order 20, so the panel lies over it. Only the
// panel pops in. Callers add their title and buttons afterwards.
void PlayArea::addPanel() {
    const float sx = scaleFactorX, sy = scaleFactorY;
    overlay = addChild(Sprite::create(engine(), asset_names::messages::kDimmer), 20, "overlay");
    overlay->setScale(sx, sy);
    overlay->setPosition(512 * sx, 384 * sy);

    panelBackground =
        addChild(Sprite::create(engine(), asset_names::messages::kPanel), 20, "panelBackground");
    panelBackground->setScale(2 * sx, 2 * sy);
    panelBackground->setPosition(512 * sx, 384 * sy);
    popIn(panelBackground);
}

// Builds one button alone in its menu. The name "pauseReplay" yields "pauseReplayButton" and
// "pauseReplayMenu". The menu carries the position and the button the scale, so popIn resizes the
// button without moving it.
Menu* PlayArea::addPanelButton(const std::string& picture, void (PlayArea::*callback)(), Vec2 at,
                               const std::string& name, MenuButton** button) {
    // Normal and selected use the same picture, so a press shows only through pressFeedback.
    auto item = MenuButton::create(engine(), picture, picture,
                                   [this, callback](MenuButton*) { (this->*callback)(); });
    item->setScale(2 * scaleFactorX, 2 * scaleFactorY);
    item->setName(name + "Button");
    *button = item.get();
    // The button is moved into the menu here, so the caller's raw pointer had to be taken
    // beforehand; it does not own the button.
    Menu* menu = addChild(Menu::create(engine(), std::move(item)), 20, name + "Menu");
    menu->setPosition(at.x * scaleFactorX, at.y * scaleFactorY);
    popIn(*button);
    return menu;
}

// A null button is ignored, so a handler may call this before its button exists.
void PlayArea::pressFeedback(Node* button) {
    if (!button) return;
    button->runAction(conventions::pressFeedback(scaleFactorX, scaleFactorY, 1.1f, 0.2f, 0.2f, 0));
}
