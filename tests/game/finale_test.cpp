// The finale and the photo review played in-process on the real assets,
// with a headless back end behind the captures: the tasting with its sounds
// on time, drags that must not serve, the winner, the cup and the gifts, the
// camera at any moment, a capture that fails, the photo at other window
// sizes and after an earlier photo, and saving it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ads/exitMenu.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/image_decoder.h"
#include "engine/director/screen_capture.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "frame/SceneChain.h"
#include "kitchen_fixture.h"
#include "platform/game_setup.h"
#include "platform/headless_runner.h"
#include "scenes/GamePlaySceneDressing.h"
#include "scenes/GamePlaySceneSnapShot.h"

namespace {

using namespace kitchen_test;

constexpr const char* kCamera = "sounds/camera.mp3";
constexpr const char* kStart = "sounds/16th-scene-eat/speaking/start.mp3";
constexpr const char* kItem0 = "sounds/16th-scene-eat/speaking/item0.mp3";
constexpr const char* kItem1 = "sounds/16th-scene-eat/speaking/item1.mp3";
constexpr const char* kItem2 = "sounds/16th-scene-eat/speaking/item2.mp3";
constexpr const char* kItem3 = "sounds/16th-scene-eat/speaking/item3.mp3";
constexpr const char* kPickUp = "sounds/16th-scene-eat/dish-button.mp3";
constexpr const char* kExpression = "sounds/16th-scene-eat/teacher-expression.mp3";
constexpr const char* kWinner = "sounds/16th-scene-eat/speaking/Dizuz You Are Winner.mp3";
constexpr const char* kSorry = "sounds/16th-scene-eat/speaking/Sorry Riviv.mp3";
constexpr const char* kClap = "sounds/16th-scene-eat/speaking/end-sound-clap.mp3";
constexpr const char* kTissue = "sounds/16th-scene-eat/speaking/tissue.mp3";
constexpr const char* kJuice = "sounds/1selection.mp3";
constexpr const char* kEat[4] = {"sounds/16th-scene-eat/eat1.mp3", "sounds/16th-scene-eat/eat2.mp3",
                                 "sounds/16th-scene-eat/eat3.mp3", "sounds/16th-scene-eat/eat4.mp3"};

constexpr char kRollAssembly[] = "GamePlaySceneRollMaking1";
constexpr char kMainMenu[] = "MainMenu";

class FinaleTest : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kRollAssembly, &stubScene<kRollAssembly>}, {kMainMenu, &stubScene<kMainMenu>}});
        freshDirector();
    }
    void TearDown() override {
        mz::setFrameGrabber(nullptr);
        KitchenFixture::TearDown();
    }

    // A fresh director and clock with a window of `w` x `h` pixels, whose
    // frames are drawn by a headless back end whenever a capture waits.
    void freshDirector(int w = 960, int h = 640) {
        Promotion::resetForTests();
        mz::Director::destroyInstance();
        audio->clearCalls();
        sent.clear();
        stubsMade.clear();
        director().getOpenGLView()->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
        director().textureCache().setResolver([](const std::string& n) { return mz::files().fullPathForFilename(n); });
        backend = std::make_unique<mz::HeadlessBackend>(w, h);
        mz::setFrameGrabber([this](mz::Backend::CaptureCallback cb) { backend->captureNextFrame(std::move(cb)); });
        director().setSceneObserver([this](mz::Scene* s, const char* phase) {
            sceneEvents.push_back({now(), s->getName() + " " + phase});
        });
        sceneEvents.clear();
    }
    void enterFinale() { director().runWithScene(GamePlaySceneDressing::createScene()); }
    void enterReview() { director().runWithScene(GamePlaySceneSnapShot::createScene()); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            director().mainLoop(kFrame);
            backend->present(director().drawList());
        }
    }
    void run(double seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }
    void touch(mz::TouchPhase phase, mz::Vec2 p) { director().queueInput(mz::TouchEvent{phase, 1, p}); }
    void tapAt(mz::Vec2 p) {
        touch(mz::TouchPhase::Began, p);
        touch(mz::TouchPhase::Ended, p);
        step();
    }
    void tapOn(const std::string& name) { tapAt(centreOf(node(name))); }
    // Down at `from`, a move a frame along the line to `to`, up there.
    void dragAlong(mz::Vec2 from, mz::Vec2 to, int moves = 8) {
        touch(mz::TouchPhase::Began, from);
        step();
        for (int i = 1; i <= moves; ++i) {
            touch(mz::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
            step();
        }
        touch(mz::TouchPhase::Ended, to);
        step();
    }
    void pressBack() {
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
        step();
    }

    mz::Node* layerNamed(const char* name) {
        auto* s = director().getRunningScene();
        return s ? s->getChildByName(name) : nullptr;
    }
    mz::Node* finale() { return layerNamed("GamePlaySceneDressing"); }
    // The finale's layer, else the photo review's.
    mz::Node* kitchenNode() override { return finale() ? finale() : layerNamed("GamePlaySceneSnapShot"); }
    double lastHeard(const std::string& path) const {
        double at = -1;
        for (const auto& c : audio->calls())
            if (c.event.kind == mz::AudioEvent::Kind::Effect && c.event.path == path) at = c.time;
        return at;
    }
    void runUntil(double t) {
        while (now() + 1e-6 < t) step();
    }
    double sceneEventAt(const std::string& event) const {
        for (const auto& [t, e] : sceneEvents)
            if (e == event) return t;
        return -1;
    }

    // Waits out the loading screen (the buttons are disabled under it) and
    // the first dish's pulse.
    void settleIn() { run(6.6); }
    // Serves dish n straight up to the teacher and lets her eat it.
    void serve(int n) {
        dragAlong(centreOf(node("dishes[" + std::to_string(n) + "]")), {480, 420});
        run(1.2);
    }
    void tasteAll() {
        for (int n = 0; n < 4; ++n) serve(n);
    }
    // From the last dish's decision to the cup's pulse: 0.3 + 0.2 + 3 x 0.4
    // + 0.5 + 2.5 + 0.4 s, with a frame to spare.
    static constexpr double kWinnerTime = 5.3;

    std::string photoPath() const { return data.str() + "/GalleryImageName.png"; }
    // A photo file of one colour, standing in for an earlier capture.
    void writePhoto(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        mz::DecodedImage img{w, h, {}};
        for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
        std::string error;
        ASSERT_TRUE(mz::images().writePng(img, photoPath(), error)) << error;
    }
    std::optional<mz::DecodedImage> readPhoto() const {
        std::string error;
        return mz::images().decodeFile(photoPath(), error);
    }

    std::unique_ptr<mz::HeadlessBackend> backend;
    std::vector<std::pair<double, std::string>> sceneEvents;
};

