/*
 * Runs the more-games panel: an advertised app, a thumbnail that cycles through new apps, a
 * privacy policy window and an exit panel. Set-up finds the nodes and starts two independent
 * routes, one for the rules and one for the exit panel, each either local or waiting for a server
 * answer. Touches and back presses are then matched against the visible parts in a fixed order.
 * The state flags, the node's opacity and the privacy button's visibility together decide which
 * part answers, so they have to change along with the slides.
 */
#include "ads/mainAd.h"

#include <new>
#include <random>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
constexpr const char* kRulesPath = "/quillomatic_extra/universal/start_universal_landscape.txt";
constexpr const char* kExitPath = "/quillomatic_extra/universal/back_exit.xml";

// Which row of promoted apps the exit panel shows, from the program's seed
// so a replay shows the same rows.
std::mt19937& rowRandom() {
    // Seeded on the first call, one past the configured seed, so the sequence differs from the one
    // exitMenu draws from the plain seed.
    static std::mt19937 rng(gameConfig().seed + 1);
    return rng;
}

// Whether a design point lies in the node's bounding box (in its parent's space).
bool hits(Node* node, Vec2 world) {
    // A missing or detached node counts as not hit, so callers can pass looked-up nodes without
    // checking them.
    if (!node || !node->getParent()) return false;
    return node->getBoundingBox().containsPoint(node->getParent()->convertToNodeSpace(world));
}

// The leading colons are needed: inside this namespace the plain name finds this one-argument
// wrapper, which hides the global function.
TexturePtr storedPicture(const char* pathKey) { return ::storedPicture(pathKey, "more-games panel"); }
} // namespace

// Gives null when the allocation or the set-up fails. The host menu and layer are kept as bare
// pointers and used by later touches and delayed actions.
std::unique_ptr<mainAd> mainAd::createmainAd(Menu* menu, Node* layer) {
    std::unique_ptr<mainAd> panel(new (std::nothrow) mainAd());
    if (!panel || !panel->setUp(menu, layer)) return nullptr;
    return panel;
}

mainAd::~mainAd() = default;

// The picture flags are read once here, so a download that finishes later does not change this
// panel. The nodes must be looked up before the two routes start, because those show, hide and
// play them.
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

    const PlacedUi placed = placeCentredUi(this, "mainAd.csb", "panelNode");
    panelNode = placed.root;
    panelTimeline = placed.timeline;
    // The cast gives null if the node is missing or is not a sprite, which is why later code tests
    // the pointer before use.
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
        // Touches and the back key judge by opacity whether the ad is up, so hiding it without
        // this would leave it answering them.
        adPicture->setOpacity(0);
    }
    if (!hasThumbPicture && newAppsPicture) {
        newAppsPicture->setVisible(false);
        newAppsPicture->setOpacity(0);
    }

    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { enableSceneTouch(); })));

    // "NULL" is also the default for a key that was never stored, so a missing entry and a stored
    // "NULL" both take the local route.
    if (settings().getString(keys::rulesMetaResponce, "NULL") == "NULL") defaultStart();
    else sendRequest(kRulesPath, &mainAd::onRulesCompleted);

    if (!hasExitPictures) buildDefaultExitPanel();
    else sendRequest(kExitPath, &mainAd::onExitCompleted);
    return true;
}

void mainAd::sendRequest(const char* path, void (mainAd::*completion)(const HttpResponse*)) {
    // Created on the first request and shared by both routes.
    if (!http) http = std::make_unique<HttpClient>(Director::instance().taskQueue());
    // Both paths begin with a slash, so slashes at the end of the base are dropped to avoid
    // doubling them.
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

// The start without usable rules: the policy window slides in after a tenth of a second. Hiding
// the privacy button matters beyond looks, since onTouchBegan lets the window's cross, button and
// link answer just while that button is hidden.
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
    exitPart.listenForKeys([this](KeyCode k) { onKeyReleased(k); });
}

void mainAd::buildDefaultExitPanel() {
    exitPending = 0;
    registerKeyListener();
    exitPart.loadPlain();
}

// A failed answer comes through here as well. The pending flag goes down and the back key starts
// working whatever the response holds.
void mainAd::onExitCompleted(const HttpResponse* response) {
    exitPending = 0;
    isExitShown = 0;
    registerKeyListener();
    exitPart.loadForAnswer(response, hasExitPictures);
}

