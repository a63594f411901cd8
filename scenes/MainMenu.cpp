#include "scenes/MainMenu.h"

#include "ads/mainAd.h"
#include "bridge/NDKHelper.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/node_grid.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
Sprite* addSprite(Node* parent, const char* picture, Vec2 at, int z, const char* name) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(at);
    return parent->addChild(std::move(sprite), z, name);
}
} // namespace

std::unique_ptr<MainMenu> MainMenu::create() { return createSceneLayer<MainMenu>(); }
std::unique_ptr<Scene> MainMenu::createScene() { return createSceneWith<MainMenu>("MainMenu"); }

bool MainMenu::init() {
    Director::instance().textureCache().removeAllTextures();
    playbackGroundMusic("sounds/bg.mp3");

    // All play goes through the buttons; the listener only takes the touch's point.
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch* t) {
        (void)Director::instance().convertToGL(t->getLocationInView());
        return false;
    };
    listener->onTouchMoved = [](Touch*) {};
    listener->onTouchEnded = [](Touch*) {};
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(listener), this);

    Sprite* background = addSprite(this, "mainMenu/bg.png", {0, 0}, 0, "background");
    background->setAnchorPoint({0, 0});

    mommy = addSprite(this, "mainMenu/mommy.png", {730, 233}, 3, "mommy");
    eyeBlink(addSprite(mommy, "mainMenu/eye1.png", {134, 307}, 1, "leftEye"), 0.07f);
    eyeBlink(addSprite(mommy, "mainMenu/eye2.png", {353, 315}, 1, "rightEye"), 0.5f);

    auto grid = NodeGrid::create();
    titleGrid = addChild(std::move(grid), 2, "titleGrid");
    titleSprite = addSprite(titleGrid, "mainMenu/title.png", {265, 390}, 0, "titleSprite");
    titleSprite->setScale(0);
    // Grows to full size in 0.7 s, then stays.
    titleSprite->runAction(RepeatForever::create(ScaleTo::create(0.7f, 1.0f)));
    titleGrid->runAction(RepeatForever::create(Waves3D::create(3.0f, 40, 40, 2, 6.0f)));

    auto flowerSystem = ParticleSystem::createFlower(10);
    flowerSystem->setPosition(480, 320);
    flowerSystem->setPosVar({480, 320});
    flowerSystem->setStartSize(55);
    flowerSystem->setTexture(Director::instance().textureCache().addImage("star.png"));
    flowers = addChild(std::move(flowerSystem), 12, "flowers");

    addSprite(titleSprite, "mainMenu/o-1.png", {221, 254}, 1, "ring1")
        ->runAction(RepeatForever::create(RotateBy::create(8.0f, 360)));
    addSprite(titleSprite, "mainMenu/o-2.png", {278, 256}, 1, "ring2")
        ->runAction(RepeatForever::create(RotateBy::create(7.0f, -360)));
    addSprite(titleSprite, "mainMenu/frypan.png", {236, 195}, 2, "fryingPan")
        ->runAction(RepeatForever::create(
            Sequence::create(FadeOut::create(1.5f), FadeIn::create(0.5f), DelayTime::create(2.0f))));

    auto play = MenuItemImage::create("mainMenu/play_btn.png", "mainMenu/play_btn.png",
                                      [this](MenuItem* s) { eventHandler(s); });
    play->setName("playItem");
    play->setPosition(390, 147);
    play->setScale(1.0f);
    play->runAction(RepeatForever::create(RotateBy::create(4.0f, 360)));
    playItem = play.get();

    auto more = MenuItemImage::create("mainMenu/more_fun.png", "mainMenu/more_fun.png",
                                      [this](MenuItem* s) { eventHandler(s); });
    more->setName("moreItem");
    more->setPosition(260, 68);
    more->setAnchorPoint({0.5f, 0.25f});
    more->setRotation(10);
    more->runAction(RepeatForever::create(Sequence::create(RotateBy::create(1.0f, -10), RotateBy::create(1.0f, 10))));
    moreItem = more.get();

    auto buttons = Menu::createWithItems(std::move(more), std::move(play));
    buttons->setPosition(0, 0);
    menu = addChild(std::move(buttons), 10, "menu");

    auto strip = Sprite::create("black.png");
    strip->setAnchorPoint({0, 0});
    strip->setScale(9.8f, 10.0f);
    strip->setPosition(0, 960);
    blackStrip = addChild(std::move(strip), 20, "blackStrip");

    settings().setBool(keys::bannerAllowed, true);
    // Made before "isOnMain" is stored: on the first entry its copy is
    // stale, which the player never sees (the panel's close squeezes nothing).
    std::unique_ptr<mainAd> panel = mainAd::createmainAd(menu, this);
    settings().setBool(keys::isAdShowing, false);
    settings().setBool(keys::isOnMain, true);
    SendMessageWithParams("hideAd");
    setScaleY(1.0f);
    if (panel) moreGames = addChild(std::move(panel), 30, "mainAd");
    return true;
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/1main-page/main-page.mp3", false);
    scaleUpDown1(playItem, 0.3f, 1.1f, 1.0f);
}

mz::Node* MainMenu::focusStart() const { return playItem; }

void MainMenu::eventHandler(MenuItem* sender) {
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    if (sender == moreItem) {
        (void)urlOpener().openURL("market://search?q=pub:Quillomatic");
    }
    if (sender == playItem) {
        loadBannerAd(this);
        stopAllActions();
        unscheduleAllCallbacks();
        settings().setBool(keys::isOnMain, false);
        SendMessageWithParams("showAd");
        Director::instance().eventDispatcher().removeAllEventListeners();
        playItem->setEnabled(false);
        goToLinkedScene(className(), SceneExit::Next);
    }
}
