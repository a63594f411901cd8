#pragma once
// The meat machine stage the nuggets kitchen opens with and the roll
// preparation plays a second time: the machine is switched on, three pieces
// of meat are dragged into it and minced into the bowl, and the machine is
// switched off and cleared away under a darkened background. The part owns
// the stage's nodes, flags, sequences and step rows; a description gives each
// kitchen's sounds and what its closing goes on with.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/StepTable.h"

namespace mz {
class Sprite;
} // namespace mz

class SceneFrame;

struct MeatMachineDescription {
    struct Sounds {
        const char* onButton;       // the switch, on and off
        const char* machineLoop;    // while the machine runs
        const char* pieceInMachine; // a piece dropped into the opening
    } sounds{};
    // Called between the creation steps, for a kitchen that writes log lines
    // there: after the machine (and the hint hand), after the meat pieces.
    enum class Made { Machine, Pieces };
    std::function<void(Made)> onCreation = nullptr;
    // The closing, run on the machine after the switch-off: the kitchen's own
    // call when the background brightens again (null: none), then the steps
    // it appends, which open its next stage.
    std::function<void()> brightened = nullptr;
    std::function<void(std::vector<std::unique_ptr<mz::FiniteTimeAction>>&)> stageOpening = nullptr;
};

class MeatMachine {
public:
    explicit MeatMachine(MeatMachineDescription description) : d_(std::move(description)) {}

    // The bowl with the minced meat, the machine, its output and switch, the
    // hint hand (shaking from now on, hidden), then the four pieces of meat;
    // piece 0 only waits on the board. `background` is the kitchen's; the
    // closing tints it.
    void create(SceneFrame& scene, mz::Sprite* background);
    // Switch on, the three pieces, switch off: first in the kitchens' tables.
    std::vector<StepRow> rows();
    // The start's call-back: the hand by the switch, the switch pulsing.
    void enableSwitchOn();

    // The loop of the running machine, 0 while it is off (or effects are off).
    unsigned getMachineLoopId() const { return machineLoopId_; }

    mz::Sprite* hintHand = nullptr;
    mz::Sprite* meatBowl = nullptr;
    std::array<mz::Sprite*, 3> mincedMeat{};
    mz::Sprite* bowlFront = nullptr;
    mz::Sprite* meatMachine = nullptr;
    mz::Sprite* machineOutput = nullptr;
    mz::Sprite* machineSwitch = nullptr;
    std::array<mz::Sprite*, 4> meatPieces{};

    // Index of the piece that may be dragged now, 1 to 3.
    int currentMeat = 1;
    uint8_t isSwitchOnEnabled = 0;
    uint8_t isSwitchOffEnabled = 0;
    uint8_t isMeatFree[4] = {};
    uint8_t isMeatHeld[4] = {};
    uint8_t isMeatMinced[4] = {};

private:
    void pickUpMeat(int p);
    void dropMeat(int p);
    std::unique_ptr<mz::Action> switchOnSequence();
    std::unique_ptr<mz::Action> mincingSequence(int p);
    void afterMincing();
    void switchOff();
    std::unique_ptr<mz::Action> closingSequence();

    MeatMachineDescription d_;
    SceneFrame* scene_ = nullptr;
    mz::Sprite* background_ = nullptr;
    unsigned machineLoopId_ = 0;
};
