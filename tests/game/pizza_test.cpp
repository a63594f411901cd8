// The pizza kitchen played in-process on the real assets: every step tapped
// at the centre of its target, what is heard and when, what the player sees
// at the stage changes, touches that must do nothing, and leaving the scene
// at any stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bridge/NDKHelper.h"
#include "engine/headless/recording_audio.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/files.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/SettingsKeys.h"
#include "kitchen_fixture.h"
#include "scenes/GamePlayScenePizzaMaking.h"

namespace {

using namespace kitchen_test;

constexpr const char* kSelectVegetable = "sounds/3rd-scene-cutting/select-vegetables.mp3";
constexpr const char* kKnifeLoop = "sounds/3rd-scene-cutting/knife-sound.mp3";
constexpr const char* kStage3Start = "sounds/3rd-scene-cutting/speaking/start.mp3";
constexpr const char* kOnionWord = "sounds/3rd-scene-cutting/speaking/onion.mp3";
constexpr const char* kCapsicumWord = "sounds/3rd-scene-cutting/speaking/capsicum.mp3";
constexpr const char* kPizzaStart = "sounds/4rth-scene-pizza/speaking/start.mp3";
constexpr const char* kSelectIngredients = "sounds/4rth-scene-pizza/select-toping-ingrediants.mp3";
constexpr const char* kPourLoop = "sounds/4rth-scene-pizza/dough-pour.mp3";
constexpr const char* kDoorOpen = "sounds/5th-scene-pizza-microoven/Microwave door open.mp3";
constexpr const char* kDoorClose = "sounds/5th-scene-pizza-microoven/Microwave door close.mp3";
constexpr const char* kOvenHum = "sounds/5th-scene-pizza-microoven/Microwave Sounds.mp3";

// These two are arrays, not pointers like the sounds above, because they are passed as template
// arguments to stubScene. A template argument may refer to a named array with static storage, but
// not to a string literal through a pointer.
constexpr char kAnnouncement[] = "GamePlaySceneAnnoucement";
constexpr char kSalad[] = "GamePlaySceneSaladMaking";

// One step of the kitchen: the node tapped, what follows it, and how long to
// wait before the next step's target is enabled.
struct Step {
    // The key for stepIndex. The node in `tap` cannot serve, as the knife, the topping bowl and
    // the oven are each tapped in more than one step.
    const char* name;
    const char* tap;
    // Times are in seconds from the tap. Stopping sounds is listed too, as kStopAll, and the third
    // value marks the looping sounds: knife, pour and oven hum.
    std::vector<Heard> heard;
    // Must be longer than the last time in `heard`, or that sound would not have come when the
    // list is checked. C9, for example, is last heard at 5.6 s and settles for 7.7 s, by which
    // time the first bowl of the next stage can be tapped.
    double settle;
};

// Seconds from the entrance until the onion is enabled, with a frame to spare.
constexpr double kStartSettle = 0.6;

// The order is the order of play, and counts elsewhere depend on it: C1 to C9 have the indices 0
// to 8, D1 to D4 have 9 to 12, and B1 to B5 have 13 to 17. Playing 18 steps therefore finishes the
// kitchen. A step inserted or removed here shifts the plain numbers in the parameter tables below,
// while entries that give a step name follow by themselves.
const std::vector<Step>& kitchenSteps() {
    static const std::vector<Step> steps = {
        {"C1", "onion", {{0, kSelectVegetable}, {0.3, kOnionWord}, {0.6, kCompletion}}, 0.9},
        {"C2", "knife", {{0, kSelection}, {0.4, kCompletion}}, 0.7},
        {"C3", "knife", {{0, kSelection}, {0.1, kKnifeLoop, true}, {3.1, kStopAll}, {3.1, kCompletion}}, 3.2},
        {"C4", "firstCapsicum", {{0, kSelectVegetable}, {0.6, kCompletion}}, 0.9},
        {"C5", "knife", {{0, kSelection}, {0.4, kCompletion}}, 0.7},
        {"C6", "knife", {{0, kSelection}, {0.1, kKnifeLoop, true}, {3.6, kStopAll}, {3.6, kCompletion}}, 3.7},
        {"C7", "secondCapsicum", {{0, kSelectVegetable}, {0.3, kCapsicumWord}, {0.6, kCompletion}}, 0.9},
        {"C8", "knife", {{0, kSelection}, {0.4, kCompletion}}, 0.7},
        {"C9", "knife", {{0, kSelection}, {0.1, kKnifeLoop, true}, {3.1, kStopAll}, {3.6, kCompletion}, {5.6, kPizzaStart}}, 7.7},
        {"D1", "ingredientBowl", {{0, kSelectIngredients}, {0.5, kCompletion}}, 0.7},
        {"D2", "pasteBowl", {{0, kSelection}, {0.1, kPourLoop, true}, {3.1, kStopAll}, {3.6, kCompletion}}, 3.7},
        {"D3", "toppingBowl", {{0, kSelection}, {0.4, kCompletion}}, 0.7},
        {"D4", "toppingBowl", {{0, kSelection}, {0.4, kPourLoop, true}, {3.5, kStopAll}, {4.5, kCompletion}, {6.6, kPizzaStart}, {7.8, kCompletion}}, 7.9},
        {"B1", "oven", {{0, kSelection}, {0, kDoorOpen}, {0.8, kCompletion}}, 1.1},
        {"B2", "servingPlate", {{0, kSelection}, {0.1, kCompletion}}, 0.4},
        {"B3", "oven", {{0, kSelection}, {0, kDoorClose}, {0.8, kCompletion}, {1.0, kOvenHum, true}, {4.5, kStopAll}, {4.5, kCompletion}}, 4.6},
        {"B4", "oven", {{0, kSelection}, {0, kDoorOpen}, {0.8, kCompletion}}, 1.2},
        {"B5", "oven", {{0, kSelection}, {0.1, kDoorClose}, {0.4, kCompletion}}, 1.0},
    };
    return steps;
}

size_t stepIndex(const std::string& name) {
    const auto& steps = kitchenSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (name == steps[i].name) return i;
    // ADD_FAILURE marks the test as failed but does not stop it, so a valid index still has to be
    // returned for callers that go on to index the table.
    ADD_FAILURE() << "no step " << name;
    return 0;
}

class PizzaTest : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kAnnouncement, &stubScene<kAnnouncement>}, {kSalad, &stubScene<kSalad>}});
        enterKitchen();
    }

    // Kept apart from SetUp because some tests play several times and need a new kitchen for each
    // run; play() counts on starting from step C1.
    void enterKitchen() { enter(&GamePlayScenePizzaMaking::createScene, "GamePlayScenePizzaMaking"); }
    GamePlayScenePizzaMaking* kitchen() { return dynamic_cast<GamePlayScenePizzaMaking*>(kitchenNode()); }

    // From the entrance: waits for the onion, then plays the steps before
    // `upTo`, each tapped once.
    void play(size_t upTo) {
        // The onion takes no touch before this wait is over. Time that passed before the call does
        // no harm, which is why the leaving tests can first sit out the loading screen.
        runFor(static_cast<float>(kStartSettle));
        // `upTo` itself is not played. play(2) taps the onion and the knife, takes 0.6 + 0.9 + 0.7
        // = 2.2 s of waits, and returns with the target of C3 ready to be tapped.
        for (size_t i = 0; i < upTo; ++i) {
            tapOn(kitchenSteps()[i].tap);
            runFor(static_cast<float>(kitchenSteps()[i].settle));
        }
    }
};

