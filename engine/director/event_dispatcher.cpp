/*
 * Keeps all listeners in one owning list and hands touches and keys to the active ones in priority
 * order. A touch is tracked from its began to its end or cancel, and a listener hears the later
 * phases only if it claimed the began. Call-backs may remove listeners in the middle of a
 * dispatch: removal only marks them dead, and compact() erases them once no dispatch is running.
 */
#include "engine/director/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director/director.h"
#include "engine/nodes/node.h"

namespace mz {

Vec2 Touch::getLocationInView() const {
    // Flips y against the window height: at a height of 640, a y of 100 becomes 540.
    return {location_.x, Director::instance().getWinSize().height - location_.y};
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

EventListener* EventDispatcher::addEventListenerWithSceneGraphPriority(std::unique_ptr<EventListener> listener,
                                                                       Node* node) {
    if (!listener || !node) return nullptr;
    listener->node_ = node;
    // Zero marks a listener ordered by the scene graph; the sorting and active() both depend on
    // it.
    listener->fixedPriority_ = 0;
    listener->order_ = nextOrder_++;
    listeners_.push_back(std::move(listener));
    return listeners_.back().get();
}

EventListener* EventDispatcher::addEventListenerWithFixedPriority(std::unique_ptr<EventListener> listener,
                                                                  int priority, Node* owner) {
    if (!listener) return nullptr;
    listener->node_ = owner;
    // Zero is taken by scene graph listeners, so a fixed priority of 0 is stored as 1 and comes
    // after them.
    listener->fixedPriority_ = priority == 0 ? 1 : priority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(std::move(listener));
    return listeners_.back().get();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (auto& l : listeners_)
        if (l.get() == listener) l->dead_ = true;
    compact();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    if (!node) return;
    for (auto& l : listeners_)
        if (l->node_ == node) {
            l->dead_ = true;
            // During a dispatch the dead listener stays in the list for a while, so it must not
            // keep a pointer to a node that may go first.
            l->node_ = nullptr;
        }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->dead_ = true;
    compact();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return !l->dead_; }));
}

void EventDispatcher::compact() {
    // A running dispatch holds raw pointers to listeners, so erasing waits until the outermost one
    // has finished.
    if (dispatching_ > 0) return;
    std::erase_if(listeners_, [](const auto& l) { return l->dead_; });
}

bool EventDispatcher::active(const EventListener& l) const {
    if (l.dead_ || !l.enabled_) return false;
    // Without an owner a fixed listener is active whenever it is enabled; with one it follows the
    // owner's running state.
    if (l.fixedPriority_ != 0) return !l.node_ || l.node_->isRunning();
    return l.node_ && l.node_->isRunning();
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchListenersInOrder(Node* sceneRoot) {
    std::unordered_map<const Node*, long> drawIndex;
    long next = 0;
    std::function<void(const Node*)> walk = [&](const Node* n) {
        // Same order as drawing: negative z children, the node, the rest.
        auto children = n->getChildren();
        // Relies on the children being sorted by z, as the first loop stops at the first one that
        // is not negative. A node with two leaf children at z -1 and 2 gets index 1, between their
        // 0 and 2.
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i].get());
        drawIndex[n] = next++;
        for (; i < children.size(); ++i) walk(children[i].get());
    };
    if (sceneRoot) walk(sceneRoot);

    std::vector<Ranked> ranked;
    for (auto& l : listeners_) {
        auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!touch || !active(*touch)) continue;
        if (touch->fixedPriority_ == 0) {
            auto it = drawIndex.find(touch->node_);
            // A node outside the tree under sceneRoot has no index, so its listener is left out.
            if (it == drawIndex.end()) continue;
            ranked.push_back({touch, it->second});
        } else {
            ranked.push_back({touch, 0});
        }
    }
    // Priorities -5, 0 and 3 fall into groups 0, 1 and 2: negative ones are asked before the scene
    // graph, positive ones after it.
    auto group = [](const Ranked& r) { return r.listener->fixedPriority_ < 0 ? 0 : r.listener->fixedPriority_ == 0 ? 1 : 2; };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        if (group(a) != group(b)) return group(a) < group(b);
        if (group(a) == 1) {
            // Drawn last, asked first; listeners of one node by age.
            if (a.rank != b.rank) return a.rank > b.rank;
            return a.listener->order_ < b.listener->order_;
        }
        if (a.listener->fixedPriority_ != b.listener->fixedPriority_)
            return a.listener->fixedPriority_ < b.listener->fixedPriority_;
        return a.listener->order_ < b.listener->order_;
    });
    std::vector<EventListenerTouchOneByOne*> out;
    out.reserve(ranked.size());
    for (auto& r : ranked) out.push_back(r.listener);
    return out;
}

