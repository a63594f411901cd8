#include "ads/mainAd.h"

#include <new>
#include <random>

#include "ads/Promotion.h"
#include "ads/exitMenu.h"
#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/services/files.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
constexpr const char* kRulesPath = "/quillomatic_extra/universal/start_universal_landscape.txt";
constexpr const char* kExitPath = "/quillomatic_extra/universal/back_exit.xml";
constexpr const char* kStorePrefix = "market://details?id=";
constexpr const char* kThisGame = "com.quillomatic.Marzipanville";

// Which row of promoted apps the exit panel shows, from the program's seed
// so a replay shows the same rows.
std::mt19937& rowRandom() {
    static std::mt19937 rng(gameConfig().seed + 1);
    return rng;
}

// Whether a design point lies in the node's bounding box (in its parent's space).
bool hits(Node* node, Vec2 world) {
    if (!node || !node->getParent()) return false;
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(world));
}

// A picture the downloader stored: loaded afresh (the file may have been
// replaced since it was cached), none when the path is not ours or the file
// does not decode.
TexturePtr storedPicture(const char* pathKey) {
    const std::string path = settings().getString(pathKey, "NULL");
    if (path == "NULL") return nullptr;
    if (!files().isInsideWritableDir(path)) {
        log("more-games panel: ignoring picture path outside the data directory");
        return nullptr;
    }
    auto& cache = Director::instance().textureCache();
    cache.removeTextureForKey(path);
    TexturePtr texture = cache.addImage(path);
    if (!texture || texture->isPlaceholder()) {
        log("more-games panel: the picture of \"%s\" did not load", pathKey);
        return nullptr;
    }
    return texture;
}
} // namespace

std::unique_ptr<mainAd> mainAd::createmainAd(Menu* menu, Node* layer) {
    std::unique_ptr<mainAd> panel(new (std::nothrow) mainAd());
    if (!panel || !panel->setUp(menu, layer)) return nullptr;
    return panel;
}

mainAd::~mainAd() = default;

bool mainAd::setUp(Menu* menu, Node* layer) {
    hostMenu = menu;
    hostLayer = layer;
    ruleFields = {};
    thumbCell = 150;

    isOnMainCopy = readBool(keys::isOnMain);
    hasExitPictures = readBool(keys::downloadExitImageComplete);
    hasAdPicture = readBool(keys::downloadAdImageComplete);
    hasThumbPicture = readBool(keys::downloadThumbImageComplete);

    auto touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(touch), this);
    settings().setBool(keys::isAdShowing, false);
    exitPending = 1;
    isExitShown = 0;
    policyKeyClosed = 0;
    isPolicyShown = 0;

    LoadedUi ui = UiDocument::load("mainAd.csb");
    ui.root->setPosition(480, 320);
    ui.root->setAnchorPoint({0.5f, 0.5f});
    ui.root->setGlobalZOrder(20);
    panelNode = addChild(std::move(ui.root), 0, "panelNode");
    panelTimeline = ui.timeline.get();
    panelNode->runAction(std::move(ui.timeline));
    panelTimeline->gotoFrameAndPause(0);
    adPicture = dynamic_cast<Sprite*>(UiDocument::findChild(panelNode, "ad"));
    adCross = UiDocument::findChild(panelNode, "ad/cross");
    newAppsPicture = dynamic_cast<Sprite*>(UiDocument::findChild(panelNode, "newImg"));
    newAppsOverlay = UiDocument::findChild(panelNode, "newImg/newAppImages");
    privacyButton = UiDocument::findChild(panelNode, "privacyBtn");
    policyCross = UiDocument::findChild(panelNode, "modal/cross");
    policyLink = UiDocument::findChild(panelNode, "modal/link");
    policyOk = UiDocument::findChild(panelNode, "modal/btnOk");
    if (policyLink) {
        policyLink->setPosition(13, 220);
        policyLink->setAnchorPoint({0, 0});
    }

    if (!hasAdPicture && adPicture) {
        adPicture->setVisible(false);
        adPicture->setOpacity(0);
    }
    if (!hasThumbPicture && newAppsPicture) {
        newAppsPicture->setVisible(false);
        newAppsPicture->setOpacity(0);
    }

    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { enableSceneTouch(); })));

    if (settings().getString(keys::rulesMetaResponce, "NULL") == "NULL") defaultStart();
    else sendRequest(kRulesPath, &mainAd::onRulesCompleted);

    if (!hasExitPictures) buildDefaultExitPanel();
    else sendRequest(kExitPath, &mainAd::onExitCompleted);
    return true;
}

