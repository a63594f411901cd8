/*
 * Covers a scene with a loading screen while an interstitial ad is asked for and shown.
 * loadInterAd keeps the layer and menu, and showImage builds the picture tree, turns the menu off,
 * stores the loading flag and schedules the four callbacks in an order set by the stored use case.
 * The screen ends either through that schedule or when the host reports the ad closed; both ways
 * meet in endLoadingScreen, which can therefore run twice.
 */
#include "ads/loadAd.h"

#include <algorithm>

#include "ads/Promotion.h"

#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/nodes/sprite.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
Value adParams() { return Value::dictionary({{"bundleid", Value("loadADMob")}}); }
} // namespace

void loadAd::loadInterAd(Node* layer, Menu* menu) {
    interLayer = layer;
    interMenu = menu;
    showImage();
}

void loadAd::showImage() {
    // Public, so it may be called before loadInterAd has given a layer; then nothing is built and
    // no flag is stored.
    if (!interLayer) return;
    const Size v = Director::instance().getVisibleSize();

    auto bg = Sprite::create("Adloading/bg.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    // The layer takes ownership of the tree; loadingBg and the other members are bare pointers
    // into it, valid until the tree is removed.
    loadingBg = interLayer->addChild(std::move(bg), 91, "loadingBg");
    if (interMenu) interMenu->setEnabled(false);

    // Percentages of the height away from the centre: at a height of 720 the bar sits at 360 -
    // 244.8 = 115.2 and the text at 360 + 93.6 = 453.6.
    loadingP1 = {0.5f * v.width, 0.5f * v.height - v.height * 34 / 100};
    loadingP2 = {0.5f * v.width, 0.5f * v.height + v.height * 13 / 100};

    settings().setBool(keys::isOnLoading, true);
    SendMessageWithParams("hideAd");
    interLayer->setScaleY(1.0f);

    auto inner = Sprite::create("Adloading/bg.png");
    inner->setPosition(0.5f * v.width, 0.5f * v.height);
    if (v.width < v.height) inner->setRotation(90);
    loadingBg->addChild(std::move(inner), 1, "loadingInnerBg");

    auto textBg = Sprite::create("Adloading/textBg.png");
    textBg->setPosition(loadingP2);
    loadingTextBg = loadingBg->addChild(std::move(textBg), 2, "loadingTextBg");
    // The next two points are in the text picture's own space, so it must exist first. For a
    // height of 100 they lie at 75.7 and 46.3.
    const Size t = loadingTextBg->getContentSize();
    loadingP3 = {0.5f * t.width, 0.5f * t.height + t.height * 25.7f / 100};
    loadingP4 = {0.5f * t.width, 0.5f * t.height - t.height * 3.7f / 100};

    auto pub = Sprite::create("Adloading/pub.png");
    pub->setPosition(loadingP3);
    loadingPublisher = loadingTextBg->addChild(std::move(pub), 2, "loadingPublisher");
    auto title = Sprite::create("Adloading/title.png");
    title->setPosition(loadingP4);
    loadingTitle = loadingTextBg->addChild(std::move(title), 2, "loadingTitle");

    auto strip = Sprite::create("Adloading/strip.png");
    strip->setPosition(loadingP1);
    loadingStrip = loadingBg->addChild(std::move(strip), 3, "loadingStrip");

    auto bar = ProgressTimer::create("Adloading/bar.png");
    bar->setType(ProgressTimer::Type::Bar);
    bar->setPosition(loadingP1);
    // Together with the midpoint this makes the bar grow along x alone, from its left edge.
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({0, 0.5f});
    bar->setPercentage(0);
    loadingBar = loadingBg->addChild(std::move(bar), 2, "loadingBar");

    auto particles = ParticleSystem::create("Adloading/title.plist");
    particles->setPosition(loadingTextBg->getPosition());
    loadingParticles = loadingBg->addChild(std::move(particles), 2, "loadingParticles");
    loadingParticles->resetSystem();

    // Two endless actions run side by side, with periods of 2 and 4.2 seconds. Each pair of moves
    // adds up to zero, so the title sways around its place and does not drift.
    loadingTitle->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1.0f, {0, 10}), MoveBy::create(1.0f, {0, -10}))));
    loadingTitle->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(2.1f, {5, 0}), MoveBy::create(2.1f, {-5, 0}))));

    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "returnFromAD", ndkSelector(&loadAd::returnFromAD), interLayer);
    SendMessageWithParams("requestAdMobInterstitial", adParams());

    int useCase = readInt(keys::useCase);
    if (!isKnownUseCase(useCase)) {
        // An older store may hold a number the server sent unchecked; with
        // it nothing would ever end this screen.
        log("loading screen: stored \"useCase\" %d is not 1, 2 or 3; read as 2", useCase);
        useCase = 2;
    }
    // A store written before the server's numbers were checked may hold any
    // number: the screen never waits longer than the server may ask for.
    const int load = std::clamp(readInt(keys::load), 0, kMaxRuleSeconds);
    const int show = std::clamp(readInt(keys::show), 0, kMaxRuleSeconds);
    // "i am back form hell" and "...another hell" are the game's own log
    // lines, kept letter for letter.
    if (useCase == 1 || useCase == 2) {
        // With load 5 and show 3 the ad is called up at 4 seconds, the bar is full at 6 and the
        // screen goes at 6.2. The closing steps run on the bar itself, so onCloseReturn can cancel
        // them by stopping its actions.
        loadingBar->runAction(Sequence::create(
            DelayTime::create(1.0f), ProgressTo::create(static_cast<float>(load), 100),
            CallFunc::create([this] { callbackA(); }), CallFunc::create([this] { callbackB("i am back form hell"); }),
            DelayTime::create(0.2f), CallFunc::create([this] { callbackC(); })));
        runAction(Sequence::create(DelayTime::create(static_cast<float>(show) + 1),
                                   CallFunc::create([this] { callbackD(); })));
    } else {
        // Here the ad is called up first, at 0.2 seconds, and the screen goes at 0.4 with the bar
        // still empty. These steps run on this layer, so stopping the bar does not cancel them.
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { callbackD(); }),
                                   DelayTime::create(0.2f), CallFunc::create([this] { callbackA(); }),
                                   CallFunc::create([this] { callbackB("i am back form another hell"); }),
                                   CallFunc::create([this] { callbackC(); })));
    }
}