// --- creation --------------------------------------------------------------------

struct Placed {
    const char* name;
    int z;
    mz::Vec2 at;
    const char* picture;
    bool visible;
    float scale;
};

TEST_F(FinaleTest, TableIsSetWithEveryPictureInPlace) {
    enterFinale();
    step();
    const Placed table[] = {
        {"background", 0, {480, 320}, "NutsMaking/bg.png", true, 1},
        {"speechBubble", 10, {545, 448}, "Winning/pop1.png", true, 0},
        {"podium", 1, {340, 250}, "Winning/dise.png", true, 1},
        {"trophyCup", 0, {335, 346}, "Winning/cup.png", true, 1},
        {"diningTable", 3, {480, 250}, "Winning/table.png", true, 1},
        {"tissueBox", 20, {608, 123}, "Winning/tissue-box.png", false, 1},
        {"juiceGlass", 20, {452, 127}, "Winning/juice.png", false, 1},
        {"juiceButton", 12, {65, 323}, "Winning/btn-1.png", true, 1},
        {"tissueButton", 12, {65, 214}, "Winning/btn-2.png", true, 1},
        {"figures[0]", 2, {238, 210}, "Winning/g1.png", true, 1},
        {"figures[1]", 2, {216, 307}, "Winning/g2.png", true, 1},
        {"figures[2]", 2, {741, 208}, "Winning/g3.png", true, 1},
        {"figures[3]", 2, {740, 309}, "Winning/g4.png", true, 1},
        {"figures[4]", 2, {535, 238}, "Winning/g5.png", true, 1},
        {"plates[0]", 4, {197, 97}, "Winning/plate1.png", true, 1},
        {"plates[1]", 4, {356, 125}, "Winning/plate2.png", true, 1},
        {"plates[2]", 4, {538, 99}, "Winning/plate3.png", true, 1},
        {"plates[3]", 4, {741, 95}, "Winning/plate4.png", true, 1},
        {"dishes[0]", 5, {191, 131}, "Winning/item1.png", true, 1},
        {"dishes[1]", 5, {363, 165}, "Winning/item2.png", true, 1},
        {"dishes[2]", 5, {520, 116}, "Winning/item3.png", true, 1},
        {"dishes[3]", 5, {737, 126}, "Winning/item4.png", true, 1},
        {"photoFrame", 20, {480, 320}, "frame.png", false, 1},
    };
    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        mz::Sprite* s = sprite(p.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent(), finale());
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_EQ(s->getPosition(), p.at);
        EXPECT_TRUE(texture(p.name).ends_with(p.picture)) << texture(p.name);
        EXPECT_TRUE(mz::files().isFileExist(p.picture));
        EXPECT_EQ(s->isVisible(), p.visible);
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
    }
    // The three buttons, in their menu over the table, from the start.
    auto* menu = dynamic_cast<mz::Menu*>(node("finaleMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getLocalZOrder(), 15);
    const std::pair<const char*, mz::Vec2> buttons[] = {
        {"backButton", {100, 480}}, {"homeButton", {850, 480}}, {"cameraButton", {700, 480}}};
    for (const auto& [name, at] : buttons) {
        auto* b = dynamic_cast<mz::MenuItemImage*>(node(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->getParent(), menu);
        EXPECT_EQ(b->getPosition(), at);
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(menu->getChildren().size(), 3u) << "no next button";
    // The burst shares the exit layer's z and comes after it, so it draws over the panel.
    auto* burst = dynamic_cast<mz::ParticleSystem*>(node("completionBurst"));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getLocalZOrder(), 100);
    EXPECT_EQ(node("exitMenu")->getLocalZOrder(), 100);
    auto indexOf = [&](const mz::Node* n) {
        const auto kids = finale()->getChildren();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == n) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GT(indexOf(burst), indexOf(node("exitMenu")));
    EXPECT_EQ(finale()->findDescendant("touchSparkle"), nullptr) << "no sparkle in this scene";
    // Every sound the scene plays is in the asset tree.
    for (const char* s : {kSelection, kCompletion, kCamera, kStart, kItem0, kItem1, kItem2, kItem3, kPickUp,
                          kExpression, kWinner, kSorry, kClap, kTissue, kJuice, kEat[0], kEat[1], kEat[2], kEat[3]})
        EXPECT_TRUE(mz::files().isFileExist(s)) << s;
    for (const char* p : {"Winning/pop2.png", "home.png", "camera.png", "save.png", "back_btn.png", "star.png"})
        EXPECT_TRUE(mz::files().isFileExist(p)) << p;
}

// --- the tasting -----------------------------------------------------------------------

TEST_F(FinaleTest, FourDishesAreEatenThenTheWinnerTheCupAndTheGifts) {
    enterFinale();
    step();
    const double entered = sceneEventAt("GamePlaySceneDressing entered");
    ASSERT_GE(entered, 0);
    run(0.7);
    expectHeard({{0, kStart}, {0.6, kItem0}}, entered, "entrance");
    settleIn();

    // Each dish: the clink at pick-up, its munch when it passes y 250, the
    // next one enabled 1.1 s later with the teacher's comment; only dish 1
    // gets her expression first, at the same moment.
    const char* comments[4] = {kItem1, kItem2, kItem3, nullptr};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::string dish = "dishes[" + std::to_string(n) + "]";
        const mz::Vec2 from = centreOf(node(dish));
        const double t0 = now();
        touch(mz::TouchPhase::Began, from);
        step();
        EXPECT_EQ(node(dish)->getLocalZOrder(), 30);
        touch(mz::TouchPhase::Moved, {from.x, 240});  // still below the line: follows the finger
        step();
        EXPECT_EQ(node(dish)->getPosition(), mz::Vec2(from.x, 240));
        touch(mz::TouchPhase::Moved, {from.x, 260});
        step();
        EXPECT_EQ(node(dish)->getPosition(), mz::Vec2(489, 321)) << "at the teacher";
        touch(mz::TouchPhase::Ended, {from.x, 260});
        step();
        run(1.2);
        EXPECT_FLOAT_EQ(node(dish)->getScaleX(), 0) << "eaten";
        std::vector<Heard> heard = {{0, kPickUp}, {2 * kFrame, kEat[n]}};
        if (n == 0) heard.push_back({2 * kFrame + 1.1, kExpression});
        if (comments[n]) heard.push_back({2 * kFrame + 1.1, comments[n]});
        else heard.push_back({2 * kFrame + 1.1, kExpression});
        expectHeard(heard, t0, "dish " + std::to_string(n));
    }

    // The winner: the burst, the plates out one by one, the bubble with the
    // winner line, then the consolation picture and the cup's pulse.
    const double decided = lastHeard(kExpression);
    runUntil(decided + 0.75);
    EXPECT_GT(node("plates[0]")->getPositionX(), 197) << "plate 0 on its way";
    EXPECT_EQ(node("plates[1]")->getPositionX(), 356) << "plate 1 waits its turn";
    for (const char* dish : {"dishes[0]", "dishes[1]", "dishes[2]", "dishes[3]"}) EXPECT_FLOAT_EQ(node(dish)->getScaleX(), 0);
    runUntil(decided + 1.6);
    EXPECT_EQ(node("plates[3]")->getPositionX(), 741) << "the last plate still there";
    EXPECT_FLOAT_EQ(node("speechBubble")->getScaleX(), 0) << "the bubble waits for the plates";
    runUntil(decided + 2.25);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(node("plates[" + std::to_string(n) + "]")->getPositionX(), 1300) << n;
    EXPECT_FLOAT_EQ(node("speechBubble")->getScaleX(), 1);
    EXPECT_TRUE(texture("speechBubble").ends_with("Winning/pop1.png"));
    tapOn("trophyCup");  // too early: the sequence has not ended
    runUntil(decided + kWinnerTime);
    EXPECT_TRUE(texture("speechBubble").ends_with("Winning/pop2.png"));
    EXPECT_FLOAT_EQ(node("speechBubble")->getScaleX(), 0);
    expectHeard({{0, kExpression}, {0.3, kCompletion}, {2.2, kWinner}}, decided, "winner");
    EXPECT_EQ(timesHeard(kSelection), 0) << "the early touch on the cup did nothing";

    // The cup: to the table, the clap, the consolation in the pop2 bubble.
    const double cup = now();
    tapOn("trophyCup");
    run(4.0);
    EXPECT_EQ(node("trophyCup")->getPosition(), mz::Vec2(205, 141));
    EXPECT_EQ(node("trophyCup")->getLocalZOrder(), 10);
    expectHeard({{0, kSelection}, {0.2, kClap}, {1.4, kSorry}, {3.4, kCompletion}}, cup, "cup");
    tapOn("trophyCup");
    EXPECT_EQ(timesHeard(kSelection), 1) << "the cup is taken once";

    // The gifts, tissue first: either order works, each once.
    const double gifts = now();
    tapOn("tissueButton");
    run(0.5);
    EXPECT_TRUE(node("tissueBox")->isVisible());
    EXPECT_FALSE(node("juiceGlass")->isVisible());
    tapOn("juiceButton");
    run(0.5);
    EXPECT_TRUE(node("juiceGlass")->isVisible());
    tapOn("juiceButton");
    tapOn("tissueButton");
    run(0.5);
    expectHeard({{0, kTissue}, {0.4, kCompletion}, {0.533, kJuice}, {0.933, kCompletion}}, gifts, "gifts");
}

TEST_F(FinaleTest, OnlyTheCurrentDishMovesAndOnlyAboveTheLineIsItServed) {
    enterFinale();
    step();
    settleIn();
    // Dish 2 is not being served: a drag on it does nothing.
    const mz::Vec2 dish2 = node("dishes[2]")->getPosition();
    dragAlong(centreOf(node("dishes[2]")), {480, 500});
    EXPECT_EQ(node("dishes[2]")->getPosition(), dish2);
    EXPECT_EQ(timesHeard(kPickUp), 0);

    // Dish 0 dragged sideways along y 250 follows the finger across the
    // whole table and is never served; dropped there, it waits.
    dragAlong(centreOf(node("dishes[0]")), {20, 250}, 10);
    dragAlong({20, 250}, {940, 250}, 30);
    EXPECT_EQ(node("dishes[0]")->getPosition(), mz::Vec2(940, 250));
    EXPECT_EQ(timesHeard(kEat[0]), 0);
    // Picked up again where it was left, and one unit higher at the far
    // right still counts.
    dragAlong({940, 250}, {940, 251}, 1);
    EXPECT_EQ(node("dishes[0]")->getPosition(), mz::Vec2(489, 321));
    EXPECT_EQ(timesHeard(kEat[0]), 1);
    EXPECT_EQ(timesHeard(kPickUp), 3);
}

// A drag that goes on above the line after its dish was served must not
// serve it again, nor carry the next dish, which still needs its own
// pick-up: the dish follows and drops only while it is free and held.
TEST_F(FinaleTest, MovesAfterTheServeDoNothingMore) {
    enterFinale();
    step();
    settleIn();
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::string next = "dishes[" + std::to_string(std::min(n + 1, 3)) + "]";
        const mz::Vec2 nextAt = node(next)->getPosition();
        touch(mz::TouchPhase::Began, centreOf(node("dishes[" + std::to_string(n) + "]")));
        step();
        // Two seconds of moves above the line: past the next dish's enabling.
        for (int i = 0; i < 60; ++i) {
            touch(mz::TouchPhase::Moved, {300.0f + static_cast<float>(i), 400});
            step();
        }
        touch(mz::TouchPhase::Ended, {360, 400});
        step();
        EXPECT_EQ(timesHeard(kEat[n]), 1);
        if (n < 3) {
            EXPECT_EQ(node(next)->getPosition(), nextAt) << "the next dish stays until picked up";
        }
    }
    run(kWinnerTime + 1);
    EXPECT_EQ(timesHeard(kExpression), 2) << "after dish 0 and once for the winner";
    EXPECT_EQ(timesHeard(kWinner), 1);
    EXPECT_EQ(timesHeard(kCompletion), 1);
}