void mainAd::sendRequest(const char* path, void (mainAd::*completion)(const HttpResponse*)) {
    if (!http) http = std::make_unique<HttpClient>(Director::instance().taskQueue());
    std::string base = gameConfig().promoServer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    HttpRequest request;
    // No server: an empty address, which fails at once through the queue.
    request.url = base.empty() ? std::string() : base + path;
    request.tag = "Get Response";
    request.connectTimeoutSeconds = 4.0;
    request.onComplete = [this, completion](const HttpResponse& r) { (this->*completion)(&r); };
    http->send(std::move(request));
}

void mainAd::defaultStart() {
    if (privacyButton) privacyButton->setVisible(false);
    enableSceneTouch();
    setScaleY(1.0f);
    settings().setBool(keys::isAdShowing, true);
    isPolicyShown = 1;
    runAction(Sequence::create(DelayTime::create(0.1f),
                               CallFunc::create([this] { panelTimeline->play("policyInComing", false); })));
}

void mainAd::registerKeyListener() {
    if (keyListenerRegistered) return;
    keyListenerRegistered = true;
    auto keysListener = EventListenerKeyboard::create();
    keysListener->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(keysListener), 3, this);
}

void mainAd::loadExitPanel(const char* file) {
    if (exitNode) exitNode->removeFromParent();
    LoadedUi ui = UiDocument::load(file);
    ui.root->setPosition(480, 320);
    ui.root->setAnchorPoint({0.5f, 0.5f});
    ui.root->setGlobalZOrder(20);
    exitNode = addChild(std::move(ui.root), 0, "exitNode");
    exitTimeline = ui.timeline.get();
    exitNode->runAction(std::move(ui.timeline));
    exitTimeline->gotoFrameAndPause(0);
    exitText = UiDocument::findChild(exitNode, "text");
    exitYes = UiDocument::findChild(exitText, "yes");
    exitNo = UiDocument::findChild(exitText, "no");
    exitRate = nullptr;
    exitApps = {};
}

void mainAd::buildDefaultExitPanel() {
    exitPending = 0;
    registerKeyListener();
    loadExitPanel("exitMenu.csb");
}

void mainAd::onExitCompleted(const HttpResponse* response) {
    if (!response || response->status != 200 || !hasExitPictures) {
        buildDefaultExitPanel();
        return;
    }
    const std::string stored = readString(keys::rulesExitMetaResponce);
    loadExitPanel("exitMenuLand.csb");
    exitRate = UiDocument::findChild(exitText, "rateus");
    exitApps[0] = dynamic_cast<Sprite*>(UiDocument::findChild(exitText, "exitAd_0"));
    exitApps[1] = dynamic_cast<Sprite*>(UiDocument::findChild(exitText, "exitAd_1"));
    exitAppIds = parseExitPromotion(stored).ids;
    exitPending = 0;
    isExitShown = 0;
    registerKeyListener();
    if (TexturePtr picture = storedPicture(keys::exitImagePath)) {
        for (Sprite* app : exitApps)
            if (app) app->setTexture(picture);
    } else {
        // Without the icons: the plain panel, as with no promotion.
        loadExitPanel("exitMenu.csb");
    }
}

