/*
 * Keeps a tree of owned nodes in step with the scene: enter, exit, clean-up and drawing walk from
 * a parent down to its children. A parent sorts its child vector lazily, once a change has flagged
 * it and the order is needed; the local matrix is cached behind a flag in the same way. Actions,
 * timers and listeners live in the Stage's managers, so clean-up and the destructor both have to
 * take them out there. Removal exits, cleans up, unlinks and then hands the node to the Stage for
 * release.
 */
#include "engine/nodes/node.h"

#include <algorithm>
#include <cassert>

#include "engine/nodes/action.h"
#include "engine/nodes/action_manager.h"
#include "engine/nodes/stage.h"
#include "engine/nodes/event_dispatcher.h"
#include "engine/nodes/scheduler.h"

namespace mz {
namespace {
// Rises with each attach across all trees, so it breaks ties between siblings of equal z.
// Re-adding a node gives it a new number and puts it after those siblings.
uint64_t nextArrival = 1;
}

Node::Node() = default;

Node::~Node() {
    // Tokens expire before the teardown starts, so a holder that checks during it already sees the
    // node as gone.
    life_.reset();
    // Children go first (the vector), then anything that still names us.
    for (auto& c : children_) c->parent_ = nullptr;
    children_.clear();
    // Nodes may outlive the Stage at shutdown; its managers are then no longer there to ask.
    if (Stage::alive()) {
        auto& d = Stage::instance();
        d.actionManager().removeAllActionsFromTarget(this);
        d.scheduler().unscheduleAllForTarget(this);
        d.eventDispatcher().removeEventListenersForTarget(this);
    }
}

std::weak_ptr<const void> Node::lifeToken() const {
    // Made on first request, so nodes nobody watches pay nothing. Only the lifetime of the char
    // matters, not its value.
    if (!life_) life_ = std::make_shared<char>();
    return life_;
}

// The span looks straight into the child vector: adding or removing a child while holding it can
// leave it dangling.
std::span<const std::unique_ptr<Node>> Node::getChildren() const {
    sortChildrenIfNeeded();
    return {children_.data(), children_.size()};
}

void Node::attachChild(std::unique_ptr<Node> child, int localZ) {
    assert(child && "addChild: null child");
    assert(!child->parent_ && "addChild: child already has a parent");
    Node* raw = child.get();
    raw->parent_ = this;
    raw->localZ_ = localZ;
    raw->arrival_ = nextArrival++;
    children_.push_back(std::move(child));
    childrenDirty_ = true;
    // Under a running parent the child catches up at once; otherwise it waits for the parent's own
    // onEnter.
    if (running_) {
        raw->onEnter();
        raw->onEnterTransitionDidFinish();
    }
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // Example: children (z 0, arrival 3), (z 0, arrival 5), (z -1, arrival 7) end up as arrivals
    // 7, 3, 5.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        return a->localZ_ != b->localZ_ ? a->localZ_ < b->localZ_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Only unlinks and hands over ownership; exit and clean-up are the caller's part. Erasing keeps
// the others in order, so no new sort is flagged.
std::unique_ptr<Node> Node::takeChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::removeChild(Node* child) {
    if (!child || child->parent_ != this) return;
    // Exit and clean-up run while the child is still linked, so its handlers can reach its parent.
    if (child->running_) child->onExit();
    child->cleanup();
    auto owned = takeChild(child);
    // Destroying it here would pull the object from under a call-back that is removing its own
    // node.
    Stage::instance().releaseLater(std::move(owned));
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    while (!children_.empty()) removeChild(children_.back().get());
}

// Exits but does not clean up, so actions, timers and listeners stay registered for the next
// parent. The caller owns the result; dropping it destroys the node at once.
std::unique_ptr<Node> Node::detachFromParent() {
    if (!parent_) return nullptr;
    if (running_) onExit();
    return parent_->takeChild(this);
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& c : getChildren())
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Tests a child, then its whole subtree, before the next sibling. The node itself is not tested.
Node* Node::findDescendant(std::string_view name) const {
    for (const auto& c : getChildren()) {
        if (c->name_ == name) return c.get();
        if (Node* n = c->findDescendant(name)) return n;
    }
    return nullptr;
}

Node* Node::findByPath(std::string_view path) const {
    const Node* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        Node* next = at->getChildByName(part);
        // A direct child wins over a deeper node of the same name. Each step keeps its first
        // match: for "a/b", if the a found has no b below it, the result is null even if another a
        // has one.
        if (!next) next = at->findDescendant(part);
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this node and gives null.
    return at == this ? nullptr : const_cast<Node*>(at);
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformDirty_ = true;
}
// The size moves the pivot, which is a fraction of it, so the matrix must be rebuilt.
void Node::setContentSize(Size s) {
    contentSize_ = s;
    transformDirty_ = true;
}
void Node::setScale(float s) { setScale(s, s); }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}
void Node::setScaleX(float s) { setScale(s, scaleY_); }
void Node::setScaleY(float s) { setScale(scaleX_, s); }
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}
void Node::setLocalZOrder(int z) {
    localZ_ = z;
    // The sort waits until the order is next needed, so many changes in a row cost one sort.
    if (parent_) parent_->childrenDirty_ = true;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

const Affine& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // Scale, then rotate clockwise, both about the anchor.
        float rad = degreesToRadians(rotation_);
        float cs = std::cos(rad), sn = std::sin(rad);
        Affine t;
        t.a = cs * scaleX_;
        t.b = -sn * scaleX_;
        t.c = sn * scaleY_;
        t.d = cs * scaleY_;
        // The offset below makes the pivot land on `at`. Example: size 100x40, anchor (0.5,0.5),
        // position (200,100), rotation 90: the pivot is (50,20), a=0, b=-1, c=1, d=0, so
        // tx=200-20=180 and ty=100+50=150, and (50,20) maps back to (200,100).
        Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
        // With the anchor ignored, the pivot is added so that an unscaled, unrotated node has its
        // corner at position_.
        Vec2 at = ignoreAnchor_ ? position_ + pivot : position_;
        t.tx = at.x - (t.a * pivot.x + t.c * pivot.y);
        t.ty = at.y - (t.b * pivot.x + t.d * pivot.y);
        transform_ = t;
        transformDirty_ = false;
    }
    return transform_;
}

