/*
 * Answers the back key with an exit panel that slides over a scene. Set-up either builds the plain
 * panel at once or asks the server first and builds it when the request completes; both routes
 * lower the pending flag and register the key listener. From then on back presses open and close
 * the panel, and its buttons close it through shared steps that also switch the banner, the
 * scene's height, its touches and its menu.
 */
#include "ads/exitMenu.h"

#include <new>
#include <optional>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
// One generator for every exit panel of the run, from the run's seed, so a
// replay shows the same pairs, also after other runs in the same process.
std::optional<std::mt19937>& promoRandomState() {
    static std::optional<std::mt19937> rng;
    return rng;
}

std::mt19937& promoRandom() {
    auto& rng = promoRandomState();
    // Seeds on the first use after a start or a reset, so the configured seed must be in place
    // before a panel first opens.
    if (!rng) rng.emplace(gameConfig().seed);
    return *rng;
}
} // namespace

void resetPromoRandom() { promoRandomState().reset(); }

// Gives null when the allocation or the set-up fails. The menu and layer are kept as bare pointers
// and used at later presses, so they must stay valid as long as this layer reacts.
std::unique_ptr<exitMenu> exitMenu::create(Menu* menu, Node* layer) {
    std::unique_ptr<exitMenu> layerObject(new (std::nothrow) exitMenu());
    if (!layerObject || !layerObject->setUp(menu, layer)) return nullptr;
    return layerObject;
}

exitMenu::~exitMenu() = default;

bool exitMenu::setUp(Menu* menu, Node* layer) {
    sceneMenu = menu;
    ownerScene = layer;
    isOnMainCopy = readBool(keys::isOnMain);
    isOnLoadingCopy = readBool(keys::isOnLoading);
    isExitImageReady = readBool(keys::downloadExitImageComplete);

    registerTouchListener();

    Promotion::instance().callForLinks();

    SendMessageWithParams("showAd");
    setSceneScale(ownerScene);
    // setSceneScale can send "showAd" and squeeze the scene itself, so hiding the banner and going
    // back to full height has to come after it.
    if (isOnMainCopy || isOnLoadingCopy) {
        SendMessageWithParams("hideAd");
        if (ownerScene) ownerScene->setScaleY(1.0f);
    }

    // Raised before either route starts, because both lower it. Raised after loadDefault it would
    // stay up, and onTouchBegan would refuse touches for good.
    isLayoutPending = 1;
    if (!isExitImageReady) {
        loadDefault();
    } else {
        http = std::make_unique<HttpClient>(Director::instance().taskQueue());
        HttpRequest request;
        request.url = gameConfig().promoServer.empty()
                          ? std::string()
                          : gameConfig().promoServer + "/quillomatic_extra/universal/back_exit.xml";
        request.tag = "Get Response";
        request.connectTimeoutSeconds = 4.0;
        request.onComplete = [this](const HttpResponse& r) { onHttpRequestCompleted(&r); };
        http->send(std::move(request));
    }
    return true;
}

void exitMenu::registerTouchListener() {
    auto touch = EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(touch), this);
}

void exitMenu::listenAgain() {
    registerTouchListener();
    // Without a panel yet, the key listener comes with the panel.
    panel.listenAgain();
}

void exitMenu::registerKeyListener() {
    panel.listenForKeys([this](KeyCode k) { onKeyReleased(k); });
}

void exitMenu::loadDefault() {
    isLayoutPending = 0;
    isPanelShown = 0;
    registerKeyListener();
    panel.loadPlain();
}

// Runs for a failed answer too: the flags go down whatever the status, and the panel is handed the
// response as it came.
void exitMenu::onHttpRequestCompleted(const HttpResponse* response) {
    isLayoutPending = 0;
    isPanelShown = 0;
    registerKeyListener();
    panel.loadForAnswer(response, isExitImageReady);
}

void exitMenu::showPanel() {
    panel.pickRow(promoRandom());
    isPanelShown = 1;
    SendMessageWithParams("hideAd");
    if (ownerScene) ownerScene->setScaleY(1.0f);
    disableSceneTouch();
    panel.play("exitIn");
    if (sceneMenu) sceneMenu->setEnabled(false);
}

// Kept apart from the later steps so that the rate answer can open the store between the two
// halves.
void exitMenu::closeStepsOneTwo() {
    isPanelShown = 0;
    // Read afresh, since a loading screen may have begun or ended since set-up; isOnMainCopy keeps
    // its set-up value.
    isOnLoadingCopy = readBool(keys::isOnLoading);
    SendMessageWithParams("showAd");
    setSceneScale(ownerScene);
    if (isOnMainCopy || isOnLoadingCopy) {
        SendMessageWithParams("hideAd");
        if (ownerScene) ownerScene->setScaleY(1.0f);
    }
}

void exitMenu::closeStepsThreeToFive() {
    // Scene touches wait half a second while the panel slides out; the menu comes back at once.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { enableSceneTouch(); })));
    panel.play("exitOut");
    giveMenuBack();
}

// An owner that is null or not a loadAd has no loading screen to wait for, so its menu is enabled
// straight away.
void exitMenu::giveMenuBack() {
    if (!sceneMenu) return;
    // A loading screen still up keeps the menu off; it enables it when it ends.
    if (auto* frame = dynamic_cast<loadAd*>(ownerScene); frame && frame->getLoadingScreen()) return;
    sceneMenu->setEnabled(true);
}

void exitMenu::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back || !panel.exists()) return;
    if (!isPanelShown) {
        showPanel();
    } else {
        closeStepsOneTwo();
        closeStepsThreeToFive();
    }
}

ExitPanel::Answers exitMenu::answers() {
    return {
        .no =
            [this] {
                closeStepsOneTwo();
                closeStepsThreeToFive();
            },
        .rate =
            [this] {
                closeStepsOneTwo();
                panel.openStore(kThisGameStoreId);
                closeStepsThreeToFive();
            },
        .app =
            [this](const std::string& id) {
                closeStepsOneTwo();
                // The store opens from an action, after this call has returned, so the id is
                // captured by value; a captured reference could dangle by then.
                runAction(Sequence::create(CallFunc::create([this, id] {
                                               isPanelShown = 0;
                                               panel.openStore(id);
                                           }),
                                           DelayTime::create(0.5f), CallFunc::create([this] { enableSceneTouch(); })));
                panel.play("exitOut");
                giveMenuBack();
            },
    };
}

bool exitMenu::onTouchBegan(Touch* touch) {
    if (isLayoutPending) return false;
    // The answers are built anew for this touch and hold a bare this, as does the listener.
    panel.answerTouch(Director::instance().convertToGL(touch->getLocationInView()), isPanelShown != 0, answers());
    return false;
}
