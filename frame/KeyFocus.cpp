/*
 * Works out which nodes a player without a pointer may use at this moment, and in what order.
 * focusTargets looks for the loadAd layer directly under the running scene and then goes by
 * priority: the exit panel's buttons alone, else the overlay's alone, else the step rows followed
 * by the menu buttons. The result is a snapshot of raw pointers into the node tree, so it has to
 * be built again once steps, panels or scenes change. The two box functions at the end give a
 * node's place in design units.
 */
#include "frame/KeyFocus.h"

#include <algorithm>

#include "ads/exitMenu.h"
#include "ads/mainAd.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/scene.h"
#include "frame/SceneFrame.h"

using namespace mz;

namespace {

// The first entry for a node wins, so the order of the calls decides its kind: a node added as a
// Tap step stays Tap when the button pass meets it again. Null nodes are dropped here, which
// spares the callers that check.
void addUnique(std::vector<FocusTarget>& out, const FocusTarget& t) {
    if (!t.node) return;
    if (std::none_of(out.begin(), out.end(), [&](const FocusTarget& o) { return o.node == t.node; })) out.push_back(t);
}

// The buttons of the layer's own menus, in the tree's order. The panels are
// asked apart: their buttons are nodes, not menu items, and answer only
// while shown.
void collectButtons(const Node& node, std::vector<FocusTarget>& out) {
    if (dynamic_cast<const exitMenu*>(&node) || dynamic_cast<const mainAd*>(&node)) return;
    // A hidden node ends the walk for its whole subtree, so a visible item inside a hidden menu is
    // not offered.
    if (!node.isVisible()) return;
    if (auto* item = dynamic_cast<const MenuItem*>(&node)) {
        // An item whose parent is not a Menu is judged by its own enabled flag alone.
        const auto* menu = dynamic_cast<const Menu*>(item->getParent());
        if (item->isEnabled() && (!menu || menu->isEnabled()))
            addUnique(out, {const_cast<MenuItem*>(item), FocusTarget::Kind::Button});
        return;
    }
    for (const auto& child : node.getChildren()) collectButtons(*child, out);
}

// Looks at direct children only and takes the first match, so a layer nested deeper is not found.
template <class T>
T* findLayer(const Node& node) {
    for (const auto& child : node.getChildren())
        if (auto* t = dynamic_cast<T*>(child.get())) return t;
    return nullptr;
}

bool isNav(const FocusTarget& t, const SceneFrame* frame) {
    return frame && (t.node == frame->getBackItem() || t.node == frame->getNextItem());
}

} // namespace

// The pointer leads into `targets` and is good only while that vector is left unchanged.
const FocusTarget* FocusScene::find(const Node* node) const {
    for (const auto& t : targets)
        if (t.node == node) return &t;
    return nullptr;
}

bool FocusScene::hasStepTarget() const { return firstStepTarget() != nullptr; }

const FocusTarget* FocusScene::firstStepTarget() const {
    for (const auto& t : targets)
        if (t.kind != FocusTarget::Kind::Button) return &t;
    return nullptr;
}

FocusScene focusTargets(Scene* running) {
    FocusScene scene;
    if (!running) return scene;
    auto* layer = findLayer<loadAd>(*running);
    if (!layer) return scene;

    // Either layer may be absent; the steps below then pass over it.
    auto* exit = findLayer<exitMenu>(*layer);
    auto* overlay = findLayer<mainAd>(*layer);
    // The loading screen covers the kitchen it opens.
    if (Node* loading = layer->getLoadingScreen()) scene.panels.push_back(loading);
    if (exit && exit->panelPicture()) scene.panels.push_back(exit->panelPicture());
    if (overlay)
        for (Node* p : overlay->panelPictures()) scene.panels.push_back(p);

    // A shown panel takes the focus from the scene under it.
    if (exit) {
        std::vector<Node*> buttons = exit->focusButtons();
        // An exit layer that offers no buttons counts as not shown, and the search goes on to the
        // overlay.
        if (!buttons.empty()) {
            for (Node* b : buttons) addUnique(scene.targets, {b, FocusTarget::Kind::Button});
            scene.start = buttons.front();
            scene.panelShown = true;
            return scene;
        }
    }
    // Declared outside the test because the overlay may fill the list and still return false; its
    // buttons then join the scene's ordinary ones further down.
    std::vector<Node*> overlayButtons;
    if (overlay && overlay->focusButtons(overlayButtons)) {
        for (Node* b : overlayButtons) addUnique(scene.targets, {b, FocusTarget::Kind::Button});
        scene.start = overlayButtons.empty() ? nullptr : overlayButtons.front();
        scene.panelShown = true;
        return scene;
    }

    auto* frame = dynamic_cast<SceneFrame*>(layer);
    if (frame) {
        for (const StepRow& row : frame->stepTable().rows()) {
            if (!StepTable::enabled(row)) continue;
            if (const auto* drag = std::get_if<DragStep>(&row)) {
                // A row is a stir only when it has a stroke band of some width and does not
                // follow. With a band width of 0, or with `follows` set, the same row is offered
                // as a Drag to its drop point.
                const bool stirs = !drag->follows && drag->strokeBand.size.width > 0;
                addUnique(scene.targets, {drag->target, stirs ? FocusTarget::Kind::Stir : FocusTarget::Kind::Drag,
                                          drag->dropPoint, drag->strokeBand});
            } else {
                addUnique(scene.targets, {StepTable::target(row), FocusTarget::Kind::Tap});
            }
        }
    }
    // Gathered in a list of their own so that back and next can be moved to the end without
    // disturbing the step targets. The partition is stable, so [back, play, next, sound] becomes
    // [play, sound, back, next].
    std::vector<FocusTarget> buttons;
    collectButtons(*layer, buttons);
    for (Node* b : overlayButtons) addUnique(buttons, {b, FocusTarget::Kind::Button});
    // Back and next come last, after the scene's other buttons.
    std::stable_partition(buttons.begin(), buttons.end(), [frame](const FocusTarget& t) { return !isNav(t, frame); });
    for (const auto& b : buttons) addUnique(scene.targets, b);

    scene.start = layer->focusStart();
    // The go-on button counts only if it made its way into the targets, that is, while it can
    // really be used.
    if (Node* on = layer->goOnButton(); on && scene.find(on)) scene.goesOn = on;
    // Needs all four: a frame scene, at least one row, no enabled step and no go-on button. A
    // scene without rows is therefore never between steps.
    scene.betweenSteps = frame && !frame->stepTable().rows().empty() && !scene.hasStepTarget() && !scene.goesOn;
    return scene;
}

// Measures the node along its own axes and lays that size flat around its centre. A 100 by 50 node
// at scale 2, turned a quarter, gives 200 by 100 here, where a box around the turned shape would
// be 100 by 200.
Rect uprightBox(const Node& node) {
    const Size size = node.getContentSize();
    const Affine toWorld = node.getNodeToWorldTransform();
    const Vec2 centre = toWorld.apply({size.width / 2, size.height / 2});
    // The lengths of the node's own axes in design units: scale without the turn.
    const Vec2 o = toWorld.apply({0, 0}), x = toWorld.apply({1, 0}), y = toWorld.apply({0, 1});
    const float w = size.width * (x - o).length(), h = size.height * (y - o).length();
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

// The bounding box is in the parent's space, so the parent's transform, not the node's own, takes
// it to design units; using the node's would count its position and scale twice.
Rect designBox(const Node& node) {
    const Node* parent = node.getParent();
    const Rect box = node.getBoundingBox();
    return parent ? parent->getNodeToWorldTransform().applyToRect(box) : box;
}