// Multiplied afresh on each call: moving an ancestor does not flag its descendants, so a cached
// world matrix would go stale.
Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

void Node::onEnter() {
    // Set before the walk, so that a child added by a handler during it is entered by attachChild.
    // The index loop allows for the vector growing meanwhile.
    running_ = true;
    sortChildrenIfNeeded();
    // A child added while entering has been entered by addChild already.
    for (size_t i = 0; i < children_.size(); ++i)
        if (!children_[i]->running_) children_[i]->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->onEnterTransitionDidFinish();
}

void Node::onExit() {
    running_ = false;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->running_) children_[i]->onExit();
}

// Goes through the whole subtree, running or not, since nodes that have exited still have entries
// in the managers.
void Node::cleanup() {
    auto& d = Stage::instance();
    d.actionManager().removeAllActionsFromTarget(this);
    d.scheduler().unscheduleAllForTarget(this);
    d.eventDispatcher().removeEventListenersForTarget(this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

Action* Node::runAction(std::unique_ptr<Action> action) {
    return Stage::instance().actionManager().addAction(std::move(action), this);
}
void Node::stopAllActions() { Stage::instance().actionManager().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Stage::instance().actionManager().removeAction(action); }
void Node::stopAllActionsByTag(int tag) { Stage::instance().actionManager().removeActionsByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return Stage::instance().actionManager().numberOfRunningActions(this);
}

void Node::scheduleOnce(TimerCallback fn, float delay, std::string key) {
    // Interval 0 and repeat 0: one run after the delay and no more.
    Stage::instance().scheduler().schedule(this, std::move(fn), 0, 0, delay, std::move(key));
}
void Node::schedule(TimerCallback fn, float interval, unsigned repeat, float delay, std::string key) {
    Stage::instance().scheduler().schedule(this, std::move(fn), interval, repeat, delay, std::move(key));
}
void Node::unschedule(const std::string& key) { Stage::instance().scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { Stage::instance().scheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
    return Stage::instance().scheduler().isScheduled(this, key);
}

void Node::visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ) {
    if (!visible_) return;
    Affine toWindow = parentToWindow * getNodeToParentTransform();
    // Zero means "not set": under a parent with 5, a child with 0 draws at 5 and a child with -1
    // at -1.
    float gz = globalZ_ != 0 ? globalZ_ : inheritedGlobalZ;
    sortChildrenIfNeeded();
    size_t i = 0;
    // The index carries on into the second loop. With children at z -1, 0 and 2, the first is
    // visited, then this node draws, then the other two, on top of it.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(ctx, toWindow, gz);
    draw(ctx, toWindow, gz);
    for (; i < children_.size(); ++i) children_[i]->visit(ctx, toWindow, gz);
}

// A plain node has no picture of its own; it only groups and places its children.
void Node::draw(RenderContext&, const Affine&, float) {}

} // namespace mz
