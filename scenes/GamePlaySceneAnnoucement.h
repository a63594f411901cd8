#pragma once
// The classroom: a pointing hand invites the player to touch the contest
// board, the teacher announces the contest in three spoken bubbles, two
// figures cheer, and the next button starts shaking towards the pizza
// kitchen. Back and next work at any time.
#include <memory>

#include "frame/SceneFrame.h"

namespace mz {
class Sprite;
} // namespace mz

class GamePlaySceneAnnoucement : public SceneFrame {
public:
    static std::unique_ptr<GamePlaySceneAnnoucement> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneAnnoucement"; }
    bool init();
    // The spoken start, and the board enabled half a second later.
    void onEnterTransitionDidFinish() override;

protected:
    // The exit-dialog gate, the sparkle, then the board; never claims.
    bool onTouchBegan(mz::Touch* touch) override;

private:
    std::unique_ptr<mz::Action> announcementSequence();

    mz::Sprite* background = nullptr;
    mz::Sprite* announcementBubble = nullptr;
    mz::Sprite* leftFigure = nullptr;
    mz::Sprite* rightFigure = nullptr;
    mz::Sprite* leftSeat = nullptr;
    mz::Sprite* rightSeat = nullptr;
    mz::Sprite* boardTarget = nullptr;
    mz::Sprite* hintHand = nullptr;
    uint8_t isBoardEnabled = 0;
};
