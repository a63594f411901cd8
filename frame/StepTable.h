#pragma once
// The kitchens' touch steps as one table, read like the step tables of the
// game's design: each row says which flag enables it, which node the touch
// must land on, what it plays and what runs.
//
// Tap rows fire on touch-began when their flag is set and the touch lands in
// the target's box; a firing tap row does not stop the later rows. Drag rows
// pick up: when their free flag is set and the touch lands on the target,
// the pick-up runs, the row claims that touch and touch-began returns true,
// so no later row is tested. Only moves and ends of the claiming touch reach
// that row again; a second finger never moves a held item.
//
// Rows are tested in the order of the table, which is the scene's fixed
// dispatch order.
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"

namespace mz {
class Node;
class Touch;
} // namespace mz

class Music;

struct TapStep {
    const char* step = "";               // its name in the step table ("C1")
    uint8_t* enabledBy = nullptr;
    mz::Node* target = nullptr;          // the touch must land in its box
    const char* touchSound = nullptr;    // played first; null: none
    bool clearsFlag = true;              // false: the step can fire again
    mz::Node* stops = nullptr;           // its actions stop (ends a pulse); default: the target
    bool resetsScale = false;            // the target's scale goes back to 1
    std::function<void()> also = nullptr;          // at touch time, after the stop
    mz::Node* runsOn = nullptr;          // runs the sequence; default: the target
    std::function<std::unique_ptr<mz::Action>()> runs = nullptr;  // null: nothing runs
};

struct DragStep {
    const char* step = "";
    uint8_t* free = nullptr;             // the item may be picked up
    uint8_t* held = nullptr;             // set at pick-up; the moves test it
    mz::Node* target = nullptr;          // the pick-up must land in its box
    std::function<void()> pickUp = nullptr;        // after the held flag is set
    // The item follows the finger while free and held and the lock is clear.
    // Null: the moves go to `onMove` only.
    mz::Node* dragged = nullptr;         // default: the target
    bool follows = true;
    uint8_t* dropLock = nullptr;         // while set, no move reaches the row
    std::function<void(mz::Vec2)> onMove = nullptr;        // after following, design point
    std::function<bool(mz::Vec2)> dropWhen = nullptr;      // tested after every move
    std::function<void()> drop = nullptr;                  // the drop, once dropWhen holds
};

using StepRow = std::variant<TapStep, DragStep>;

// A row that fired: a tap row's tap, a drag row's pick-up or its drop, with
// the row's step name and the class of the scene layer that owns the table.
struct StepFired {
    const char* step;
    const char* scene;
    const char* how;  // "tap", "pick-up" or "drop"
};

class StepTable {
public:
    // Plays the touch sounds through `music`; `owner` is the layer whose
    // class names the scene in what the observer is told.
    explicit StepTable(Music* music = nullptr, const mz::Node* owner = nullptr) : music_(music), owner_(owner) {}
    void setMusic(Music* music) { music_ = music; }

    // Told of every row that fires, in every table (the runner's trace);
    // null: nobody.
    static void setObserver(std::function<void(const StepFired&)> observer);

    void setRows(std::vector<StepRow> rows);
    const std::vector<StepRow>& rows() const { return rows_; }
    // Whether the row may be used now: a tap row's flag, a drag row's free flag.
    static bool enabled(const StepRow& row);
    static mz::Node* target(const StepRow& row);

    // Tests every row in order at the design point `p`; true when a drag
    // row picked the touch up (the touch is then claimed).
    bool touchBegan(const mz::Touch& touch, mz::Vec2 p);
    // Moves of the claiming touch reach its row.
    void touchMoved(const mz::Touch& touch, mz::Vec2 p);
    // The claim ends with its touch; the flags stay as the row left them.
    void touchEnded(const mz::Touch& touch);
    // Whether a finger holds an item of a drag row.
    bool holding() const { return claimedRow_ >= 0; }

    // Whether `p` (design units) lies in the node's bounding box, taken in
    // the node's parent space.
    static bool hits(const mz::Node* node, mz::Vec2 p);
    // Whether the two nodes' boxes meet, both taken in world space.
    static bool boxesMeet(const mz::Node* a, const mz::Node* b);
    // Places the node at the design point, converted into its parent space.
    static void placeAt(mz::Node* node, mz::Vec2 p);

private:
    void fire(const TapStep& step);
    void tell(const char* step, const char* how) const;

    Music* music_;
    const mz::Node* owner_;
    std::vector<StepRow> rows_;
    // The drag row holding a touch, and that touch's id.
    int claimedRow_ = -1;
    int claimingTouch_ = -1;
};
