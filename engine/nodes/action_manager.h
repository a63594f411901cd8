#pragma once
// Owns every running action and steps them once a frame, in the order they
// were run. Safe against call-backs: actions stopped or added during an update
// are marked and merged afterwards, never freed mid-step.
#include <memory>
#include <vector>

namespace mz {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    Action* addAction(std::unique_ptr<Action> action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionsByTag(int tag, const Node* target);
    size_t numberOfRunningActions(const Node* target) const;
    size_t size() const;

    // Steps the actions of running nodes by `dt` seconds.
    void update(float dt);
    void clear();

private:
    struct Entry {
        std::unique_ptr<Action> action;
        Node* target = nullptr;
        bool started = false;
        bool dead = false;
    };
    void kill(Entry& e);
    void compact();

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    bool updating_ = false;
    bool needsCompact_ = false;
};

} // namespace mz
