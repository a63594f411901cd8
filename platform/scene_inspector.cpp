/*
 * Finds nodes in a scene's tree by name, gives a node's centre, and lists the named nodes for a
 * dump. findScriptNode has collect lay the tree out in drawing order, sorts that by global z-order
 * and walks it from the end, asking matches about each node. dumpNamedNodes goes down the tree by
 * itself through dumpInto and takes no account of global z-orders.
 */
#include "platform/scene_inspector.h"

#include <algorithm>

#include "engine/nodes/node.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"

namespace {

struct Drawn {
    float globalZ;
    mz::Node* node;
};

// The order Node::visit draws in: children below zero, the node, the rest;
// global z-orders then move whole buckets, lowest first (stable sort).
void collect(mz::Node* node, float inheritedGlobalZ, std::vector<Drawn>& out) {
    // 0 means no global z-order of its own: under a parent at 5, a child at 0 gets 5 and a child
    // at 2 gets 2.
    float gz = node->getGlobalZOrder() != 0 ? node->getGlobalZOrder() : inheritedGlobalZ;
    auto children = node->getChildren();
    // Both loops share i and rely on children sorted by local z-order, as the first stops at the
    // first child not below zero.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i].get(), gz, out);
    out.push_back({gz, node});
    for (; i < children.size(); ++i) collect(children[i].get(), gz, out);
}

bool matches(const mz::Node* node, const std::vector<std::string>& path) {
    if (path.empty() || node->getName() != path.back()) return false;
    // The other names must appear on the way up, innermost first.
    size_t want = path.size() - 1;
    // Other nodes may lie between the names: {"A", "B"} fits a B inside an X inside an A.
    for (const mz::Node* up = node->getParent(); up && want > 0; up = up->getParent())
        if (up->getName() == path[want - 1]) --want;
    return want == 0;
}

void dumpInto(const mz::Node& node, const std::string& parent, const std::string& assetsRoot,
              std::vector<DumpNode>& out) {
    const std::string& name = node.getName();
    if (!name.empty()) {
        DumpNode d;
        d.name = name;
        d.className = node.className();
        d.hasParent = !parent.empty();
        d.parent = parent;
        d.visible = node.isVisible();
        d.opacity = node.getOpacity();
        d.x = node.getPositionX();
        d.y = node.getPositionY();
        d.scaleX = node.getScaleX();
        d.scaleY = node.getScaleY();
        d.rotation = node.getRotation();
        d.z = node.getLocalZOrder();
        if (const auto* sprite = dynamic_cast<const mz::Sprite*>(&node)) {
            d.isSprite = true;
            if (const auto& texture = sprite->getTexture()) {
                d.texture = texture->sourcePath();
                // With the root '/a/', '/a/ui/x.png' becomes 'ui/x.png'; a path outside the root
                // stays whole.
                if (!assetsRoot.empty() && d.texture.starts_with(assetsRoot)) d.texture.erase(0, assetsRoot.size());
            }
        }
        out.push_back(std::move(d));
    }
    // An unnamed node gets no entry of its own, but its children do, with the nearest named
    // ancestor as their parent.
    const std::string& below = name.empty() ? parent : name;
    for (const auto& child : node.getChildren()) dumpInto(*child, below, assetsRoot, out);
}

} // namespace

mz::Node* findScriptNode(mz::Node* root, const std::vector<std::string>& path) {
    if (!root || path.empty()) return nullptr;
    std::vector<Drawn> order;
    collect(root, 0, order);
    // Must be stable, so that nodes with equal global z-orders keep the order collect gave them.
    std::stable_sort(order.begin(), order.end(), [](const Drawn& a, const Drawn& b) { return a.globalZ < b.globalZ; });
    mz::Node* hidden = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!matches(it->node, path)) continue;
        if (it->node->isVisibleInTree()) return it->node;
        if (!hidden) hidden = it->node;
    }
    return hidden;
}

mz::Vec2 worldCentre(const mz::Node& node) {
    mz::Size s = node.getContentSize();
    return node.getNodeToWorldTransform().applyToRect({0, 0, s.width, s.height}).center();
}

std::vector<DumpNode> dumpNamedNodes(const mz::Node& root, const std::string& assetsRoot) {
    std::vector<DumpNode> out;
    dumpInto(root, "", assetsRoot, out);
    return out;
}
