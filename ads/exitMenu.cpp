#include "ads/exitMenu.h"

#include <new>
#include <optional>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/nodes/menu.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
const char* kStorePrefix = "market://details?id=";
const char* kThisGame = "com.quillomatic.Marzipanville";

// One generator for every exit panel of the run, from the run's seed, so a
// replay shows the same pairs, also after other runs in the same process.
std::optional<std::mt19937>& promoRandomState() {
    static std::optional<std::mt19937> rng;
    return rng;
}

std::mt19937& promoRandom() {
    auto& rng = promoRandomState();
    if (!rng) rng.emplace(gameConfig().seed);
    return *rng;
}
} // namespace

void resetPromoRandom() { promoRandomState().reset(); }

bool isPlainPackageName(const std::string& id) {
    if (id.empty() || id.size() > 200) return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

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
    if (isOnMainCopy || isOnLoadingCopy) {
        SendMessageWithParams("hideAd");
        if (ownerScene) ownerScene->setScaleY(1.0f);
    }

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

void exitMenu::loadPanel(const char* file) {
    if (panelRoot) panelRoot->removeFromParent();
    LoadedUi ui = UiDocument::load(file);
    ui.root->setPosition(480, 320);
    ui.root->setAnchorPoint({0.5f, 0.5f});
    ui.root->setGlobalZOrder(20);
    panelRoot = addChild(std::move(ui.root), 0, "panelRoot");
    panelTimeline = ui.timeline.get();
    panelRoot->runAction(std::move(ui.timeline));
    panelTimeline->gotoFrameAndPause(0);
    panelBox = UiDocument::findChild(panelRoot, "text");
    yesButton = UiDocument::findChild(panelBox, "yes");
    noButton = UiDocument::findChild(panelBox, "no");
    rateButton = nullptr;
    promoButtons = {};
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
    if (!keyListenerRegistered) return;
    keyListenerRegistered = false;
    registerKeyListener();
}

void exitMenu::registerKeyListener() {
    // Registered once, together with the first panel.
    if (keyListenerRegistered) return;
    keyListenerRegistered = true;
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(keys), 3, this);
}

void exitMenu::loadDefault() {
    isLayoutPending = 0;
    isPanelShown = 0;
    registerKeyListener();
    loadPanel("exitMenu.csb");
}

void exitMenu::onHttpRequestCompleted(const HttpResponse* response) {
    if (!response || response->status != 200 || !isExitImageReady) {
        loadDefault();
        return;
    }
    const std::string stored = readString(keys::rulesExitMetaResponce);
    loadPanel("exitMenuLand.csb");
    isLayoutPending = 0;
    rateButton = UiDocument::findChild(panelBox, "rateus");
    promoButtons[0] = dynamic_cast<Sprite*>(UiDocument::findChild(panelBox, "exitAd_0"));
    promoButtons[1] = dynamic_cast<Sprite*>(UiDocument::findChild(panelBox, "exitAd_1"));
    promoIds = parseExitPromotion(stored).ids;
    isPanelShown = 0;
    registerKeyListener();
    const std::string imagePath = settings().getString(keys::exitImagePath, "NULL");
    // A path read back from the store must still point into our own directory.
    if (imagePath != "NULL" && files().isInsideWritableDir(imagePath)) {
        auto& cache = Director::instance().textureCache();
        cache.removeTextureForKey(imagePath);
        TexturePtr texture = cache.addImage(imagePath);
        if (texture->isPlaceholder()) {
            // The picture did not decode: the plain panel, as with no promotion.
            log("exit panel: the exit picture did not load; using the plain panel");
            loadPanel("exitMenu.csb");
            return;
        }
        for (Sprite* b : promoButtons)
            if (b) b->setTexture(texture);
    } else {
        loadPanel("exitMenu.csb");
    }
}

void exitMenu::showPanel() {
    if (promoButtons[0]) {
        promoChoice = std::uniform_int_distribution<int>(0, 1)(promoRandom());
        const float row = 200.0f * static_cast<float>(promoChoice);
        promoButtons[0]->setTextureRect({0, row, 200, 200});
        if (promoButtons[1]) promoButtons[1]->setTextureRect({200, row, 200, 200});
    }
    isPanelShown = 1;
    SendMessageWithParams("hideAd");
    if (ownerScene) ownerScene->setScaleY(1.0f);
    disableSceneTouch();
    panelTimeline->play("exitIn", false);
    if (sceneMenu) sceneMenu->setEnabled(false);
}

void exitMenu::closeStepsOneTwo() {
    isPanelShown = 0;
    isOnLoadingCopy = readBool(keys::isOnLoading);
    SendMessageWithParams("showAd");
    setSceneScale(ownerScene);
    if (isOnMainCopy || isOnLoadingCopy) {
        SendMessageWithParams("hideAd");
        if (ownerScene) ownerScene->setScaleY(1.0f);
    }
}

void exitMenu::closeStepsThreeToFive() {
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { enableSceneTouch(); })));
    panelTimeline->play("exitOut", false);
    giveMenuBack();
}

void exitMenu::giveMenuBack() {
    if (!sceneMenu) return;
    // A loading screen still up keeps the menu off; it enables it when it ends.
    if (auto* frame = dynamic_cast<loadAd*>(ownerScene); frame && frame->getLoadingScreen()) return;
    sceneMenu->setEnabled(true);
}

void exitMenu::openStore(const std::string& id) {
    if (!isPlainPackageName(id)) {
        log("exit panel: not opening the store for id '%s'", id.c_str());
        return;
    }
    (void)urlOpener().openURL(kStorePrefix + id);
}

std::vector<Node*> exitMenu::focusButtons() const {
    std::vector<Node*> out;
    if (!isPanelShown || !panelBox) return out;
    for (Node* n : {noButton, rateButton, static_cast<Node*>(promoButtons[0]), static_cast<Node*>(promoButtons[1]),
                    yesButton})
        if (n) out.push_back(n);
    return out;
}

void exitMenu::onKeyReleased(KeyCode key) {
    if (key != KeyCode::Back || !panelTimeline) return;
    if (!isPanelShown) {
        showPanel();
    } else {
        closeStepsOneTwo();
        closeStepsThreeToFive();
    }
}

bool exitMenu::onTouchBegan(Touch* touch) {
    if (isLayoutPending || !panelBox) return false;
    const Vec2 p = panelBox->convertToNodeSpace(Director::instance().convertToGL(touch->getLocationInView()));
    // Button boxes live in the panel box's own space.
    auto inside = [&](Node* b) { return b && b->getBoundingBox().containsPoint(p); };
    if (inside(noButton)) {
        closeStepsOneTwo();
        closeStepsThreeToFive();
    }
    if (inside(rateButton)) {
        closeStepsOneTwo();
        openStore(kThisGame);
        closeStepsThreeToFive();
    }
    for (int i = 0; i < 2; ++i) {
        if (!inside(promoButtons[static_cast<size_t>(i)])) continue;
        closeStepsOneTwo();
        const std::string id = promoIds[static_cast<size_t>(promoChoice == 0 ? i : i + 2)];
        runAction(Sequence::create(CallFunc::create([this, id] {
                                       isPanelShown = 0;
                                       openStore(id);
                                   }),
                                   DelayTime::create(0.5f), CallFunc::create([this] { enableSceneTouch(); })));
        panelTimeline->play("exitOut", false);
        giveMenuBack();
    }
    if (inside(yesButton)) {
        Director::instance().end(0);
    }
    return false;
}