// --- the buttons ----------------------------------------------------------------------

struct Leaving {
    const char* label;
    const char* button;
    const char* to;
};
void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class FinaleLeavingTest : public FinaleTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(FinaleLeavingTest, FadesOutInPointEightSecondsOnce) {
    const Leaving& c = GetParam();
    enterFinale();
    step();
    settleIn();
    serve(0);
    const mz::Vec2 at = centreOf(node(c.button));
    const double t0 = now();
    tapAt(at);
    tapAt(at);  // the second press while the fade runs
    run(1.0);
    ASSERT_EQ(stubsMade.size(), 1u);
    EXPECT_EQ(stubsMade[0], c.to);
    // The scene goes mid-fade with no loop playing: its exit stops nothing,
    // so the button's click plays out.
    expectHeard({{0, kStopAll}, {0, kSelection}}, t0, "press");
    EXPECT_EQ(director().getRunningScene()->getName(), c.to);
    EXPECT_NEAR(sceneEventAt(std::string(c.to) + " entered") - t0, 0.8, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Buttons, FinaleLeavingTest,
                         ::testing::Values(Leaving{"Back", "backButton", "GamePlaySceneRollMaking1"},
                                           Leaving{"Home", "homeButton", "MainMenu"}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST_F(FinaleTest, CameraBeforeTheFirstDishPhotographsTheFullTable) {
    enterFinale();
    step();
    settleIn();
    const double t0 = now();
    tapOn("cameraButton");
    // What the photo shows, as drawn in the frame the capture took.
    EXPECT_FALSE(node("figures[1]")->isVisible());
    EXPECT_FALSE(node("figures[3]")->isVisible());
    EXPECT_FALSE(node("finaleMenu")->isVisible());
    EXPECT_FALSE(node("juiceButton")->isVisible());
    EXPECT_FALSE(node("tissueButton")->isVisible());
    EXPECT_TRUE(node("photoFrame")->isVisible());
    for (const char* dish : {"dishes[0]", "dishes[1]", "dishes[2]", "dishes[3]"}) EXPECT_TRUE(node(dish)->isVisible());
    // The blink has stopped, so the eyes stay hidden.
    EXPECT_EQ(node("figures[1]")->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node("figures[3]")->getNumberOfRunningActions(), 0u);
    expectHeard({{0, kStopAll}, {0, kSelection}, {0, kCamera}, {0, kCompletion}}, t0, "camera");
    auto* burst = dynamic_cast<mz::ParticleSystem*>(node("completionBurst"));
    EXPECT_FALSE(burst->isActive()) << "the completion sound without the burst";

    auto photo = readPhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 960);
    EXPECT_EQ(photo->height, 640);
    run(1.0);
    ASSERT_EQ(director().getRunningScene()->getName(), "GamePlaySceneSnapShot");
    EXPECT_NEAR(sceneEventAt("GamePlaySceneSnapShot entered") - t0, kFrame + 0.8, 2 * kFrame);
    // The chime (1.12 s) plays on across the fade the finale's exit falls in.
    unsigned chime = 0;
    for (const auto& c : audio->calls())
        if (c.time + 1e-6 >= t0 && c.event.kind == mz::AudioEvent::Kind::Effect && c.event.path == kCompletion)
            chime = c.event.id;
    ASSERT_NE(chime, 0u);
    EXPECT_TRUE(mz::audio().isEffectPlaying(chime));
    for (const auto& c : audio->calls()) {
        if (c.time > t0 + kFrame / 2) {
            EXPECT_NE(c.event.kind, mz::AudioEvent::Kind::StopEffects) << "at " << c.time;
        }
    }
}

// After a failed capture the player gets the scene back: buttons, eyes,
// gift buttons, touches on the table and the back key.
TEST_F(FinaleTest, FailedCaptureGivesTheSceneBack) {
    enterFinale();
    step();
    settleIn();
    std::filesystem::create_directory(photoPath());  // the picture cannot be written there
    tapOn("cameraButton");
    step();
    EXPECT_EQ(director().getRunningScene()->getName(), "GamePlaySceneDressing") << "no transition";
    EXPECT_TRUE(stubsMade.empty());
    EXPECT_TRUE(node("finaleMenu")->isVisible());
    EXPECT_TRUE(dynamic_cast<mz::MenuItemImage*>(node("cameraButton"))->isEnabled());
    EXPECT_TRUE(node("juiceButton")->isVisible());
    EXPECT_TRUE(node("tissueButton")->isVisible());
    EXPECT_TRUE(node("figures[1]")->isVisible());
    EXPECT_TRUE(node("figures[3]")->isVisible());
    EXPECT_FALSE(node("photoFrame")->isVisible());
    EXPECT_GT(node("figures[3]")->getNumberOfRunningActions(), 0u) << "blinking again";

    serve(0);
    EXPECT_EQ(timesHeard(kEat[0]), 1) << "the table takes touches again";
    pressBack();
    auto* exit = dynamic_cast<exitMenu*>(node("exitMenu"));
    ASSERT_NE(exit, nullptr);
    run(1.0);
    EXPECT_TRUE(exit->isShown()) << "the back key opens the exit panel again";
    pressBack();
    run(1.0);
    EXPECT_FALSE(exit->isShown());

    // And the camera works once the file can be written.
    std::filesystem::remove(photoPath());
    tapOn("cameraButton");
    run(1.0);
    EXPECT_EQ(director().getRunningScene()->getName(), "GamePlaySceneSnapShot");
    EXPECT_TRUE(readPhoto());
}

// --- the photo review -------------------------------------------------------------------

struct WindowSize {
    int w, h;
};
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class ReviewSizeTest : public FinaleTest, public ::testing::WithParamInterface<WindowSize> {};

// The photo has the window's pixels; it must cover the design area, which
// the view stretches to the window, on any window.
TEST_P(ReviewSizeTest, PhotoCoversTheWindowAndSaveCapturesItWithoutButtons) {
    const int w = GetParam().w, h = GetParam().h;
    freshDirector(w, h);
    // Left half red, right half blue, so a photo shown too large is told apart.
    mz::DecodedImage img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.rgba.insert(img.rgba.end(), {uint8_t(x < w / 2 ? 220 : 0), 0, uint8_t(x < w / 2 ? 0 : 220), 255});
    std::string error;
    ASSERT_TRUE(mz::images().writePng(img, photoPath(), error)) << error;

    enterReview();
    step();
    const mz::Rect box = node("photoSprite")->getBoundingBox();
    EXPECT_NEAR(box.size.width, 960, 1e-3);
    EXPECT_NEAR(box.size.height, 640, 1e-3);
    EXPECT_EQ(box.origin, mz::Vec2(0, 0));

    run(0.6);
    tapOn("saveButton");
    EXPECT_FALSE(node("reviewMenu")->isVisible());
    step();
    auto saved = readPhoto();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->width, w);
    ASSERT_EQ(saved->height, h);
    auto pixel = [&](float fx, float fy) {
        const size_t i = 4 * (static_cast<size_t>(fy * static_cast<float>(h)) * static_cast<size_t>(w) +
                              static_cast<size_t>(fx * static_cast<float>(w)));
        return std::array<int, 3>{saved->rgba[i], saved->rgba[i + 1], saved->rgba[i + 2]};
    };
    // Red on the left, blue on the right, and no button: the save button
    // stands at design (250, 100), the home button at (100, 100).
    EXPECT_EQ(pixel(0.1f, 0.2f), (std::array<int, 3>{220, 0, 0}));
    EXPECT_EQ(pixel(0.9f, 0.8f), (std::array<int, 3>{0, 0, 220}));
    EXPECT_EQ(pixel(250.0f / 960, 1 - 100.0f / 640), (std::array<int, 3>{220, 0, 0}));
    EXPECT_EQ(pixel(100.0f / 960, 1 - 100.0f / 640), (std::array<int, 3>{220, 0, 0}));
    EXPECT_EQ(pixel(0.7f, 0.5f), (std::array<int, 3>{0, 0, 220}));
    ASSERT_GE(sentAt("savePhoto"), 0);
    EXPECT_TRUE(node("reviewMenu")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Windows, ReviewSizeTest, ::testing::Values(WindowSize{960, 640}, WindowSize{1920, 1080}),
                         [](const auto& p) { return std::to_string(p.param.w) + "x" + std::to_string(p.param.h); });

// Each capture replaces the file; a review made after a new photo shows
// that one, not a cached picture of the one before.
TEST_F(FinaleTest, ReviewShowsThePhotoAsItIsNow) {
    writePhoto(96, 64, 200, 30, 30);
    enterReview();
    step();
    const mz::TexturePtr first = sprite("photoSprite")->getTexture();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels()[0], 200);
    writePhoto(96, 64, 30, 30, 200);
    director().replaceScene(GamePlaySceneSnapShot::createScene(), 0.5f);
    run(1.0);
    const mz::TexturePtr second = sprite("photoSprite")->getTexture();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixels()[0], 30);
    EXPECT_EQ(second->pixels()[2], 200);
}

