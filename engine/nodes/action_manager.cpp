/*
 * Steps actions in the order they were added and drops them once they finish or are stopped. While
 * update() runs, new actions wait in pending_ and stopped ones are only marked dead; compact()
 * then erases the dead and moves the waiting ones over. So entries_ keeps its size under the loop
 * when a step adds or removes actions.
 */
#include "engine/nodes/action_manager.h"

#include <algorithm>

#include "engine/nodes/action.h"
#include "engine/nodes/node.h"

namespace mz {

ActionManager::~ActionManager() = default;

Action* ActionManager::addAction(std::unique_ptr<Action> action, Node* target) {
    if (!action || !target) return nullptr;
    Action* raw = action.get();
    Entry e;
    e.action = std::move(action);
    e.target = target;
    target->noteActionAdded();
    // Added during an update: first step at the next one.
    (updating_ ? pending_ : entries_).push_back(std::move(e));
    return raw;
}

// The early return makes a second call harmless, so the node's action count drops once per action.
void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    e.action->cancel();
    if (e.target) e.target->noteActionRemoved();
    needsCompact_ = true;
}

void ActionManager::removeAction(Action* action) {
    for (auto* list : {&entries_, &pending_})
        for (auto& e : *list)
            if (e.action.get() == action) kill(e);
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    // The count lets a node without actions skip both lists. During an update the scan runs
    // regardless, because a dead entry is no longer counted but still holds the node's pointer
    // until compact().
    if (!target || (target->actionCountHint() == 0 && !updating_)) return;
    for (auto* list : {&entries_, &pending_})
        for (auto& e : *list)
            if (e.target == target) {
                kill(e);
                // The node may be on its way out: forget it now.
                e.target = nullptr;
            }
    if (!updating_) compact();
}

void ActionManager::removeActionsByTag(int tag, const Node* target) {
    for (auto* list : {&entries_, &pending_})
        for (auto& e : *list)
            if (e.target == target && e.action->getTag() == tag) kill(e);
    if (!updating_) compact();
}

size_t ActionManager::numberOfRunningActions(const Node* target) const {
    size_t n = 0;
    for (const auto* list : {&entries_, &pending_})
        for (const auto& e : *list)
            if (!e.dead && e.target == target) ++n;
    return n;
}

size_t ActionManager::size() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &pending_})
        for (const auto& e : *list)
            if (!e.dead) ++n;
    return n;
}

void ActionManager::update(float dt) {
    updating_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // Entries of a node that is not running are passed over but kept, so their time stands
        // still until it runs.
        if (e.dead || !e.target || !e.target->isRunning()) continue;
        // Binding waits for the first step, so the action meets the node as it is then, not as it
        // was when added.
        if (!e.started) {
            e.started = true;
            e.action->startWithTarget(e.target);
        }
        e.action->step(dt);
        // The step may have stopped this very action; entries_ itself never
        // grows during the loop, so `e` is still valid.
        if (!e.dead && e.action->isDone()) {
            e.action->stop();
            kill(e);
        }
    }
    updating_ = false;
    compact();
}

// Dead entries leave pending_ before the merge, so an action added and removed within one update
// never takes a step.
void ActionManager::compact() {
    if (needsCompact_) {
        std::erase_if(entries_, [](const Entry& e) { return e.dead; });
        std::erase_if(pending_, [](const Entry& e) { return e.dead; });
        needsCompact_ = false;
    }
    if (!updating_ && !pending_.empty()) {
        for (auto& e : pending_) entries_.push_back(std::move(e));
        pending_.clear();
    }
}

void ActionManager::clear() {
    entries_.clear();
    pending_.clear();
    needsCompact_ = false;
}

} // namespace mz
