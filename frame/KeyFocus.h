#pragma once
// Play without a pointer: what the player may use in the running scene right
// now, in the scene's order. The step table's enabled rows come first (their
// targets), then the enabled, visible buttons; a shown panel (the exit
// panel, the main menu's policy window or ad) covers the scene and offers
// only its own buttons.
#include <vector>

#include "engine/core/math.h"

namespace mz {
class Node;
class Scene;
} // namespace mz

struct FocusTarget {
    enum class Kind : uint8_t {
        Tap,     // a touch at the middle of its box
        Drag,    // picked up and carried to `dropPoint`
        Stir,    // strokes inside `strokeBand`
        Button,  // a touch at the middle of its box
    };
    mz::Node* node = nullptr;
    Kind kind = Kind::Tap;
    mz::Vec2 dropPoint{};
    mz::Rect strokeBand{};
};

struct FocusScene {
    std::vector<FocusTarget> targets;  // in the scene's order, back and next last
    // Where the focus starts: the main menu's play, the exit panel's "no".
    mz::Node* start = nullptr;
    // The button that goes on once the scene is done; none until then.
    mz::Node* goesOn = nullptr;
    bool panelShown = false;
    // A kitchen between its steps: rows it has, none usable, the scene not
    // done. A step's sequence is running, and the focus holds still.
    bool betweenSteps = false;
    // The panels' pictures: what is drawn over the scene's own objects.
    std::vector<mz::Node*> panels;
    const FocusTarget* find(const mz::Node* node) const;
    bool hasStepTarget() const;
    const FocusTarget* firstStepTarget() const;
};

FocusScene focusTargets(mz::Scene* running);

// The node's bounding box in design units.
mz::Rect designBox(const mz::Node& node);
// The node's box as it stands upright, in design units: a spinning button's
// box keeps its size.
mz::Rect uprightBox(const mz::Node& node);