void mainAd::onRulesCompleted(const HttpResponse* response) {
    rulesAnswer = true;
    if (!response || response->status != 200) {
        defaultStart();
        return;
    }
    // The answer's status alone is used; the rules text is taken from the settings store, not from
    // the response body.
    const std::string text = readString(keys::rulesMetaResponce);
    if (text.empty() || text == "NULL") {
        // The cast gives both list entries the same type, without which the braced list would not
        // compile.
        for (Node* thumb : {static_cast<Node*>(newAppsPicture), newAppsOverlay})
            if (thumb) thumb->setOpacity(0);
        defaultStart();
        return;
    }
    // Counted from 1 here; the downloader's parser counts the same fields from 0.
    const PromotionRules rules = parsePromotionRules(text);
    ruleFields = rules.fields;
    adRuleOn = rules.adOn;
    policyRuleOn = rules.policyOn;
    // The downloader's rule: a number the loading screen cannot use keeps
    // the stored value.
    storeRuleNumber(rules.useCase, keys::useCase, ruleFields[2]);
    storeRuleNumber(rules.load, keys::load, ruleFields[3]);
    storeRuleNumber(rules.show, keys::show, ruleFields[4]);
    newAppIds = rules.appList;
    // Kept for a later touch on the ad, which opens the store with this id.
    adAppId = rules.linkParts[2];
    // Comes last, since it reads the rule flags set above.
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

    // Equal rules, both on or both off, leave the privacy button as it was.
    if (!adRuleOn && policyRuleOn) {
        if (privacyButton) privacyButton->setVisible(false);
    } else if (adRuleOn && !policyRuleOn) {
        if (privacyButton) privacyButton->setVisible(true);
    }
    // True for every pair of rules except both on; in that case the flag keeps the false written
    // in setUp.
    if (adRuleOn != policyRuleOn || (!adRuleOn && !policyRuleOn)) settings().setBool(keys::isAdShowing, true);

    if (hasAdPicture && adPicture) {
        if (TexturePtr ad = storedPicture(keys::adImagePath)) {
            adPicture->setTexture(ad);
            enableSceneTouch();
            runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                           // The policy rule is asked first: with it off the ad
                                           // slides in, with it on and the ad rule off the policy
                                           // window does, and with both on neither moves.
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

// Adds an endless action at each call, so a second call would make the thumbnail step twice as
// often.
void mainAd::startThumbAnimation() {
    auto tick = Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] {
                                     // Runs 0, 1, 2, 3 and back to 0. The same number picks the
                                     // store id when the thumbnail is touched, so the picture
                                     // order and the id order must agree.
                                     thumbFrame = (thumbFrame + 1) % 4;
                                     showThumbCell(thumbFrame);
                                 }));
    runAction(RepeatForever::create(std::move(tick)));
}

void mainAd::showThumbCell(int frame) {
    if (!newAppsPicture) return;
    // The sheet holds two cells to a row, and the row comes from integer division. With cells of
    // 150, frame 1 starts at (150, 0), frame 2 at (0, 150) and frame 3 at (150, 150).
    const float cell = static_cast<float>(thumbCell);
    const float x = (frame % 2) * cell;
    const float y = (frame / 2) * cell;
    newAppsPicture->setTextureRect({x, y, cell, cell});
}

// For actions that leave the stored isAdShowing flag alone; closeAdAfter is the one that also
// clears it.
void mainAd::reenableAfter(float seconds) {
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] {
                                   enableSceneTouch();
                                   if (hostMenu) hostMenu->setEnabled(true);
                               })));
}

// After the panel's slide: touches back, then whatever this close does
// besides, then the ad marked gone and the host's menu back.
void mainAd::closeAdAfter(float seconds, std::function<void()> meanwhile) {
    // The extra step is moved into the action because it runs after this function has returned. An
    // empty one is skipped.
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this, meanwhile = std::move(meanwhile)] {
                                   enableSceneTouch();
                                   if (meanwhile) meanwhile();
                                   settings().setBool(keys::isAdShowing, false);
                                   if (hostMenu) hostMenu->setEnabled(true);
                               })));
}

void mainAd::restorePrivacyButton() {
    // Hidden when the policy rule is on and the ad rule off, visible for the other three pairs.
    if (privacyButton) privacyButton->setVisible(!(!adRuleOn && policyRuleOn));
}

