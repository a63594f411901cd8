// The salad kitchen played in-process on the real assets: the objects as
// made, every step tapped at the centre of its target with what is heard and
// when, the fruits' jump and pulses, touches that must do nothing, the
// stirring drag with its band, its count and its fingers, and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "engine/services/files.h"
#include "kitchen_fixture.h"
#include "scenes/GamePlaySceneSaladMaking.h"

namespace {

using namespace kitchen_test;
using mz::TouchPhase;
using mz::Vec2;

constexpr const char* kSelectFruit = "sounds/6th-scene-fruits-cutting/select-fruits.mp3";
constexpr const char* kKnifeLoop = "sounds/6th-scene-fruits-cutting/knife-sound.mp3";
constexpr const char* kStage6Start = "sounds/6th-scene-fruits-cutting/speaking/start.mp3";
constexpr const char* kStage7Start = "sounds/7th-mayonnaise/speaking/start.mp3";
constexpr const char* kStage7End = "sounds/7th-mayonnaise/speaking/end.mp3";
constexpr const char* kPourLoop = "sounds/7th-mayonnaise/mayonninse.mp3";
constexpr const char* kClink = "sounds/7th-mayonnaise/spoon-stove.mp3";

constexpr char kPizza[] = "GamePlayScenePizzaMaking";
constexpr char kLayer[] = "GamePlaySceneSaladMaking";

constexpr Vec2 kSpoonOverBowl{535, 274};
constexpr Vec2 kSpoonRest{730, 137};
// On the spoon over the bowl, and inside the stirring band.
constexpr Vec2 kGrab{535, 230};
// Inside the band, the spoon over the bowl / beside it.
constexpr Vec2 kOverBowl{450, 200};
constexpr Vec2 kBesideBowl{150, 200};

// One tap step: the node tapped, what follows, and how long until the next
// step's target is enabled (with a frame or more to spare).
struct Step {
    std::string name;
    std::string tap;
    std::vector<Heard> heard;
    double settle;
};

constexpr double kStartSettle = 0.6;

const std::vector<Step>& kitchenSteps() {
    static const std::vector<Step> steps = [] {
        std::vector<Step> s;
        for (int i = 0; i < GamePlaySceneSaladMaking::kFruits; ++i) {
            const std::string n = std::to_string(i);
            s.push_back({"F1." + n, "fruits[" + n + "]", {{0, kSelectFruit}, {0.3, kCompletion}}, 0.5});
            s.push_back({"F2." + n, "knife", {{0, kSelection}, {0.4, kCompletion}}, 0.7});
            std::vector<Heard> cut = {{0, kSelection}, {0.1, kKnifeLoop, true}, {2.3, std::string("stop ") + kKnifeLoop}, {2.8, kCompletion}};
            if (i == GamePlaySceneSaladMaking::kFruits - 1) {
                // The stage change: 3.0 + 1.0 + 0.8 + 0.35 to O1, 0.8 more to O3.
                cut.push_back({5.15, kStage7Start});
                cut.push_back({5.95, kCompletion});
            }
            s.push_back({"F3." + n, "knife", cut, i == GamePlaySceneSaladMaking::kFruits - 1 ? 6.2 : 3.1});
        }
        s.push_back({"M1", "mayoBottle", {{0, kSelection}, {0.9, kPourLoop, true}, {3.9, kStopAll}, {5.1, kCompletion}}, 5.4});
        s.push_back({"M2", "spoon", {{0, kSelection}}, 0.6});
        return s;
    }();
    return steps;
}

size_t stepIndex(const std::string& name) {
    const auto& steps = kitchenSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (name == steps[i].name) return i;
    ADD_FAILURE() << "no step " << name;
    return 0;
}

class SaladTest : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kPizza, &stubScene<kPizza>}});
        enterKitchen();
    }

    void enterKitchen() { enter(&GamePlaySceneSaladMaking::createScene, kLayer); }
    GamePlaySceneSaladMaking* kitchen() { return dynamic_cast<GamePlaySceneSaladMaking*>(kitchenNode()); }
    int opacityOf(const std::string& name) { return node(name)->getOpacity(); }

    // From the entrance: waits for the first fruit, then plays the steps
    // before `upTo`, each tapped once.
    void play(size_t upTo) {
        runFor(static_cast<float>(kStartSettle));
        for (size_t i = 0; i < upTo; ++i) {
            tapOn(kitchenSteps()[i].tap);
            runFor(static_cast<float>(kitchenSteps()[i].settle));
        }
    }
    // Every tap step played: the spoon is over the bowl and may be grabbed.
    void playToStirring() { play(kitchenSteps().size()); }
};