// exitMenu and mainAd read this stored flag when their panels close, to decide whether the banner
// stays hidden.
void loadAd::callbackA() {
    settings().setBool(keys::isOnLoading, false);
    SendMessageWithParams("showAd");
}

void loadAd::callbackB(const char* line) {
    setSceneScale(interLayer);
    log("%s", line);
}

void loadAd::callbackC() { endLoadingScreen(); }

void loadAd::callbackD() {
    // Swaps the handler before the message goes out, so the host's close report finds
    // onCloseReturn in place of returnFromAD.
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn", ndkSelector(&loadAd::onCloseReturn), interLayer);
    SendMessageWithParams("loadAdMobInterstitial", adParams());
}

void loadAd::endLoadingScreen() {
    // A second call finds null here and just enables the menu again. The other pointers are
    // cleared too because their nodes go with the background, and getLoadingScreen then reports
    // that no screen is up.
    if (loadingBg) {
        loadingBg->removeFromParent();
        loadingBg = nullptr;
        loadingBar = nullptr;
        loadingParticles = nullptr;
        loadingStrip = loadingTextBg = loadingPublisher = loadingTitle = nullptr;
    }
    if (interMenu) interMenu->setEnabled(true);
}

void loadAd::returnFromAD(Node*, const Value*) { log("i am called returnFromAD"); }

void loadAd::onCloseReturn(Node*, const Value*) {
    log("i am called onCloseReturn");
    // Must come before endLoadingScreen, which clears the pointer. It is already null if the
    // schedule ended the screen first.
    if (loadingBar) loadingBar->stopAllActions();
    setSceneScale(interLayer);
    settings().setBool(keys::isOnLoading, false);
    endLoadingScreen();
}
