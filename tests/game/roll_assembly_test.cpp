// The roll assembly kitchen played in-process on the real assets: every step
// tapped or dragged on its target, what is heard and when, what the player
// sees between the stages, the drags (misses, the drop lock, a second
// finger), touches that must do nothing, and leaving at any stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "frame/StepTable.h"
#include "kitchen_fixture.h"
#include "scenes/GamePlaySceneRollMaking1.h"

namespace {

using namespace kitchen_test;
using mz::TouchEvent;
using mz::TouchPhase;
using mz::Vec2;

constexpr const char* kStage13Start = "sounds/13th-mix-tomatoo/speaking/start.mp3";
constexpr const char* kStirLoop = "sounds/13th-mix-tomatoo/spoon-stove.mp3";
constexpr const char* kStage14Start = "sounds/14th-scene-filling/speaking/start.mp3";
constexpr const char* kStage14End = "sounds/14th-scene-filling/speaking/end.mp3";
constexpr const char* kStage15Start = "sounds/15th-rolls-fry/speaking/start.mp3";
constexpr const char* kOilLoop = "sounds/15th-rolls-fry/put-in-oil-pan1.mp3";
constexpr const char* kSelectRoll = "sounds/15th-rolls-fry/select-roll.mp3";
constexpr const char* kIntoPan = "sounds/15th-rolls-fry/put-in-oil-pan.mp3";
constexpr const char* kStoveSwitch = "sounds/15th-rolls-fry/on-off-button-fry.mp3";
constexpr const char* kFryLoop = "sounds/15th-rolls-fry/fry.mp3";
constexpr char kRollPreparation[] = "GamePlaySceneRollMaking";
constexpr char kDressing[] = "GamePlaySceneDressing";

constexpr Vec2 kIntoPot{470, 200};
constexpr Vec2 kPlateSpot{185, 98};

// One step: the node touched, and where a drag takes it (in one move, a
// frame after the touch) or a tap; what follows, and the wait before the
// next step's target is enabled.
struct Step {
    const char* name;
    const char* node;
    bool drag;
    std::vector<Heard> heard;
    double settle;
};

// Seconds from the entrance until the plate is enabled, with a frame to spare.
constexpr double kStartSettle = 0.6;
constexpr double kF = 1.0 / 30.0;

const std::vector<Step>& kitchenSteps() {
    static const std::vector<Step> steps = {
        {"M1", "mixPlate", false, {{0, kSelection}, {0.7, kCompletion}}, 1.0},
        {"M2", "spoon", false,
         {{0, kSelection}, {0.4, kStirLoop, true}, {3.6, kStopAll}, {3.9, kCompletion}, {5.9, kStage14Start}, {6.1, kCompletion}},
         6.2},
        {"F1.0", "mixBowl", false, {{0, kSelection}, {0.2, kCompletion}}, 0.6},
        {"F2.0", "rollTray", false, {{0, kSelection}, {0.5, kCompletion}}, 0.6},
        {"F3.0", "rollTray", false, {{0, kSelection}, {0.5, kCompletion}}, 0.8},
        {"F1.1", "mixBowl", false, {{0, kSelection}, {0.2, kCompletion}}, 0.6},
        {"F2.1", "rollTray", false, {{0, kSelection}, {0.5, kCompletion}}, 0.6},
        {"F3.1", "rollTray", false, {{0, kSelection}, {0.5, kCompletion}}, 0.8},
        {"F1.2", "mixBowl", false, {{0, kSelection}, {0.2, kCompletion}}, 0.6},
        {"F2.2", "rollTray", false, {{0, kSelection}, {0.5, kCompletion}}, 0.6},
        {"F3.2", "rollTray", false,
         {{0, kSelection}, {0.5, kCompletion}, {0.7, kStage14End}, {2.6, kStage15Start}, {2.8, kCompletion}}, 2.9},
        {"B1", "oilBottle", false, {{0, kSelection}, {0.9, kOilLoop, true}, {4.2, kStopAll}, {5.8, kCompletion}}, 5.9},
        {"B2.0", "rawRolls[0]", true, {{0, kSelectRoll}, {kF, kIntoPan}, {kF + 0.4, kCompletion}}, 0.5},
        {"B2.1", "rawRolls[1]", true, {{0, kSelectRoll}, {kF, kIntoPan}, {kF + 0.4, kCompletion}}, 0.5},
        {"B2.2", "rawRolls[2]", true, {{0, kSelectRoll}, {kF, kIntoPan}, {kF + 0.4, kCompletion}}, 0.5},
        // The fourth: no completion effect; the hand points at the switch.
        {"B2.3", "rawRolls[3]", true, {{0, kSelectRoll}, {kF, kIntoPan}}, 0.7},
        {"B3", "stove", false, {{0, kStoveSwitch}, {1.0, kFryLoop, true}, {4.7, kCompletion}}, 4.8},
        {"B4", "stove", false, {{0, kStoveSwitch}, {0, std::string("stop ") + kFryLoop}, {0.3, kCompletion}}, 0.4},
        {"B5.0", "friedRolls[0]", true, {{0, kSelectRoll}, {kF + 0.1, kCompletion}}, 0.2},
        {"B5.1", "friedRolls[1]", true, {{0, kSelectRoll}, {kF + 0.1, kCompletion}}, 0.2},
        {"B5.2", "friedRolls[2]", true, {{0, kSelectRoll}, {kF + 0.1, kCompletion}}, 0.2},
        {"B5.3", "friedRolls[3]", true, {{0, kSelectRoll}, {kF + 0.1, kCompletion}}, 0.2},
    };
    return steps;
}

size_t stepIndex(const std::string& name) {
    const auto& steps = kitchenSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (name == steps[i].name) return i;
    ADD_FAILURE() << "no step " << name;
    return 0;
}

class RollAssemblyTest : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kRollPreparation, &stubScene<kRollPreparation>}, {kDressing, &stubScene<kDressing>}});
        enterKitchen();
    }

    void enterKitchen() { enter(&GamePlaySceneRollMaking1::createScene, "GamePlaySceneRollMaking1"); }
    GamePlaySceneRollMaking1* kitchen() { return dynamic_cast<GamePlaySceneRollMaking1*>(kitchenNode()); }
    void playStep(const Step& step) {
        if (!step.drag) return tapOn(step.node);
        dragOn(step.node, std::string(step.node).starts_with("raw") ? kIntoPot : kPlateSpot);
    }

    // From the entrance: waits for the plate, then plays the steps before
    // `upTo`, each once.
    void play(size_t upTo) {
        runFor(static_cast<float>(kStartSettle));
        for (size_t i = 0; i < upTo; ++i) {
            playStep(kitchenSteps()[i]);
            runFor(static_cast<float>(kitchenSteps()[i].settle));
        }
    }
    void playUpTo(const char* step) { play(stepIndex(step)); }
};

