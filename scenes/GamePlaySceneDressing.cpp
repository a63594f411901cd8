/*
 * Plays the tasting finale as a chain of flags, each opened by the end of the animation before it.
 * Serving a dish shrinks it and calls nextDish, which frees the following one or, once all four
 * are eaten, starts the winner's sequence. That one opens the cup, and the cup's sequence opens
 * both gifts. The speech bubble carries the two long sequences, while the step table reads the
 * flags by address. The camera stands outside this chain: takePhoto strips the scene for the
 * capture, and onScreenShot either leaves or has undoPhoto restore it.
 */
#include "scenes/GamePlaySceneDressing.h"

#include "ads/exitMenu.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/director/screen_capture.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kCamera = "sounds/camera.mp3";
constexpr const char* kCompletion = "sounds/completion.mp3";
constexpr const char* kDishPickUp = "sounds/16th-scene-eat/dish-button.mp3";
constexpr const char* kTeacherExpression = "sounds/16th-scene-eat/teacher-expression.mp3";
constexpr const char* kStart = "sounds/16th-scene-eat/speaking/start.mp3";
constexpr const char* kFirstDish = "sounds/16th-scene-eat/speaking/item0.mp3";
constexpr const char* kWinner = "sounds/16th-scene-eat/speaking/Dizuz You Are Winner.mp3";
constexpr const char* kConsolation = "sounds/16th-scene-eat/speaking/Sorry Riviv.mp3";
constexpr const char* kClap = "sounds/16th-scene-eat/speaking/end-sound-clap.mp3";
constexpr const char* kTissue = "sounds/16th-scene-eat/speaking/tissue.mp3";
constexpr const char* kJuice = "sounds/1selection.mp3";

// Eaten one by one, each with its own munch.
constexpr const char* kEatSounds[4] = {
    "sounds/16th-scene-eat/eat1.mp3", "sounds/16th-scene-eat/eat2.mp3",
    "sounds/16th-scene-eat/eat3.mp3", "sounds/16th-scene-eat/eat4.mp3"};
// The teacher's comment when dish n is enabled (dish 0 has the start line).
constexpr const char* kComments[4] = {
    nullptr, "sounds/16th-scene-eat/speaking/item1.mp3", "sounds/16th-scene-eat/speaking/item2.mp3",
    "sounds/16th-scene-eat/speaking/item3.mp3"};

// Where the teacher takes a dish, and the height above which she does.
constexpr Vec2 kTeacherMouth{489, 321};
// The dishes rest at y 116 to 165, so the point has to be more than 85 units above the highest of
// them before it counts as serving.
constexpr float kServeAbove = 250;

} // namespace

std::unique_ptr<GamePlaySceneDressing> GamePlaySceneDressing::create() {
    return createSceneLayer<GamePlaySceneDressing>();
}

