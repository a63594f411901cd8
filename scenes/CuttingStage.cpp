/*
 * Runs a cutting game tap by tap: each item is brought to the board, met by the knife and sawn
 * into its pieces. create() makes the sprites, rows() then ties three taps for each item to
 * per-item flags, and enableFirst() sets the first flag. From there a tap's sequence ends by
 * enabling the next tap, and the cut's end moves `current` on or calls `allCut`. The rows hold
 * pointers into this object, so it must outlive them and stay where it is.
 */
#include "scenes/CuttingStage.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFrame.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
// A tapped item lies over the pieces and under the knife.
constexpr int kOnTheBoardZ = 13;

} // namespace

void CuttingStage::create(SceneFrame& scene) {
    scene_ = &scene;
    auto made = [this](CuttingDescription::Made what, int i) {
        if (d_.onCreation) d_.onCreation(what, i);
    };
    auto place = [&scene, this](std::string name, const CuttingDescription::Picture& p) {
        Sprite* s = addPicture(&scene, std::move(name), p.picture, p.z, p.at);
        if (d_.hiddenAtCreation) s->setVisible(false);
        return s;
    };
    for (size_t i = 0; i < d_.items.size(); ++i) {
        items.push_back(place(indexed(d_.itemName, static_cast<int>(i)), d_.items[i]));
        made(CuttingDescription::Made::Item, static_cast<int>(i));
    }
    knifeStand = place("knifeStand", d_.knifeStand);
    made(CuttingDescription::Made::Stand, 0);
    knife = place("knife", d_.knife);
    made(CuttingDescription::Made::Knife, 0);
    for (size_t k = 0; k < d_.piecePositions.size(); ++k) {
        const int n = static_cast<int>(k);
        // Names and z count from 0 but pictures from 1: piece 0 lies at z 0 and shows
        // `piecePicture` + "1.png".
        pieces.push_back(addPicture(&scene, indexed(d_.pieceName, n), d_.piecePicture + std::to_string(n + 1) + ".png",
                                    n, d_.piecePositions[k]));
        // Hidden by opacity, not by the visible flag, so that showPieces() can fade it in later.
        pieces.back()->runAction(FadeOut::create(0));
    }
    made(CuttingDescription::Made::Pieces, 0);
}

// Needs create() first, as the loop counts `items` and the rows take the sprite pointers as they
// are now. The knife is the target of two rows for each item, six for three items, and only the
// flags tell them apart.
std::vector<StepRow> CuttingStage::rows() {
    std::vector<StepRow> rows;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        rows.push_back(TapStep{.step = d_.steps[0], .enabledBy = &isItemEnabled[i], .target = items[i],
                               .touchSound = d_.selectItem, .resetsScale = true,
                               .runs = [this, i] { return toBoardSequence(i); }});
        rows.push_back(TapStep{.step = d_.steps[1], .enabledBy = &isKnifeMoveEnabled[i], .target = knife,
                               .touchSound = kSelection, .resetsScale = true,
                               .runs = [this, i] { return knifeMoveSequence(i); }});
        // The layer runs the cut: it stops the knife's own actions midway.
        rows.push_back(TapStep{.step = d_.steps[2], .enabledBy = &isKnifeCutEnabled[i], .target = knife,
                               .touchSound = kSelection, .resetsScale = true, .runsOn = scene_,
                               .runs = [this, i] { return cutSequence(i); }});
    }
    return rows;
}

// Resets the cut marks and the turn, but neither the pieces' opacity nor the enabling flags.
void CuttingStage::show() {
    for (Sprite* s : items) s->setVisible(true);
    knifeStand->setVisible(true);
    knife->setVisible(true);
    for (uint8_t& cut : isItemCut) cut = 0;
    current = 0;
}

void CuttingStage::enableFirst() {
    pulse(*scene_, items[current], Pulse::Elastic);
    isItemEnabled[current] = 1;
}

std::unique_ptr<Action> CuttingStage::toBoardSequence(int i) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, i] {
            // It jumps there: no move.
            items[i]->setLocalZOrder(kOnTheBoardZ);
            items[i]->setPosition(d_.onTheBoard);
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { scene_->completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this, i] {
            pulse(*scene_, knife, Pulse::Elastic);
            isKnifeMoveEnabled[i] = 1;
        }));
}

std::unique_ptr<Action> CuttingStage::knifeMoveSequence(int i) {
    return Sequence::create(
        elasticMoveTo(0.4f, d_.knifeAtItem),
        CallFunc::create([this] { scene_->completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this, i] {
            pulse(*scene_, knife, Pulse::Elastic);
            isKnifeCutEnabled[i] = 1;
        }));
}

// Counted from the sequence's start: sawing at 0.1 s, pieces at 1.1 s, knife back at 2.3 s,
// completion effect at 2.8 s, next turn at 3.0 s.
std::unique_ptr<Action> CuttingStage::cutSequence(int i) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] { startSawing(); }),
        DelayTime::create(1.0f), CallFunc::create([this, i] { showPieces(i); }),
        DelayTime::create(1.2f), CallFunc::create([this] { knifeBackToRest(); }),
        DelayTime::create(0.5f), CallFunc::create([this] { scene_->completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { nextItemOrDone(); }));
}

void CuttingStage::startSawing() {
    knifeLoop_ = scene_->playEffect(d_.knifeLoop, true);
    // One stroke out and back takes 1 s, so the 2.2 s of sawing break off in the third stroke,
    // with the knife away from where it began.
    knife->runAction(RepeatForever::create(
        Sequence::create(backMoveBy(0.5f, {d_.firstSaw, 0}), backMoveBy(0.5f, {-d_.firstSaw, 0}))));
}

void CuttingStage::showPieces(int i) {
    // A range of first 4 and count 3 fades in pieces 4, 5 and 6. The range must lie within
    // `pieces`, and `piecesOf` needs an entry for item i.
    const CuttingDescription::Pieces range = d_.piecesOf[static_cast<size_t>(i)];
    for (int k = range.first; k < range.first + range.count; ++k) pieces[static_cast<size_t>(k)]->runAction(FadeIn::create(1.0f));
    items[i]->runAction(FadeOut::create(1.5f));
    isItemCut[i] = 1;
}

void CuttingStage::knifeBackToRest() {
    // The knife loop alone: the stage's instruction may still be spoken.
    if (knifeLoop_) scene_->stopEffect(knifeLoop_);
    knifeLoop_ = 0;
    // Ends the saw wherever the knife is.
    knife->stopAllActions();
    // Must follow the stop above, which would otherwise end this move too.
    knife->runAction(elasticMoveTo(0.4f, d_.knifeRest));
}

void CuttingStage::nextItemOrDone() {
    bool allCut = true;
    for (size_t i = 0; i < items.size(); ++i) allCut = allCut && isItemCut[i];
    // Items are cut in order, so with three items this first holds after item 2, and `current`
    // stays at 2 instead of passing the end.
    if (allCut) {
        if (d_.allCut) d_.allCut();
        return;
    }
    ++current;
    pulse(*scene_, items[current], Pulse::Bounce);
    isItemEnabled[current] = 1;
}
