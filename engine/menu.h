// Menus of picture buttons. A menu claims a touch that begins on one of its enabled buttons and
// fires the button's callback when the touch ends over it.
#pragma once

#include <functional>

#include "engine/node.h"

namespace engine {

class MenuButton : public Node {
  public:
    using Callback = std::function<void(MenuButton* sender)>;
    MenuButton(Engine& engine, const std::string& normal, const std::string& selected,
               Callback callback);
    static std::unique_ptr<MenuButton> create(Engine& engine, const std::string& normal,
                                              const std::string& selected, Callback callback);

    NodeType type() const override { return NodeType::MenuButton; }
    std::string kind() const override { return "MenuButton"; }
    std::string pictureName() const override { return selected_on_ ? selected_ : normal_; }

    // Replacing the normal picture also sets the content size from it.
    void setNormalPicture(const std::string& picture);
    void setSelectedPicture(const std::string& picture);
    const std::string& normalPicture() const { return normal_; }
    const std::string& selectedPicture() const { return selected_; }
    void setCallback(Callback c) { callback_ = std::move(c); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isSelected() const { return selected_on_; }
    void select() { setDrawn(selected_on_, true); }
    void unselect() { setDrawn(selected_on_, false); }
    // Runs the callback (as a release over the button does).
    void activate();

  private:
    std::string normal_, selected_;
    Callback callback_;
    bool enabled_ = true;
    bool selected_on_ = false;
};

// A menu's origin is its position: buttons are placed relative to it.
class Menu : public Node {
  public:
    explicit Menu(Engine& engine);
    static std::unique_ptr<Menu> create(Engine& engine);
    // A menu holding one button at its origin.
    static std::unique_ptr<Menu> create(Engine& engine, std::unique_ptr<MenuButton> button);

    NodeType type() const override { return NodeType::Menu; }
    std::string kind() const override { return "Menu"; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

  private:
    MenuButton* buttonAt(Vec2 world) const;
    bool enabled_ = true;
    MenuButton* tracked_ = nullptr;
    int trackedTouch_ = -1;
};

}  // namespace engine
