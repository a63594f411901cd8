/*
 * Turns touches into button presses and shows a button's state by switching between child sprites.
 * A menu registers one swallowing touch listener as it enters; a began finds the item under the
 * finger, moves shift the pressed look, and the end may run the item's call-back. selected_
 * carries the pressed item between these handlers and is null while the finger is off the items.
 */
#include "engine/nodes/menu.h"

#include "engine/nodes/stage.h"

namespace mz {

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // Copy: the call-back may replace itself or remove this item.
        Callback cb = callback_;
        cb(this);
    }
}

std::unique_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                                     Callback cb) {
    auto item = std::make_unique<MenuItemImage>();
    item->setCallback(std::move(cb));
    item->setNormalImage(normal);
    // Without a pressed picture the normal file serves for both, so the item looks the same while
    // held.
    item->setSelectedImage(pressed.empty() ? normal : pressed);
    return item;
}

namespace {
// Reuses an existing sprite, so pointers from the getters stay valid. A new one is anchored at
// (0,0) to line its corner up with the item's origin; the item owns it and the caller keeps a
// plain pointer.
Sprite* replaceImage(Node* owner, Sprite* old, const std::string& file, const char* name) {
    if (old) {
        old->setTexture(file);
        return old;
    }
    auto s = Sprite::create(file);
    s->setAnchorPoint({0, 0});
    s->setName(name);
    return owner->addChild(std::move(s));
}
} // namespace

void MenuItemImage::setNormalImage(const std::string& file) {
    normal_ = replaceImage(this, normal_, file, "normal");
    // The normal picture alone sets the item's size, and with it the touchable area.
    setContentSize(normal_->getContentSize());
    refresh();
}

void MenuItemImage::setSelectedImage(const std::string& file) {
    pressed_ = replaceImage(this, pressed_, file, "pressed");
    refresh();
}

void MenuItemImage::setDisabledImage(const std::string& file) {
    disabled_ = replaceImage(this, disabled_, file, "disabled");
    refresh();
}

void MenuItemImage::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    refresh();
}
void MenuItemImage::selected() {
    MenuItem::selected();
    refresh();
}
void MenuItemImage::unselected() {
    MenuItem::unselected();
    refresh();
}

void MenuItemImage::refresh() {
    Sprite* show = normal_;
    // A disabled item that has no disabled picture falls through to the pressed or normal one.
    if (!isEnabled() && disabled_) show = disabled_;
    else if (isSelected() && pressed_) show = pressed_;
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) s->setVisible(s == show);
}

Menu::Menu() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Stage::instance().winSize());
}

Menu::~Menu() = default;

void Menu::onEnter() {
    Node::onEnter();
    // Keeps a later enter from adding a second listener for the same menu.
    if (listening_) return;
    listenAgain();
}

void Menu::listenAgain() {
    listening_ = true;
    selected_ = nullptr;
    auto l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    l->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    l->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    l->onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
    Stage::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(l), this);
}

// Walks from the child drawn last to the first, so the upper of two overlapping items wins.
// Testing in the item's own space makes rotation and scale count: for a 100x40 item centred at
// (200,100) in a menu at the origin, a touch at (170,110) becomes (20,30), a hit.
MenuItem* Menu::itemAt(Vec2 world) const {
    auto children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect{0, 0, s.width, s.height}.containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* t) {
    // While an item is held, another finger's began is turned down and passes on to later
    // listeners.
    if (!enabled_ || !isVisibleInTree() || selected_) return false;
    selected_ = itemAt(t->getLocation());
    if (!selected_) return false;
    selected_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* t) {
    MenuItem* now = itemAt(t->getLocation());
    if (now == selected_) return;
    if (selected_) selected_->unselected();
    // Null when the finger slid off; the touch stays claimed, so sliding back presses an item
    // again.
    selected_ = now;
    if (selected_) selected_->selected();
}

void Menu::onTouchEnded(Touch* t) {
    MenuItem* item = selected_;
    // Cleared before the call-back runs, because that may remove this menu; no member is used
    // after activate.
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    // Released on the pressed item (still enabled and visible): activate.
    if (itemAt(t->getLocation()) == item) item->activate();
}

void Menu::onTouchCancelled(Touch*) {
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

} // namespace mz
