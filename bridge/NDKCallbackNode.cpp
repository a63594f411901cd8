/*
 * Pairs a target with its life token at construction; a null target gets an empty token, which
 * reads as expired, like a destroyed one.
 */
#include "bridge/NDKCallbackNode.h"

NDKCallbackNode::NDKCallbackNode(NDKSelector selector, std::string name, std::string group, mz::Node* target)
    : selector_(std::move(selector)),
      name_(std::move(name)),
      group_(std::move(group)),
      target_(target),
      targetAlive_(target ? target->lifeToken() : std::weak_ptr<const void>{}) {}

mz::Node* NDKCallbackNode::getTarget() const { return targetAlive_.expired() ? nullptr : target_; }
