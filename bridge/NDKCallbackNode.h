#pragma once
// One entry of the host bridge's call-back registry: which message it answers,
// the group it is removed with, and the selector to run on its target.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/nodes/node.h"
#include "engine/core/value.h"

// Runs on the target with the message's parameters (null when it had none).
using NDKSelector = std::function<void(mz::Node* target, const mz::Value* data)>;

// A selector from a member function of the target's class, the way the game
// names its call-backs: ndkSelector(&loadAd::onCloseReturn). A target of
// another class is left alone.
template <class T>
    requires std::is_base_of_v<mz::Node, T>
NDKSelector ndkSelector(void (T::*method)(mz::Node*, const mz::Value*)) {
    return [method](mz::Node* target, const mz::Value* data) {
        if (auto* self = dynamic_cast<T*>(target)) (self->*method)(target, data);
    };
}

class NDKCallbackNode {
public:
    NDKCallbackNode(NDKSelector selector, std::string name, std::string group, mz::Node* target);

    const NDKSelector& getSelector() const { return selector_; }
    const std::string& getName() const { return name_; }
    const std::string& getGroup() const { return group_; }
    // The target, or null once it has been destroyed.
    mz::Node* getTarget() const;
    // The target's life token, to check it again later (queued calls).
    const std::weak_ptr<const void>& getTargetToken() const { return targetAlive_; }

private:
    NDKSelector selector_;
    std::string name_;
    std::string group_;
    // Never dereferenced unless the token is still alive: the registry
    // outlives scenes, and its targets are scene layers.
    mz::Node* target_;
    std::weak_ptr<const void> targetAlive_;
};
