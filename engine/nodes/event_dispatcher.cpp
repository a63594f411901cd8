/*
 * Hands touches and keys to the registered listeners. A touch stays in touches_ from its Began to
 * its Ended or Cancelled; a listener whose onTouchBegan returns true claims the touch's id and is
 * then the one told of its moves and its end. Handlers may add or remove listeners or dispatch
 * again, so removal only marks a listener dead, and compact() erases it once no dispatch is under
 * way. The order of asking is worked out afresh for each event.
 */
#include "engine/nodes/event_dispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/nodes/stage.h"
#include "engine/nodes/node.h"

namespace mz {

// Flips y against the window height: at a height of 640, a y of 100 becomes 540.
Vec2 Touch::getLocationInView() const {
    return {location_.x, Stage::instance().winSize().height - location_.y};
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

EventListener* EventDispatcher::addEventListenerWithSceneGraphPriority(std::unique_ptr<EventListener> listener,
                                                                       Node* node) {
    if (!listener || !node) return nullptr;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->order_ = nextOrder_++;
    listeners_.push_back(std::move(listener));
    return listeners_.back().get();
}

EventListener* EventDispatcher::addEventListenerWithFixedPriority(std::unique_ptr<EventListener> listener,
                                                                  int priority, Node* owner) {
    if (!listener) return nullptr;
    listener->node_ = owner;
    // 0 is kept for listeners ordered by the scene graph, so a fixed priority of 0 is stored as 1
    // and comes after them.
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
            // During a dispatch the dead listener stays in the list and may outlast the node, so
            // the pointer is cleared now.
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
    // Dispatches can nest, so this is a count: only when the outermost has finished are listeners
    // freed, as the loops hold raw pointers to them.
    if (dispatching_ > 0) return;
    std::erase_if(listeners_, [](const auto& l) { return l->dead_; });
}

// A fixed-priority listener without an owner needs no running node; with an owner it follows that
// node, as a scene-graph listener does.
bool EventDispatcher::active(const EventListener& l) const {
    if (l.dead_ || !l.enabled_) return false;
    if (l.fixedPriority_ != 0) return !l.node_ || l.node_->isRunning();
    return l.node_ && l.node_->isRunning();
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::touchListenersInOrder(Node* sceneRoot) {
    // Numbers the nodes in drawing order. A root with one child at z -1 and one at z 0 gets 1, the
    // children 0 and 2, so the child at z 0 is asked first and the one at z -1 last. The walk
    // relies on getChildren() being sorted by z, since it switches over at the first child that is
    // not negative.
    std::unordered_map<const Node*, long> drawIndex;
    long next = 0;
    std::function<void(const Node*)> walk = [&](const Node* n) {
        // Same order as drawing: negative z children, the node, the rest.
        auto children = n->getChildren();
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
            // A node outside the tree under sceneRoot has no drawing number, so its listener is
            // left out of the order.
            if (it == drawIndex.end()) continue;
            ranked.push_back({touch, it->second});
        } else {
            ranked.push_back({touch, 0});
        }
    }
    // Negative priorities come first, then the scene graph, then positive ones: -5, -1, scene
    // nodes, 1, 3.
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

Touch* EventDispatcher::findTouch(int id) const {
    for (const auto& t : touches_)
        if (t->getId() == id) return t.get();
    return nullptr;
}

namespace {
// A listener with no cancel handler gets onTouchEnded instead, so it can still let go of the
// touch.
void tellCancelled(EventListenerTouchOneByOne& l, Touch* touch) {
    if (l.onTouchCancelled) l.onTouchCancelled(touch);
    else if (l.onTouchEnded) l.onTouchEnded(touch);
}
} // namespace

void EventDispatcher::dispatchTouch(const TouchEvent& event, Node* sceneRoot) {
    if (!enabled_) return;
    const int id = event.id;
    Touch* touch = nullptr;
    if (event.phase == TouchPhase::Began) {
        if (findTouch(id)) {
            // A began for a touch still down: end the old one first.
            dispatchTouch({TouchPhase::Cancelled, id, event.location}, sceneRoot);
        }
        touches_.push_back(std::make_unique<Touch>(id, event.location));
        touch = touches_.back().get();
    } else {
        touch = findTouch(id);
        if (!touch) return;
        touch->moveTo(event.location);
    }
    // A handler may end this very touch (a scene replaced at once cancels
    // every touch), which frees it: look it up again after each handler and
    // stop handing it out once it is gone.
    auto alive = [&] { return findTouch(id) == touch; };
    const bool ending = event.phase == TouchPhase::Ended || event.phase == TouchPhase::Cancelled;

    // While the count is above 0, listeners removed by a handler are only marked, so the pointers
    // in `order` stay valid and dead_ can still be read.
    ++dispatching_;
    auto order = touchListenersInOrder(sceneRoot);
    for (auto* l : order) {
        if (!alive()) break;
        if (l->dead_) continue;
        if (event.phase == TouchPhase::Began) {
            bool claimed = l->onTouchBegan ? l->onTouchBegan(touch) : false;
            // The handler may have removed its listener or ended the touch. A claim noted after
            // the touch is gone could match a later touch with the same id.
            if (claimed && !l->dead_ && alive()) {
                l->claimed_.push_back(id);
                // Listeners further down are not asked and so cannot claim the touch. Without
                // swallowing, several listeners can claim the same one.
                if (l->swallow_) break;
            }
            continue;
        }
        auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
        if (claim == l->claimed_.end()) continue;
        // The claim goes before the handler runs, so the pass over remaining holders below does
        // not tell this listener a second time.
        if (ending) l->claimed_.erase(claim);
        // Read before the handler is called, so a change made in there does not affect this event.
        bool swallow = l->swallow_;
        switch (event.phase) {
            case TouchPhase::Moved: if (l->onTouchMoved) l->onTouchMoved(touch); break;
            case TouchPhase::Ended: if (l->onTouchEnded) l->onTouchEnded(touch); break;
            case TouchPhase::Cancelled: tellCancelled(*l, touch); break;
            case TouchPhase::Began: break;
        }
        if (swallow) break;
    }
    if (ending && alive()) {
        // Claimants the pass above did not reach (another scene's during a
        // fade, a disabled listener, one no longer drawn) still learn that
        // the touch is gone, so none is left holding it.
        std::vector<EventListenerTouchOneByOne*> holders;
        for (auto& l : listeners_)
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get()); t && !t->dead_ &&
                std::find(t->claimed_.begin(), t->claimed_.end(), id) != t->claimed_.end())
                holders.push_back(t);
        for (auto* l : holders) {
            if (!alive()) break;
            // A handler called earlier in this loop may have removed this listener or ended its
            // claim; erase returns 0 in the second case and the listener is skipped.
            if (l->dead_ || !std::erase(l->claimed_, id)) continue;
            tellCancelled(*l, touch);
        }
    }
    --dispatching_;

    // The touch is freed only after the last handler has used its pointer. Claims left on its id
    // are wiped too, so the next touch with that id starts with none.
    if (ending && alive()) {
        std::erase_if(touches_, [&](const auto& t) { return t.get() == touch; });
        for (auto& l : listeners_)
            if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(l.get())) std::erase(t->claimed_, id);
    }
    compact();
}