void mainAd::onRulesCompleted(const HttpResponse* response) {
    rulesAnswer = true;
    if (!response || response->status != 200) {
        defaultStart();
        return;
    }
    const std::string text = readString(keys::rulesMetaResponce);
    if (text.empty() || text == "NULL") {
        for (Node* thumb : {static_cast<Node*>(newAppsPicture), newAppsOverlay})
            if (thumb) thumb->setOpacity(0);
        if (privacyButton) privacyButton->setVisible(false);
        enableSceneTouch();
        setScaleY(1.0f);
        settings().setBool(keys::isAdShowing, true);
        isPolicyShown = 1;
        runAction(Sequence::create(DelayTime::create(0.1f),
                                   CallFunc::create([this] { panelTimeline->play("policyInComing", false); })));
        return;
    }
    // Counted from 1 here; the downloader's parser counts the same fields from 0.
    const PromotionRules rules = parsePromotionRules(text);
    ruleFields = rules.fields;
    adRuleOn = rules.adOn;
    policyRuleOn = rules.policyOn;
    // A field that is no number keeps the stored value: a "useCase" of 0
    // would leave every later loading screen up with nothing to close it.
    const std::pair<const std::optional<int>*, const char*> numbers[] = {
        {&rules.useCase, keys::useCase}, {&rules.load, keys::load}, {&rules.show, keys::show}};
    for (const auto& [value, key] : numbers) {
        if (*value) settings().setInt(key, **value);
        else log("more-games panel: rule for \"%s\" holds no number; the stored value stays", key);
    }
    newAppIds = rules.appList;
    adAppId = rules.linkParts[2];
    applyRules();
}

void mainAd::applyRules() {
    if (hasThumbPicture && newAppsPicture) {
        if (TexturePtr thumbs = storedPicture(keys::newImagePath)) {
            newAppsPicture->setTexture(thumbs);
            newAppsPicture->setTextureRect({0, 150, 150, 150});
            thumbFrame = 0;
            newAppsPicture->setVisible(true);
            newAppsPicture->setOpacity(255);
            if (newAppsOverlay) {
                newAppsOverlay->setPosition(75.9f, 85.76f);
                newAppsOverlay->setVisible(true);
                newAppsOverlay->setOpacity(255);
            }
            startThumbAnimation();
        }
    }

    if (!adRuleOn && policyRuleOn) {
        if (privacyButton) privacyButton->setVisible(false);
    } else if (adRuleOn && !policyRuleOn) {
        if (privacyButton) privacyButton->setVisible(true);
    }
    if (adRuleOn != policyRuleOn || (!adRuleOn && !policyRuleOn)) settings().setBool(keys::isAdShowing, true);

    if (hasAdPicture && adPicture) {
        if (TexturePtr ad = storedPicture(keys::adImagePath)) {
            adPicture->setTexture(ad);
            enableSceneTouch();
            runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                           if (!policyRuleOn) {
                                               panelTimeline->play("adIncoming", false);
                                           } else if (!adRuleOn) {
                                               isPolicyShown = 1;
                                               panelTimeline->play("policyInComing", false);
                                           }
                                       })));
        }
    }
}

void mainAd::startThumbAnimation() {
    auto tick = Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] {
                                     thumbFrame = (thumbFrame + 1) % 4;
                                     showThumbCell(thumbFrame);
                                 }));
    runAction(RepeatForever::create(std::move(tick)));
}

void mainAd::showThumbCell(int frame) {
    if (!newAppsPicture) return;
    const float cell = static_cast<float>(thumbCell);
    const float x = (frame % 2) * cell;
    const float y = (frame / 2) * cell;
    newAppsPicture->setTextureRect({x, y, cell, cell});
}

void mainAd::reenableAfter(float seconds) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] {
                                   enableSceneTouch();
                                   if (hostMenu) hostMenu->setEnabled(true);
                               })));
}

// After the panel's slide: touches back, then whatever this close does
// besides, then the ad marked gone and the host's menu back.
void mainAd::closeAdAfter(float seconds, std::function<void()> meanwhile) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this, meanwhile = std::move(meanwhile)] {
                                   enableSceneTouch();
                                   if (meanwhile) meanwhile();
                                   settings().setBool(keys::isAdShowing, false);
                                   if (hostMenu) hostMenu->setEnabled(true);
                               })));
}