// --- creation --------------------------------------------------------------------

struct Placed {
    const char* name;
    const char* parent;
    int z;
    // In the parent's coordinates: platePaste at (143, 42) is measured within pizzaPlate, so it
    // travels with the plate. An x of -500 parks an object off screen until its stage brings it
    // in.
    mz::Vec2 at;
    // Compared with the end of the texture's path, so it does not depend on where the assets are
    // installed.
    const char* picture;
    // Objects wait unseen in different ways, and later steps undo exactly the one used: pasteBowl
    // is not visible, boardOnion is visible with opacity 0, and pasteStream is visible and opaque
    // with scale 0. The three fields are therefore checked separately.
    bool visible;
    int opacity;
    float scale;
};

TEST_F(PizzaTest, EveryObjectStartsWhereItsStageWaits) {
    frames(1);  // the creation fades of 0 s have run
    const Placed table[] = {
        {"background", "GamePlayScenePizzaMaking", 0, {0, 0}, "PizzaMaking/bg.png", true, 255, 1},
        {"capsicumHolder", "GamePlayScenePizzaMaking", 0, {162, 148}, "PizzaMaking/Cutting/m-1.png", true, 255, 1},
        {"secondCapsicum", "GamePlayScenePizzaMaking", 1, {181, 117}, "PizzaMaking/Cutting/item3.png", true, 255, 1},
        {"onion", "GamePlayScenePizzaMaking", 0, {762, 170}, "PizzaMaking/Cutting/onion.png", true, 255, 1},
        {"firstCapsicum", "GamePlayScenePizzaMaking", 0, {787, 110}, "PizzaMaking/Cutting/item2.png", true, 255, 1},
        {"boardOnion", "GamePlayScenePizzaMaking", 5, {574, 119}, "PizzaMaking/Cutting/item1.png", true, 0, 1},
        {"boardFirstCapsicum", "GamePlayScenePizzaMaking", 5, {574, 119}, "PizzaMaking/Cutting/item2.png", true, 0, 1},
        {"boardSecondCapsicum", "GamePlayScenePizzaMaking", 5, {574, 119}, "PizzaMaking/Cutting/item3.png", true, 0, 1},
        {"onionSlices[0]", "GamePlayScenePizzaMaking", 3, {523, 88}, "PizzaMaking/Cutting/o-1.png", true, 0, 1},
        {"onionSlices[1]", "GamePlayScenePizzaMaking", 3, {613, 98}, "PizzaMaking/Cutting/o-2.png", true, 0, 1},
        {"onionSlices[2]", "GamePlayScenePizzaMaking", 3, {603, 119}, "PizzaMaking/Cutting/o-3.png", true, 0, 1},
        {"onionSlices[3]", "GamePlayScenePizzaMaking", 3, {526, 114}, "PizzaMaking/Cutting/o-4.png", true, 0, 1},
        {"capsicumPieces[0]", "GamePlayScenePizzaMaking", 3, {585, 102}, "PizzaMaking/Cutting/capsicum-red-pieces.png", true, 0, 1},
        {"capsicumPieces[1]", "GamePlayScenePizzaMaking", 3, {596, 116}, "PizzaMaking/Cutting/capsicum-red-pieces.png", true, 0, 1},
        {"knifeStand", "GamePlayScenePizzaMaking", 6, {377, 102}, "PizzaMaking/Cutting/stand.png", true, 255, 1},
        {"knife", "GamePlayScenePizzaMaking", 6, {341, 114}, "PizzaMaking/Cutting/knife.png", true, 255, 1},
        {"toppingBowl", "GamePlayScenePizzaMaking", 5, {-500, 136}, "PizzaMaking/Mixing/garnish-bowl.png", true, 255, 1},
        {"pizzaPlate", "GamePlayScenePizzaMaking", 4, {-500, 102}, "PizzaMaking/Mixing/p_plate.png", true, 255, 1},
        {"ingredientBowl", "GamePlayScenePizzaMaking", 5, {-500, 128}, "PizzaMaking/Mixing/bowl.png", true, 255, 1},
        {"pasteBowl", "GamePlayScenePizzaMaking", 7, {602, 128}, "PizzaMaking/Mixing/paste-bowl-1.png", false, 255, 1},
        {"pasteStream", "GamePlayScenePizzaMaking", 7, {491, 300}, "PizzaMaking/Mixing/bowl-to-shelf-ani-1.png", true, 255, 0},
        {"platePaste", "pizzaPlate", 1, {143, 42}, "PizzaMaking/Mixing/p_past.png", true, 255, 0},
        {"plateToppings", "pizzaPlate", 2, {143, 42}, "PizzaMaking/Mixing/p_garnish.png", true, 0, 1},
        {"toppingStream", "GamePlayScenePizzaMaking", 7, {354, 216}, "PizzaMaking/Mixing/f-2.png", true, 255, 0},
        {"oven", "GamePlayScenePizzaMaking", 8, {622, 188}, "PizzaMaking/Baking/oven.png", false, 255, 1},
        {"ovenPlate", "oven", 1, {174, 71}, "PizzaMaking/Baking/plate.png", false, 255, 1},
        {"ovenDoor", "oven", 1, {27, 99}, "PizzaMaking/Baking/door.png", true, 255, 1},
        {"ovenRawPizza", "ovenPlate", 1, {128, 37}, "PizzaMaking/Baking/unbaked-pizza.png", true, 255, 1},
        {"ovenBakedPizza", "ovenPlate", 2, {128, 37}, "PizzaMaking/Baking/baked-pizza.png", true, 0, 1},
        {"ovenSwitch", "oven", 1, {393, 33}, "PizzaMaking/Baking/off.png", true, 255, 1},
        {"servingPlate", "GamePlayScenePizzaMaking", 9, {-500, 116}, "PizzaMaking/Baking/plate.png", true, 255, 1},
        {"servingRawPizza", "servingPlate", 1, {128, 37}, "PizzaMaking/Baking/unbaked-pizza.png", true, 255, 1},
        {"servingBakedPizza", "servingPlate", 2, {128, 37}, "PizzaMaking/Baking/baked-pizza.png", true, 0, 1},
        {"hintHand", "GamePlayScenePizzaMaking", 17, {631, 364}, "pointing-hand.png", false, 255, 1},
    };
    for (const Placed& p : table) {
        // Adds the object's name to the failures reported in this pass; without it they would not
        // tell which row was wrong.
        SCOPED_TRACE(p.name);
        mz::Sprite* s = sprite(p.name);
        // A fatal check, as the lines below dereference the sprite. It ends the whole test, so
        // rows after a missing object are not looked at.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent()->getName(), p.parent);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        // The hint hand has been shaking up and down for one frame.
        EXPECT_NEAR(s->getPositionX(), p.at.x, 1e-3);
        // The name is turned into a std::string so that the text is compared; `==` on two char
        // pointers would compare addresses. The hand gets 10 units of slack in y, the other rows a
        // thousandth.
        EXPECT_NEAR(s->getPositionY(), p.at.y, std::string(p.name) == "hintHand" ? 10.0 : 1e-3);
        ASSERT_TRUE(s->getTexture());
        EXPECT_TRUE(s->getTexture()->sourcePath().ends_with(p.picture)) << s->getTexture()->sourcePath();
        // A picture the assets lack would show the placeholder.
        EXPECT_TRUE(mz::files().isFileExist(p.picture));
        EXPECT_EQ(s->isVisible(), p.visible);
        EXPECT_EQ(s->getOpacity(), p.opacity);
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), p.scale);
    }
    // The anchor decides which point stays put when a node is scaled. It matters for the streams,
    // which start at scale 0, and for the door, which is opened by shrinking its width.
    EXPECT_EQ(sprite("pasteStream")->getAnchorPoint(), mz::Vec2(1, 1));
    EXPECT_EQ(sprite("toppingStream")->getAnchorPoint(), mz::Vec2(0, 1));
    EXPECT_EQ(sprite("ovenDoor")->getAnchorPoint(), mz::Vec2(0, 0.5f));
    EXPECT_EQ(sprite("background")->getAnchorPoint(), mz::Vec2(0, 0));

    auto* smoke = dynamic_cast<mz::ParticleSystem*>(node("ovenSmoke"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getLocalZOrder(), 15);
    // The same spot where servingPlate comes to rest after D4, so the smoke rises from the served
    // pizza although it is not a child of the plate.
    EXPECT_EQ(smoke->getPosition(), mz::Vec2(254, 116));
    EXPECT_EQ(smoke->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(smoke->getEmissionRate(), 10);
    EXPECT_FLOAT_EQ(smoke->getLife(), 2);
    EXPECT_EQ(smoke->getStartColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    // The smoke exists from the start but must stay off until the pizza is served; the
    // whole-kitchen test checks that it is on at the end.
    EXPECT_FALSE(smoke->isActive());
    EXPECT_EQ(kitchen()->getNextItem()->getPosition(), mz::Vec2(860, 490));
    EXPECT_EQ(kitchen()->getBackItem()->getPosition(), mz::Vec2(80, 490));
    EXPECT_EQ(kitchen()->getNavMenu()->getLocalZOrder(), 5);
}

// --- the whole kitchen ------------------------------------------------------------

TEST_F(PizzaTest, WholeKitchenPlaysEveryStepWithItsSoundsOnTime) {
    // Measured from time 0 and not from now(), because SetUp entered the kitchen before the test
    // body could note a time of its own.
    expectHeard({{0, kStage3Start}}, 0, "entrance");
    runFor(static_cast<float>(kStartSettle));
    for (const Step& step : kitchenSteps()) {
        // Taken before the tap, so that sounds started by the touch itself count as 0 s after it.
        const double t0 = now();
        tapOn(step.tap);
        runFor(static_cast<float>(step.settle));
        expectHeard(step.heard, t0, step.name);

        const std::string name = step.name;
        // C3 is looked at 3.2 s after its tap, just 0.1 s after the knife sound stops. Opacities
        // strictly between 0 and 255 show that the board copy fades and does not switch at once.
        if (name == "C3") {
            // The board copy and the slices are still fading.
            EXPECT_GT(node("boardOnion")->getOpacity(), 0);
            EXPECT_LT(node("boardOnion")->getOpacity(), 255);
            EXPECT_GT(node("onionSlices[0]")->getOpacity(), 200);
        } else if (name == "C4") {
            EXPECT_EQ(node("knife")->getPosition(), mz::Vec2(341, 114)) << "back on its stand";
            // The capsicum beside the board and the one on it are two sprites: at the end of the
            // step the first has faded out and its copy on the board is fully shown.
            EXPECT_EQ(node("firstCapsicum")->getOpacity(), 0);
            EXPECT_EQ(node("boardFirstCapsicum")->getOpacity(), 255);
        } else if (name == "C9") {
            // Stage 3 cleared away, stage 4 in place.
            for (const char* gone : {"knife", "knifeStand", "capsicumHolder", "onionSlices[0]", "onionSlices[3]"})
                EXPECT_EQ(node(gone)->getOpacity(), 0) << gone;
            // The pieces are hidden by visibility, the objects in the loop above by opacity, so
            // each group needs its own check.
            EXPECT_FALSE(node("capsicumPieces[0]")->isVisible());
            EXPECT_FALSE(node("capsicumPieces[1]")->isVisible());
            EXPECT_EQ(node("boardSecondCapsicum")->getOpacity(), 0);
            // The three objects waited at x = -500 and have now arrived at their places for stage
            // 4.
            EXPECT_EQ(node("ingredientBowl")->getPosition(), mz::Vec2(723, 128));
            EXPECT_EQ(node("pizzaPlate")->getPosition(), mz::Vec2(453, 102));
            EXPECT_EQ(node("toppingBowl")->getPosition(), mz::Vec2(198, 136));
            // White is the neutral tint: the background shows its picture in its own colours again
            // once the stage change is over.
            EXPECT_EQ(node("background")->getColor(), (mz::Color3B{255, 255, 255}));
            EXPECT_EQ(node("eyeSprite")->getParent(), kitchen()) << "the eye stays";
        } else if (name == "D1") {
            EXPECT_EQ(node("ingredientBowl")->getOpacity(), 0);
            EXPECT_TRUE(node("pasteBowl")->isVisible());
            // The paste bowl was created at (602, 128), unseen. It takes over from the ingredient
            // bowl and is raised to y = 316, the height from which it pours.
            EXPECT_EQ(node("pasteBowl")->getPosition(), mz::Vec2(602, 316));
        } else if (name == "D2") {
            EXPECT_FALSE(node("pasteStream")->isVisible());
            EXPECT_FLOAT_EQ(node("platePaste")->getScaleX(), 1);
            EXPECT_EQ(node("pasteBowl")->getPosition(), mz::Vec2(1500, 316));
            // The bowl has left to x = 1500 and carries the picture it was created with again.
            EXPECT_TRUE(sprite("pasteBowl")->getTexture()->sourcePath().ends_with("paste-bowl-1.png"));
        } else if (name == "D4") {
            EXPECT_EQ(node("toppingBowl")->getPosition(), mz::Vec2(1500, 316));
            // No tilt may be left over from the pour once the bowl is off screen.
            EXPECT_FLOAT_EQ(node("toppingBowl")->getRotation(), 0);
            EXPECT_FALSE(node("toppingStream")->isVisible());
            for (const char* gone : {"pizzaPlate", "plateToppings", "platePaste"}) EXPECT_EQ(node(gone)->getOpacity(), 0) << gone;
            EXPECT_TRUE(node("oven")->isVisible());
            EXPECT_EQ(node("servingPlate")->getPosition(), mz::Vec2(254, 116));
            EXPECT_TRUE(node("hintHand")->isVisible());
            // Only x is compared, because the hand keeps shaking up and down and its y depends on
            // the frame.
            EXPECT_EQ(node("hintHand")->getPositionX(), 631);
        } else if (name == "B1") {
            // The door narrows towards its hinge, its height unchanged.
            EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleX(), 0.3f);
            EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleY(), 1.0f);
            EXPECT_FALSE(node("hintHand")->isVisible());
        } else if (name == "B2") {
            // The plate is not carried into the oven: servingPlate is hidden and ovenPlate, a
            // child of the oven, is shown in its stead. The last step swaps them back, as the
            // checks after the loop show.
            EXPECT_FALSE(node("servingPlate")->isVisible());
            EXPECT_TRUE(node("ovenPlate")->isVisible());
            EXPECT_TRUE(node("hintHand")->isVisible());
            EXPECT_EQ(node("hintHand")->getPositionX(), 608);
        } else if (name == "B3") {
            EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleX(), 1.0f);
            EXPECT_TRUE(sprite("ovenSwitch")->getTexture()->sourcePath().ends_with("PizzaMaking/Baking/on.png"));
            // Changing the picture must also take over the new picture's size. If the sprite kept
            // the size of off.png, this would fail as soon as the two pictures differed in size.
            EXPECT_EQ(sprite("ovenSwitch")->getContentSize(), sprite("ovenSwitch")->getTextureRect().size);
            // Both pizzas lie on ovenPlate from the start; baking fades the raw one out and the
            // baked one in, with no change of texture.
            EXPECT_EQ(node("ovenRawPizza")->getOpacity(), 0);
            EXPECT_EQ(node("ovenBakedPizza")->getOpacity(), 255);
            EXPECT_EQ(node("hintHand")->getPositionX(), 614);
        } else if (name == "B4") {
            EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleX(), 0.2f);
            EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleY(), 1.0f);
            // The pizza on the serving plate has to be switched to baked as well, since it is a
            // separate pair of sprites from the one in the oven.
            EXPECT_EQ(node("servingBakedPizza")->getOpacity(), 255);
            EXPECT_EQ(node("servingRawPizza")->getOpacity(), 0);
        }
    }

    // The served pizza smokes on its plate and the next button shakes.
    EXPECT_FALSE(node("ovenPlate")->isVisible());
    EXPECT_TRUE(node("servingPlate")->isVisible());
    EXPECT_EQ(node("servingPlate")->getPosition(), mz::Vec2(254, 116));
    EXPECT_FLOAT_EQ(node("ovenDoor")->getScaleX(), 1.0f);
    auto* smoke = dynamic_cast<mz::ParticleSystem*>(node("ovenSmoke"));
    EXPECT_TRUE(smoke->isActive());
    EXPECT_GT(smoke->getParticleCount(), 0);
    EXPECT_TRUE(sprite("ovenSwitch")->getTexture()->sourcePath().ends_with("on.png")) << "nothing switches it back";
    // Extreme starting values, so that the first sample replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const mz::Vec2 p = kitchen()->getNextItem()->getPosition();
        EXPECT_FLOAT_EQ(p.y, 490);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_GT(hi - lo, 5.0f) << "the next button shakes sideways";
    // The button rests at x = 860 and swings to the right of it only; the half unit is tolerance.
    EXPECT_GE(lo, 860.0f - 0.5f);
    // Nothing more is enabled: taps everywhere do nothing.
    const double t0 = now();
    // These nodes were targets of earlier steps, and some are now hidden or off screen. The empty
    // list below means that not even the selection sound may answer them.
    for (const char* n : {"oven", "servingPlate", "knife", "onion", "toppingBowl", "pasteBowl", "ingredientBowl"}) tapOn(n);
    runFor(5);
    expectHeard({}, t0, "after the last step");
}