std::unique_ptr<Scene> GamePlaySceneDressing::createScene() {
    return createSceneWith<GamePlaySceneDressing>("GamePlaySceneDressing");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneDressing::init() {
    // createTable reads these by index, so they have to be filled before it runs. Figures have
    // five places, plates and dishes four.
    figurePositions = {{{238, 210}, {216, 307}, {741, 208}, {740, 309}, {535, 238}}};
    platePositions = {{{197, 97}, {356, 125}, {538, 99}, {741, 95}}};
    dishPositions = {{{191, 131}, {363, 165}, {520, 116}, {737, 126}}};

    // Done before the first picture of this scene is added, so the textures loaded below stay in
    // the cache.
    Director::instance().textureCache().removeAllTextures();
    listenToTouches();
    // Has to come before the next two calls, which are handed finaleMenu; it is null until the
    // buttons exist.
    createButtons();
    loadInterAd(this, finaleMenu);
    addStripAndExitLayer(finaleMenu);
    // With the exit layer's z and after it, so the burst draws over the panel.
    completionBurst = addChild(makeCompletionBurst(), 100, "completionBurst");

    createTable();
    // Needs the figures made by createTable. undoPhoto starts the same two blinks again with the
    // same numbers, so change them together.
    eyeBlink(figures[1], 0.5f);
    eyeBlink(figures[3], 0.07f);
    photoFrame = addPicture(this, "photoFrame", "frame.png", 20, {480, 320});
    photoFrame->setVisible(false);
    buildSteps();

    finishFrame();
    return true;
}

void GamePlaySceneDressing::createButtons() {
    // The three buttons share one handler, which tells them apart by comparing the sender with the
    // stored pointers. The same picture serves as normal and pressed look.
    auto button = [this](const char* picture, const char* name, Vec2 at) {
        auto item = MenuItemImage::create(picture, picture, [this](MenuItem* s) { eventHandler(s); });
        item->setPosition(at);
        item->setName(name);
        return item;
    };
    auto back = button("back_btn.png", "backButton", {100, 480});
    auto home = button("home.png", "homeButton", {850, 480});
    auto camera = button("camera.png", "cameraButton", {700, 480});
    // The plain pointers are taken before the moves below, since back, home and camera are empty
    // once the menu has taken the items over.
    backButton = back.get();
    homeButton = home.get();
    cameraButton = camera.get();
    auto menu = Menu::createWithItems(std::move(back), std::move(home), std::move(camera));
    menu->setPosition(0, 0);
    finaleMenu = addChild(std::move(menu), 15, "finaleMenu");
}

void GamePlaySceneDressing::createTable() {
    background = addPicture(this, "background", "NutsMaking/bg.png", 0, {480, 320});
    speechBubble = addPicture(this, "speechBubble", "Winning/pop1.png", 10, {545, 448});
    speechBubble->setScale(0);
    podium = addPicture(this, "podium", "Winning/dise.png", 1, {340, 250});
    trophyCup = addPicture(this, "trophyCup", "Winning/cup.png", 0, {335, 346});
    diningTable = addPicture(this, "diningTable", "Winning/table.png", 3, {480, 250});
    tissueBox = addPicture(this, "tissueBox", "Winning/tissue-box.png", 20, {608, 123});
    tissueBox->setVisible(false);
    juiceGlass = addPicture(this, "juiceGlass", "Winning/juice.png", 20, {452, 127});
    juiceGlass->setVisible(false);
    juiceButton = addPicture(this, "juiceButton", "Winning/btn-1.png", 12, {65, 323});
    tissueButton = addPicture(this, "tissueButton", "Winning/btn-2.png", 12, {65, 214});
    for (int n = 0; n < 5; ++n) {
        const std::string number = std::to_string(n + 1);
        figures[n] = addPicture(this, indexed("figures", n), "Winning/g" + number + ".png", 2, figurePositions[n]);
        // The fifth figure has neither plate nor dish, and those arrays hold four entries, so
        // going on with n = 4 would write past their end.
        if (n == 4) continue;
        plates[n] = addPicture(this, indexed("plates", n), "Winning/plate" + number + ".png", 4, platePositions[n]);
        dishes[n] = addPicture(this, indexed("dishes", n), "Winning/item" + number + ".png", 5, dishPositions[n]);
    }
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneDressing::buildSteps() {
    static constexpr const char* kServeSteps[4] = {"serve dish 0", "serve dish 1", "serve dish 2", "serve dish 3"};
    std::vector<StepRow> rows;
    // A dish follows the finger only while it is both free and held, so once
    // it is served the moves of the same drag do nothing more.
    for (int n = 0; n < 4; ++n)
        rows.push_back(DragStep{.step = kServeSteps[n], .free = &isDishFree[n], .held = &isDishHeld[n], .target = dishes[n],
                                .pickUp = [this, n] { pickUpDish(n); },
                                .dropWhen = [](Vec2 p) { return p.y > kServeAbove; },
                                .drop = [this, n] { serveDish(n); }, .dropPoint = {480, 400}});
    // Runs on the speech bubble because cupSequence scales the node it runs on; the cup itself is
    // moved from a callback.
    rows.push_back(TapStep{.step = "cup", .enabledBy = &isCupEnabled, .target = trophyCup, .touchSound = kSelection,
                           .runsOn = speechBubble, .runs = [this] { return cupSequence(); }});
    // No runsOn is named for the gifts: giftSequence holds just delays and callbacks, so it does
    // not matter which node carries it.
    rows.push_back(TapStep{.step = "juice", .enabledBy = &isJuiceEnabled, .target = juiceButton, .touchSound = kJuice,
                           .runs = [this] { return giftSequence(juiceGlass); }});
    rows.push_back(TapStep{.step = "tissue", .enabledBy = &isTissueEnabled, .target = tissueButton,
                           .touchSound = kTissue, .runs = [this] { return giftSequence(tissueBox); }});
    steps.setRows(std::move(rows));
}

void GamePlaySceneDressing::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStart, false);
    // currentDish is still 0 here, so this frees the first dish. Later dishes are freed by
    // nextDish.
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] {
        playEffect(kFirstDish, false);
        pulse(*this, dishes[currentDish], Pulse::Elastic);
        isDishFree[currentDish] = 1;
    })));
}

