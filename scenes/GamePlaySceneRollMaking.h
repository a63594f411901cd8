#pragma once
// The roll preparation: the meat machine of the nuggets kitchen a second time
// (MeatMachineKitchen, with this scene's own sounds and log lines), then
// three tomatoes cut, each with three taps: the tomato to the cutting place,
// the knife to the tomato, the cut. The tomato stage reuses `currentMeat`
// (from 0) and `isMeatMinced[0..2]` (a tomato is cut).
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "scenes/MeatMachineKitchen.h"

class GamePlaySceneRollMaking : public MeatMachineKitchen {
public:
    GamePlaySceneRollMaking();
    static std::unique_ptr<GamePlaySceneRollMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneRollMaking"; }
    bool init();
    // Speaks the stage 11 instruction and enables the switch half a second later.
    void onEnterTransitionDidFinish() override;

protected:
    bool onTouchBegan(mz::Touch* touch) override;
    void onTouchMoved(mz::Touch* touch) override;
    void onTouchEnded(mz::Touch* touch) override;

    void appendStageOpening(std::vector<std::unique_ptr<mz::FiniteTimeAction>>& closing) override;

private:
    void createStage12();
    void buildSteps();

    void openStage12();
    void enableFirstTomato();
    std::unique_ptr<mz::Action> tomatoSequence(int t);
    std::unique_ptr<mz::Action> knifeLiftSequence(int t);
    std::unique_ptr<mz::Action> cutSequence(int t);
    void afterCut();

    std::array<mz::Sprite*, 3> tomatoes{};
    mz::Sprite* knifeStand = nullptr;
    mz::Sprite* knife = nullptr;
    std::array<mz::Sprite*, 6> tomatoPieces{};
    // Where the pieces lie, design units; tomato t owns pieces 2t and 2t + 1.
    std::array<mz::Vec2, 6> piecePositions{};

    // Step flags by tomato, all false at creation.
    uint8_t isTomatoEnabled[3] = {};
    uint8_t isKnifeLiftEnabled[3] = {};
    uint8_t isKnifeCutEnabled[3] = {};
};
