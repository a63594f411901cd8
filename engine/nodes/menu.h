#pragma once
// Buttons. A menu takes a touch that begins on one of its enabled, visible
// items, shows the item pressed while the touch stays on it, and activates
// the item when the touch is released on it.
#include <functional>
#include <string>

#include "engine/nodes/event_dispatcher.h"
#include "engine/nodes/sprite.h"

namespace mz {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem* sender)>;
    MenuItem();
    const char* className() const override { return "MenuItem"; }

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the call-back (if enabled).
    virtual void activate();
    // The touchable area in the parent's space.
    Rect rect() const { return getBoundingBox(); }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button drawn with one picture normally and another while pressed.
class MenuItemImage : public MenuItem {
public:
    static std::unique_ptr<MenuItemImage> create(const std::string& normal, const std::string& pressed,
                                                 Callback cb = {});
    const char* className() const override { return "MenuItemImage"; }

    // Picture replacement; the item keeps its place and takes the new size.
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    void setDisabledImage(const std::string& file);
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return pressed_; }

    void setEnabled(bool e) override;
    void selected() override;
    void unselected() override;

private:
    void refresh();
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
};

class Menu : public Node {
public:
    Menu();
    ~Menu() override;
    static std::unique_ptr<Menu> create() { return std::make_unique<Menu>(); }
    template <class... Items>
    static std::unique_ptr<Menu> createWithItems(std::unique_ptr<Items>... items) {
        auto m = create();
        (m->addChild(std::move(items)), ...);
        return m;
    }
    const char* className() const override { return "Menu"; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    // Registers the menu's touch listener again, for a scene that removed
    // every listener and then takes that back.
    void listenAgain();

private:
    MenuItem* itemAt(Vec2 world) const;
    bool onTouchBegan(Touch* t);
    void onTouchMoved(Touch* t);
    void onTouchEnded(Touch* t);
    void onTouchCancelled(Touch* t);

    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
    bool listening_ = false;
};

} // namespace mz
