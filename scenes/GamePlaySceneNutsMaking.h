#pragma once
// The nuggets kitchen: three stages on one screen. Stage 8 minces three
// pieces of meat in the meat machine (MeatMachineKitchen), stage 9 empties
// the bowl onto a plate and shakes three spices over it, stage 10 pours oil
// into a pot, fries four nuggets and serves them on a plate. Every object of
// all three stages is made at creation; later stages wait off screen, hidden,
// transparent or at scale 0 until their stage opens.
//
// Taps and drags are rows of the step table (buildSteps), in the kitchen's
// dispatch order. A drag row picks up on the touch that began on its item
// and only that touch moves it; the nugget drops wait while `isDropBusy`.
#include <array>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "scenes/MeatMachineKitchen.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class GamePlaySceneNutsMaking : public MeatMachineKitchen {
public:
    GamePlaySceneNutsMaking();
    static std::unique_ptr<GamePlaySceneNutsMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneNutsMaking"; }
    bool init();
    // Speaks the stage 8 instruction and enables the switch half a second later.
    void onEnterTransitionDidFinish() override;

protected:
    bool onTouchBegan(mz::Touch* touch) override;
    void onTouchMoved(mz::Touch* touch) override;
    void onTouchEnded(mz::Touch* touch) override;

    void onBrightened() override;
    void appendStageOpening(std::vector<std::unique_ptr<mz::FiniteTimeAction>>& closing) override;

private:
    void createStage9();
    void createStage10();
    void createParticles();
    void buildSteps();

    // Stage 9.
    void openStage9();
    void bringInShakers();
    void enableBowl();
    std::unique_ptr<mz::Action> bowlSequence();
    void pickUpShaker();
    void dropShaker(int c);
    std::unique_ptr<mz::Action> pouringSequence(int c);
    void afterPouring();
    void closeStage9();
    // Stage 10.
    void openStage10();
    void enableOil();
    std::unique_ptr<mz::Action> oilSequence();
    void pickUpNugget(int i, mz::Sprite* nugget);
    void dropRawNugget(int s);
    void dropFriedNugget(int s);
    std::unique_ptr<mz::Action> stoveOnSequence();
    std::unique_ptr<mz::Action> stoveOffSequence();

    // (r, g, b, a): start and end colour of the spice rain and the frying smoke.
    mz::Color4F particleColour{0, 0, 0, 0};
    int currentShaker = 0;
    int selectedNugget = 0;

    // Stage 9.
    mz::Sprite* seasoningPlate = nullptr;
    mz::Sprite* pourPoint = nullptr;
    mz::Sprite* plateMeat = nullptr;
    std::array<mz::Sprite*, 3> spiceShakers{};
    mz::ParticleSystem* spicePour = nullptr;

    // Stage 10.
    mz::Sprite* stove = nullptr;
    mz::Sprite* fryPlate = nullptr;
    mz::Sprite* stoveFlame = nullptr;
    mz::Sprite* pot = nullptr;
    mz::Sprite* potRim = nullptr;
    mz::Sprite* oilBottle = nullptr;
    mz::Sprite* potOil = nullptr;
    mz::Sprite* oilStream = nullptr;
    std::array<mz::Sprite*, 4> rawNuggets{};
    std::array<mz::Sprite*, 4> friedNuggets{};
    mz::ParticleSystem* fryingSmoke = nullptr;

    // Position tables, design units.
    std::array<mz::Vec2, 3> shakerHomes{};
    std::array<mz::Vec2, 4> panPositions{};
    std::array<mz::Vec2, 4> servingPositions{};

    // Step flags, all false at creation.
    uint8_t isBowlEnabled = 0;
    uint8_t isShakerFree[3] = {};
    uint8_t isShakerHeld[3] = {};
    uint8_t isShakerDone[3] = {};
    uint8_t isOilEnabled = 0;
    uint8_t isStoveOnEnabled = 0;
    uint8_t isStoveOffEnabled = 0;
    // A dropped nugget is still settling: no drag moves a nugget meanwhile.
    uint8_t isDropBusy = 0;
    uint8_t isRawNuggetFree[4] = {};
    uint8_t isRawNuggetHeld[4] = {};
    uint8_t isNuggetInPan[4] = {};
    uint8_t isFriedNuggetFree[4] = {};
    uint8_t isFriedNuggetHeld[4] = {};
    uint8_t isNuggetOnPlate[4] = {};

    // The loops of the oil and of the frying, 0 while they do not play.
    unsigned oilLoopId = 0;
    unsigned fryLoopId = 0;
};
