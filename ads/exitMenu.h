#pragma once
// The layer on top of every frame scene that owns the back key: the first
// press slides in an exit panel, a second (or "no") slides it out, "yes"
// ends the game. With the exit promotion fetched, the panel also offers a
// rate-us button and two promoted apps of the publisher.
#include <array>
#include <memory>
#include <random>
#include <string>

#include "ads/ExitPanel.h"
#include "ads/loadAd.h"
#include "engine/services/http_client.h"

namespace mz {
class Menu;
} // namespace mz

class exitMenu : public loadAd {
public:
    static std::unique_ptr<exitMenu> create(mz::Menu* menu, mz::Node* layer);
    static std::unique_ptr<exitMenu> createExitMenu(mz::Menu* menu, mz::Node* layer) { return create(menu, layer); }
    const char* className() const override { return "exitMenu"; }
    ~exitMenu() override;

    bool setUp(mz::Menu* menu, mz::Node* layer);
    void loadDefault();
    void onHttpRequestCompleted(const mz::HttpResponse* response);
    bool onTouchBegan(mz::Touch* touch);
    void onKeyReleased(mz::KeyCode key);
    void exitEventHandler(mz::MenuItem*) {}
    // Registers the layer's touch and back-key listeners again, for a scene
    // that removed every listener and then takes that back.
    void listenAgain();

    // For tests and the runner: what the panel shows.
    bool isShown() const { return isPanelShown != 0; }
    bool isPending() const { return isLayoutPending != 0; }
    int getPromoChoice() const { return panel.row(); }
    const std::array<std::string, 4>& getPromoIds() const { return panel.storeIds(); }
    mz::Node* getPanelRoot() const { return panel.root(); }
    const ExitPanel& exitPanel() const { return panel; }

private:
    void registerKeyListener();
    void registerTouchListener();
    void showPanel();
    void closeStepsOneTwo();
    void closeStepsThreeToFive();
    void giveMenuBack();
    ExitPanel::Answers answers();

    mz::Menu* sceneMenu = nullptr;
    mz::Node* ownerScene = nullptr;
    // The panel (panelRoot, its timeline, panelBox and the buttons, the
    // promoted ids and the pair shown).
    ExitPanel panel{this, "panelRoot", "exit panel"};
    uint8_t isPanelShown = 0;
    uint8_t isLayoutPending = 0;
    uint8_t isOnMainCopy = 0;
    uint8_t isOnLoadingCopy = 0;
    uint8_t isExitImageReady = 0;
    std::unique_ptr<mz::HttpClient> http;
};

// Forgets the exit panels' generator: the next panel of the run seeds a new
// one from the run's seed. Part of the reset between runs.
void resetPromoRandom();
