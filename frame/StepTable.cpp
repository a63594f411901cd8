/*
 * Routes touches through a table of tap and drag rows and carries out what a matching row asks. A
 * touch-began walks the rows, firing taps on the way, until a drag row takes the touch; that row's
 * index and the touch id form the table's single claim, by which later moves and the end find
 * their row. The flags live outside the table and are read afresh on each event, so callbacks
 * steer what comes next by changing them.
 */
#include "frame/StepTable.h"

#include "engine/nodes/input.h"
#include "engine/nodes/node.h"
#include "frame/Music.h"

using namespace mz;

namespace {
// One observer shared by all tables, built on first use so that static initialisation order does
// not matter.
std::function<void(const StepFired&)>& stepObserver() {
    static std::function<void(const StepFired&)> observer;
    return observer;
}
} // namespace

void StepTable::setObserver(std::function<void(const StepFired&)> observer) { stepObserver() = std::move(observer); }

void StepTable::tell(const char* step, const char* how) const {
    if (stepObserver()) stepObserver()({step, owner_ ? owner_->className() : "", how});
}

void StepTable::setRows(std::vector<StepRow> rows) {
    rows_ = std::move(rows);
    // The claim is an index into the old rows, so it has to go with them; a finger still down must
    // touch again to pick up.
    claimedRow_ = claimingTouch_ = -1;
}

bool StepTable::enabled(const StepRow& row) {
    if (const auto* tap = std::get_if<TapStep>(&row)) return tap->enabledBy && *tap->enabledBy;
    const auto& drag = std::get<DragStep>(row);
    return drag.free && *drag.free;
}

Node* StepTable::target(const StepRow& row) {
    return std::visit([](const auto& r) { return r.target; }, row);
}

bool StepTable::touchBegan(const Touch& touch, Vec2 p) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (const auto* tap = std::get_if<TapStep>(&rows_[i])) {
            // The flag is read only when its row is reached, so an earlier row's callback can
            // enable or disable this one within the same touch.
            if (*tap->enabledBy && hits(tap->target, p)) fire(*tap);
            continue;
        }
        const auto& drag = std::get<DragStep>(rows_[i]);
        if (!*drag.free || !hits(drag.target, p)) continue;
        // One finger holds an item at a time; the others tap around it.
        if (claimedRow_ == static_cast<int>(i) && claimingTouch_ != touch.getId()) continue;
        if (drag.held) *drag.held = 1;
        claimedRow_ = static_cast<int>(i);
        claimingTouch_ = touch.getId();
        tell(drag.step, "pick-up");
        if (drag.pickUp) drag.pickUp();
        return true;
    }
    return false;
}

void StepTable::fire(const TapStep& step) {
    tell(step.step, "tap");
    if (step.touchSound && music_) music_->playEffect(step.touchSound, false);
    // Cleared before the callbacks, so that `also` or `runs` may set it again. Likewise the stop
    // comes before both, or it would end the actions they start.
    if (step.clearsFlag) *step.enabledBy = 0;
    (step.stops ? step.stops : step.target)->stopAllActions();
    // Stopping a pulse midway leaves the scale where it was.
    if (step.resetsScale) step.target->setScale(1.0f);
    if (step.also) step.also();
    if (step.runs) (step.runsOn ? step.runsOn : step.target)->runAction(step.runs());
}

void StepTable::touchMoved(const Touch& touch, Vec2 p) {
    if (claimedRow_ < 0 || touch.getId() != claimingTouch_) return;
    // Copied: a drop may rebuild the table.
    const DragStep drag = std::get<DragStep>(rows_[static_cast<size_t>(claimedRow_)]);
    if (!*drag.free || (drag.held && !*drag.held)) return;
    if (drag.dropLock && *drag.dropLock) return;
    if (drag.follows) placeAt(drag.dragged ? drag.dragged : drag.target, p);
    if (drag.onMove) drag.onMove(p);
    // Tested after the item has moved, so it can judge the new position. The claim outlives the
    // drop: unless the callback changes the flags or the rows, the next move that passes will drop
    // again.
    if (drag.dropWhen && drag.dropWhen(p) && drag.drop) {
        tell(drag.step, "drop");
        drag.drop();
    }
}

void StepTable::touchEnded(const Touch& touch) {
    if (touch.getId() == claimingTouch_) claimedRow_ = claimingTouch_ = -1;
}

bool StepTable::hits(const Node* node, Vec2 p) {
    if (!node || !node->getParent()) return false;
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(p));
}

bool StepTable::boxesMeet(const Node* a, const Node* b) {
    if (!a || !b || !a->getParent() || !b->getParent()) return false;
    // A bounding box is already in the parent's space, so the parent's transform takes it to world
    // space; the node's own would count twice.
    const Rect boxA = a->getParent()->getNodeToWorldTransform().applyToRect(a->getBoundingBox());
    const Rect boxB = b->getParent()->getNodeToWorldTransform().applyToRect(b->getBoundingBox());
    return boxA.intersectsRect(boxB);
}

void StepTable::placeAt(Node* node, Vec2 p) {
    if (!node) return;
    node->setPosition(node->getParent() ? node->getParent()->convertToNodeSpace(p) : p);
}
