#pragma once
// The salad kitchen: two stages on one screen. Stage 6 cuts six fruits on
// the board one after the other (the fruit jumps to the board, the knife
// comes to it, the knife cuts); stage 7 pours mayonnaise into the salad bowl
// and stirs it in with the spoon, the only drag of the kitchen. Every object
// of both stages is made at creation; the bowl and its spoon wait hidden,
// off screen or at scale 0 until stage 7 opens.
//
// Stage 6 is the cutting stage (CuttingStage) with six fruits. The stirring
// grab is a drag row that stays enabled while the player stirs,
// so lifting the finger and grabbing the spoon again goes on where it was.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"
#include "scenes/CuttingStage.h"

namespace mz {
class Sprite;
} // namespace mz

class GamePlaySceneSaladMaking : public SceneFrame {
public:
    static constexpr int kFruits = 6;
    static constexpr int kPieces = 9;
    static constexpr int kBowlItems = 14;

    GamePlaySceneSaladMaking();
    static std::unique_ptr<GamePlaySceneSaladMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneSaladMaking"; }
    bool init();
    // Speaks the stage 6 instruction and enables the first fruit half a
    // second later.
    void onEnterTransitionDidFinish() override;

private:
    void createStage7();
    void buildSteps();


    // Stage 6, after the sixth cut.
    std::unique_ptr<mz::Action> stageChangeSequence();
    void clearAwayCutting();
    // Stage 7.
    void openStage7();
    std::unique_ptr<mz::Action> pouringSequence();
    std::unique_ptr<mz::Action> spoonInSequence();
    void grabSpoon();
    // One move of the grabbing touch, in design coordinates.
    void stir(mz::Vec2 p);
    void finishStirring();

    // Shared.
    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    // Stirring moves inside the band, over the bowl or not.
    int32_t moveCount = 0;

    // Design coordinates of the salad pieces in the bowl's own space.
    std::array<mz::Vec2, kBowlItems> itemPositions{};

    // Stage 6.
    CuttingStage cutting;

    // Stage 7.
    mz::Sprite* saladBowl = nullptr;
    mz::Sprite* saladBowlFront = nullptr;
    mz::Sprite* bowlMayo = nullptr;
    mz::Sprite* mayoStream = nullptr;
    mz::Sprite* mayoBottle = nullptr;
    mz::Sprite* spoonStand = nullptr;
    mz::Sprite* spoon = nullptr;
    std::array<mz::Sprite*, kBowlItems> bowlItems{};

    // Step flags, all false at creation.
    uint8_t isMayoEnabled = 0;
    uint8_t isSpoonEnabled = 0;
    // Stays set while the player stirs, through every new grab.
    uint8_t isStirEnabled = 0;
    uint8_t isStirring = 0;
};
