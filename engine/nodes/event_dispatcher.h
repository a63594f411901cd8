#pragma once
// Hands touches and keys to listeners. Touch listeners are asked in priority
// order: fixed priorities below zero first, then those tied to a node (the
// node drawn last first), then fixed priorities above zero. A listener that
// claims a touch's began gets its moves and end; a swallowing claim keeps
// the touch from the listeners after it. Listeners may be added or removed
// from inside any handler.
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/input.h"

namespace mz {

class Node;

class EventListener {
public:
    virtual ~EventListener() = default;
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool enabled_ = true;
    bool dead_ = false;
    uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static std::unique_ptr<EventListenerTouchOneByOne> create() {
        return std::make_unique<EventListenerTouchOneByOne>();
    }
    // Returns true to claim the touch.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

private:
    friend class EventDispatcher;
    bool swallow_ = false;
    std::vector<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static std::unique_ptr<EventListenerKeyboard> create() { return std::make_unique<EventListenerKeyboard>(); }
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Tied to `node`: active while the node is running, removed with it.
    EventListener* addEventListenerWithSceneGraphPriority(std::unique_ptr<EventListener> listener, Node* node);
    // Fixed priority (not 0); lower is asked first. `owner`, when given,
    // removes the listener with its clean-up.
    EventListener* addEventListenerWithFixedPriority(std::unique_ptr<EventListener> listener, int priority,
                                                     Node* owner = nullptr);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    size_t listenerCount() const;

    // `sceneRoot` orders node-tied listeners by drawing order; only listeners
    // whose node is running take part.
    void dispatchTouch(const TouchEvent& event, Node* sceneRoot);
    // With `sceneRoot`, a listener tied to a node hears keys only while that
    // node is in the scene's tree.
    void dispatchKey(const KeyEvent& event, Node* sceneRoot = nullptr);
    // Cancels every touch in progress (scene change). Every listener holding
    // one hears the cancel, whichever scene it belongs to.
    void cancelAllTouches(Node* sceneRoot);
    void setEnabled(bool e) { enabled_ = e; }

private:
    struct Ranked {
        EventListenerTouchOneByOne* listener;
        long rank;
    };
    std::vector<EventListenerTouchOneByOne*> touchListenersInOrder(Node* sceneRoot);
    void compact();
    Touch* findTouch(int id) const;
    bool active(const EventListener& l) const;

    std::vector<std::unique_ptr<EventListener>> listeners_;
    std::vector<std::unique_ptr<Touch>> touches_;
    int dispatching_ = 0;
    bool enabled_ = true;
    uint64_t nextOrder_ = 1;
};

} // namespace mz