// Works from a copy of ids and places, because each dispatch erases from touches_. An id that a
// handler has already ended is no longer found and is ignored.
void EventDispatcher::cancelAllTouches(Node* sceneRoot) {
    std::vector<std::pair<int, Vec2>> down;
    for (auto& t : touches_) down.emplace_back(t->getId(), t->getLocation());
    for (auto& [id, at] : down) dispatchTouch({TouchPhase::Cancelled, id, at}, sceneRoot);
}

namespace {
// Whether `node` hangs in the tree under `root`.
bool inTree(const Node* node, const Node* root) {
    while (node && node != root) node = node->getParent();
    return node != nullptr;
}
} // namespace

// No listener can claim or swallow a key: the active ones are called in turn, by priority from
// negative through 0 (scene graph) to positive. The sort is stable, so equal priorities keep the
// order in which they were added. A listener without a node passes the scene test.
void EventDispatcher::dispatchKey(const KeyEvent& event, Node* sceneRoot) {
    if (!enabled_) return;
    std::vector<EventListenerKeyboard*> order;
    for (auto& l : listeners_) {
        auto* k = dynamic_cast<EventListenerKeyboard*>(l.get());
        if (!k || !active(*k)) continue;
        // During a fade both scenes run; keys belong to the one the player acts on.
        if (sceneRoot && k->node_ && !inTree(k->node_, sceneRoot)) continue;
        order.push_back(k);
    }
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
        if (a->getFixedPriority() != b->getFixedPriority()) return a->getFixedPriority() < b->getFixedPriority();
        return false;
    });
    ++dispatching_;
    for (auto* k : order) {
        // An earlier handler may have removed this listener after the order was made.
        if (k->dead_) continue;
        auto& fn = event.pressed ? k->onKeyPressed : k->onKeyReleased;
        if (fn) fn(event.key);
    }
    --dispatching_;
    compact();
}

} // namespace mz