// --- creation --------------------------------------------------------------------

struct Placed {
    std::string name;
    const char* parent;
    int z;
    Vec2 at;
    std::string picture;
    bool visible;
    int opacity;
    float scale;
};

TEST_F(SaladTest, EveryObjectStartsWhereItsStageWaits) {
    frames(1);  // the creation fades of 0 s have run
    const char* parent = kLayer;
    std::vector<Placed> table = {
        {"background", parent, 0, {0, 0}, "PizzaMaking/bg.png", true, 255, 1},
        {"fruits[0]", parent, 1, {317, 167}, "ScaledMaking/Cutting/item1.png", true, 255, 1},
        {"fruits[1]", parent, 2, {310, 90}, "ScaledMaking/Cutting/item2.png", true, 255, 1},
        {"fruits[2]", parent, 2, {227, 92}, "ScaledMaking/Cutting/item3.png", true, 255, 1},
        {"fruits[3]", parent, 1, {219, 108}, "ScaledMaking/Cutting/item4.png", true, 255, 1},
        {"fruits[4]", parent, 3, {142, 88}, "ScaledMaking/Cutting/b-1.png", true, 255, 1},
        {"fruits[5]", parent, 3, {95, 101}, "ScaledMaking/Cutting/b-2.png", true, 255, 1},
        {"knifeStand", parent, 15, {764, 119}, "ScaledMaking/Cutting/k-nife-stand.png", true, 255, 1},
        {"knife", parent, 14, {794, 135}, "ScaledMaking/Cutting/knife.png", true, 255, 1},
        {"saladBowl", parent, 15, {460, 134}, "ScaledMaking/Mixing/bowl1.png", false, 255, 1},
        {"saladBowlFront", parent, 18, {460, 134}, "ScaledMaking/Mixing/bowl2.png", false, 255, 1},
        {"bowlMayo", "saladBowl", 16, {124, 130}, "ScaledMaking/Mixing/paste.png", true, 255, 0},
        {"mayoStream", parent, 16, {481, 364}, "ScaledMaking/Mixing/bowl-to-shelf-ani-2.png", true, 255, 0},
        {"mayoBottle", parent, 16, {-500, 183}, "ScaledMaking/Mixing/mayon niese.png", true, 255, 1},
        {"spoonStand", parent, 14, {730, 118}, "ScaledMaking/Mixing/stand.png", false, 255, 1},
        {"spoon", parent, 16, {730, 137}, "ScaledMaking/Mixing/spoon.png", false, 255, 1},
    };
    const Vec2 pieces[] = {{443, 110}, {454, 92}, {425, 91}, {482, 91}, {462, 95},
                           {415, 94},  {487, 93}, {458, 107}, {420, 98}};
    for (int i = 0; i < 9; ++i)
        table.push_back({"fruitPieces[" + std::to_string(i) + "]", parent, i, pieces[i],
                         "ScaledMaking/Cutting/p-" + std::to_string(i + 1) + ".png", true, 0, 1});
    const Vec2 items[] = {{193, 119}, {60, 124}, {199, 125}, {95, 124},  {46, 121},  {40, 121},  {88, 114},
                          {152, 128}, {128, 135}, {190, 124}, {85, 125}, {53, 115}, {204, 129}, {160, 128}};
    for (int i = 0; i < 14; ++i)
        table.push_back({"bowlItems[" + std::to_string(i) + "]", "saladBowl", i, items[i],
                         "ScaledMaking/Mixing/item" + std::to_string(i + 1) + ".png", true, 255, 1});

    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        mz::Sprite* s = sprite(p.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getParent()->getName(), p.parent);
        EXPECT_EQ(s->getLocalZOrder(), p.z);
        EXPECT_EQ(s->getPosition(), p.at);
        ASSERT_TRUE(s->getTexture());
        EXPECT_TRUE(s->getTexture()->sourcePath().ends_with(p.picture)) << s->getTexture()->sourcePath();
        // A picture the assets lack would show the placeholder.
        EXPECT_TRUE(mz::files().isFileExist(p.picture));
        EXPECT_EQ(s->isVisible(), p.visible);
        EXPECT_EQ(s->getOpacity(), p.opacity);
        EXPECT_FLOAT_EQ(s->getScaleX(), p.scale);
        EXPECT_FLOAT_EQ(s->getScaleY(), p.scale);
        EXPECT_FLOAT_EQ(s->getRotation(), 0);
    }
    EXPECT_EQ(sprite("mayoStream")->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(sprite("background")->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(node("eyeSprite")->getPosition(), Vec2(483, 322));
    EXPECT_EQ(kitchen()->getNextItem()->getPosition(), Vec2(560, 490));
    EXPECT_EQ(kitchen()->getBackItem()->getPosition(), Vec2(80, 490));
    EXPECT_EQ(kitchen()->getNavMenu()->getLocalZOrder(), 5);
    // The kitchen has no hint hand and no smoke.
    EXPECT_EQ(kitchen()->findDescendant("hintHand"), nullptr);
    EXPECT_EQ(kitchen()->findDescendant("ovenSmoke"), nullptr);
}

// --- the whole kitchen ------------------------------------------------------------

TEST_F(SaladTest, WholeKitchenPlaysEveryStepWithItsSoundsOnTime) {
    expectHeard({{0, kStage6Start}}, 0, "entrance");
    runFor(static_cast<float>(kStartSettle));
    // The pieces each cut fades in: fruits 2 and 5 leave none.
    const std::vector<std::vector<int>> piecesOf = {{0, 1, 2, 3}, {4, 5, 6}, {}, {7}, {8}, {}};
    std::vector<bool> pieceIn(9, false);
    for (const Step& step : kitchenSteps()) {
        const double t0 = now();
        tapOn(step.tap);
        runFor(static_cast<float>(step.settle));
        expectHeard(step.heard, t0, step.name);

        if (step.name.starts_with("F3.") && step.name != "F3.5") {
            const int i = step.name.back() - '0';
            SCOPED_TRACE(step.name);
            for (int k : piecesOf[i]) pieceIn[k] = true;
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(opacityOf("fruitPieces[" + std::to_string(k) + "]"), pieceIn[k] ? 255 : 0) << k;
            EXPECT_EQ(opacityOf("fruits[" + std::to_string(i) + "]"), 0);
            EXPECT_EQ(node("fruits[" + std::to_string(i) + "]")->getPosition(), Vec2(445, 125));
            // Back at its rest, which is not where it was made.
            EXPECT_EQ(node("knife")->getPosition(), Vec2(798, 134));
            EXPECT_EQ(opacityOf("fruits[" + std::to_string(i + 1) + "]"), 255);
        } else if (step.name == "F3.5") {
            // Stage 6 cleared away, stage 7 opened.
            for (const char* gone : {"knife", "knifeStand", "fruitPieces[0]", "fruitPieces[8]", "fruits[5]"})
                EXPECT_EQ(opacityOf(gone), 0) << gone;
            EXPECT_EQ(node("background")->getColor(), (mz::Color3B{255, 255, 255}));
            for (const char* shown : {"saladBowl", "saladBowlFront", "spoonStand", "spoon"})
                EXPECT_TRUE(node(shown)->isVisible()) << shown;
            EXPECT_EQ(node("mayoBottle")->getPosition(), Vec2(219, 183));
        } else if (step.name == "M1") {
            EXPECT_FALSE(node("mayoStream")->isVisible());
            EXPECT_FLOAT_EQ(node("mayoStream")->getScaleX(), 1);
            EXPECT_FLOAT_EQ(node("bowlMayo")->getScaleX(), 0.8f);
            EXPECT_EQ(opacityOf("bowlMayo"), 255);
            EXPECT_EQ(node("mayoBottle")->getPosition(), Vec2(219, 183));
            EXPECT_FLOAT_EQ(node("mayoBottle")->getRotation(), 0);
        } else if (step.name == "M2") {
            EXPECT_EQ(node("spoon")->getPosition(), kSpoonOverBowl);
        }
    }

    // The stirring: 252 moves over the bowl from full opacity, the last one
    // finishes; the spoon clinks on every twentieth.
    const double t0 = now();
    touch(TouchPhase::Began, 1, kGrab);
    for (int k = 1; k <= 251; ++k) touch(TouchPhase::Moved, 1, {kOverBowl.x + static_cast<float>(k % 7), kOverBowl.y});
    EXPECT_EQ(opacityOf("bowlMayo"), 4);
    EXPECT_EQ(timesHeard(kStage7End, t0), 0) << "not finished at opacity 4 before the move that finds it";
    touch(TouchPhase::Moved, 1, kOverBowl);
    touch(TouchPhase::Ended, 1, kOverBowl);
    EXPECT_EQ(opacityOf("bowlMayo"), 0);
    std::vector<Heard> expected = {{0, kSelection}};
    for (int k = 20; k <= 240; k += 20) expected.push_back({k * kFrame, kClink});
    expected.push_back({252 * kFrame, kCompletion});
    expected.push_back({252 * kFrame, kStage7End});
    expectHeard(expected, t0, "stirring");

    runFor(0.6f);
    EXPECT_EQ(node("spoon")->getPosition(), kSpoonRest);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        const Vec2 p = kitchen()->getNextItem()->getPosition();
        EXPECT_FLOAT_EQ(p.y, 490);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_GT(hi - lo, 5.0f) << "the next button shakes sideways";
    EXPECT_GE(lo, 560.0f - 0.5f);
    // Nothing more is enabled: taps and drags everywhere do nothing.
    const double t1 = now();
    for (const char* n : {"spoon", "mayoBottle", "knife", "fruits[0]", "fruits[5]", "saladBowl"}) tapOn(n);
    touch(TouchPhase::Began, 1, kSpoonRest);
    touch(TouchPhase::Moved, 1, kOverBowl);
    touch(TouchPhase::Ended, 1, kOverBowl);
    runFor(3);
    expectHeard({}, t1, "after the last step");
    EXPECT_EQ(node("spoon")->getPosition(), kSpoonRest);
    for (const auto& c : audio->calls()) EXPECT_FALSE(c.event.missing) << c.event.path;
}

// The fruit jumps to the board: it is either where it was made or on the
// board, never in between, and it is drawn over the pieces.
TEST_F(SaladTest, TouchedFruitJumpsToTheBoard) {
    play(stepIndex("F1.1"));
    mz::Node* fruit = node("fruits[1]");
    tapOn("fruits[1]");
    bool arrived = false;
    for (int f = 0; f < 10; ++f) {
        const Vec2 p = fruit->getPosition();
        ASSERT_TRUE(p == Vec2(310, 90) || p == Vec2(445, 125)) << p.x << ", " << p.y << " at frame " << f;
        if (p == Vec2(445, 125)) {
            arrived = true;
            EXPECT_EQ(fruit->getLocalZOrder(), 13);
        }
        frames(1);
    }
    EXPECT_TRUE(arrived);
}

// The first fruit pulses as every step target does, squashing unevenly; the
// later ones bounce, growing evenly to 1.1.
TEST_F(SaladTest, FirstFruitPulsesTheLaterOnesBounce) {
    struct Case {
        const char* fruit;
        size_t played;
        bool uneven;
    };
    for (const Case& c : {Case{"fruits[0]", 0, true}, Case{"fruits[1]", 3, false}, Case{"fruits[4]", 12, false}}) {
        SCOPED_TRACE(c.fruit);
        enterKitchen();
        play(c.played);
        mz::Node* fruit = node(c.fruit);
        float unevenMost = 0, largest = 0;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            unevenMost = std::max(unevenMost, std::abs(fruit->getScaleX() - fruit->getScaleY()));
            largest = std::max(largest, fruit->getScaleX());
        }
        if (c.uneven) {
            EXPECT_GT(unevenMost, 0.1f);
        } else {
            EXPECT_FLOAT_EQ(unevenMost, 0);
            EXPECT_NEAR(largest, 1.1f, 0.02f);
        }
    }
}

