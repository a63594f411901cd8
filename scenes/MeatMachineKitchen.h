#pragma once
// The meat machine stage the nuggets kitchen opens with and the roll
// preparation plays a second time: the machine is switched on, three pieces
// of meat are dragged into it and minced into the bowl, and the machine is
// switched off and cleared away. Both kitchens derive from this class; each
// gives its own sounds, its own log lines and what its stage change opens.
//
// The flags and nodes carry the names the kitchens' step tables use, and the
// kitchens read them (`currentMeat`, `isMeatMinced`) where their later stages
// reuse them.
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"

namespace mz {
class Sprite;
} // namespace mz

class MeatMachineKitchen : public SceneFrame {
public:
    // The loop of the running machine, 0 while it is off (or effects are off).
    unsigned getMachineLoopId() const { return machineLoopId; }

protected:
    struct MachineSounds {
        const char* onButton;       // the switch, on and off
        const char* machineLoop;    // while the machine runs
        const char* pieceInMachine; // a piece dropped into the opening
    };
    explicit MeatMachineKitchen(MachineSounds sounds) : sounds_(sounds) {}

    // The kitchen background and the blinking eye of its wall clock.
    void createBackground();
    // The bowl with the minced meat, the machine, its output and switch, and
    // the hint hand (shaking from now on, hidden).
    void createMachine();
    // The four pieces of meat; piece 0 only waits on the board.
    void createMeatPieces();
    // Switch on, the three pieces, switch off: in the kitchens' dispatch
    // order, first in their tables.
    std::vector<StepRow> machineRows();
    // The start's call-back: the hand by the switch, the switch pulsing.
    void enableSwitchOn();

    // The switch-off's closing runs on the machine: the completion effect,
    // the machine cleared away under a dark background, the background
    // brightened. Then each kitchen's own steps, appended here.
    virtual void onBrightened() {}
    virtual void appendStageOpening(std::vector<std::unique_ptr<mz::FiniteTimeAction>>& closing) = 0;

    void pulse(mz::Node* node) { scaleUpDown(node, 0.3f, 1.1f, 1.0f); }

    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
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

    MachineSounds sounds_;
    unsigned machineLoopId = 0;
};
