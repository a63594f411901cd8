#pragma once
// The finale: four dishes on the table, served one by one to the teacher,
// who eats each with a spoken comment; then the winner, the trophy cup, the
// consolation line and two gifts. Back, home and a camera sit at the top
// from the start; the camera hides the buttons and the blinking eyes, lays
// the photo frame over the table, captures the screen into the photo file
// and opens the photo review.
//
// Serving is one drag row per dish in the step table; the cup and the two
// gift buttons are tap rows after them. Only the dish being served has its
// free flag set, so the others do not react.
#include <array>
#include <memory>
#include <string>

#include "engine/nodes/action.h"
#include "frame/SceneFrame.h"

namespace mz {
class Sprite;
} // namespace mz

class GamePlaySceneDressing : public SceneFrame {
public:
    static std::unique_ptr<GamePlaySceneDressing> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneDressing"; }
    bool init();
    // Speaks the start line and enables the first dish 0.6 s later.
    void onEnterTransitionDidFinish() override;

    // The three buttons' action: back, home, or the camera.
    void eventHandler(mz::MenuItem* sender);
    // The camera, once both gifts are open.
    mz::Node* goOnButton() const override;
    // The capture's answer: on success the photo review, else the scene
    // gives the player back the buttons, the figures and the touches.
    void onScreenShot(bool succeeded, const std::string& path);

    // The capture file in the writable directory.
    static constexpr const char* kPhotoFile = "GalleryImageName.png";

private:
    void createButtons();
    void createTable();
    void buildSteps();

    void pickUpDish(int n);
    void serveDish(int n);
    void nextDish();
    std::unique_ptr<mz::Action> winnerSequence();
    std::unique_ptr<mz::Action> cupSequence();
    std::unique_ptr<mz::Action> giftSequence(mz::Sprite* gift);
    void takePhoto();
    void undoPhoto();

    // The buttons.
    mz::MenuItemImage* backButton = nullptr;
    mz::MenuItemImage* homeButton = nullptr;
    mz::MenuItemImage* cameraButton = nullptr;
    mz::Menu* finaleMenu = nullptr;
    mz::Sprite* photoFrame = nullptr;

    // The table.
    mz::Sprite* background = nullptr;
    std::array<mz::Sprite*, 5> figures{};
    std::array<mz::Sprite*, 4> plates{};
    std::array<mz::Sprite*, 4> dishes{};
    mz::Sprite* speechBubble = nullptr;
    mz::Sprite* podium = nullptr;
    mz::Sprite* trophyCup = nullptr;
    mz::Sprite* diningTable = nullptr;
    mz::Sprite* juiceGlass = nullptr;
    mz::Sprite* tissueBox = nullptr;
    mz::Sprite* juiceButton = nullptr;
    mz::Sprite* tissueButton = nullptr;

    // Design units.
    std::array<mz::Vec2, 5> figurePositions{};
    std::array<mz::Vec2, 4> platePositions{};
    std::array<mz::Vec2, 4> dishPositions{};

    // Index of the dish being served, 0 to 3.
    int32_t currentDish = 0;
    // Step flags, all false at creation.
    uint8_t isDishFree[4] = {};
    uint8_t isDishHeld[4] = {};
    uint8_t isDishEaten[4] = {};
    uint8_t isCupEnabled = 0;
    uint8_t isJuiceEnabled = 0;
    uint8_t isTissueEnabled = 0;
};