TEST_F(FinaleTest, SaveSendsSavePhotoAfterTheCaptureOnceAndHomeFadesInHalfASecond) {
    writePhoto(960, 640, 10, 120, 10);
    enterReview();
    step();
    run(0.6);
    const double t0 = now();
    tapOn("saveButton");
    EXPECT_LT(sentAt("savePhoto"), 0) << "not before the file is written";
    step();
    EXPECT_NEAR(sentAt("savePhoto") - t0, kFrame, 1e-6);
    expectHeard({{0, kStopAll}, {0, kSelection}, {0, kCamera}}, t0, "save");
    EXPECT_FALSE(dynamic_cast<mz::MenuItemImage*>(node("saveButton"))->isEnabled());
    tapOn("saveButton");
    step();
    int saves = 0;
    for (const auto& m : sent) saves += m.envelope.find("\"savePhoto\"") != std::string::npos;
    EXPECT_EQ(saves, 1) << "save is one-shot";

    const double home = now();
    tapOn("homeButton");
    run(1.0);
    ASSERT_EQ(stubsMade, std::vector<std::string>{"MainMenu"});
    EXPECT_NEAR(sceneEventAt("MainMenu entered") - home, 0.5, 2 * kFrame);
}

// A failed save sends nothing and leaves the way home.
TEST_F(FinaleTest, FailedSaveShowsTheMenuAgainAndSendsNothing) {
    writePhoto(960, 640, 10, 120, 10);
    enterReview();
    step();
    run(0.6);
    std::filesystem::remove(photoPath());
    std::filesystem::create_directory(photoPath());
    tapOn("saveButton");
    step();
    EXPECT_LT(sentAt("savePhoto"), 0);
    EXPECT_TRUE(node("reviewMenu")->isVisible());
    EXPECT_FALSE(dynamic_cast<mz::MenuItemImage*>(node("saveButton"))->isEnabled());
    tapOn("homeButton");
    run(1.0);
    EXPECT_EQ(stubsMade, std::vector<std::string>{"MainMenu"});
}