// --- serving and tasting ------------------------------------------------------------

void GamePlaySceneDressing::pickUpDish(int n) {
    playEffect(kDishPickUp, false);
    // Lifts the dish above everything on the table, where the highest z is 20, so it is not drawn
    // behind the props while it is carried.
    dishes[n]->setLocalZOrder(30);
}

void GamePlaySceneDressing::serveDish(int n) {
    Sprite* dish = dishes[n];
    dish->setPosition(kTeacherMouth);
    // Clearing both flags ends the drag at once. Left set, further moves of the same finger would
    // pull the dish away from the mouth or serve it twice.
    isDishFree[n] = 0;
    isDishHeld[n] = 0;
    isDishEaten[n] = 1;
    // Ends the pulse that marked the dish, which would otherwise work against the shrinking. It
    // has to stand before runAction below, or it would stop that sequence too and nextDish would
    // not be called.
    dish->stopAllActions();
    playEffect(kEatSounds[n], false);
    // nextDish follows 1.1 s after the serving: 0.1 s of waiting, 0.8 s of shrinking and 0.2 s of
    // rest.
    dish->runAction(Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.8f, 0), DelayTime::create(0.2f),
                                     CallFunc::create([this] { nextDish(); })));
}

void GamePlaySceneDressing::nextDish() {
    bool allEaten = true;
    // Looks at the eaten flags and not at currentDish, so the winner's sequence starts when all
    // four are set, whatever the index says.
    for (uint8_t eaten : isDishEaten) allEaten = allEaten && eaten;
    if (allEaten) {
        playEffect(kTeacherExpression, false);
        speechBubble->runAction(winnerSequence());
        return;
    }
    // Index 3 is the last dish; counting on would read past the end of dishes and kComments.
    if (currentDish >= 3) return;
    ++currentDish;
    pulse(*this, dishes[currentDish], Pulse::Elastic);
    isDishFree[currentDish] = 1;
    // The teacher's expression is heard after the first dish, when the index has just become 1,
    // and again after the last one in the branch above.
    if (currentDish == 1) playEffect(kTeacherExpression, false);
    // The index is at least 1 after the increment, so the null entry for dish 0 is not reached.
    playEffect(kComments[currentDish], false);
}

