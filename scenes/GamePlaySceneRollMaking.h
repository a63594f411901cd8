#pragma once
// The roll preparation: the meat machine of the nuggets kitchen a second time
// (MeatMachineKitchen, with this scene's own sounds and log lines), then the
// cutting stage (CuttingStage) with three tomatoes, each with three taps: the
// tomato to the cutting place, the knife to the tomato, the cut.
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "scenes/CuttingStage.h"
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
    void buildSteps();

    CuttingStage cutting;
};
