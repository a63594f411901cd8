#pragma once
// The pizza kitchen: three stages on one screen, one tap at a time. Stage 3
// cuts an onion and two capsicums on the board, stage 4 pours the paste and
// the toppings on the pizza base, stage 5 bakes it in the microwave oven.
// Every object of all three stages is made at creation; later stages wait
// off screen, hidden, transparent or at scale 0 until their stage opens.
//
// Each tap step is one row of the step table (buildSteps): its flag, the
// node the touch must land on, its sound, what it stops and the sequence it
// runs. The flag is set by the call-back that ends the step before and
// cleared by the step's own touch, so every step runs once per visit.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/SceneFrame.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class GamePlayScenePizzaMaking : public SceneFrame {
public:
    static std::unique_ptr<GamePlayScenePizzaMaking> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlayScenePizzaMaking"; }
    bool init();
    // Speaks the stage 3 instruction and enables the onion half a second later.
    void onEnterTransitionDidFinish() override;

private:
    // Which vegetable is cut, and what the cut shows.
    struct Cut {
        mz::Sprite* boardCopy;
        float boardFadeOut;                               // seconds
        std::vector<std::pair<mz::Sprite*, float>> pieces; // each with its fade-in, seconds
        float cutTime;                                    // seconds from start- to stop-cutting
        mz::Sprite* nextVegetable;                        // pulsed after the cut; null after the last
        uint8_t* nextFlag;
    };
    struct Vegetable {
        mz::Sprite* item;
        mz::Sprite* boardCopy;
        const char* word; // spoken when it reaches the board; null: none
    };

    void createStage3();
    void createStage4();
    void createStage5();
    void buildSteps();
    // The oven steps hide the hand and play the door's sound at touch time.
    std::function<void()> hideHintAndPlay(const char* doorSound);

    // A door scale-to: horizontal to `sx`, vertical kept as the door has it now.
    std::unique_ptr<mz::ActionInterval> doorTo(float sx, float seconds);
    // Tints the background to black for a stage change, and back.
    void darken();
    void brighten(const char* spokenLine);

    // Stage 3.
    std::unique_ptr<mz::Action> vegetableSequence(int i);
    std::unique_ptr<mz::Action> knifeMoveSequence(int i);
    std::unique_ptr<mz::Action> cutSequence(int i);
    std::unique_ptr<mz::Action> lastCutSequence(int i);
    void startCutting(int i);
    void stopCutting(int i);
    void clearAwayCutting();
    // Stage 4.
    std::unique_ptr<mz::Action> ingredientBowlSequence();
    std::unique_ptr<mz::Action> pastePouringSequence();
    std::unique_ptr<mz::Action> toppingBowlMoveSequence();
    std::unique_ptr<mz::Action> toppingPouringSequence();
    void clearAwayToppings();
    // Stage 5.
    std::unique_ptr<mz::Action> ovenOpenSequence();
    std::unique_ptr<mz::Action> putInSequence();
    std::unique_ptr<mz::Action> closeAndBakeSequence();
    std::unique_ptr<mz::Action> reopenSequence();
    std::unique_ptr<mz::Action> takeOutSequence();

    // Shared.
    mz::Sprite* background = nullptr;
    mz::Sprite* eyeSprite = nullptr;
    mz::Sprite* hintHand = nullptr;
    mz::ParticleSystem* ovenSmoke = nullptr;
    mz::Color4F smokeColour{0, 0, 0, 0};

    // Stage 3.
    mz::Sprite* capsicumHolder = nullptr;
    mz::Sprite* secondCapsicum = nullptr;
    mz::Sprite* onion = nullptr;
    mz::Sprite* firstCapsicum = nullptr;
    mz::Sprite* boardOnion = nullptr;
    mz::Sprite* boardFirstCapsicum = nullptr;
    mz::Sprite* boardSecondCapsicum = nullptr;
    std::array<mz::Sprite*, 4> onionSlices{};
    std::array<mz::Sprite*, 2> capsicumPieces{};
    mz::Sprite* knifeStand = nullptr;
    mz::Sprite* knife = nullptr;

    // Stage 4.
    mz::Sprite* toppingBowl = nullptr;
    mz::Sprite* pizzaPlate = nullptr;
    mz::Sprite* ingredientBowl = nullptr;
    mz::Sprite* pasteBowl = nullptr;
    mz::Sprite* pasteStream = nullptr;
    mz::Sprite* platePaste = nullptr;
    mz::Sprite* plateToppings = nullptr;
    mz::Sprite* toppingStream = nullptr;

    // Stage 5.
    mz::Sprite* oven = nullptr;
    mz::Sprite* ovenPlate = nullptr;
    mz::Sprite* ovenDoor = nullptr;
    mz::Sprite* ovenRawPizza = nullptr;
    mz::Sprite* ovenBakedPizza = nullptr;
    mz::Sprite* ovenSwitch = nullptr;
    mz::Sprite* servingPlate = nullptr;
    mz::Sprite* servingRawPizza = nullptr;
    mz::Sprite* servingBakedPizza = nullptr;

    // Step flags, all false at creation.
    uint8_t isOnionEnabled = 0;
    uint8_t isKnifeMoveEnabled[3] = {};
    uint8_t isKnifeCutEnabled[3] = {};
    uint8_t isFirstCapsicumEnabled = 0;
    uint8_t isSecondCapsicumEnabled = 0;
    uint8_t isIngredientBowlEnabled = 0;
    uint8_t isPasteBowlEnabled = 0;
    uint8_t isToppingBowlMoveEnabled = 0;
    uint8_t isToppingBowlPourEnabled = 0;
    uint8_t isOvenOpenEnabled = 0;
    uint8_t isServingPlateEnabled = 0;
    uint8_t isOvenCloseEnabled = 0;
    uint8_t isOvenReopenEnabled = 0;
    uint8_t isPizzaTakeOutEnabled = 0;

    std::array<Vegetable, 3> vegetables{};
    std::array<Cut, 3> cuts{};
};
