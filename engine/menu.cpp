// Menus of picture buttons.
#include "engine/menu.h"

#include "engine/engine.h"

namespace engine {

// Turns touches into button presses. The menu's one touch listener finds a button under a new
// touch, remembers the pair in tracked_ and trackedTouch_, and shows the button selected while the
// touch is over it. On release both fields are reset and the button's callback runs if the touch
// is still over that button.
MenuButton::MenuButton(Engine& engine, const std::string& normal, const std::string& selected,
                       Callback callback)
    : Node(engine), selected_(selected), callback_(std::move(callback)) {
    setNormalPicture(normal);
}

std::unique_ptr<MenuButton> MenuButton::create(Engine& engine, const std::string& normal,
                                               const std::string& selected, Callback callback) {
    return std::make_unique<MenuButton>(engine, normal, selected, std::move(callback));
}

void MenuButton::setNormalPicture(const std::string& picture) {
    setDrawn(normal_, picture);
    if (picture.empty())
        setContentSize({});
    else
        setContentSize(engine().assets().pictureSize(picture));
}

void MenuButton::setSelectedPicture(const std::string& picture) {
    setDrawn(selected_, picture);
    if (!picture.empty()) engine().assets().pictureSize(picture);
}

void MenuButton::activate() {
    if (!enabled_ || !callback_) return;
    // A copy: the callback may replace itself.
    Callback cb = callback_;
    cb(this);
}

Menu::Menu(Engine& engine) : Node(engine) {
    setAnchorPoint({0, 0});
    setContentSize({0, 0});
    TouchListener l;
    l.swallow = true;
    l.onBegan = [this](Touch& t) {
        // A touch that ended unseen (input was blocked) no longer holds the menu; a new touch
        // with its id means it is over too.
        if (tracked_ && (t.id == trackedTouch_ ||
                         !this->engine().input().activeTouches().count(trackedTouch_))) {
            tracked_->unselect();
            tracked_ = nullptr;
            trackedTouch_ = -1;
        }
        // A button still tracked here is held by another finger that is down, so a second touch is
        // refused and only one button is pressed at a time.
        if (!enabled_ || !isVisibleInTree() || tracked_) return false;
        MenuButton* b = buttonAt(t.location);
        if (!b) return false;
        b->select();
        tracked_ = b;
        trackedTouch_ = t.id;
        return true;
    };
    l.onMoved = [this](Touch& t) {
        if (!tracked_ || t.id != trackedTouch_) return;
        // Sliding off only drops the selected look: the button stays tracked, so sliding back
        // selects it again.
        if (buttonAt(t.location) == tracked_)
            tracked_->select();
        else
            tracked_->unselect();
    };
    l.onEnded = [this](Touch& t) {
        if (!tracked_ || t.id != trackedTouch_) return;
        MenuButton* b = tracked_;
        // Tracking is reset before activate, because the callback may run any code and must find
        // the menu ready for a new touch.
        tracked_ = nullptr;
        trackedTouch_ = -1;
        b->unselect();
        // buttonAt skips disabled and hidden buttons, so one disabled during the hold does not
        // fire.
        if (enabled_ && buttonAt(t.location) == b) b->activate();
    };
    l.onCancelled = [this](Touch& t) {
        if (!tracked_ || t.id != trackedTouch_) return;
        tracked_->unselect();
        tracked_ = nullptr;
        trackedTouch_ = -1;
    };
    engine.input().addTouchListener(this, std::move(l));
}

std::unique_ptr<Menu> Menu::create(Engine& engine) {
    return std::make_unique<Menu>(engine);
}

std::unique_ptr<Menu> Menu::create(Engine& engine, std::unique_ptr<MenuButton> button) {
    auto menu = std::make_unique<Menu>(engine);
    if (button) menu->addChild(std::move(button));
    return menu;
}

MenuButton* Menu::buttonAt(Vec2 world) const {
    // A button's boundingBox is in its parent's space, which is the menu's. With an unscaled menu
    // at (100, 50) under an untransformed parent, a touch at (130, 60) is tested as (30, 10).
    Vec2 local = convertToNodeSpace(world);
    const auto& kids = children();
    // Walks from the last drawn child back, so the topmost of two overlapping buttons wins.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if ((*it)->type() != NodeType::MenuButton) continue;
        auto* b = static_cast<MenuButton*>(*it);
        if (b->isEnabled() && b->isVisible() && b->boundingBox().containsPoint(local)) return b;
    }
    return nullptr;
}

}  // namespace engine