void EventDispatcher::dispatchTouch(const TouchEvent& event, Node* sceneRoot) {
    if (!enabled_) return;
    auto found = std::find_if(touches_.begin(), touches_.end(), [&](const auto& t) { return t->getId() == event.id; });
    Touch* touch = nullptr;
    if (event.phase == TouchPhase::Began) {
        if (found != touches_.end()) {
            // A began for a touch still down: end the old one first.
            dispatchTouch({TouchPhase::Cancelled, event.id, event.location}, sceneRoot);
        }
        // The cancel above erases from touches_ and so invalidates found, which this branch must
        // not use again.
        touches_.push_back(std::make_unique<Touch>(event.id, event.location));
        touch = touches_.back().get();
    } else {
        // A touch whose began was not recorded, for example because the dispatcher was disabled
        // then, is ignored in its later phases.
        if (found == touches_.end()) return;
        touch = found->get();
        touch->moveTo(event.location);
    }

    ++dispatching_;
    // A snapshot: listeners added by a call-back wait for the next event. The counter is raised
    // first, so the pointers in it stay valid.
    auto order = touchListenersInOrder(sceneRoot);
    for (auto* l : order) {
        if (l->dead_) continue;
        if (event.phase == TouchPhase::Began) {
            bool claimed = l->onTouchBegan ? l->onTouchBegan(touch) : false;
            if (claimed && !l->dead_) {
                l->claimed_.push_back(touch->getId());
                // Listeners behind a swallowing one are not asked, so they hold no claim and miss
                // the later phases too.
                if (l->swallow_) break;
            }
            continue;
        }
        auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), touch->getId());
        if (claim == l->claimed_.end()) continue;
        // Dropped before the call-back, since a dispatch started in there could change claimed_
        // and invalidate the iterator.
        if (event.phase != TouchPhase::Moved) l->claimed_.erase(claim);
        bool swallow = l->swallow_;
        switch (event.phase) {
            case TouchPhase::Moved: if (l->onTouchMoved) l->onTouchMoved(touch); break;
            case TouchPhase::Ended: if (l->onTouchEnded) l->onTouchEnded(touch); break;
            case TouchPhase::Cancelled:
                // Without a cancel handler the listener is still told that the touch is over.
                if (l->onTouchCancelled) l->onTouchCancelled(touch);
                else if (l->onTouchEnded) l->onTouchEnded(touch);
                break;
            case TouchPhase::Began: break;
        }
        if (swallow) break;
    }
    --dispatching_;

    if (event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled) {
        std::erase_if(touches_, [&](const auto& t) { return t->getId() == event.id; });
        // Also clears claims of listeners the loop did not reach, such as disabled ones; a later
        // touch with the same id would otherwise look claimed.
        for (auto& l : listeners_)
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get())) std::erase(t->claimed_, event.id);
    }
    compact();
}

void EventDispatcher::cancelAllTouches(Node* sceneRoot) {
    // Each cancel erases from touches_, so ids and positions are copied before the loop.
    std::vector<std::pair<int, Vec2>> down;
    for (auto& t : touches_) down.emplace_back(t->getId(), t->getLocation());
    for (auto& [id, at] : down) dispatchTouch({TouchPhase::Cancelled, id, at}, sceneRoot);
}

void EventDispatcher::dispatchKey(const KeyEvent& event) {
    if (!enabled_) return;
    std::vector<EventListenerKeyboard*> order;
    for (auto& l : listeners_)
        if (auto* k = dynamic_cast<EventListenerKeyboard*>(l.get()); k && active(*k)) order.push_back(k);
    // Keys go by fixed priority alone, with scene graph listeners at 0. The stable sort keeps
    // equal ones in the order they were added, and no listener can stop a key from reaching the
    // next.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        if (a->getFixedPriority() != b->getFixedPriority()) return a->getFixedPriority() < b->getFixedPriority();
        return false;
    });
    ++dispatching_;
    for (auto* k : order) {
        if (k->dead_) continue;
        auto& fn = event.pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) fn(event.key);
    }
    --dispatching_;
    compact();
}

} // namespace mz
