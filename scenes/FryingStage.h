#pragma once
// The frying stage that the nuggets kitchen and the roll assembly both end
// with: oil poured into the pot, four raw items dragged into it, the stove
// switched on and off, four fried items dragged onto the plate; then the
// next button shakes. The part owns the stage's nodes, flags, sequences and
// step rows; a description gives each kitchen's names, pictures and sounds
// and the few things the two kitchens really do differently.
//
// The item flags are the kitchens' flags with the item's word left out:
// `isRawFree[i]` is the nuggets kitchen's `isRawNuggetFree[i]` and the roll
// assembly's `isRawRollFree[i]`; `selected` is `selectedNugget` or
// `selectedRoll`.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/StepTable.h"
#include "scenes/KitchenKit.h"

namespace mz {
class ParticleSystem;
class Sprite;
} // namespace mz

class SceneFrame;

struct FryingDescription {
    // The step names, in the order oil, into the pot, stove on, stove off,
    // onto the plate ("F1" to "F5" or "B1" to "B5").
    std::array<const char*, 5> steps{};
    // The items' node names before their index, and their pictures.
    const char* rawName = "";
    const char* friedName = "";
    const char* rawPicture = "";
    const char* friedPicture = "";
    struct Sounds {
        const char* start;       // the stage's spoken instruction
        const char* oilLoop;
        const char* pickUp;      // an item picked up, raw or fried
        const char* intoPot;     // a raw item dropped into the pot
        const char* onPlate;     // a fried item dropped on the plate; null: none
        const char* stoveSwitch; // the stove's click, on and off
        const char* stoveOff;    // played after the click when switched off; null: none
        const char* fryLoop;
    } sounds{};

    // What only one of the kitchens does.
    // The fried items' pulse once the stove is off.
    kitchen::Pulse friedPulse = kitchen::Pulse::Bounce;
    // 0: the items keep their scale. Otherwise a raw item shrinks to it in the
    // pot, the fried ones lie there at it and are carried at it, and a fried
    // item on the plate is back at 1 (its pulse is stopped at the pick-up, as
    // it would fight the carried scale).
    float inPotScale = 0;
    // From a raw item's drop until the next drag may move an item, seconds.
    float settleSeconds = 0.3f;
    // The oil's loop ends by its id, or by stopping every effect.
    bool oilEndStopsAllEffects = false;
    // When the frying loop plays: from the flame until the frying is done,
    // or from the smoke until the stove is switched off.
    enum class FryLoop { FlameToFried, SmokeToSwitchOff } fryLoop = FryLoop::FlameToFried;
    mz::Vec2 smokeAt{};
    int smokeZ = 0;

    // Called between the creation steps, for a kitchen that writes log lines
    // there: before item i is made, after its raw item, after its fried item
    // and after its flags are cleared.
    enum class Made { BeforeItem, Raw, Fried, Flags };
    std::function<void(Made, int item)> onCreation = nullptr;
};

class FryingStage {
public:
    explicit FryingStage(FryingDescription description) : d_(std::move(description)) {}

    // Every object of the stage, waiting hidden or off screen, and the smoke.
    // The hint hand is the kitchen's; the part moves it during the stage.
    void create(SceneFrame& scene, mz::Sprite* hintHand);
    // In the kitchen's dispatch order: oil, stove on, stove off, the raw
    // pick-ups, the fried pick-ups.
    std::vector<StepRow> rows();
    // The opening: the instruction, the pot and the plate shown, the bottle in.
    void open();
    // The first step, 0.2 s after the opening: the bottle may be touched.
    void enableOil();

    mz::Sprite* stove = nullptr;
    mz::Sprite* fryPlate = nullptr;
    mz::Sprite* stoveFlame = nullptr;
    mz::Sprite* pot = nullptr;
    mz::Sprite* potRim = nullptr;
    mz::Sprite* oilBottle = nullptr;
    mz::Sprite* potOil = nullptr;
    mz::Sprite* oilStream = nullptr;
    std::array<mz::Sprite*, 4> rawItems{};
    std::array<mz::Sprite*, 4> friedItems{};
    mz::ParticleSystem* fryingSmoke = nullptr;

    // Step flags, all false at creation.
    uint8_t isOilEnabled = 0;
    uint8_t isStoveOnEnabled = 0;
    uint8_t isStoveOffEnabled = 0;
    // A dropped item is still settling: no drag moves an item meanwhile.
    uint8_t isDropBusy = 0;
    uint8_t isRawFree[4] = {};
    uint8_t isRawHeld[4] = {};
    uint8_t isInPot[4] = {};
    uint8_t isFriedFree[4] = {};
    uint8_t isFriedHeld[4] = {};
    uint8_t isOnPlate[4] = {};
    // The item picked up last, 0 to 3.
    int selected = 0;

private:
    std::unique_ptr<mz::Action> oilSequence();
    void pickUpRaw(int i);
    void dropRaw(int i);
    std::unique_ptr<mz::Action> stoveOnSequence();
    void switchOff();
    std::unique_ptr<mz::Action> stoveOffSequence();
    void pickUpFried(int i);
    void dropFried(int i);
    void stopFryLoop();

    FryingDescription d_;
    SceneFrame* scene_ = nullptr;
    mz::Sprite* hintHand_ = nullptr;
    // 0 while they do not play.
    unsigned oilLoop_ = 0;
    unsigned fryLoop_ = 0;
};
