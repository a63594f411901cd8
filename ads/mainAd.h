#pragma once
// The main menu's overlay: a large picture advertising one of the
// publisher's apps, a button cycling through four thumbnails of new apps, a
// privacy button with a policy window, and on the back key the exit panel
// (plain, or with promoted apps). What it shows at start follows the
// promotion rules and pictures the downloader has stored.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ads/ExitPanel.h"
#include "ads/loadAd.h"
#include "engine/formats/ui_document.h"
#include "engine/services/http_client.h"

namespace mz {
class Menu;
class Sprite;
} // namespace mz

class mainAd : public loadAd {
public:
    static std::unique_ptr<mainAd> createmainAd(mz::Menu* menu, mz::Node* layer);
    const char* className() const override { return "mainAd"; }
    ~mainAd() override;

    bool setUp(mz::Menu* menu, mz::Node* layer);
    // Never claims the touch: the main menu's buttons underneath get it too.
    bool onTouchBegan(mz::Touch* touch);
    void onKeyReleased(mz::KeyCode key);
    // Completion of the rules request.
    void onRulesCompleted(const mz::HttpResponse* response);
    // Completion of the exit promotion request: the promoted exit panel.
    void onExitCompleted(const mz::HttpResponse* response);

    // For tests and the runner: what the panel shows.
    bool isExitPanelShown() const { return isExitShown != 0; }
    bool isPolicyWindowShown() const { return isPolicyShown != 0; }
    bool hasExitPanel() const { return exitPart.box() != nullptr; }
    // The rules request has been answered (either way).
    bool rulesAnswered() const { return rulesAnswer; }
    int getThumbFrame() const { return thumbFrame; }
    const std::array<std::string, 4>& getNewAppIds() const { return newAppIds; }
    const std::array<std::string, 4>& getExitAppIds() const { return exitPart.storeIds(); }
    const ExitPanel& exitPanel() const { return exitPart; }
    const std::string& getAdAppId() const { return adAppId; }

private:
    void defaultStart();
    void buildDefaultExitPanel();
    void registerKeyListener();
    void applyRules();
    void startThumbAnimation();
    void showThumbCell(int frame);
    // After `seconds`: the touch gate open and the main menu's buttons on.
    void reenableAfter(float seconds);
    void closeAdAfter(float seconds, std::function<void()> meanwhile = {});
    // The privacy button as it stands after the policy window closes.
    void restorePrivacyButton();
    // The exit-panel touch cases; only while the panel exists and is shown.
    void exitPanelCases(mz::Vec2 worldPoint);
    void closeExitPanel();
    ExitPanel::Answers exitAnswers();
    void sendRequest(const char* path, void (mainAd::*completion)(const mz::HttpResponse*));

    mz::Node* hostLayer = nullptr;
    mz::Menu* hostMenu = nullptr;

    mz::Node* panelNode = nullptr;
    mz::UiTimeline* panelTimeline = nullptr;
    mz::Sprite* adPicture = nullptr;
    mz::Node* adCross = nullptr;
    mz::Sprite* newAppsPicture = nullptr;
    mz::Node* newAppsOverlay = nullptr;
    mz::Node* privacyButton = nullptr;
    mz::Node* policyCross = nullptr;
    mz::Node* policyLink = nullptr;
    mz::Node* policyOk = nullptr;

    // The exit panel (exitNode, its timeline, exitText and the buttons, the
    // exit apps' ids and the row shown).
    ExitPanel exitPart{this, "exitNode", "more-games panel"};

    std::array<std::string, 9> ruleFields;
    std::array<std::string, 4> newAppIds;
    std::string adAppId;

    uint8_t isExitShown = 0;
    uint8_t isPolicyShown = 0;
    uint8_t adRuleOn = 0;
    uint8_t policyRuleOn = 0;
    uint8_t isOnMainCopy = 0;
    uint8_t hasExitPictures = 0;
    uint8_t hasAdPicture = 0;
    uint8_t hasThumbPicture = 0;
    uint8_t policyKeyClosed = 0;
    uint8_t exitPending = 0;
    int thumbFrame = 0;
    int thumbCell = 150;
    bool rulesAnswer = false;

    std::unique_ptr<mz::HttpClient> http;
};
