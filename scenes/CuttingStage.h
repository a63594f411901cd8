#pragma once
// The cutting stage that the salad kitchen and the roll preparation both
// play: for each item in turn, a tap brings it onto the board, a tap brings
// the knife to it, a tap cuts it (the knife saws while the item turns into
// its pieces and then goes back to its rest). The part owns the stage's
// nodes, flags, sequences and step rows; a description gives each kitchen's
// names, pictures, places and sounds, and the saw's first direction.
//
// The flags are the kitchens' flags with the item's word left out:
// `isItemEnabled[i]` is the salad's `isFruitEnabled[i]` and the roll
// preparation's `isTomatoEnabled[i]`; `isKnifeMoveEnabled` its
// `isKnifeLiftEnabled`; `isItemCut` the salad's `isFruitCut` and the roll
// preparation's `isMeatMinced[0..2]`; `current` is `currentFruit` or the
// roll preparation's `currentMeat`.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "frame/StepTable.h"

namespace mz {
class Sprite;
} // namespace mz

class SceneFrame;

struct CuttingDescription {
    static constexpr int kMaxItems = 6;

    struct Picture {
        const char* picture;
        int z;
        mz::Vec2 at;
    };
    // The pieces an item leaves on the board: the first and how many.
    struct Pieces {
        int first;
        int count;
    };

    // The step names: the item to the board, the knife to it, the cut.
    std::array<const char*, 3> steps{};
    const char* itemName = "";
    std::vector<Picture> items;          // at most kMaxItems
    Picture knifeStand{};
    Picture knife{};                     // where it is made; see `knifeRest`
    const char* pieceName = "";
    // Piece k's picture is this, k + 1 and ".png"; piece k lies at z k.
    const char* piecePicture = "";
    std::vector<mz::Vec2> piecePositions;
    std::vector<Pieces> piecesOf;        // one for each item
    // Items, stand and knife wait hidden until `show()`.
    bool hiddenAtCreation = false;

    mz::Vec2 onTheBoard{};               // where a tapped item jumps to
    mz::Vec2 knifeAtItem{};
    mz::Vec2 knifeRest{};                // where the knife goes after every cut
    // The saw moves by this first, then back, 0.5 s each (design units).
    float firstSaw = 0;

    const char* selectItem = "";         // the item's touch sound
    const char* knifeLoop = "";          // while the knife saws

    // After the last item's cut, when its sequence ends.
    std::function<void()> allCut = nullptr;
    // Called between the creation steps, for a kitchen that writes log lines
    // there: after item i, after the stand, after the knife, after the pieces.
    enum class Made { Item, Stand, Knife, Pieces };
    std::function<void(Made, int item)> onCreation = nullptr;
};

class CuttingStage {
public:
    explicit CuttingStage(CuttingDescription description) : d_(std::move(description)) {}

    void create(SceneFrame& scene);
    // For each item: to the board, the knife to it, the cut. Only the current
    // item's flags are ever set, and only one at a time.
    std::vector<StepRow> rows();
    // The hidden items, stand and knife shown; the count starts again.
    void show();
    // The first item pulses (elastic) and may be tapped; the later ones
    // bounce when their turn comes.
    void enableFirst();

    std::vector<mz::Sprite*> items;
    mz::Sprite* knifeStand = nullptr;
    mz::Sprite* knife = nullptr;
    std::vector<mz::Sprite*> pieces;

    // The item being cut; only grows.
    int current = 0;
    uint8_t isItemEnabled[CuttingDescription::kMaxItems] = {};
    uint8_t isKnifeMoveEnabled[CuttingDescription::kMaxItems] = {};
    uint8_t isKnifeCutEnabled[CuttingDescription::kMaxItems] = {};
    uint8_t isItemCut[CuttingDescription::kMaxItems] = {};

private:
    std::unique_ptr<mz::Action> toBoardSequence(int i);
    std::unique_ptr<mz::Action> knifeMoveSequence(int i);
    std::unique_ptr<mz::Action> cutSequence(int i);
    void startSawing();
    void showPieces(int i);
    void knifeBackToRest();
    void nextItemOrDone();

    CuttingDescription d_;
    SceneFrame* scene_ = nullptr;
    // The knife's loop while it saws, else 0.
    unsigned knifeLoop_ = 0;
};