// --- creation --------------------------------------------------------------------

struct Placed {
    const char* name;
    const char* parent;
    int z;
    Vec2 at;
    const char* picture;
    bool visible;
    int opacity;
    float scale;
};

TEST_F(RollAssemblyTest, EveryObjectStartsWhereItsStageWaits) {
    frames(1);  // the creation fades of 0 s have run
    constexpr const char* L = "GamePlaySceneRollMaking1";
    const Placed table[] = {
        {"background", L, 0, {0, 0}, "NutsMaking/bg.png", true, 255, 1},
        {"eyeSprite", L, 0, {476, 323}, "NutsMaking/eye.png", true, -1, 1},
        {"mixPlate", L, 2, {208, 97}, "RollMaking/Mixing/plate.png", true, 255, 1},
        {"spoonStand", L, 3, {734, 118}, "RollMaking/Mixing/stand.png", true, 255, 1},
        {"spoon", L, 6, {730, 135}, "RollMaking/Mixing/spoon.png", true, 255, 1},
        {"mixBowl", L, 3, {458, 124}, "RollMaking/Mixing/bowl.png", true, 255, 1},
        {"bowlSauce", "mixBowl", 1, {93, 96}, "RollMaking/Mixing/q-1.png", true, 255, 1},
        {"bowlPieces[0]", "mixBowl", 0, {49, 109}, "RollMaking/Mixing/p-1.png", true, 0, 1},
        {"bowlPieces[1]", "mixBowl", 1, {140, 113}, "RollMaking/Mixing/p-1.png", true, 0, 1},
        {"bowlPieces[2]", "mixBowl", 2, {64, 80}, "RollMaking/Mixing/p-1.png", true, 0, 1},
        {"bowlPieces[3]", "mixBowl", 3, {126, 88}, "RollMaking/Mixing/p-1.png", true, 0, 1},
        {"rollPlate", L, 3, {1500, 104}, "RollMaking/Making/plate.png", true, 255, 1},
        {"rollTray", L, 3, {458, 102}, "RollMaking/Making/tray.png", false, 255, 1},
        {"plateRolls[0]", "rollPlate", 0, {59, 72}, "RollMaking/Making/r-1.png", true, 0, 1},
        {"plateRolls[1]", "rollPlate", 1, {90, 57}, "RollMaking/Making/r-1.png", true, 0, 1},
        {"plateRolls[2]", "rollPlate", 2, {130, 47}, "RollMaking/Making/r-1.png", true, 0, 1},
        // Roll 0 on top of each kind.
        {"rollSheets[0]", "rollTray", 4, {164, 53}, "RollMaking/Making/patti.png", true, 255, 1},
        {"rollSheets[1]", "rollTray", 3, {164, 53}, "RollMaking/Making/patti.png", true, 255, 1},
        {"rollSheets[2]", "rollTray", 2, {164, 53}, "RollMaking/Making/patti.png", true, 255, 1},
        {"rollPastes[0]", "rollTray", 7, {159, 58}, "RollMaking/Making/roll-paste.png", true, 0, 1},
        {"rollPastes[1]", "rollTray", 6, {159, 58}, "RollMaking/Making/roll-paste.png", true, 0, 1},
        {"rollPastes[2]", "rollTray", 5, {159, 58}, "RollMaking/Making/roll-paste.png", true, 0, 1},
        {"trayRolls[0]", "rollTray", 10, {164, 63}, "RollMaking/Making/r-1.png", true, 0, 1},
        {"trayRolls[1]", "rollTray", 9, {164, 63}, "RollMaking/Making/r-1.png", true, 0, 1},
        {"trayRolls[2]", "rollTray", 8, {164, 63}, "RollMaking/Making/r-1.png", true, 0, 1},
        {"hintHand", L, 25, {-300, 506}, "pointing-hand.png", true, 255, 1},
        {"stove", L, 10, {479, 88}, "NutsMaking/Baking/heater.png", false, 255, 1},
        {"fryPlate", L, 10, {185, 98}, "NutsMaking/Baking/plate.png", false, 255, 1},
        {"stoveFlame", "stove", 1, {178, 113}, "NutsMaking/Baking/hf1.png", false, 255, 1},
        {"pot", L, 11, {473, 164}, "NutsMaking/Baking/pot.png", false, 255, 1},
        {"potRim", L, 19, {473, 164}, "NutsMaking/Baking/potUper.png", false, 255, 1},
        {"oilBottle", L, 12, {1500, 175}, "NutsMaking/Baking/oil-bottlw.png", true, 255, 1},
        {"potOil", L, 12, {474, 192}, "NutsMaking/Baking/p_o1.png", true, 255, 0},
        {"oilStream", L, 13, {492, 321}, "NutsMaking/Baking/oil.png", true, 255, 0},
        {"rawRolls[0]", L, 12, {129, 114}, "RollMaking/Baking/item1.png", false, 255, 1},
        {"rawRolls[1]", L, 13, {190, 132}, "RollMaking/Baking/item1.png", false, 255, 1},
        {"rawRolls[2]", L, 14, {236, 116}, "RollMaking/Baking/item1.png", false, 255, 1},
        {"rawRolls[3]", L, 15, {178, 99}, "RollMaking/Baking/item1.png", false, 255, 1},
        {"friedRolls[0]", L, 12, {519, 187}, "RollMaking/Baking/item2.png", true, 0, 0.6f},
        {"friedRolls[1]", L, 13, {466, 194}, "RollMaking/Baking/item2.png", true, 0, 0.6f},
        {"friedRolls[2]", L, 14, {504, 198}, "RollMaking/Baking/item2.png", true, 0, 0.6f},
        {"friedRolls[3]", L, 15, {432, 193}, "RollMaking/Baking/item2.png", true, 0, 0.6f},
    };
    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        mz::Sprite* s = sprite(p.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent()->getName(), p.parent);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        // The hint hand has been shaking up and down for one frame.
        EXPECT_NEAR(s->getPositionX(), p.at.x, 1e-3);
        EXPECT_NEAR(s->getPositionY(), p.at.y, std::string(p.name) == "hintHand" ? 10.0 : 1e-3);
        ASSERT_TRUE(s->getTexture());
        EXPECT_TRUE(s->getTexture()->sourcePath().ends_with(p.picture)) << s->getTexture()->sourcePath();
        // A picture the assets lack would show the placeholder.
        EXPECT_TRUE(mz::files().isFileExist(p.picture));
        EXPECT_EQ(s->isVisible(), p.visible);
        if (p.opacity >= 0) {
            EXPECT_EQ(s->getOpacity(), p.opacity);
        }
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), p.scale);
    }
    EXPECT_EQ(sprite("oilStream")->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(sprite("background")->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(node("spoon")->getRotation(), 0);

    // The hand is made before the stage 15 objects and the smoke: at the
    // same z the smoke draws over it.
    const auto children = kitchen()->getChildren();
    auto at = [&](const char* name) {
        return std::find_if(children.begin(), children.end(), [&](const auto& c) { return c->getName() == name; }) -
               children.begin();
    };
    EXPECT_LT(at("hintHand"), at("fryingSmoke"));

    auto* smoke = dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getLocalZOrder(), 25);
    EXPECT_EQ(smoke->getPosition(), Vec2(470, 203));
    EXPECT_EQ(smoke->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(smoke->getEmissionRate(), 10);
    EXPECT_FLOAT_EQ(smoke->getLife(), 2);
    EXPECT_EQ(smoke->getStartColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    EXPECT_EQ(smoke->getEndColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    EXPECT_FALSE(smoke->isActive());
    EXPECT_EQ(kitchen()->getNextItem()->getPosition(), Vec2(560, 490));
    EXPECT_EQ(kitchen()->getBackItem()->getPosition(), Vec2(80, 490));
    EXPECT_EQ(kitchen()->getNavMenu()->getLocalZOrder(), 5);

    // The frame animations' pictures and every sound of the kitchen ship.
    for (const char* f : {"RollMaking/Mixing/q-2.png", "NutsMaking/Baking/hf2.png", "NutsMaking/Baking/hf3.png",
                          "NutsMaking/Baking/p_o2.png", "star.png", "particle_texture.plist"})
        EXPECT_TRUE(mz::files().isFileExist(f)) << f;
    for (const char* f : {kStage13Start, kStirLoop, kStage14Start, kStage14End, kStage15Start, kOilLoop, kSelectRoll,
                          kIntoPan, kStoveSwitch, kFryLoop, kSelection, kCompletion})
        EXPECT_TRUE(mz::files().isFileExist(f)) << f;
}

// --- the whole kitchen ------------------------------------------------------------

TEST_F(RollAssemblyTest, WholeKitchenPlaysEveryStepWithItsSoundsOnTime) {
    expectHeard({{0, kStage13Start}}, 0, "entrance");
    runFor(static_cast<float>(kStartSettle));
    std::string sauce;
    for (const Step& step : kitchenSteps()) {
        const double t0 = now();
        playStep(step);
        runFor(static_cast<float>(step.settle) - (step.drag ? 2 * kFrame : 0));
        expectHeard(step.heard, t0, step.name);

        const std::string name = step.name;
        if (name == "M1") {
            EXPECT_EQ(node("mixPlate")->getOpacity(), 0);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(node("bowlPieces[" + std::to_string(i) + "]")->getOpacity(), 255);
        } else if (name == "M2") {
            // Stage 13 cleared away; the bowl is back on the left with the
            // frame the stirring stopped at.
            sauce = sprite("bowlSauce")->getTexture()->sourcePath();
            EXPECT_NE(sauce.find("RollMaking/Mixing/q-"), std::string::npos) << sauce;
            for (const char* gone : {"spoonStand", "spoon"}) EXPECT_FALSE(node(gone)->isVisible()) << gone;
            EXPECT_EQ(node("spoon")->getPosition(), Vec2(730, 135));
            EXPECT_FLOAT_EQ(node("spoon")->getRotation(), 0);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(node("bowlPieces[" + std::to_string(i) + "]")->getOpacity(), 0);
            EXPECT_TRUE(node("mixBowl")->isVisible());
            EXPECT_EQ(node("mixBowl")->getPosition(), Vec2(198, 122));
            EXPECT_TRUE(node("rollTray")->isVisible());
            EXPECT_EQ(node("background")->getColor(), (mz::Color3B{255, 255, 255}));
        } else if (name == "F1.0") {
            EXPECT_EQ(node("rollPlate")->getPosition(), Vec2(745, 104));
            EXPECT_EQ(node("rollPastes[0]")->getOpacity(), 255);
            EXPECT_EQ(node("hintHand")->getPositionX(), 472);
        } else if (name == "F2.0") {
            EXPECT_EQ(node("rollSheets[0]")->getOpacity(), 0);
            EXPECT_EQ(node("rollPastes[0]")->getOpacity(), 0);
            EXPECT_EQ(node("trayRolls[0]")->getOpacity(), 255);
            EXPECT_EQ(node("hintHand")->getPositionX(), -300);
        } else if (name == "F3.0") {
            EXPECT_EQ(node("trayRolls[0]")->getOpacity(), 0);
            EXPECT_EQ(node("plateRolls[0]")->getOpacity(), 255);
            // Sheet 1 is on top now, untouched.
            EXPECT_EQ(node("rollSheets[1]")->getOpacity(), 255);
            EXPECT_EQ(node("plateRolls[1]")->getOpacity(), 0);
        } else if (name == "F3.2") {
            for (int k = 0; k < 3; ++k) EXPECT_EQ(node("plateRolls[" + std::to_string(k) + "]")->getOpacity(), 255);
            for (const char* gone : {"mixBowl", "rollTray", "rollPlate"}) EXPECT_FALSE(node(gone)->isVisible()) << gone;
            for (const char* shown : {"fryPlate", "pot", "potRim", "stove", "rawRolls[0]", "rawRolls[3]"})
                EXPECT_TRUE(node(shown)->isVisible()) << shown;
            EXPECT_EQ(sprite("bowlSauce")->getTexture()->sourcePath(), sauce) << "the sauce keeps its last frame";
        } else if (name == "B1") {
            EXPECT_FALSE(node("oilStream")->isVisible());
            EXPECT_FLOAT_EQ(node("potOil")->getScaleX(), 1);
            EXPECT_EQ(node("oilBottle")->getPosition(), Vec2(724, 175));
            EXPECT_FLOAT_EQ(node("oilBottle")->getRotation(), 0);
        } else if (name == "B2.0") {
            EXPECT_EQ(node("rawRolls[0]")->getPosition(), Vec2(519, 187));
            EXPECT_FLOAT_EQ(node("rawRolls[0]")->getScaleX(), 0.6f);
            EXPECT_EQ(node("rawRolls[0]")->getLocalZOrder(), 15);
        } else if (name == "B2.3") {
            EXPECT_EQ(node("hintHand")->getPositionX(), 546);
            EXPECT_TRUE(node("hintHand")->isVisible());
        } else if (name == "B3") {
            EXPECT_TRUE(node("stoveFlame")->isVisible());
            EXPECT_TRUE(dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"))->isActive());
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(node("rawRolls[" + std::to_string(i) + "]")->getOpacity(), 0);
                EXPECT_EQ(node("friedRolls[" + std::to_string(i) + "]")->getOpacity(), 255);
            }
            EXPECT_EQ(node("hintHand")->getPositionX(), 434);
        } else if (name == "B4") {
            EXPECT_FALSE(node("stoveFlame")->isVisible());
            EXPECT_FALSE(dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"))->isActive());
            EXPECT_EQ(node("hintHand")->getPositionX(), -330);
        }
    }

    // All four served at full size where the raw ones waited; the next button shakes.
    const Vec2 serving[4] = {{129, 114}, {190, 132}, {236, 116}, {178, 99}};
    for (int i = 0; i < 4; ++i) {
        mz::Node* roll = node("friedRolls[" + std::to_string(i) + "]");
        EXPECT_EQ(roll->getPosition(), serving[i]);
        EXPECT_FLOAT_EQ(roll->getScaleX(), 1);
        EXPECT_EQ(roll->getLocalZOrder(), 15);
    }
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const Vec2 p = kitchen()->getNextItem()->getPosition();
        EXPECT_FLOAT_EQ(p.y, 490);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_GT(hi - lo, 5.0f) << "the next button shakes sideways";
    // Nothing more is enabled: touches and drags everywhere do nothing.
    const double t0 = now();
    for (const char* n : {"stove", "oilBottle", "mixPlate", "spoon", "fryPlate"}) tapOn(n);
    dragOn("friedRolls[0]", {600, 300});
    runFor(3);
    expectHeard({}, t0, "after the last step");
    EXPECT_EQ(node("friedRolls[0]")->getPosition(), serving[0]) << "a served roll stays served";
}

// --- touches that do nothing --------------------------------------------------------

struct StrayTouch {
    const char* label;
    const char* upTo;   // the steps before this one are played
    bool touchIt;       // then that step's target is touched
    double wait;        // seconds after that
    const char* target; // tapped at the centre of its box as it is then
};

void PrintTo(const StrayTouch& c, std::ostream* os) { *os << c.label; }

class RollAssemblyStrayTouchTest : public RollAssemblyTest, public ::testing::WithParamInterface<StrayTouch> {};

// A stray touch changes nothing: the same play without it sounds and looks
// the same (the sparkle aside).
TEST_P(RollAssemblyStrayTouchTest, ChangesNothing) {
    const StrayTouch& c = GetParam();
    expectStrayTouchChangesNothing([&](bool withStray) {
        enterKitchen();
        if (c.upTo) {
            playUpTo(c.upTo);
            if (c.touchIt) playStep(kitchenSteps()[stepIndex(c.upTo)]);
        }
        runFor(static_cast<float>(c.wait));
        if (withStray) tapOn(c.target);
        else frames(1);
        runFor(3);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Touches, RollAssemblyStrayTouchTest,
    ::testing::Values(
        StrayTouch{"PlateBeforeTheStart", nullptr, false, 0.2, "mixPlate"},
        StrayTouch{"SpoonBeforeThePlate", nullptr, false, 0.6, "spoon"},
        StrayTouch{"SpoonWhileThePlateFades", "M1", true, 0.5, "spoon"},
        StrayTouch{"PlateAgainWhileItFades", "M1", true, 0.1, "mixPlate"},
        StrayTouch{"SpoonDuringTheStirring", "M2", true, 1.5, "spoon"},
        StrayTouch{"BowlDuringTheStirring", "M2", true, 1.5, "mixBowl"},
        StrayTouch{"BowlDuringTheStageChange", "M2", true, 5.5, "mixBowl"},
        StrayTouch{"TrayWhileThePasteFadesIn", "F1.0", true, 0.3, "rollTray"},
        StrayTouch{"BowlAgainWhileThePasteFadesIn", "F1.0", true, 0.1, "mixBowl"},
        // F3's flag is only set by F2's last call-back.
        StrayTouch{"TrayAgainWhileItRollsUp", "F2.0", true, 0.3, "rollTray"},
        StrayTouch{"BowlBeforeTheRollIsPlated", "F3.0", true, 0.3, "mixBowl"},
        StrayTouch{"BowlAfterTheThirdRoll", "F3.2", true, 1.0, "mixBowl"},
        StrayTouch{"OilBottleWhileItArrives", "F3.2", true, 2.65, "oilBottle"},
        StrayTouch{"RawRollWhileTheOilPours", "B1", true, 2.0, "rawRolls[0]"},
        StrayTouch{"StoveBeforeTheFourthRoll", "B2.3", false, 0, "stove"},
        StrayTouch{"StoveWhileItFries", "B3", true, 3.0, "stove"},
        StrayTouch{"FriedRollWhileItFries", "B3", true, 3.0, "friedRolls[0]"},
        StrayTouch{"OilBottleAfterTheOil", "B2.0", false, 0, "oilBottle"}),
    [](const auto& param) { return std::string(param.param.label); });

// --- the drags ----------------------------------------------------------------------

// The pot's edge is x 315, whatever the height: a finger at 315 never drops
// the roll, however close to the pot; a finger past it always does.
TEST_F(RollAssemblyTest, RawRollDropsOnlyPastThePotsEdge) {
    playUpTo("B2.0");
    mz::Node* roll = node("rawRolls[0]");
    touch(TouchPhase::Began, 1, centreOf(roll));
    for (Vec2 p : {Vec2{315, 200}, Vec2{315, 247}, Vec2{315, 60}}) {
        touch(TouchPhase::Moved, 1, p);
        EXPECT_EQ(roll->getPosition(), p);
    }
    // A miss: lifted at the edge, it stays there with its flags, still pulsing.
    touch(TouchPhase::Ended, 1, {315, 60});
    float lo = 9, hi = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        lo = std::min(lo, roll->getScaleX());
        hi = std::max(hi, roll->getScaleX());
    }
    EXPECT_EQ(roll->getPosition(), Vec2(315, 60));
    EXPECT_GT(hi - lo, 0.05f) << "its pulse goes on";
    EXPECT_EQ(timesHeard(kIntoPan), 0);

    // Picked up again from there: just past the edge, far above the pot, drops it.
    touch(TouchPhase::Began, 2, centreOf(roll));
    touch(TouchPhase::Moved, 2, {315.5f, 620});
    EXPECT_EQ(roll->getPosition(), Vec2(488, 247)) << "placed at the pot's mouth";
    EXPECT_EQ(roll->getLocalZOrder(), 15);
    EXPECT_EQ(timesHeard(kIntoPan), 1);
    runFor(0.5f);
    EXPECT_EQ(roll->getPosition(), Vec2(519, 187));
    EXPECT_FLOAT_EQ(roll->getScaleX(), 0.6f);
}

TEST_F(RollAssemblyTest, DragStartedBesideEveryRollIsNotClaimed) {
    playUpTo("B2.0");
    std::vector<Vec2> before;
    for (int i = 0; i < 4; ++i) before.push_back(node("rawRolls[" + std::to_string(i) + "]")->getPosition());
    const double t0 = now();
    // Beside the plate, and on the plate between the rolls.
    for (Vec2 from : {Vec2{60, 300}, Vec2{100, 70}}) {
        touch(TouchPhase::Began, 1, from);
        touch(TouchPhase::Moved, 1, {400, 200});
        touch(TouchPhase::Ended, 1, {400, 200});
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(node("rawRolls[" + std::to_string(i) + "]")->getPosition(), before[i]) << i;
    expectHeard({}, t0, "a drag beside the rolls");
}

// While a dropped roll settles no drag moves a roll, though its pick-up sounds.
TEST_F(RollAssemblyTest, DropLockHoldsTheNextRollUntilTheFirstSettles) {
    playUpTo("B2.0");
    dragOn("rawRolls[0]", kIntoPot);  // dropped on the move, a frame before the up
    mz::Node* next = node("rawRolls[1]");
    const Vec2 home = next->getPosition();
    const double t0 = now();
    touch(TouchPhase::Began, 1, centreOf(next));
    EXPECT_EQ(timesHeard(kSelectRoll, t0), 1);
    touch(TouchPhase::Moved, 1, {250, 300});
    EXPECT_EQ(next->getPosition(), home) << "held still by the lock";
    runFor(0.4f);  // the first roll has settled
    touch(TouchPhase::Moved, 1, {260, 310});
    EXPECT_EQ(next->getPosition(), Vec2(260, 310));
    touch(TouchPhase::Moved, 1, kIntoPot);
    EXPECT_EQ(next->getPosition(), Vec2(488, 247));
    touch(TouchPhase::Ended, 1, kIntoPot);
}

// Only the finger that picked a roll up moves it.
TEST_F(RollAssemblyTest, SecondFingerNeverMovesAHeldRoll) {
    playUpTo("B2.0");
    mz::Node* roll = node("rawRolls[0]");
    touch(TouchPhase::Began, 1, centreOf(roll));
    touch(TouchPhase::Moved, 1, {200, 300});
    // A second finger on the held roll, and one beside it, both dragged to the pot.
    const double t0 = now();
    touch(TouchPhase::Began, 2, {200, 300});
    touch(TouchPhase::Moved, 2, kIntoPot);
    touch(TouchPhase::Began, 3, {60, 500});
    touch(TouchPhase::Moved, 3, kIntoPot);
    EXPECT_EQ(roll->getPosition(), Vec2(200, 300));
    EXPECT_EQ(timesHeard(kSelectRoll, t0), 0);
    EXPECT_EQ(timesHeard(kIntoPan, t0), 0);
    touch(TouchPhase::Ended, 2, kIntoPot);
    touch(TouchPhase::Ended, 3, kIntoPot);
    // The first finger still holds it and drops it.
    touch(TouchPhase::Moved, 1, kIntoPot);
    EXPECT_EQ(timesHeard(kIntoPan, t0), 1);
    EXPECT_EQ(roll->getPosition(), Vec2(488, 247));
    touch(TouchPhase::Ended, 1, kIntoPot);
}

// The fried roll's pulse stops when it is picked up: the drag's 0.6 holds on
// every frame, a missed roll stays at 0.6, and the plate test sees that size.
TEST_F(RollAssemblyTest, FriedRollKeepsTheDragScaleAndAMissStaysAtIt) {
    playUpTo("B5.0");
    mz::Node* roll = node("friedRolls[0]");
    // Caught mid-pulse, grown from the 0.6 it fried at.
    for (int i = 0; i < 60 && std::abs(roll->getScaleX() - 0.6f) < 0.05f; ++i) frames(1);
    ASSERT_GT(std::abs(roll->getScaleX() - 0.6f), 0.05f);
    touch(TouchPhase::Began, 1, centreOf(roll));
    for (int i = 0; i < 10; ++i) {
        touch(TouchPhase::Moved, 1, {500.0f - 10 * i, 380});
        for (int f = 0; f < 3; ++f) {
            EXPECT_FLOAT_EQ(roll->getScaleX(), 0.6f) << "move " << i;
            frames(1);
        }
    }
    touch(TouchPhase::Ended, 1, {410, 380});
    runFor(2.0f);
    EXPECT_FLOAT_EQ(roll->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(roll->getScaleY(), 0.6f);
    EXPECT_EQ(roll->getPosition(), Vec2(410, 380));
    EXPECT_EQ(timesHeard(kCompletion, now() - 2.5), 0) << "not dropped";

    // Picked up again: it drops as its box first meets the plate's.
    touch(TouchPhase::Began, 2, centreOf(roll));
    const float plateRight = 185 + 110, halfWidth = 45 * 0.6f;
    touch(TouchPhase::Moved, 2, {plateRight + halfWidth + 2, 120});
    EXPECT_EQ(roll->getPosition(), Vec2(plateRight + halfWidth + 2, 120));
    touch(TouchPhase::Moved, 2, {plateRight + halfWidth - 2, 120});
    EXPECT_EQ(roll->getPosition(), Vec2(129, 114));
    EXPECT_FLOAT_EQ(roll->getScaleX(), 1.0f);
    touch(TouchPhase::Ended, 2, {plateRight + halfWidth - 2, 120});
}

// The stove-off click plays on: only the frying loop is stopped, by its id.
TEST_F(RollAssemblyTest, StoveOffEndsTheFryingLoopAndKeepsTheClick) {
    playUpTo("B4");
    const unsigned fry = lastEffectId(kFryLoop);
    ASSERT_NE(fry, 0u);
    ASSERT_TRUE(audio->isEffectPlaying(fry));
    const double t0 = now();
    tapOn("stove");
    const unsigned click = lastEffectId(kStoveSwitch);
    EXPECT_FALSE(audio->isEffectPlaying(fry));
    EXPECT_TRUE(audio->isEffectPlaying(click)) << "the click is heard";
    bool stoppedAll = false, stoppedFry = false;
    for (const auto& c : audio->calls()) {
        if (c.time + 1e-6 < t0) continue;
        stoppedAll |= c.event.kind == mz::AudioEvent::Kind::StopEffects;
        stoppedFry |= c.event.kind == mz::AudioEvent::Kind::StopEffect && c.event.id == fry;
    }
    EXPECT_FALSE(stoppedAll);
    EXPECT_TRUE(stoppedFry);
}

// With effects off there is no loop to stop; the stove still switches off.
TEST_F(RollAssemblyTest, StoveOffWithEffectsOffStopsNothing) {
    store->setBool("effectState", false);
    enterKitchen();
    playUpTo("B4");
    tapOn("stove");
    runFor(0.4f);
    for (const auto& c : audio->calls()) EXPECT_NE(c.event.kind, mz::AudioEvent::Kind::StopEffect);
    EXPECT_FALSE(node("stoveFlame")->isVisible());
    dragOn("friedRolls[0]", kPlateSpot);
    EXPECT_EQ(node("friedRolls[0]")->getPosition(), Vec2(129, 114));
}

// Three fingers touching, dragging and lifting at random, from each stage on,
// half of the touches on the kitchen's own objects: nothing crashes, no roll
// leaves the screen, and no stirring or pouring loop outlives its sequence.
TEST_F(RollAssemblyTest, RandomFingersFromEveryStageBreakNothing) {
    const char* targets[] = {"mixPlate", "spoon", "mixBowl", "rollTray", "oilBottle", "stove", "fryPlate",
                             "rawRolls[0]", "rawRolls[1]", "rawRolls[2]", "rawRolls[3]",
                             "friedRolls[0]", "friedRolls[1]", "friedRolls[2]", "friedRolls[3]"};
    for (const char* from : {"M1", "F1.0", "B2.0", "B3", "B5.0"}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(from) + " seed " + std::to_string(seed));
            enterKitchen();
            playUpTo(from);
            std::mt19937 rng(seed);
            std::uniform_real_distribution<float> x(0, 960), y(0, 640);
            bool down[4] = {};
            for (int i = 0; i < 400; ++i) {
                const int id = 1 + static_cast<int>(rng() % 3);
                Vec2 p{x(rng), y(rng)};
                if (rng() % 2) {
                    mz::Node* n = node(targets[rng() % std::size(targets)]);
                    if (n && n->getParent()) p = centreOf(n);
                }
                if (!down[id]) {
                    director().queueInput(TouchEvent{TouchPhase::Began, id, p});
                    down[id] = true;
                } else if (rng() % 4) {
                    director().queueInput(TouchEvent{TouchPhase::Moved, id, p});
                } else {
                    director().queueInput(TouchEvent{rng() % 2 ? TouchPhase::Ended : TouchPhase::Cancelled, id, p});
                    down[id] = false;
                }
                frames(static_cast<int>(rng() % 4));
            }
            for (int id = 1; id <= 3; ++id)
                if (down[id]) director().queueInput(TouchEvent{TouchPhase::Ended, id, {0, 0}});
            runFor(8.0f);
            ASSERT_NE(kitchen(), nullptr);
            for (int i = 0; i < 4; ++i) {
                for (const char* kind : {"rawRolls[", "friedRolls["}) {
                    const Vec2 at = node(kind + std::to_string(i) + "]")->getPosition();
                    EXPECT_TRUE(at.x >= 0 && at.x <= 960 && at.y >= 0 && at.y <= 640) << kind << i << " at " << at.x << ", " << at.y;
                }
            }
            for (const auto& call : audio->calls()) {
                if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.path != kFryLoop) {
                    EXPECT_FALSE(audio->isEffectPlaying(call.event.id) && call.event.loop) << call.event.path;
                }
            }
        }
    }
}

// --- leaving ---------------------------------------------------------------------------

struct Leaving {
    const char* label;
    const char* upTo; // the steps before this one are played, then it is touched
    double wait;      // seconds after that
    bool next;        // the next button, else the back button
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class RollAssemblyLeavingTest : public RollAssemblyTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(RollAssemblyLeavingTest, StopsEverySoundAndStartsOneTransition) {
    const Leaving& c = GetParam();
    runFor(6.5f);  // the loading screen is gone and the buttons are enabled
    if (c.upTo) {
        playUpTo(c.upTo);
        playStep(kitchenSteps()[stepIndex(c.upTo)]);
    }
    runFor(static_cast<float>(c.wait));

    GamePlaySceneRollMaking1* before = kitchen();
    mz::MenuItemImage* button = c.next ? before->getNextItem() : before->getBackItem();
    const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    const double t0 = now();
    tap(at);
    tap(at);  // a second press while the fade runs
    EXPECT_EQ(scenesMade, 1);
    EXPECT_TRUE(director().isInTransition());
    const auto heard = heardSince(t0);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].what, kStopAll);
    EXPECT_EQ(heard[1].what, kSelection);

    runFor(1.0f);
    EXPECT_EQ(scenesMade, 1);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getRunningScene()->getName(), c.next ? "GamePlaySceneDressing" : "GamePlaySceneRollMaking");
    // Whatever loop a sequence started while the kitchen faded out has stopped with it.
    for (const auto& call : audio->calls()) {
        if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.loop) {
            EXPECT_FALSE(audio->isEffectPlaying(call.event.id)) << call.event.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RollAssemblyLeavingTest,
    ::testing::Values(
        Leaving{"NextBeforeAnyStep", nullptr, 0, true},
        Leaving{"NextWhileStirring", "M2", 1.0, true},
        // Pressed just before the stirring loop starts: it must not outlive the kitchen.
        Leaving{"BackJustBeforeTheStirringLoop", "M2", 0.3, false},
        Leaving{"BackWhileFilling", "F2.1", 0.2, false},
        Leaving{"NextWhileTheOilPours", "B1", 2.0, true},
        Leaving{"NextJustBeforeTheFryingLoop", "B3", 0.9, true},
        Leaving{"BackWhileFrying", "B3", 3.0, false},
        Leaving{"NextAtTheEnd", "B5.3", 1.0, true}),
    [](const auto& param) { return std::string(param.param.label); });

// Both neighbours are built: back reaches the real roll preparation, next
// the real finale.
TEST_F(RollAssemblyTest, ButtonsReachTheRealNeighbours) {
    overrideSceneFactory("GamePlaySceneRollMaking", nullptr);
    overrideSceneFactory("GamePlaySceneDressing", nullptr);
    runFor(6.5f);
    GamePlaySceneRollMaking1* before = kitchen();
    tap(before->getBackItem()->getParent()->convertToWorldSpace(before->getBackItem()->getPosition()));
    runFor(1.5f);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getRunningScene()->getName(), "GamePlaySceneRollMaking");
    EXPECT_NE(director().getRunningScene()->getChildByName("GamePlaySceneRollMaking"), nullptr);

    enterKitchen();
    runFor(6.5f);
    tap(kitchen()->getNextItem()->getParent()->convertToWorldSpace(kitchen()->getNextItem()->getPosition()));
    runFor(1.5f);
    ASSERT_NE(director().getRunningScene(), nullptr);
    EXPECT_EQ(director().getRunningScene()->getName(), "GamePlaySceneDressing");
    EXPECT_NE(director().getRunningScene()->getChildByName("GamePlaySceneDressing"), nullptr);
}

} // namespace
