/*
 * Builds the title screen and sends the player into the story. init() clears the texture cache,
 * starts the music, makes the pictures with their endless animations, then the menu and last the
 * panel that needs it. Once the transition is over the welcome is spoken and the play button
 * pulses. Both buttons end in one handler: the more-fun button opens a page and leaves the screen
 * as usable as before, while play shuts the screen down and moves along the scene chain. The
 * stored settings follow the same path, with isOnMain set by init() and cleared by play.
 */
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
#include "scenes/KitchenKit.h"

using namespace mz;
using kitchen::addPicture;


std::unique_ptr<MainMenu> MainMenu::create() { return createSceneLayer<MainMenu>(); }
std::unique_ptr<Scene> MainMenu::createScene() { return createSceneWith<MainMenu>("MainMenu"); }

bool MainMenu::init() {
    // Has to come before the first picture is loaded, or this screen's own textures would be
    // dropped from the cache too.
    Director::instance().textureCache().removeAllTextures();
    playbackGroundMusic("sounds/bg.mp3");

    // All play goes through the buttons; the listener only takes the touch's point.
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch* t) {
        (void)Director::instance().convertToGL(t->getLocationInView());
        // False leaves the touch unclaimed, so it is not swallowed here and can go on to the menu.
        return false;
    };
    listener->onTouchMoved = [](Touch*) {};
    listener->onTouchEnded = [](Touch*) {};
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(listener), this);

    Sprite* background = addPicture(this, "background", "mainMenu/bg.png", 0, {0, 0});
    background->setAnchorPoint({0, 0});

    mommy = addPicture(this, "mommy", "mainMenu/mommy.png", 3, {730, 233});
    eyeBlink(addPicture(mommy, "leftEye", "mainMenu/eye1.png", 1, {134, 307}), 0.07f);
    eyeBlink(addPicture(mommy, "rightEye", "mainMenu/eye2.png", 1, {353, 315}), 0.5f);

    auto grid = NodeGrid::create();
    titleGrid = addChild(std::move(grid), 2, "titleGrid");
    titleSprite = addPicture(titleGrid, "titleSprite", "mainMenu/title.png", 0, {265, 390});
    titleSprite->setScale(0);
    // Grows to full size in 0.7 s, then stays.
    titleSprite->runAction(RepeatForever::create(ScaleTo::create(0.7f, 1.0f)));
    // The waves bend what is drawn below the grid node. The title therefore hangs under titleGrid,
    // while the mother and the buttons stay outside and keep still.
    titleGrid->runAction(RepeatForever::create(Waves3D::create(3.0f, 40, 40, 2, 6.0f)));

    auto flowerSystem = ParticleSystem::createFlower(10);
    flowerSystem->setPosition(480, 320);
    // The spread goes both ways from the centre: 480 plus or minus 480 and 320 plus or minus 320
    // cover x 0 to 960 and y 0 to 640.
    flowerSystem->setPosVar({480, 320});
    flowerSystem->setStartSize(55);
    flowerSystem->setTexture(Director::instance().textureCache().addImage("star.png"));
    flowers = addChild(std::move(flowerSystem), 12, "flowers");

    // The rings and the pan are children of the title, so they grow with it from scale 0 and
    // ripple with it.
    addPicture(titleSprite, "ring1", "mainMenu/o-1.png", 1, {221, 254})
        ->runAction(RepeatForever::create(RotateBy::create(8.0f, 360)));
    addPicture(titleSprite, "ring2", "mainMenu/o-2.png", 1, {278, 256})
        ->runAction(RepeatForever::create(RotateBy::create(7.0f, -360)));
    // One round takes 4 s: 1.5 s fading out, 0.5 s coming back and 2 s fully shown.
    addPicture(titleSprite, "fryingPan", "mainMenu/frypan.png", 2, {236, 195})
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
    // Starts at 10 degrees, swings to 0 and back. The two turns cancel out, so the button does not
    // drift however long it rocks; the low anchor makes its top swing wider than its foot.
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
    // Without a panel moreGames stays null, so callers of getMoreGamesPanel() have to allow for
    // that.
    if (panel) moreGames = addChild(std::move(panel), 30, "mainAd");
    return true;
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    playEffect("sounds/1main-page/main-page.mp3", false);
    // The pulse changes the scale and the spin from init() changes the rotation, so both can run
    // on the button together.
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
        // Takes away the listeners of the whole dispatcher, the menu's included. No tap gets
        // through after this, so the scene change below must follow.
        Director::instance().eventDispatcher().removeAllEventListeners();
        playItem->setEnabled(false);
        // The class name is the key of this scene's row in the chain, whose next is the
        // announcement.
        goToLinkedScene(className(), SceneExit::Next);
    }
}