// --- the photo check through the runner -------------------------------------------------

class PhotoCheckTest : public ::testing::TestWithParam<WindowSize> {
protected:
    // Plays `script` with the runner at the window size, on the data folder.
    int play(const std::string& scene, const std::string& script) {
        const std::string file = dir.str() + "/script.txt";
        std::ofstream(file) << script;
        const int w = GetParam().w, h = GetParam().h;
        GameOptions options;
        const auto error = parseGameOptions({"--headless", "--size", std::to_string(w) + "x" + std::to_string(h),
                                             "--assets", MZ_SOURCE_DIR "/assets", "--data", dir.str() + "/data",
                                             "--scene", scene, "--script", file, "--trace", dir.str() + "/trace.jsonl",
                                             "--seed", "1"},
                                            options);
        EXPECT_FALSE(error) << *error;
        return runHeadless(options);
    }
    std::optional<mz::DecodedImage> load(const std::string& path) {
        std::string error;
        mz::SdlImageDecoder decoder;
        return decoder.decodeFile(path, error);
    }
    mz::test::TempDir dir;
};

// The finale's photo, then the review saving it again: the saved file is a
// fresh capture of the review at the window's size that shows the same
// photo, pixel for pixel near enough, and no button anywhere.
TEST_P(PhotoCheckTest, SavedPhotoIsTheFinalePhotoAtTheWindowSize) {
    const int w = GetParam().w, h = GetParam().h;
    ASSERT_EQ(play("GamePlaySceneDressing",
                   "until scene GamePlaySceneDressing 5\nwait 6.5\ntap @cameraButton\n"
                   "until scene GamePlaySceneSnapShot 5\nquit\n"),
              0);
    const std::string photo = dir.str() + "/data/GalleryImageName.png";
    auto finalePhoto = load(photo);
    ASSERT_TRUE(finalePhoto);
    ASSERT_EQ(finalePhoto->width, w);
    ASSERT_EQ(finalePhoto->height, h);

    ASSERT_EQ(play("GamePlaySceneSnapShot",
                   "until scene GamePlaySceneSnapShot 5\ncapture review.png\ntap @saveButton\nwait 0.2\nquit\n"),
              0);
    auto saved = load(photo);
    auto review = load(dir.str() + "/data/review.png");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(review);
    ASSERT_EQ(saved->width, w);
    ASSERT_EQ(saved->height, h);
    // The pictures in 16-pixel blocks, each block's mean colour: a pixel's
    // shift in the sampling does not count, a button or a misplaced photo
    // does. Returns the mean difference of the blocks and sets the worst.
    auto compare = [&](const mz::DecodedImage& a, const mz::DecodedImage& b, double& worstBlock) {
        constexpr int kBlock = 16;
        double total = 0;
        int blocks = 0;
        worstBlock = 0;
        for (int by = 0; by + kBlock <= h; by += kBlock)
            for (int bx = 0; bx + kBlock <= w; bx += kBlock) {
                double block = 0;
                for (int c = 0; c < 3; ++c) {
                    double sumA = 0, sumB = 0;
                    for (int y = by; y < by + kBlock; ++y)
                        for (int x = bx; x < bx + kBlock; ++x) {
                            const size_t i = 4 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) + c;
                            sumA += a.rgba[i];
                            sumB += b.rgba[i];
                        }
                    block += std::abs(sumA - sumB) / (kBlock * kBlock * 3);
                }
                total += block;
                ++blocks;
                worstBlock = std::max(worstBlock, block);
            }
        return total / blocks;
    };
    double worst = 0;
    // Sharp edges moved by a pixel in the resampling reach about 25; a
    // button over the photo is 80 and more.
    EXPECT_LT(compare(*saved, *finalePhoto, worst), 2.0);
    EXPECT_LT(worst, 40.0) << "a button or a misplaced part of the photo";
    // The review as the player sees it does differ: it has the buttons.
    compare(*review, *finalePhoto, worst);
    EXPECT_GT(worst, 60.0);
    std::ifstream trace(dir.str() + "/trace.jsonl");
    const std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    const size_t captured = text.find("GalleryImageName.png\",\"ok\":true");
    ASSERT_NE(captured, std::string::npos);
    EXPECT_NE(text.find("savePhoto", captured), std::string::npos) << "savePhoto after the capture";
}