// --- touches that do nothing --------------------------------------------------------

struct StrayTouch {
    // Also becomes part of the test's name, so it must be unique and use letters, digits and
    // underscores only, as GoogleTest requires.
    const char* label;
    const char* after;  // the step whose target was just tapped; null: none yet
    // Read only when `after` is null. Otherwise stepIndex gives the number of steps, so rows with
    // a step name leave this at 0.
    size_t played;      // steps played in full before
    // For KnifeDuringTheCut, C1 and C2 are played, the knife is tapped for C3, and 1.5 s later the
    // stray touch falls inside the cut, whose sound runs from 0.1 to 3.1 s.
    double wait;        // seconds after the entrance, the steps played, or that tap
    const char* target; // tapped at the centre of its box as it is then
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the parameter as raw bytes.
void PrintTo(const StrayTouch& c, std::ostream* os) { *os << c.label; }

// The parameter interface is mixed in here and not in PizzaTest, so the plain TEST_F tests can go
// on using PizzaTest without parameters.
class PizzaStrayTouchTest : public PizzaTest, public ::testing::WithParamInterface<StrayTouch> {};

// A stray touch changes nothing: the same play without it sounds and looks
// the same, to the frame (the sparkle aside).
TEST_P(PizzaStrayTouchTest, ChangesNothing) {
    const StrayTouch& c = GetParam();
    // The same play runs with and without the touch, so it must depend on `withStray` in one place
    // only. Each run enters a new kitchen to start from the same state.
    expectStrayTouchChangesNothing([&](bool withStray) {
        enterKitchen();
        // With neither `after` nor `played` set, play() is skipped along with its 0.6 s start
        // wait. That lets OnionBeforeTheStart touch the onion 0.2 s after the entrance, while it
        // is still disabled.
        if (c.after) {
            play(stepIndex(c.after));
            tapOn(kitchenSteps()[stepIndex(c.after)].tap);
        } else if (c.played > 0) {
            play(c.played);
        }
        runFor(static_cast<float>(c.wait));
        // The run without the touch spends a frame in its place; otherwise the two runs would be
        // out of step and the comparison frame by frame would fail.
        if (withStray) tapOn(c.target);
        else frames(1);
        // Gives a wrongly accepted touch time to show itself, since many effects of a step come
        // seconds after its tap.
        runFor(3);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Touches, PizzaStrayTouchTest,
    ::testing::Values(
        StrayTouch{"OnionBeforeTheStart", nullptr, 0, 0.2, "onion"},
        StrayTouch{"KnifeBeforeTheOnion", nullptr, 0, 0.6, "knife"},
        StrayTouch{"FirstCapsicumBeforeTheOnionIsCut", nullptr, 0, 0.6, "firstCapsicum"},
        StrayTouch{"SecondCapsicumBeforeTheFirstIsCut", nullptr, 5, 0, "secondCapsicum"},
        StrayTouch{"OnionAgainWhileItMoves", "C1", 0, 0.1, "onion"},
        StrayTouch{"KnifeBeforeTheOnionReachesTheBoard", "C1", 0, 0.4, "knife"},
        StrayTouch{"KnifeAgainWhileItMoves", "C2", 0, 0.2, "knife"},
        StrayTouch{"KnifeDuringTheCut", "C3", 0, 1.5, "knife"},
        StrayTouch{"FirstCapsicumDuringTheCut", "C3", 0, 1.5, "firstCapsicum"},
        StrayTouch{"KnifeDuringTheLastCut", "C9", 0, 2.0, "knife"},
        StrayTouch{"IngredientBowlWhileItArrives", "C9", 0, 6.4, "ingredientBowl"},
        StrayTouch{"IngredientBowlArrivedBeforeItsPulse", "C9", 0, 7.2, "ingredientBowl"},
        StrayTouch{"PizzaPlate", nullptr, 10, 0, "pizzaPlate"},
        StrayTouch{"PasteBowlAgainWhileItPours", "D2", 0, 1.0, "pasteBowl"},
        StrayTouch{"ToppingBowlWhileThePastePours", "D2", 0, 1.0, "toppingBowl"},
        StrayTouch{"ToppingBowlAgainWhileItPours", "D4", 0, 1.0, "toppingBowl"},
        StrayTouch{"OvenBeforeItsHint", "D4", 0, 7.2, "oven"},
        StrayTouch{"ServingPlateWhileTheDoorOpens", "B1", 0, 0.3, "servingPlate"},
        StrayTouch{"OvenWhileItBakes", "B3", 0, 2.0, "oven"},
        StrayTouch{"PlateSpotOutsideTheOvenAtTakeOut", nullptr, 17, 0, "servingPlate"},
        StrayTouch{"OvenAfterTheLastStep", nullptr, 18, 0, "oven"}),
    [](const auto& param) { return std::string(param.param.label); });

// --- scales kept from the pulse ------------------------------------------------------

// The bowls keep the scale at which the touch stopped their pulse, through
// their whole pour and on their way out.
TEST_F(PizzaTest, BowlsPourAndLeaveAtTheScaleTheirPulseStoppedAt) {
    struct Case {
        const char* step;
        const char* bowl;
        double until;  // seconds after the tap: gone off screen, or pulsing anew after D3
        bool leaves;
    };
    for (const Case& c : {Case{"D2", "pasteBowl", 4.0, true}, Case{"D3", "toppingBowl", 0.5, false},
                          Case{"D4", "toppingBowl", 5.0, true}}) {
        SCOPED_TRACE(c.step);
        // SetUp has already entered one kitchen, but the steps must start from C1 for every case.
        enterKitchen();
        play(stepIndex(c.step));
        runFor(0.37f);  // mid-pulse
        mz::Node* bowl = node(c.bowl);
        const float sx = bowl->getScaleX(), sy = bowl->getScaleY();
        // Guards the test itself: had the bowl been caught at scale 1, the checks below could not
        // tell a kept scale from a reset one.
        ASSERT_GT(std::abs(sx - 1) + std::abs(sy - 1), 0.01f) << "caught in the middle of its pulse";
        tapOn(c.bowl);
        // A half is exact in binary, so the number of passes is certain: 8 for D2, 1 for D3 and 10
        // for D4. D3 stops after 0.5 s because the topping bowl stays and pulses again for D4.
        for (double t = 0; t < c.until; t += 0.5) {
            runFor(0.5f);
            EXPECT_FLOAT_EQ(bowl->getScaleX(), sx);
            EXPECT_FLOAT_EQ(bowl->getScaleY(), sy);
        }
        if (c.leaves) {
            EXPECT_EQ(bowl->getPosition(), mz::Vec2(1500, 316));
        }
    }
}

// Stage 3 puts the touched node back to its full size.
TEST_F(PizzaTest, StageThreeTouchesResetTheScale) {
    play(stepIndex("C2"));
    runFor(0.37f);
    // The knife must be caught away from full size, or the reset would go unnoticed.
    ASSERT_NE(node("knife")->getScaleX(), 1.0f);
    tapOn("knife");
    // Checked straight after the tap, with no time run in between, so a slow return to full size
    // would fail.
    EXPECT_FLOAT_EQ(node("knife")->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node("knife")->getScaleY(), 1.0f);
}

// --- leaving ---------------------------------------------------------------------------

struct Leaving {
    const char* label;
    // When `tap` is set, this must equal that step's index, as its target is enabled only after
    // the steps before it: C3 goes with 2, D2 with 10 and B3 with 15.
    size_t played;   // steps played in full
    const char* tap; // then this step's target is tapped; null: none
    double wait;     // seconds after that
    bool next;       // the next button, else the back button
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class PizzaLeavingTest : public PizzaTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(PizzaLeavingTest, StopsEverySoundAndStartsOneTransition) {
    const Leaving& c = GetParam();
    runFor(6.5f);  // the loading screen is gone and the buttons are enabled
    play(c.played);
    if (c.tap) tapOn(kitchenSteps()[stepIndex(c.tap)].tap);
    runFor(static_cast<float>(c.wait));

    // Fetched before the press, because kitchen() looks up the current scene and the buttons
    // belong to the one being left.
    GamePlayScenePizzaMaking* before = kitchen();
    mz::MenuItemImage* button = c.next ? before->getNextItem() : before->getBackItem();
    const mz::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    const double t0 = now();
    // The ids of the loops started up to the press. They must be silent at once, while loops
    // started later are checked after the fade. An id whose loop has already ended passes as well.
    std::vector<unsigned> loops;
    for (const auto& call : audio->calls())
        if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.loop) loops.push_back(call.event.id);

    tap(at);
    tap(at);  // a second press while the fade runs
    EXPECT_EQ(scenesMade, 1);
    EXPECT_TRUE(director().isInTransition());
    for (unsigned id : loops) EXPECT_FALSE(audio->isEffectPlaying(id)) << "loop " << id;
    const auto heard = heardSince(t0);
    // More than two entries are allowed, since a running stage sequence may still start sounds
    // during the fade. The fatal check protects the two indexed reads below.
    ASSERT_GE(heard.size(), 2u);
    // The order matters: stopping everything after the selection sound would cut that sound off
    // too.
    EXPECT_EQ(heard[0].what, kStopAll);
    EXPECT_EQ(heard[1].what, kSelection);
    EXPECT_NEAR(heard[1].at, 0, 1e-6);

    runFor(1.0f);
    // Counted again after the fade, in case the second press had been held back and acted on
    // later.
    EXPECT_EQ(scenesMade, 1);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getRunningScene()->getName(),
              c.next ? "GamePlaySceneSaladMaking" : "GamePlaySceneAnnoucement");
    // Whatever a stage sequence started while the kitchen faded out has stopped with it.
    for (const auto& call : audio->calls()) {
        // Goes through all the calls again and not through `loops`, which misses sounds started
        // after the press. In NextJustBeforeTheKnifeSound the knife loop is due 0.1 s after the C3
        // tap, when the button has already been pressed.
        if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.loop) {
            EXPECT_FALSE(audio->isEffectPlaying(call.event.id)) << call.event.path;
        }
    }
}

// The waits are chosen against the times in the step table. BackDuringTheStageChange presses 5.0 s
// after the C9 tap, between the completion sound at 3.6 s and the pizza stage's opening line at
// 5.6 s; BackJustBeforeTheHum presses at 0.8 s, with the hum due at 1.0 s. If a step's timing
// changes, these have to move with it.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PizzaLeavingTest,
    ::testing::Values(
        Leaving{"NextBeforeAnyStep", 0, nullptr, 0, true},
        Leaving{"BackWhileCutting", 2, "C3", 1.0, false},
        Leaving{"NextWhileCutting", 2, "C3", 1.0, true},
        // Pressed before the knife sound starts: it must not outlive the kitchen.
        Leaving{"NextJustBeforeTheKnifeSound", 2, "C3", 0.0, true},
        Leaving{"NextDuringTheLastCut", 8, "C9", 2.0, true},
        Leaving{"BackDuringTheStageChange", 8, "C9", 5.0, false},
        Leaving{"NextWhileThePastePours", 10, "D2", 1.5, true},
        Leaving{"BackWhileTheToppingsPour", 12, "D4", 1.5, false},
        Leaving{"NextWhileItBakes", 15, "B3", 2.0, true},
        Leaving{"BackJustBeforeTheHum", 15, "B3", 0.8, false},
        Leaving{"NextAtTheEnd", 18, nullptr, 1.0, true},
        Leaving{"BackAtTheEnd", 18, nullptr, 1.0, false}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
