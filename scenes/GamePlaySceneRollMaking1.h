#pragma once
// The roll assembly kitchen: three stages on one screen. Stage 13 mixes the
// chopped tomatoes in a bowl with a spoon, stage 14 fills, rolls up and
// plates three rolls, stage 15 pours oil, fries four rolls dragged into the
// pot and serves them by dragging them onto the plate. Every object of all
// three stages is made at creation; later stages wait off screen, hidden or
// transparent until their stage opens.
//
// Each step is one row of the step table (buildSteps): the taps with their
// flag, target, sound and sequence; the roll drags with their free and held
// flags, the drop lock and the drop test. A flag is set by the call-back
// that ends the step before and cleared by the step's own touch.
#include <array>
#include <memory>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class GamePlaySceneRollMaking1 : public SceneFrame {
public:
    static std::unique_ptr<GamePlaySceneRollMaking1> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneRollMaking1"; }
    bool init();
    // Speaks the stage 13 instruction and enables the tomato plate half a
    // second later.
    void onEnterTransitionDidFinish() override;

protected:
    // Sparkle, the exit-dialog gate, then every step row in order; only a
    // roll pick-up claims the touch.
    bool onTouchBegan(mz::Touch* touch) override;
    void onTouchMoved(mz::Touch* touch) override;
    void onTouchEnded(mz::Touch* touch) override;

private:
    void createStage13();
    void createStage14();
    void createStage15();
    void buildSteps();

    void pulse(mz::Node* node);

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
    // Stage 15.
    void openStage15();
    void enableOil();
    std::unique_ptr<mz::Action> oilSequence();
    void pickUpRawRoll(int i);
    void dropRawRoll(int i);
    std::unique_ptr<mz::Action> stoveOnSequence();
    std::unique_ptr<mz::Action> stoveOffSequence();
    void pickUpFriedRoll(int i);
    void dropFriedRoll(int i);

    // Shared.
    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    mz::Sprite* hintHand = nullptr;
    mz::ParticleSystem* fryingSmoke = nullptr;
    int32_t currentRoll = 0;   // the roll being filled, 0 to 2
    int32_t selectedRoll = 0;  // the roll picked up last, 0 to 3
    mz::Color4F smokeColour{0, 0, 0, 0};

    // Design coordinates; the bowl's and the plate's in their parent's space.
    std::array<mz::Vec2, 4> bowlPiecePositions{};
    std::array<mz::Vec2, 3> plateRollPositions{};
    std::array<mz::Vec2, 4> panPositions{};
    std::array<mz::Vec2, 4> servingPositions{};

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
    mz::Sprite* stove = nullptr;
    mz::Sprite* fryPlate = nullptr;
    mz::Sprite* stoveFlame = nullptr;
    mz::Sprite* pot = nullptr;
    mz::Sprite* potRim = nullptr;
    mz::Sprite* oilBottle = nullptr;
    mz::Sprite* potOil = nullptr;
    mz::Sprite* oilStream = nullptr;
    std::array<mz::Sprite*, 4> rawRolls{};
    std::array<mz::Sprite*, 4> friedRolls{};
    // The frying loop, stopped by its id so that the stove's click just
    // played with it is heard in full.
    unsigned fryLoop = 0;

    // Step flags, all false at creation.
    uint8_t isMixPlateEnabled = 0;
    uint8_t isSpoonEnabled = 0;
    uint8_t canAddPaste[3] = {};
    uint8_t canRollUp[3] = {};
    uint8_t canMoveRoll[3] = {};
    uint8_t isRollDone[3] = {};
    uint8_t isOilEnabled = 0;
    uint8_t isStoveOnEnabled = 0;
    uint8_t isStoveOffEnabled = 0;
    // A dropped roll is still settling: no drag moves a roll meanwhile.
    uint8_t isDropBusy = 0;
    uint8_t isRawRollFree[4] = {};
    uint8_t isRawRollHeld[4] = {};
    uint8_t isRollInPan[4] = {};
    uint8_t isFriedRollFree[4] = {};
    uint8_t isFriedRollHeld[4] = {};
    uint8_t isRollOnPlate[4] = {};
};