// The first matching case wins, so the order settles which part gets a touch where several
// overlap. Most cases turn scene touches off at once and bring them back after a delay, so that a
// second tap does not land during the slide.
bool mainAd::onTouchBegan(Touch* touch) {
    const Vec2 p = Director::instance().convertToGL(touch->getLocationInView());
    // Opacity runs to 255, so the ad counts as up when it is almost fully opaque, and a half-faded
    // picture does not react.
    const bool adUp = adPicture && adPicture->getOpacity() > 250;
    const bool privacyVisible = privacyButton && privacyButton->isVisible();

    // The cross is a child of the ad, so it is tested first; otherwise a touch on a cross lying
    // over the picture would open the store.
    if (adUp && adCross && hits(adCross, p)) {
        // Close the ad.
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        closeAdAfter(0.5f, [this] { isExitShown = 0; });
    } else if (adUp && hits(adPicture, p)) {
        // Open the advertised app.
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        // The store opens when the half second is over, after touches are back and before the ad
        // is marked gone.
        closeAdAfter(0.5f, [this] {
            isExitShown = 0;
            exitPart.openStore(adAppId);
        });
    } else if (isExitShown) {
        // While the exit panel is up its buttons come before the thumbnail and the policy parts.
        exitPanelCases(p);
    } else if (newAppsPicture && newAppsPicture->isVisible() && !isPolicyShown && hits(newAppsPicture, p)) {
        // Open the new app the thumbnail shows.
        disableSceneTouch();
        exitPart.openStore(newAppIds[static_cast<size_t>(thumbFrame)]);
        reenableAfter(0.5f);
    } else if (privacyVisible && hits(privacyButton, p)) {
        // Open the policy window.
        disableSceneTouch();
        // With the button gone, the two cases below for closing the window and for its link become
        // reachable.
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
        // These two lines are the game's own, kept letter for letter.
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
    // Returned for every touch, handled or not, so the panel does not claim it.
    return false;
}

// Shared by the three exit answers. The shown flag drops at once, while touches and the host menu
// return after half a second.
void mainAd::closeExitPanel() {
    isExitShown = 0;
    (void)readBool(keys::isOnLoading);
    SendMessageWithParams("hideAd");
    if (hostLayer) hostLayer->setScaleY(1.0f);
    reenableAfter(0.5f);
    exitPart.play("exitOut");
}

ExitPanel::Answers mainAd::exitAnswers() {
    return {
        .no = [this] { closeExitPanel(); },
        .rate =
            [this] {
                // Closes first and opens the store in the same call, without waiting for the
                // slide; the app answer does the same.
                closeExitPanel();
                exitPart.openStore(kThisGameStoreId);
            },
        .app =
            [this](const std::string& id) {
                closeExitPanel();
                exitPart.openStore(id);
            },
    };
}

void mainAd::exitPanelCases(Vec2 world) { exitPart.answerTouch(world, isExitShown != 0, exitAnswers()); }

// Tries the cases from the top, as with touches: an ad that is up closes first, then the policy
// window, and then the exit panel is toggled.
void mainAd::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back) return;
    const bool hasPictures = hasAdPicture || hasThumbPicture;
    const bool privacyVisible = privacyButton && privacyButton->isVisible();

    if (adPicture && adPicture->getOpacity() > 250 && hasPictures) {
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        closeAdAfter(0.5f, [this] { isExitShown = 0; });
    } else if (!privacyVisible && !hasPictures && !policyKeyClosed) {
        // Lets this case run once: without it, later presses with no pictures and a hidden privacy
        // button would end here again and not reach the exit panel.
        policyKeyClosed = 1;
        disableSceneTouch();
        restorePrivacyButton();
        // A window already away would jump back to slide off again.
        if (isPolicyShown) panelTimeline->play("policyOutGoing", false);
        isPolicyShown = 0;
        if (policyLink) policyLink->setVisible(false);
        closeAdAfter(0.5f);
    } else if (privacyVisible || hasPictures || !exitPending) {
        // The promoted exit panel may still be on its way: nothing to slide.
        if (!exitPart.timeline()) return;
        if (!isExitShown) {
            // Happens before the policy check, so a press that just closes the policy window also
            // goes through the pick, which matters for replaying a sequence.
            exitPart.pickRow(rowRandom());
            // Remembered because isPolicyShown is cleared below, before the two later tests that
            // still need the old value.
            const bool policyWasOpen = isPolicyShown != 0;
            if (!policyWasOpen) {
                exitPart.play("exitIn");
                isExitShown = 1;
                SendMessageWithParams("hideAd");
                if (hostLayer) hostLayer->setScaleY(1.0f);
            }
            restorePrivacyButton();
            isPolicyShown = 0;
            if (policyWasOpen) panelTimeline->play("policyOutGoing", false);
            disableSceneTouch();
            // Stays off while the exit panel is up; the closing paths give it back through
            // reenableAfter.
            if (hostMenu) hostMenu->setEnabled(false);
            // This press only closed the policy window: the buttons come back.
            if (policyWasOpen) reenableAfter(0.5f);
        } else {
            isExitShown = 0;
            // Read at the press, since a loading screen may have started after set-up, while
            // isOnMainCopy dates from set-up.
            const bool onLoading = readBool(keys::isOnLoading);
            if (isOnMainCopy || onLoading) {
                SendMessageWithParams("hideAd");
                if (hostLayer) hostLayer->setScaleY(1.0f);
            }
            reenableAfter(0.5f);
            exitPart.play("exitOut");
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
