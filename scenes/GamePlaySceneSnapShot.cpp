/*
 * Reads the photo file back from the writable path, fits it to the 960 by 640 design area and puts
 * a home and a save button over it. Both buttons report to one handler, which tells them apart by
 * pointer. Saving takes two halves: the handler hides the menu and asks for a capture, and the
 * capture's callback shows the menu again, so neither half may be changed without the other.
 */
#include "scenes/GamePlaySceneSnapShot.h"

#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/services/files.h"
#include "engine/director/screen_capture.h"
#include "engine/services/services.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "scenes/GamePlaySceneDressing.h"

using namespace mz;

namespace {
constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kCamera = "sounds/camera.mp3";
// The design area the photo covers, whatever the window's pixels.
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
} // namespace

std::unique_ptr<GamePlaySceneSnapShot> GamePlaySceneSnapShot::create() {
    return createSceneLayer<GamePlaySceneSnapShot>();
}

std::unique_ptr<Scene> GamePlaySceneSnapShot::createScene() {
    return createSceneWith<GamePlaySceneSnapShot>("GamePlaySceneSnapShot");
}

bool GamePlaySceneSnapShot::init() {
    auto button = [this](const char* picture, const char* name, Vec2 at) {
        auto item = MenuItemImage::create(picture, picture, [this](MenuItem* s) { eventHandler(s); });
        item->setPosition(at);
        item->setName(name);
        return item;
    };
    auto home = button("home.png", "homeButton", {100, 100});
    auto save = button("save.png", "saveButton", {250, 100});
    // Taken before the move below: the menu owns both items from then on, and these pointers only
    // look at them.
    homeButton = home.get();
    saveButton = save.get();
    scaleUpDown(homeButton, 0.3f, 1.1f, 1.0f);
    scaleUpDown(saveButton, 0.3f, 1.1f, 1.0f);
    auto menu = Menu::createWithItems(std::move(home), std::move(save));
    menu->setPosition(0, 0);
    reviewMenu = addChild(std::move(menu), 5, "reviewMenu");

    addStripAndExitLayer(reviewMenu);

    // The file as it is now: each capture replaces it, so a cached picture
    // of an earlier photo must not stand in for it.
    auto& cache = Director::instance().textureCache();
    const std::string path = files().getWritablePath() + GamePlaySceneDressing::kPhotoFile;
    cache.removeTextureForKey(path);
    auto photo = Sprite::createWithTexture(cache.addImage(path));
    photo->setPosition(0, 0);
    photo->setAnchorPoint({0, 0});
    photoSprite = addChild(std::move(photo), 0, "photoSprite");
    // The capture has the window's pixels; the scene is laid out in design
    // units, which the view stretches to the window.
    const Size box = photoSprite->getBoundingBox().size;
    // Each axis has its own factor, so a photo of another shape still fills the area: 1920 by 1080
    // gives 0.5 and about 0.593. The box is measured while the scale is still 1, and an empty one
    // is left alone because it would divide by zero.
    if (box.width > 0 && box.height > 0)
        photoSprite->setScale(kDesignWidth / box.width, kDesignHeight / box.height);

    cache.removeUnusedTextures();
    return true;
}

void GamePlaySceneSnapShot::eventHandler(MenuItem* sender) {
    stopAllEffect();
    playEffect(kSelection, false);
    if (sender == homeButton) {
        Director::instance().eventDispatcher().removeAllEventListeners();
        homeButton->setEnabled(false);
        goToLinkedScene(getName(), SceneExit::Home);
    } else if (sender == saveButton) {
        // Nothing in this class enables save again, so it works once per visit.
        saveButton->setEnabled(false);
        reviewMenu->setVisible(false);
        playEffect(kCamera, false);
        // The answer may come after the scene is gone. The token does not keep the scene alive; it
        // is checked before anything of the scene is touched.
        captureScreen([this, alive = lifeToken()](bool ok, const std::string& path) {
            if (!alive.expired()) onScreenShot(ok, path);
        }, GamePlaySceneDressing::kPhotoFile);
    }
}

void GamePlaySceneSnapShot::onScreenShot(bool succeeded, const std::string& path) {
    (void)path;
    if (succeeded) SendMessageWithParams("savePhoto");
    reviewMenu->setVisible(true);
}

Node* GamePlaySceneSnapShot::goOnButton() const {
    if (!reviewMenu || !reviewMenu->isVisibleInTree()) return nullptr;
    // Save comes first until its press disables it, then home takes its place. While the capture
    // has the menu hidden, the check above gives null.
    for (MenuItemImage* b : {saveButton, homeButton})
        if (b && b->isEnabled()) return b;
    return nullptr;
}
