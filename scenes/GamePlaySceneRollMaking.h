#pragma once
// The roll preparation: the meat machine of the nuggets kitchen a second time
// (MeatMachine, with this scene's own sounds and log lines), then the
// cutting stage (CuttingStage) with three tomatoes, each with three taps: the
// tomato to the cutting place, the knife to the tomato, the cut.
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"
#include "scenes/CuttingStage.h"
#include "scenes/MeatMachine.h"

class GamePlaySceneRollMaking : public SceneFrame {
public:
    GamePlaySceneRollMaking();
    static std::unique_ptr<GamePlaySceneRollMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneRollMaking"; }
    bool init();
    // Speaks the stage 11 instruction and enables the switch half a second later.
    void onEnterTransitionDidFinish() override;
    const MeatMachine& getMeatMachine() const { return machine; }

private:
    void buildSteps();
    void appendStageOpening(std::vector<std::unique_ptr<mz::FiniteTimeAction>>& closing);

    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    MeatMachine machine;
    CuttingStage cutting;
};
