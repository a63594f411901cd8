#pragma once
// The nuggets kitchen: three stages on one screen. Stage 8 minces three
// pieces of meat in the meat machine (MeatMachine), stage 9 empties
// the bowl onto a plate and shakes three spices over it, stage 10 is the
// frying stage (FryingStage) with four nuggets. Every object of
// all three stages is made at creation; later stages wait off screen, hidden,
// transparent or at scale 0 until their stage opens.
//
// Taps and drags are rows of the step table (buildSteps), in the kitchen's
// dispatch order: the machine's, the seasoning's, then the frying stage's.
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"
#include "scenes/FryingStage.h"
#include "scenes/MeatMachine.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class GamePlaySceneNutsMaking : public SceneFrame {
public:
    GamePlaySceneNutsMaking();
    static std::unique_ptr<GamePlaySceneNutsMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneNutsMaking"; }
    bool init();
    // Speaks the stage 8 instruction and enables the switch half a second later.
    void onEnterTransitionDidFinish() override;
    const MeatMachine& getMeatMachine() const { return machine; }

private:
    void createStage9();
    void createParticles();
    void buildSteps();

    // Stage 8 closing, then stage 9.
    void appendStageOpening(std::vector<std::unique_ptr<mz::FiniteTimeAction>>& closing);
    void openStage9();
    void bringInShakers();
    void enableBowl();
    std::unique_ptr<mz::Action> bowlSequence();
    void pickUpShaker();
    void dropShaker(int c);
    std::unique_ptr<mz::Action> pouringSequence(int c);
    void afterPouring();
    void closeStage9();

    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    // Stage 8; its hint hand serves all three stages.
    MeatMachine machine;

    // (r, g, b, a): start and end colour of the spice rain and the frying smoke.
    mz::Color4F particleColour{0, 0, 0, 0};
    int currentShaker = 0;

    // Stage 9.
    mz::Sprite* seasoningPlate = nullptr;
    mz::Sprite* pourPoint = nullptr;
    mz::Sprite* plateMeat = nullptr;
    std::array<mz::Sprite*, 3> spiceShakers{};
    mz::ParticleSystem* spicePour = nullptr;

    // Stage 10.
    FryingStage frying;

    // Position tables, design units.
    std::array<mz::Vec2, 3> shakerHomes{};

    // Step flags, all false at creation.
    uint8_t isBowlEnabled = 0;
    uint8_t isShakerFree[3] = {};
    uint8_t isShakerHeld[3] = {};
    uint8_t isShakerDone[3] = {};
};