void mainAd::restorePrivacyButton() {
    if (privacyButton) privacyButton->setVisible(!(!adRuleOn && policyRuleOn));
}

void mainAd::openStore(const std::string& id) {
    if (!isPlainPackageName(id)) {
        log("more-games panel: not opening the store for id '%.200s'", id.c_str());
        return;
    }
    (void)urlOpener().openURL(kStorePrefix + id);
}

bool mainAd::onTouchBegan(Touch* touch) {
    const Vec2 p = Director::instance().convertToGL(touch->getLocationInView());
    const bool adUp = adPicture && adPicture->getOpacity() > 250;
    const bool privacyVisible = privacyButton && privacyButton->isVisible();

    if (adUp && adCross && hits(adCross, p)) {
        // Close the ad.
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        closeAdAfter(0.5f, [this] { isExitShown = 0; });
    } else if (adUp && hits(adPicture, p)) {
        // Open the advertised app.
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        closeAdAfter(0.5f, [this] {
            isExitShown = 0;
            openStore(adAppId);
        });
    } else if (isExitShown) {
        exitPanelCases(p);
    } else if (newAppsPicture && newAppsPicture->isVisible() && !isPolicyShown && hits(newAppsPicture, p)) {
        // Open the new app the thumbnail shows.
        disableSceneTouch();
        openStore(newAppIds[static_cast<size_t>(thumbFrame)]);
        reenableAfter(0.5f);
    } else if (privacyVisible && hits(privacyButton, p)) {
        // Open the policy window.
        disableSceneTouch();
        privacyButton->setVisible(false);
        if (policyLink) policyLink->setVisible(true);
        panelTimeline->play("policyInComing", false);
        settings().setBool(keys::isAdShowing, true);
        isPolicyShown = 1;
        reenableAfter(0.5f);
    } else if (!privacyVisible && (hits(policyCross, p) || hits(policyOk, p))) {
        // Close the policy window.
        disableSceneTouch();
        restorePrivacyButton();
        if (policyLink) policyLink->setVisible(false);
        isPolicyShown = 0;
        panelTimeline->play("policyOutGoing", false);
        closeAdAfter(0.5f);
    } else if (!privacyVisible && policyLink && policyLink->isVisible() && hits(policyLink, p)) {
        // The privacy page.
        policyLink->setVisible(false);
        log("current opacity = %d", policyLink->getOpacity());
        log("me clicked");
        disableSceneTouch();
        if (gameConfig().privacyPolicyUrl.empty()) log("more-games panel: no privacy page address is set");
        else (void)urlOpener().openURL(gameConfig().privacyPolicyUrl);
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] {
                                       enableSceneTouch();
                                       if (hostMenu) hostMenu->setEnabled(true);
                                   })));
        isPolicyShown = 0;
        panelTimeline->play("policyOutGoing", false);
        restorePrivacyButton();
    } else {
        exitPanelCases(p);
    }
    return false;
}

bool mainAd::focusButtons(std::vector<Node*>& out) const {
    auto offer = [&out](Node* n) {
        if (n && n->isVisibleInTree()) out.push_back(n);
    };
    if (adPicture && adPicture->getOpacity() > 250) {
        offer(adCross);
        offer(adPicture);
        return true;
    }
    if (isExitShown && exitText && exitTimeline) {
        for (Node* n : {exitNo, exitRate, static_cast<Node*>(exitApps[0]), static_cast<Node*>(exitApps[1]), exitYes})
            if (n) out.push_back(n);
        return true;
    }
    if (isPolicyShown) {
        offer(policyCross);
        offer(policyOk);
        if (policyLink && policyLink->isVisible()) offer(policyLink);
    } else {
        offer(privacyButton);
        if (newAppsPicture && newAppsPicture->isVisible()) offer(newAppsPicture);
    }
    return false;
}

