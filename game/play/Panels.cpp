/*
 * Builds the buttons over the level and the pause panel, and handles their taps. The handlers
 * either leave the screen through the game's go() or change something in place, as pause, resume
 * and sound do. Pausing switches the button menus off, pauses the play area and puts up the panel;
 * resuming undoes the first two and moves the panel away. The play area owns the nodes, and the
 * pointers kept here let later calls reach them.
 */
#include "game/play/Panels.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/Buttons.h"
#include "game/app/Sound.h"
#include "game/play/PlayArea.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Menu;
using engine::MenuButton;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace play {

namespace {

// Where the pause panel is parked when play resumes.
constexpr Vec2 kParked{11512, 11384};

}  // namespace

void Panels::addMoreButton() {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    // A plain sprite, not a menu button: touchBegan tests it for hits itself, and setHudEnabled
    // does not switch it off.
    moreButton = area_.addChild(Sprite::create(area_.engine(), asset_names::buttons::kMore), 10,
                                "moreButton");
    moreButton->setScale(conventions::moreButtonScale(sx, sy));
    moreButton->setPosition(area_.at({59, 720}));
    moreButton->runAction(conventions::moreWobble(sx, sy));
}

void Panels::addHudButtons() {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    pauseMenu = addHudButton(
        files::kPause, [this] { call_Pause_btn_Click(); }, {838, 741}, sx, sy, "pause",
        &pauseButton);
    // The switch shows what MUSIC holds, so the picture and the sound always agree.
    soundMenu = addHudButton(
        conventions::soundPicture(area_.state()), [this] { call_Sound_On_Off(); }, {914, 741}, sx,
        sy, "sound", &soundButton);
    homeMenu = addHudButton(
        asset_names::buttons::kHome, [this] { call_Home_Click(); }, {988, 741}, sx, sy, "home",
        &homeButton);
    // x -3331 places this button far beyond the left edge, out of sight.
    backMenu = addHudButton(
        files::kBack, [this] { call_GoNext_Click(); }, {-3331, 735}, sx, sy, "back", &backButton);
}

void Panels::addMapButton() {
    const float uniform = (area_.scaleFactorX + area_.scaleFactorY) * 0.5f;
    mapMenu = addHudButton(
        files::kMap, [this] { call_Map_Click(); }, {958, 60}, uniform, uniform, "map", &mapButton);
}

// Builds a button inside a menu of its own: the scale goes on the button, the position on the
// menu. The name is a stem, so "pause" gives nodes called "pauseButton" and "pauseMenu". *button
// is set before the item is moved into the menu, because the move leaves item empty; after that
// the menu owns the button and the pointer only refers to it.
Menu* Panels::addHudButton(const std::string& picture, std::function<void()> callback, Vec2 at,
                           float sx, float sy, const std::string& name, MenuButton** button) {
    auto item = MenuButton::create(area_.engine(), picture, picture,
                                   [callback = std::move(callback)](MenuButton*) { callback(); });
    item->setScale(sx, sy);
    item->setName(name + "Button");
    *button = item.get();
    Menu* menu = area_.addChild(Menu::create(area_.engine(), std::move(item)), 15, name + "Menu");
    menu->setPosition(area_.at(at));
    return menu;
}

void Panels::touchBegan(Vec2 p) {
    if (PlayArea::hits(moreButton, p)) conventions::moreAction(area_.game());
}

void Panels::call_Pause_btn_Click() {
    conventions::tapSound(area_.game());
    pressFeedback(pauseButton);
    // Switched off before the panel is built, so that a second tap on pause cannot put up another
    // panel over the first.
    setHudEnabled(false);
    area_.pauseUnderPanel();
    addPanel();

    pauseTitle = panelBackground->addChild(Sprite::create(area_.engine(), files::kPauseText), 0,
                                           "pauseTitle");
    // In the panel's own coordinates: the title is the panel's child, so it scales and appears
    // with it. The three buttons below are children of the play area, so they take design
    // coordinates and each pops in by itself.
    pauseTitle->setPosition(228, 325);

    pauseLevelMenu = addPanelButton(
        files::kLevels, [this] { Pause_Home_Click(); }, {512, 440}, "pauseLevel",
        &pauseLevelButton);
    pauseReplayMenu = addPanelButton(
        files::kReplay, [this] { Pause_Restert_Click(); }, {512, 360}, "pauseReplay",
        &pauseReplayButton);
    pauseResumeMenu = addPanelButton(
        files::kResume, [this] { Pause_Resume_Click(); }, {512, 280}, "pauseResume",
        &pauseResumeButton);
}

// Undoes the pause in place. The panel's nodes are moved far off the screen rather than removed,
// so the resume button still exists while its own callback is running. The next pause builds new
// nodes and points the members at those.
void Panels::Pause_Resume_Click() {
    conventions::tapSound(area_.game());
    pressFeedback(pauseResumeButton);
    area_.resume();
    setHudEnabled(true);

    // The parking point is the middle of the design screen, 512 by 384, shifted by 11000 on both
    // axes.
    const Vec2 parked = area_.at(kParked);
    for (Node* node : {static_cast<Node*>(overlay), static_cast<Node*>(panelBackground),
                       static_cast<Node*>(pauseTitle), static_cast<Node*>(pauseResumeMenu),
                       static_cast<Node*>(pauseReplayMenu), static_cast<Node*>(pauseLevelMenu)})
        if (node) node->setPosition(parked);
}

void Panels::Pause_Restert_Click() {
    conventions::tapSound(area_.game());
    area_.game().go(PlayArea::kReplay);
}

void Panels::Pause_Home_Click() {
    conventions::tapSound(area_.game());
    area_.game().go(PlayArea::kToLevelSelection);
}

void Panels::call_Sound_On_Off() {
    conventions::tapSound(area_.game());
    pressFeedback(soundButton);
    const std::string picture = conventions::flipSound(area_.game());
    // An empty name leaves the button with the picture it has.
    if (picture.empty()) return;
    // Normal and selected use the same picture, so both must change or a press would show the old
    // state.
    soundButton->setNormalPicture(picture);
    soundButton->setSelectedPicture(picture);
}

// Brings the switch in line with the game state when the setting may have changed elsewhere. It
// does nothing before addHudButtons has made the button, and it sets a picture only where it
// differs, so repeated calls cost little.
void Panels::showSoundState() {
    if (!soundButton) return;
    const std::string picture = conventions::soundPicture(area_.state());
    if (soundButton->normalPicture() != picture) soundButton->setNormalPicture(picture);
    if (soundButton->selectedPicture() != picture) soundButton->setSelectedPicture(picture);
}

void Panels::call_Home_Click() {
    conventions::tapSound(area_.game());
    area_.game().go(PlayArea::kToMainMenu);
}

void Panels::call_Map_Click() {
    conventions::tapSound(area_.game());
    area_.game().go(PlayArea::kToCaseMap);
}

void Panels::call_GoNext_Click() {
    conventions::tapSound(area_.game());
    area_.game().go(PlayArea::kToLevelSelection);
}

// Menus not built yet are null and skipped. The hint's menu belongs to Hint but must go on and off
// with the others.
void Panels::setHudEnabled(bool enabled) {
    for (Menu* menu : {pauseMenu, area_.hint.hintMenu, soundMenu, backMenu, homeMenu, mapMenu})
        if (menu) menu->setEnabled(enabled);
}

// Hides the node, then shows it and scales it to the screen's factors in 0.2 s. The starting size
// is whatever the caller set before: the panel and its buttons start at twice the factors, so with
// a factor of 1.5 they shrink from 3 to 1.5.
void Panels::popIn(Node* node) {
    node->setVisible(false);
    node->runAction(engine::sequence(
        engine::show(), engine::scaleTo(0.2f, area_.scaleFactorX, area_.scaleFactorY)));
}

void Panels::addPanel() {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    // Layer 20 for the dimmer and the panel, against 10 and 15 for the level's panels and buttons.
    overlay = area_.addChild(Sprite::create(area_.engine(), asset_names::messages::kDimmer), 20,
                             "overlay");
    overlay->setScale(sx, sy);
    overlay->setPosition(512 * sx, 384 * sy);

    panelBackground = area_.addChild(Sprite::create(area_.engine(), asset_names::messages::kPanel),
                                     20, "panelBackground");
    panelBackground->setScale(2 * sx, 2 * sy);
    panelBackground->setPosition(512 * sx, 384 * sy);
    popIn(panelBackground);
}

// Like addHudButton, but on the pause panel's layer and at double scale, which popIn then brings
// down.
Menu* Panels::addPanelButton(const std::string& picture, std::function<void()> callback, Vec2 at,
                             const std::string& name, MenuButton** button) {
    auto item = MenuButton::create(area_.engine(), picture, picture,
                                   [callback = std::move(callback)](MenuButton*) { callback(); });
    item->setScale(2 * area_.scaleFactorX, 2 * area_.scaleFactorY);
    item->setName(name + "Button");
    *button = item.get();
    Menu* menu = area_.addChild(Menu::create(area_.engine(), std::move(item)), 20, name + "Menu");
    menu->setPosition(area_.at(at));
    // The button is animated, not its menu, because the double scale was set on the button.
    popIn(*button);
    return menu;
}

// Runs the press animation with the play area's factors, the scale at which the pause, sound and
// resume buttons rest.
void Panels::pressFeedback(Node* button) {
    if (!button) return;
    button->runAction(
        conventions::pressFeedback(area_.scaleFactorX, area_.scaleFactorY, 1.1f, 0.2f, 0.2f, 0));
}

}  // namespace play