TEST_F(SaladTest, SparkleFollowsEveryTouch) {
    auto* sparkle = dynamic_cast<mz::ParticleSystem*>(node("touchSparkle"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_FALSE(sparkle->isActive());
    for (Vec2 p : {Vec2{20, 600}, Vec2{317, 167}, Vec2{900, 30}}) {
        tap(p);
        EXPECT_EQ(sparkle->getPosition(), p);
        EXPECT_TRUE(sparkle->isActive());
    }
}

// A prompt player's first cut ends while the teacher still speaks the stage's
// instruction: the end of the cut stops the knife loop alone.
TEST_F(SaladTest, TheFirstCutsEndLeavesTheInstructionSpeaking) {
    play(stepIndex("F3.0"));
    tapOn("knife");
    const unsigned line = lastEffectId(kStage6Start);
    ASSERT_NE(line, 0u);
    runFor(2.3f + 2 * static_cast<float>(kFrame));
    const unsigned loop = lastEffectId(kKnifeLoop);
    ASSERT_NE(loop, 0u);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_TRUE(audio->isEffectPlaying(line)) << "the instruction was cut " << now() << " s in";
}

// --- touches that do nothing --------------------------------------------------------

struct StrayTouch {
    const char* label;
    const char* after;  // the step whose target was just tapped; null: none
    size_t played;      // steps played in full before
    double wait;        // seconds after the entrance, the steps played, or that tap
    const char* target;
};

void PrintTo(const StrayTouch& c, std::ostream* os) { *os << c.label; }

class SaladStrayTouchTest : public SaladTest, public ::testing::WithParamInterface<StrayTouch> {};

// A stray touch changes nothing: the same play without it sounds and looks
// the same, to the frame (the sparkle aside).
TEST_P(SaladStrayTouchTest, ChangesNothing) {
    const StrayTouch& c = GetParam();
    expectStrayTouchChangesNothing([&](bool withStray) {
        enterKitchen();
        if (c.after) {
            play(stepIndex(c.after));
            tapOn(kitchenSteps()[stepIndex(c.after)].tap);
        } else if (c.played > 0) {
            play(c.played);
        }
        runFor(static_cast<float>(c.wait));
        if (withStray) tapOn(c.target);
        else frames(1);
        runFor(3);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Touches, SaladStrayTouchTest,
    ::testing::Values(
        StrayTouch{"FirstFruitBeforeTheStart", nullptr, 0, 0.2, "fruits[0]"},
        StrayTouch{"AnotherFruitFirst", nullptr, 0, 0.6, "fruits[3]"},
        StrayTouch{"NextFruitBeforeTheFirstIsCut", "F1.0", 0, 0.5, "fruits[1]"},
        StrayTouch{"LastFruitWhileTheThirdIsCurrent", nullptr, stepIndex("F1.2"), 0, "fruits[5]"},
        StrayTouch{"KnifeBeforeTheFruitIsOnTheBoard", "F1.0", 0, 0.2, "knife"},
        StrayTouch{"KnifeAgainWhileItMoves", "F2.0", 0, 0.2, "knife"},
        StrayTouch{"KnifeDuringTheCut", "F3.0", 0, 1.5, "knife"},
        StrayTouch{"NextFruitDuringTheCut", "F3.0", 0, 2.7, "fruits[1]"},
        StrayTouch{"KnifeDuringTheLastCut", "F3.5", 0, 2.0, "knife"},
        StrayTouch{"BottleWhileItArrives", "F3.5", 0, 5.6, "mayoBottle"},
        StrayTouch{"SpoonBeforeThePour", nullptr, stepIndex("M1"), 0, "spoon"},
        StrayTouch{"SpoonWhileItPours", "M1", 0, 2.0, "spoon"},
        StrayTouch{"BottleAgainWhileItPours", "M1", 0, 2.0, "mayoBottle"},
        StrayTouch{"SpoonAgainWhileItMoves", "M2", 0, 0.2, "spoon"},
        StrayTouch{"Bowl", nullptr, stepIndex("M2"), 0, "saladBowl"}),
    [](const auto& param) { return std::string(param.param.label); });

// --- stirring ----------------------------------------------------------------------

// One touch event: phase, finger, point, how many times in that frame.
struct TouchOp {
    TouchPhase phase;
    int id;
    Vec2 at;
    int times = 1;
};

struct Stir {
    const char* label;
    std::vector<TouchOp> ops;
    Vec2 spoonAt;       // where the spoon is a second after the last op
    int mayoOpacity;
    int clinks;
    int grabSounds;     // selection sounds from the first op on
};

void PrintTo(const Stir& c, std::ostream* os) { *os << c.label; }

class SaladStirTest : public SaladTest, public ::testing::WithParamInterface<Stir> {};

TEST_P(SaladStirTest, SpoonAndMayonnaise) {
    const Stir& c = GetParam();
    playToStirring();
    const double t0 = now();
    for (const TouchOp& op : c.ops) touch(op.phase, op.id, op.at, op.times);
    runFor(1.0f);
    EXPECT_EQ(node("spoon")->getPosition(), c.spoonAt);
    EXPECT_EQ(opacityOf("bowlMayo"), c.mayoOpacity);
    EXPECT_EQ(timesHeard(kClink, t0), c.clinks);
    EXPECT_EQ(timesHeard(kSelection, t0), c.grabSounds);
    EXPECT_EQ(timesHeard(kStage7End, t0), 0);
}

constexpr TouchPhase kDown = TouchPhase::Began;
constexpr TouchPhase kMove = TouchPhase::Moved;
constexpr TouchPhase kUp = TouchPhase::Ended;

INSTANTIATE_TEST_SUITE_P(
    Drags, SaladStirTest,
    ::testing::Values(
        Stir{"FollowsTheFingerOverTheBowl", {{kDown, 1, kGrab}, {kMove, 1, {500, 200}}, {kMove, 1, kOverBowl}},
             kOverBowl, 253, 0, 1},
        // The band's ends are outside it; back inside, the spoon jumps to the finger.
        Stir{"LeavingTheBandFreezesComingBackJumps",
             {{kDown, 1, kGrab}, {kMove, 1, {500, 200}}, {kMove, 1, {480, 300}}, {kMove, 1, {480, 159}},
              {kMove, 1, {480, 270}}, {kMove, 1, {700, 600}}, {kMove, 1, {400, 180}}},
             {400, 180}, 253, 0, 1},
        Stir{"FrozenBandEndsCountNothing", {{kDown, 1, kGrab}, {kMove, 1, {480, 270}, 30}, {kMove, 1, {480, 159}, 30}},
             kSpoonOverBowl, 255, 0, 1},
        Stir{"DragFromOffTheSpoonNeverMovesIt", {{kDown, 1, {300, 200}}, {kMove, 1, kOverBowl, 40}, {kUp, 1, kOverBowl}},
             kSpoonOverBowl, 255, 0, 0},
        Stir{"LiftingLeavesTheSpoonWhereItWas", {{kDown, 1, kGrab}, {kMove, 1, kOverBowl}, {kUp, 1, kOverBowl}},
             kOverBowl, 254, 0, 1},
        // Beside the bowl the moves count but stir nothing: the twentieth
        // counted move is the first over the bowl, and it clinks.
        Stir{"MovesBesideTheBowlCountButDoNotStir",
             {{kDown, 1, kGrab}, {kMove, 1, kBesideBowl, 19}, {kMove, 1, kOverBowl}}, kOverBowl, 254, 1, 1},
        Stir{"MovesBesideTheBowlNeverClink", {{kDown, 1, kGrab}, {kMove, 1, kBesideBowl, 40}}, kBesideBowl, 255, 0, 1},
        // Grabbed again: the sound again, the count and the opacity go on.
        Stir{"RegrabKeepsTheProgress",
             {{kDown, 1, kGrab}, {kMove, 1, kOverBowl, 15}, {kUp, 1, kOverBowl}, {kDown, 2, kOverBowl},
              {kMove, 2, {420, 190}, 5}},
             {420, 190}, 235, 1, 2},
        // A second finger neither grabs the held spoon nor moves it, and the
        // first one goes on stirring.
        Stir{"SecondFingerDoesNotMoveTheSpoon",
             {{kDown, 1, kGrab}, {kMove, 1, kOverBowl, 10}, {kDown, 2, kOverBowl}, {kMove, 2, {300, 180}, 10},
              {kDown, 3, {100, 500}}, {kMove, 3, {420, 190}, 10}, {kMove, 1, {460, 210}, 10}},
             {460, 210}, 235, 1, 1},
        // A touch that began off the spoon stays unclaimed after the lift of
        // the stirring finger.
        Stir{"OtherTouchAfterTheLiftDoesNotStir",
             {{kDown, 1, kGrab}, {kMove, 1, kOverBowl, 5}, {kUp, 1, kOverBowl}, {kDown, 2, {100, 500}},
              {kMove, 2, {420, 190}, 30}},
             kOverBowl, 250, 0, 1}),
    [](const auto& param) { return std::string(param.param.label); });

// The engine hands every move on, however many arrive in one frame.
TEST_F(SaladTest, EveryMoveOfAFrameStirs) {
    playToStirring();
    const double t0 = now();
    touch(TouchPhase::Began, 1, kGrab);
    touch(TouchPhase::Moved, 1, kOverBowl, 252);
    EXPECT_EQ(opacityOf("bowlMayo"), 0);
    EXPECT_EQ(timesHeard(kClink, t0), 12);
    EXPECT_EQ(timesHeard(kStage7End, t0), 1);
    // Finished: later moves of the same touch do nothing.
    touch(TouchPhase::Moved, 1, {400, 190}, 30);
    runFor(1);
    EXPECT_EQ(node("spoon")->getPosition(), kSpoonRest);
    EXPECT_EQ(timesHeard(kStage7End, t0), 1);
    EXPECT_EQ(timesHeard(kCompletion, t0), 1);
}

// The grab ends the spoon's pulse and puts it back to its full size.
TEST_F(SaladTest, GrabStopsThePulseAtFullSize) {
    playToStirring();
    runFor(0.37f);
    ASSERT_GT(std::abs(node("spoon")->getScaleX() - 1), 0.01f) << "caught in the middle of its pulse";
    touch(TouchPhase::Began, 1, kGrab);
    for (int f = 0; f < 40; ++f) {
        EXPECT_FLOAT_EQ(node("spoon")->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(node("spoon")->getScaleY(), 1.0f);
        frames(1);
    }
    EXPECT_EQ(node("spoon")->getPosition(), kSpoonOverBowl);
}

// --- leaving ---------------------------------------------------------------------------

struct Leaving {
    const char* label;
    size_t played;   // steps played in full
    const char* tap; // then this step's target is tapped; null: none
    double wait;     // seconds after that
    bool next;       // the next button, else the back button
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class SaladLeavingTest : public SaladTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(SaladLeavingTest, StopsEverySoundAndStartsOneTransition) {
    const Leaving& c = GetParam();
    runFor(6.5f);  // the loading screen is gone and the buttons are enabled
    play(c.played);
    if (c.tap) tapOn(kitchenSteps()[stepIndex(c.tap)].tap);
    runFor(static_cast<float>(c.wait));

    GamePlaySceneSaladMaking* before = kitchen();
    mz::MenuItemImage* button = c.next ? before->getNextItem() : before->getBackItem();
    const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    const double t0 = now();
    std::vector<unsigned> loops;
    for (const auto& call : audio->calls())
        if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.loop) loops.push_back(call.event.id);

    tap(at);
    tap(at);  // a second press while the fade runs
    EXPECT_TRUE(director().isInTransition());
    for (unsigned id : loops) EXPECT_FALSE(audio->isEffectPlaying(id)) << "loop " << id;
    const auto heard = heardSince(t0);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].what, kStopAll);
    EXPECT_EQ(heard[1].what, kSelection);

    runFor(1.0f);
    ASSERT_NE(director().getRunningScene(), nullptr);
    if (c.next) {
        EXPECT_EQ(director().getRunningScene()->getName(), "GamePlaySceneNutsMaking");
        EXPECT_EQ(scenesMade, 0);
    } else {
        EXPECT_EQ(director().getRunningScene()->getName(), "GamePlayScenePizzaMaking");
        EXPECT_EQ(scenesMade, 1);
    }
    // Whatever a sequence started while the kitchen faded out has stopped with it.
    for (const auto& call : audio->calls())
        if (call.event.kind == mz::AudioEvent::Kind::Effect && call.event.loop) {
            EXPECT_FALSE(audio->isEffectPlaying(call.event.id)) << call.event.path;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, SaladLeavingTest,
    ::testing::Values(Leaving{"NextBeforeAnyStep", 0, nullptr, 0, true},
                      Leaving{"BackWhileCutting", stepIndex("F3.0"), "F3.0", 1.0, false},
                      // Pressed before the knife sound starts: it must not outlive the kitchen.
                      Leaving{"NextJustBeforeTheKnifeSound", stepIndex("F3.2"), "F3.2", 0.0, true},
                      Leaving{"BackDuringTheStageChange", stepIndex("F3.5"), "F3.5", 4.0, false},
                      Leaving{"NextWhileItPours", stepIndex("M1"), "M1", 1.5, true},
                      Leaving{"BackJustBeforeThePour", stepIndex("M1"), "M1", 0.8, false},
                      Leaving{"NextWhileTheSpoonMoves", stepIndex("M2"), "M2", 0.2, true},
                      Leaving{"BackAtTheStirring", kitchenSteps().size(), nullptr, 0.5, false}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