std::vector<Node*> mainAd::panelPictures() const {
    std::vector<Node*> out;
    for (Node* n : {static_cast<Node*>(adPicture), policyCross ? policyCross->getParent() : nullptr, exitText})
        if (n) out.push_back(n);
    return out;
}

void mainAd::closeExitPanel() {
    isExitShown = 0;
    (void)readBool(keys::isOnLoading);
    SendMessageWithParams("hideAd");
    if (hostLayer) hostLayer->setScaleY(1.0f);
    reenableAfter(0.5f);
    exitTimeline->play("exitOut", false);
}

void mainAd::exitPanelCases(Vec2 world) {
    // Only a panel that exists (the promoted one may still be fetched) and
    // is shown: its hidden buttons must not answer, "yes" least of all.
    if (!exitText || !exitTimeline || !isExitShown) return;
    const Vec2 p = exitText->convertToNodeSpace(world);
    auto inside = [&](Node* b) { return b && b->getBoundingBox().containsPoint(p); };
    if (inside(exitNo)) closeExitPanel();
    if (inside(exitRate)) {
        closeExitPanel();
        openStore(kThisGame);
    }
    for (size_t i = 0; i < exitApps.size(); ++i) {
        if (!inside(exitApps[i])) continue;
        closeExitPanel();
        openStore(exitAppIds[exitRow == 0 ? i : i + 2]);
    }
    if (inside(exitYes)) Director::instance().end(0);
}

void mainAd::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    const bool hasPictures = hasAdPicture || hasThumbPicture;
    const bool privacyVisible = privacyButton && privacyButton->isVisible();

    if (adPicture && adPicture->getOpacity() > 250 && hasPictures) {
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        closeAdAfter(0.5f, [this] { isExitShown = 0; });
    } else if (!privacyVisible && !hasPictures && !policyKeyClosed) {
        policyKeyClosed = 1;
        disableSceneTouch();
        restorePrivacyButton();
        isPolicyShown = 0;
        if (policyLink) policyLink->setVisible(false);
        panelTimeline->play("policyOutGoing", false);
        closeAdAfter(0.5f);
    } else if (privacyVisible || hasPictures || !exitPending) {
        // The promoted exit panel may still be on its way: nothing to slide.
        if (!exitTimeline) return;
        if (!isExitShown) {
            if (exitApps[0]) {
                exitRow = std::uniform_int_distribution<int>(0, 1)(rowRandom());
                const float row = 200.0f * static_cast<float>(exitRow);
                exitApps[0]->setTextureRect({0, row, 200, 200});
                if (exitApps[1]) exitApps[1]->setTextureRect({200, row, 200, 200});
            }
            const bool policyWasOpen = isPolicyShown != 0;
            if (!policyWasOpen) {
                exitTimeline->play("exitIn", false);
                isExitShown = 1;
                SendMessageWithParams("hideAd");
                if (hostLayer) hostLayer->setScaleY(1.0f);
            }
            restorePrivacyButton();
            isPolicyShown = 0;
            panelTimeline->play("policyOutGoing", false);
            disableSceneTouch();
            if (hostMenu) hostMenu->setEnabled(false);
            // This press only closed the policy window: the buttons come back.
            if (policyWasOpen) reenableAfter(0.5f);
        } else {
            isExitShown = 0;
            const bool onLoading = readBool(keys::isOnLoading);
            if (isOnMainCopy || onLoading) {
                SendMessageWithParams("hideAd");
                if (hostLayer) hostLayer->setScaleY(1.0f);
            }
            reenableAfter(0.5f);
            exitTimeline->play("exitOut", false);
        }
    } else {
        exitPending = 0;
        disableSceneTouch();
        restorePrivacyButton();
        isPolicyShown = 0;
        if (policyLink) policyLink->setVisible(false);
        panelTimeline->play("policyOutGoing", false);
        closeAdAfter(0.5f);
    }
}