INSTANTIATE_TEST_SUITE_P(Windows, PhotoCheckTest, ::testing::Values(WindowSize{960, 640}, WindowSize{1920, 1080}),
                         [](const auto& p) { return std::to_string(p.param.w) + "x" + std::to_string(p.param.h); });

// A game killed during the photo save leaves its temporary file; the next
// start removes it, but not the one a game still running is writing.
TEST(PhotoTemporaries, ThoseOfKilledSavesAreRemovedAtStart) {
    mz::test::TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    std::filesystem::create_directories(data);
    const std::string running = "GalleryImageName.png.tmp-" + std::to_string(getpid()) + "-77";
    const std::vector<std::string> stale = {"GalleryImageName.png.tmp-3735928559", "GalleryImageName.png.tmp-4194999-12"};
    const std::vector<std::string> kept = {running, "GalleryImageName.png", "notes.tmp-x", "GalleryImageName.png.tmp-"};
    for (const auto& name : stale) std::ofstream(data / name) << "half a photo";
    for (const auto& name : kept) std::ofstream(data / name) << "keep";
    std::ofstream(dir.path() / "script.txt") << "quit\n";
    GameOptions options;
    ASSERT_FALSE(parseGameOptions({"--headless", "--assets", MZ_SOURCE_DIR "/assets", "--data", data.string(), "--script",
                                   (dir.path() / "script.txt").string()},
                                  options));
    ASSERT_EQ(runHeadless(options), 0);
    for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
}

} // namespace