std::unique_ptr<Action> GamePlaySceneDressing::winnerSequence() {
    // Slides a plate out to x 1300 at its own height. The move runs on the plate, so the sequence
    // goes on at once and the plates overlap in time.
    auto plateOut = [this](int n) {
        return CallFunc::create([this, n] {
            plates[n]->runAction(EaseExponentialInOut::create(MoveTo::create(0.4f, {1300, plates[n]->getPositionY()})));
        });
    };
    // Runs on the speech bubble. The plates leave at 0.5, 0.9, 1.3 and 1.7 s, and the bubble
    // starts to open together with the last one. Its second picture is set after it has shrunk to
    // zero, ready for cupSequence to show. The cup opens at 5.1 s.
    return Sequence::create(
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), plateOut(0),
        DelayTime::create(0.4f), plateOut(1),
        DelayTime::create(0.4f), plateOut(2),
        DelayTime::create(0.4f), plateOut(3),
        ScaleTo::create(0.5f, 1.0f),
        CallFunc::create([this] { playEffect(kWinner, false); }),
        DelayTime::create(2.0f), ScaleTo::create(0.5f, 0),
        CallFunc::create([this] { speechBubble->setTexture(Director::instance().textureCache().addImage("Winning/pop2.png")); }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            pulse(*this, trophyCup, Pulse::Elastic);
            // Set last, so that the cup cannot be tapped while this sequence still scales the
            // bubble that cupSequence also scales.
            isCupEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneDressing::cupSequence() {
    return Sequence::create(
        DelayTime::create(0.2f), CallFunc::create([this] {
            playEffect(kClap, false);
            // The cup has stood at z 0 behind the podium and the table; z 10 brings it in front of
            // both at its new place.
            trophyCup->setLocalZOrder(10);
            trophyCup->setPosition(205, 141);
        }),
        DelayTime::create(0.7f), ScaleTo::create(0.5f, 1.0f),
        CallFunc::create([this] { playEffect(kConsolation, false); }),
        DelayTime::create(1.5f), ScaleTo::create(0.5f, 0),
        CallFunc::create([this] {
            completionEffect();
            pulse(*this, juiceButton, Pulse::Elastic);
            pulse(*this, tissueButton, Pulse::Elastic);
            // Both gifts open together and have separate flags, so the player may take them in
            // either order.
            isJuiceEnabled = 1;
            isTissueEnabled = 1;
        }));
}

Node* GamePlaySceneDressing::goOnButton() const {
    // The pointer checks let this be asked before createTable has made the gifts. Both gifts have
    // to be showing; one alone still gives null.
    const bool giftsOpen = juiceGlass && tissueBox && juiceGlass->isVisible() && tissueBox->isVisible();
    // takePhoto disables the camera and hides its menu, so the answer is null again during a
    // capture. This test does not block the camera itself, which eventHandler accepts at any time.
    if (!giftsOpen || !cameraButton || !cameraButton->isEnabled() || !cameraButton->isVisibleInTree()) return nullptr;
    return cameraButton;
}

std::unique_ptr<Action> GamePlaySceneDressing::giftSequence(Sprite* gift) {
    // The lambda holds the gift as a plain pointer, so the sprite has to stay in the scene until
    // the sequence is over.
    return Sequence::create(DelayTime::create(0.2f), CallFunc::create([gift] { gift->setVisible(true); }),
                            DelayTime::create(0.2f), CallFunc::create([this] { completionEffect(); }));
}

// --- the buttons and the camera -------------------------------------------------------

void GamePlaySceneDressing::eventHandler(MenuItem* sender) {
    // Stops speech and munching first. In the other order the selection sound would be cut off
    // with them.
    stopAllEffect();
    playEffect(kSelection, false);
    if (sender == backButton || sender == homeButton) {
        // With the listeners gone, a second press cannot ask for another scene change while this
        // one is under way.
        Director::instance().eventDispatcher().removeAllEventListeners();
        // The cast holds because the sender has just been matched to backButton or homeButton,
        // both of which are MenuItemImage.
        static_cast<MenuItemImage*>(sender)->setEnabled(false);
        goToLinkedScene(getName(), sender == backButton ? SceneExit::Back : SceneExit::Home);
    } else if (sender == cameraButton) {
        takePhoto();
    }
}

void GamePlaySceneDressing::takePhoto() {
    // Touches are cut off before anything is hidden, so no tap can change the picture between here
    // and the capture. Everything taken away from here on needs its counterpart in undoPhoto.
    Director::instance().eventDispatcher().removeAllEventListeners();
    cameraButton->setEnabled(false);
    // These are the two figures that init sets blinking. The action is stopped first, since a
    // running blink could make them visible again.
    for (Sprite* eyes : {figures[1], figures[3]}) {
        eyes->stopAllActions();
        eyes->setVisible(false);
    }
    playEffect(kCamera, false);
    playEffect(kCompletion, false);
    finaleMenu->setVisible(false);
    juiceButton->setVisible(false);
    tissueButton->setVisible(false);
    // The frame has to be showing before the capture is requested, or it would be missing from the
    // photo.
    photoFrame->setVisible(true);
    // The answer comes a frame later; a scene gone by then hears nothing.
    captureScreen([this, alive = lifeToken()](bool ok, const std::string& path) {
        if (!alive.expired()) onScreenShot(ok, path);
    }, kPhotoFile);
}

void GamePlaySceneDressing::onScreenShot(bool succeeded, const std::string& path) {
    (void)path;
    // The photo screen is opened just on success. A failed capture keeps the player here, with the
    // scene put back by undoPhoto.
    if (succeeded) {
        goToLinkedScene(getName(), SceneExit::Next);
        finaleMenu->setVisible(true);
        return;
    }
    undoPhoto();
}

// Everything the camera took away, so the player is not left with a scene
// that has no buttons and no touches.
void GamePlaySceneDressing::undoPhoto() {
    photoFrame->setVisible(false);
    finaleMenu->setVisible(true);
    cameraButton->setEnabled(true);
    juiceButton->setVisible(true);
    tissueButton->setVisible(true);
    for (Sprite* eyes : {figures[1], figures[3]}) eyes->setVisible(true);
    // takePhoto stopped the blinks for good, so making the figures visible is not enough and the
    // actions are created anew.
    eyeBlink(figures[1], 0.5f);
    eyeBlink(figures[3], 0.07f);
    // takePhoto removed the listeners of all nodes at once, so the scene, the menu and the exit
    // layer each have to register again. The exit layer may be null and is then skipped.
    listenToTouches();
    finaleMenu->listenAgain();
    if (exitLayer) exitLayer->listenAgain();
}
