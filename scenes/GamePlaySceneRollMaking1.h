#pragma once
// The roll assembly kitchen: three stages on one screen. Stage 13 mixes the
// chopped tomatoes in a bowl with a spoon, stage 14 fills, rolls up and
// plates three rolls, stage 15 is the frying stage (FryingStage) with four
// rolls. Every object of all
// three stages is made at creation; later stages wait off screen, hidden or
// transparent until their stage opens.
//
// Each step is one row of the step table (buildSteps): the taps with their
// flag, target, sound and sequence, then the frying stage's rows. A flag is
// set by the call-back that ends the step before and cleared by the step's
// own touch.
#include <array>
#include <memory>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"
#include "scenes/FryingStage.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class GamePlaySceneRollMaking1 : public SceneFrame {
public:
    GamePlaySceneRollMaking1();
    static std::unique_ptr<GamePlaySceneRollMaking1> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneRollMaking1"; }
    bool init();
    // Speaks the stage 13 instruction and enables the tomato plate half a
    // second later.
    void onEnterTransitionDidFinish() override;

private:
    void createStage13();
    void createStage14();
    void buildSteps();


    // Stage 13.
    std::unique_ptr<mz::Action> plateSequence();
    std::unique_ptr<mz::Action> stirSequence();
    // Stage 14.
    void openStage14();
    void enableFirstRoll();
    std::unique_ptr<mz::Action> pasteSequence(int k);
    std::unique_ptr<mz::Action> rollUpSequence(int k);
    std::unique_ptr<mz::Action> toPlateSequence(int k);
    void endOfRoll();

    // Shared.
    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    mz::Sprite* hintHand = nullptr;
    int32_t currentRoll = 0;   // the roll being filled, 0 to 2

    // Design coordinates; the bowl's and the plate's in their parent's space.
    std::array<mz::Vec2, 4> bowlPiecePositions{};
    std::array<mz::Vec2, 3> plateRollPositions{};

    // Stage 13.
    mz::Sprite* mixPlate = nullptr;
    mz::Sprite* spoonStand = nullptr;
    mz::Sprite* spoon = nullptr;
    mz::Sprite* mixBowl = nullptr;
    mz::Sprite* bowlSauce = nullptr;
    std::array<mz::Sprite*, 4> bowlPieces{};

    // Stage 14.
    mz::Sprite* rollPlate = nullptr;
    mz::Sprite* rollTray = nullptr;
    std::array<mz::Sprite*, 3> plateRolls{};
    std::array<mz::Sprite*, 3> rollSheets{};
    std::array<mz::Sprite*, 3> rollPastes{};
    std::array<mz::Sprite*, 3> trayRolls{};

    // Stage 15.
    FryingStage frying;

    // Step flags, all false at creation.
    uint8_t isMixPlateEnabled = 0;
    uint8_t isSpoonEnabled = 0;
    uint8_t canAddPaste[3] = {};
    uint8_t canRollUp[3] = {};
    uint8_t canMoveRoll[3] = {};
    uint8_t isRollDone[3] = {};
};
