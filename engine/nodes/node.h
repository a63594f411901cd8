#pragma once
// The scene graph's base object. A node is owned by its parent; game members
// keep plain pointers to nodes the tree owns. Removing a node stops its
// actions, timers and listeners at once and frees it at the end of the frame,
// so a call-back may remove the very node it runs on.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace mz {

class Action;
class RenderContext;
class ShaderProgram;

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }
    // Class name shown by scene dumps.
    virtual const char* className() const { return "Node"; }

    // --- tree -------------------------------------------------------------
    // Adds `child` (which must have no parent) and returns it.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int localZ = 0) {
        T* raw = child.get();
        attachChild(std::unique_ptr<Node>(std::move(child)), localZ);
        return raw;
    }
    template <class T>
    T* addChild(std::unique_ptr<T> child, int localZ, std::string name) {
        child->setName(std::move(name));
        return addChild(std::move(child), localZ);
    }
    Node* getParent() const { return parent_; }
    // Children in drawing order (local z, then order of adding).
    std::span<const std::unique_ptr<Node>> getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    // Stops everything of this subtree and frees it at the end of the frame.
    void removeFromParent();
    void removeChild(Node* child);
    void removeAllChildren();
    // Takes the node out of its parent without stopping anything (moving a
    // node to another parent); null if it has no parent.
    std::unique_ptr<Node> detachFromParent();

    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Direct child with that name, or null.
    Node* getChildByName(std::string_view name) const;
    // First node with that name in this subtree, depth first in drawing order.
    Node* findDescendant(std::string_view name) const;
    // "a/b/c": a child named a, under it one named b (anywhere below a), and so on.
    Node* findByPath(std::string_view path) const;

    // --- properties (design units, degrees clockwise, opacity 0..255) ------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // (0,0) bottom left .. (1,1) top right of the content; pivot of rotation and scale.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // Opacity applies to this node only, never to its children.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // An invisible node hides its whole subtree and gets no menu presses.
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // This node and every ancestor visible.
    bool isVisibleInTree() const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // Nodes with a global z-order draw after (positive) or before (negative)
    // the rest of the tree; descendants without their own inherit it.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }
    // Position names the bottom-left corner instead of the anchor (layers,
    // scenes); the anchor stays the pivot.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // --- space ---------------------------------------------------------------
    const Affine& getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
    // The content rectangle in the parent's space (axis-aligned).
    Rect getBoundingBox() const;

    // --- life cycle ------------------------------------------------------------
    // Running: part of the scene the director shows. Actions, timers and
    // listeners of a node that is not running wait.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // Stops actions, timers and listeners of this subtree.
    virtual void cleanup();
    // Expires when this node is destroyed. Lets a holder of a plain pointer
    // the tree cannot reach (a host call-back's target) tell a live node from
    // a freed one without touching it.
    std::weak_ptr<const void> lifeToken() const;

    // --- actions ---------------------------------------------------------------
    // The action takes its first step at the next action update.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopAllActionsByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- timers (seconds) -----------------------------------------------------
    using TimerCallback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    void scheduleOnce(TimerCallback fn, float delay, std::string key);
    // Runs after `delay`, then every `interval`, `repeat` more times.
    void schedule(TimerCallback fn, float interval, unsigned repeat, float delay, std::string key);
    void schedule(TimerCallback fn, float interval, std::string key) {
        schedule(std::move(fn), interval, kRepeatForever, 0, std::move(key));
    }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // --- drawing -------------------------------------------------------------
    // A custom shader for this node; renderers that cannot run one ignore it.
    void setShaderProgram(std::shared_ptr<ShaderProgram> p) { shader_ = std::move(p); }
    const std::shared_ptr<ShaderProgram>& getShaderProgram() const { return shader_; }
    // Visits the subtree: this node's draw() at its place among its children
    // (children with negative z first).
    virtual void visit(RenderContext& ctx, const Affine& parentToWindow, float inheritedGlobalZ);
    // What a visit leaves behind without drawing anything: the children of
    // every node it would reach put in their drawing order (which the
    // enter, exit and cleanup walks then follow). For a frame nobody looks at.
    void arrangeAsVisited() const;
    // Bookkeeping for action counts; the action manager calls these.
    void noteActionAdded() { ++actionCount_; }
    void noteActionRemoved() { if (actionCount_ > 0) --actionCount_; }
    size_t actionCountHint() const { return actionCount_; }

protected:
    // Draws this node alone. `toWindow` maps node space to window pixels.
    virtual void draw(RenderContext& ctx, const Affine& toWindow, float globalZ);
    void attachChild(std::unique_ptr<Node> child, int localZ);
    void sortChildrenIfNeeded() const;
    void markTransformDirty() { transformDirty_ = true; }

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;

private:
    std::unique_ptr<Node> takeChild(Node* child);

    Node* parent_ = nullptr;
    mutable std::vector<std::unique_ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    float globalZ_ = 0;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    std::string name_;
    int tag_ = -1;
    size_t actionCount_ = 0;
    mutable std::shared_ptr<const void> life_;
    std::shared_ptr<ShaderProgram> shader_;
    mutable Affine transform_;
    mutable bool transformDirty_ = true;
};

} // namespace mz
