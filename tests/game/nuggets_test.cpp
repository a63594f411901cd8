// The nuggets kitchen played in-process on the real assets: every step in
// turn with what is heard and when, the drops that must not happen, second
// fingers, touches while the machine minces and the nuggets fry, the mended
// machine output and switch click, and leaving during each loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "engine/core/log.h"
#include "engine/nodes/particle_system.h"
#include "frame/SceneFrame.h"
#include "kitchen_fixture.h"
#include "scenes/GamePlaySceneNutsMaking.h"

namespace {

using namespace kitchen_test;
using mz::TouchPhase;
using mz::Vec2;

// These paths are compared with what the audio log holds, so each has to match the path the
// kitchen plays letter for letter.
constexpr const char* kStage8Start = "sounds/8th-meat-machine/speaking/start.mp3";
// The same click is expected for switching the machine on (K1) and off (K3), so a test that looks
// for it must say from which moment it listens.
constexpr const char* kOnButton = "sounds/8th-meat-machine/on-button.mp3";
constexpr const char* kMachineLoop = "sounds/8th-meat-machine/meat-machine-sound.mp3";
constexpr const char* kPieceIn = "sounds/8th-meat-machine/piece-in-machine.mp3";
constexpr const char* kStage9Start = "sounds/9th-scene-salt/speaking/start.mp3";
constexpr const char* kPouringLoop = "sounds/9th-scene-salt/salt-pouring.mp3";
constexpr const char* kChili = "sounds/9th-scene-salt/speaking/red-chili.mp3";
constexpr const char* kPepper = "sounds/9th-scene-salt/speaking/balck-paper.mp3";
constexpr const char* kSalt = "sounds/9th-scene-salt/speaking/salt.mp3";
constexpr const char* kStage10Start = "sounds/10th-nuggets-fry/speaking/start.mp3";
// This differs from kLands below by one character in the path: this one is the loop while the oil
// pours, the other the single sound of a nugget dropping.
constexpr const char* kOilLoop = "sounds/10th-nuggets-fry/put-in-oil-pan1.mp3";
constexpr const char* kSelectNugget = "sounds/10th-nuggets-fry/select-nuggets.mp3";
constexpr const char* kLands = "sounds/10th-nuggets-fry/put-in-oil-pan.mp3";
// Heard at both taps on the stove, F3 and F4, like the machine's click.
constexpr const char* kKnob = "sounds/10th-nuggets-fry/on-off-button-fry.mp3";
constexpr const char* kFryLoop = "sounds/10th-nuggets-fry/fry.mp3";

// Named arrays rather than plain literals, because the names are template arguments of stubScene
// and a string literal cannot be one.
constexpr char kSalad[] = "GamePlaySceneSaladMaking";
constexpr char kRoll[] = "GamePlaySceneRollMaking";

// Serves the meat and the shakers alike. Meat drops once x is past 500, a shaker needs y past 100
// as well, and 700, 300 meets both.
constexpr Vec2 kIntoMachine{700, 300};
// Raw nuggets drop once x is past 315, so 480 is well inside.
constexpr Vec2 kIntoPot{480, 200};
// The fry plate's own position, so the nugget's box is sure to meet the plate's.
constexpr Vec2 kOnPlate{185, 98};

// One step of the kitchen: a tap on the node, or a drag of it to `to`; what
// is heard from the touch on; the wait until the next step is enabled.
struct Step {
    // The key that stepIndex looks up and the label in failures. Keep the names unique, since the
    // first match wins.
    const char* name;
    const char* node;
    // Chooses between the two gestures in perform; for a tap the target `to` is left empty and not
    // read.
    bool drag;
    Vec2 to;
    // Times are seconds from the touch, in the order heard. For a drag the second entry must stay
    // the drop sound, because the drop tests read heard[1] as such.
    std::vector<Heard> heard;
    // Longer than the time of the last sound in the same row, so a step's whole list falls inside
    // its own wait. K2.3, for example, completes a frame after 3.5 s and waits 3.9 s.
    double settle;
};

// Builds the log entry for stopping one loop by its path. The shakers expect kStopAll instead, as
// their pouring ends by stopping everything.
std::string stop(const char* loop) { return std::string("stop ") + loop; }

// Seconds from the entrance until the switch is enabled, with a frame to spare.
constexpr double kStartSettle = 0.6;

// The script of the whole kitchen, in the order the steps must be played, since each one enables
// the next. The list is static, so references to a step and pointers into its strings stay good
// for the whole test run.
const std::vector<Step>& kitchenSteps() {
    // A drag drops on its move, one frame after the touch.
    static const std::vector<Step> steps = {
        {"K1", "meatMachine", false, {}, {{0, kOnButton}, {0.1, kMachineLoop, true}, {0.3, kCompletion}}, 0.6},
        {"K2.1", "meatPieces[1]", true, kIntoMachine, {{0, kSelection}, {kF, kPieceIn}}, 3.7},
        {"K2.2", "meatPieces[2]", true, kIntoMachine, {{0, kSelection}, {kF, kPieceIn}}, 3.7},
        {"K2.3", "meatPieces[3]", true, kIntoMachine, {{0, kSelection}, {kF, kPieceIn}, {3.5 + kF, kCompletion}}, 3.9},
        {"K3", "meatMachine", false, {}, {{0, kOnButton}, {0, stop(kMachineLoop)}, {0.2, kCompletion}, {2.5, kStage9Start}}, 4.3},
        {"S1", "bowlFront", false, {}, {{0, kSelection}, {0.4, kCompletion}}, 0.7},
        {"S2.0", "spiceShakers[0]", true, kIntoMachine,
         {{0, kSelection}, {kF, kChili}, {0.7 + kF, kPouringLoop, true}, {3.9 + kF, kStopAll}, {4.9 + kF, kCompletion}}, 5.3},
        {"S2.1", "spiceShakers[1]", true, kIntoMachine,
         {{0, kSelection}, {kF, kPepper}, {0.7 + kF, kPouringLoop, true}, {3.9 + kF, kStopAll}, {4.9 + kF, kCompletion}}, 5.3},
        {"S2.2", "spiceShakers[2]", true, kIntoMachine,
         {{0, kSelection}, {kF, kSalt}, {0.7 + kF, kPouringLoop, true}, {3.9 + kF, kStopAll}, {4.9 + kF, kCompletion},
          {5.1 + kF, kCompletion}, {6.6 + kF, kStage10Start}, {6.8 + kF, kCompletion}}, 7.0},
        {"F1", "oilBottle", false, {}, {{0, kSelection}, {0.9, kOilLoop, true}, {4.2, stop(kOilLoop)}, {5.8, kCompletion}}, 6.0},
        {"F2.0", "rawNuggets[0]", true, kIntoPot, {{0, kSelectNugget}, {kF, kLands}, {0.3 + kF, kCompletion}}, 0.5},
        {"F2.1", "rawNuggets[1]", true, kIntoPot, {{0, kSelectNugget}, {kF, kLands}, {0.3 + kF, kCompletion}}, 0.5},
        {"F2.2", "rawNuggets[2]", true, kIntoPot, {{0, kSelectNugget}, {kF, kLands}, {0.3 + kF, kCompletion}}, 0.5},
        // The fourth nugget has no completion effect.
        {"F2.3", "rawNuggets[3]", true, kIntoPot, {{0, kSelectNugget}, {kF, kLands}}, 0.7},
        {"F3", "stove", false, {}, {{0, kKnob}, {0.1, kFryLoop, true}, {4.7, stop(kFryLoop)}, {4.7, kCompletion}}, 4.9},
        {"F4", "stove", false, {}, {{0, kKnob}, {0, kSelection}, {0.3, kCompletion}}, 0.5},
        {"F5.0", "friedNuggets[0]", true, kOnPlate, {{0, kSelectNugget}, {kF, kLands}, {0.1 + kF, kCompletion}}, 0.3},
        {"F5.1", "friedNuggets[1]", true, kOnPlate, {{0, kSelectNugget}, {kF, kLands}, {0.1 + kF, kCompletion}}, 0.3},
        {"F5.2", "friedNuggets[2]", true, kOnPlate, {{0, kSelectNugget}, {kF, kLands}, {0.1 + kF, kCompletion}}, 0.3},
        {"F5.3", "friedNuggets[3]", true, kOnPlate, {{0, kSelectNugget}, {kF, kLands}, {0.1 + kF, kCompletion}}, 0.5},
    };
    return steps;
}

// Turns a step's name into its place in the script. An unknown name fails the test but does not
// end it: the search falls through to 0, and the caller carries on as if K1 had been asked for.
size_t stepIndex(const std::string& name) {
    const auto& steps = kitchenSteps();
    for (size_t i = 0; i < steps.size(); ++i)
        if (name == steps[i].name) return i;
    ADD_FAILURE() << "no step " << name;
    return 0;
}

// Base of all the kitchen's tests. A test starts with the kitchen just entered, plays the script
// up to the step it cares about, and then performs that step or something else by hand.
class NuggetsTest : public KitchenFixture {
protected:
    // The neighbouring scenes are replaced by stubs before the kitchen is entered, so the back and
    // next buttons lead to the stubs and not to the real salad and roll kitchens.
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kSalad, &stubScene<kSalad>}, {kRoll, &stubScene<kRoll>}});
        enterKitchen();
    }
    // May be called again within a test to begin afresh; nodes fetched before that belong to the
    // earlier scene and must be looked up anew.
    void enterKitchen() { enter(&GamePlaySceneNutsMaking::createScene, "GamePlaySceneNutsMaking"); }
    // Looks the scene up on each call instead of keeping a pointer, which a new entrance would
    // leave stale. The cast gives null if the node is of another type.
    GamePlaySceneNutsMaking* kitchen() { return dynamic_cast<GamePlaySceneNutsMaking*>(kitchenNode()); }

    // Makes the gesture and returns without waiting out the settle time, so a caller can look at,
    // or disturb, the middle of a step.
    void perform(const Step& s) {
        if (s.drag) dragOn(s.node, s.to);
        else tapOn(s.node);
    }
    // From the entrance: waits for the switch, then plays the steps before `upTo`.
    void play(size_t upTo) {
        // The switch ignores touches until then, and a lost first tap would leave every later step
        // closed.
        runFor(static_cast<float>(kStartSettle));
        for (size_t i = 0; i < upTo; ++i) {
            perform(kitchenSteps()[i]);
            // Without this wait the next gesture would come while its item is still disabled and
            // would be ignored.
            runFor(static_cast<float>(kitchenSteps()[i].settle));
        }
    }
    // Stops just before the named step, which is then enabled but not performed. It has to start
    // from a fresh entrance, because play begins with K1 each time.
    void playUpTo(const char* step) { play(stepIndex(step)); }
};

// --- creation --------------------------------------------------------------------

struct Placed {
    const char* name;
    const char* parent;
    int z;
    Vec2 at;
    const char* picture;
    // Visibility, opacity and scale are listed apart because objects wait unseen in different
    // ways: the stove is invisible, the minced meat has opacity 0, and the machine's output has
    // scale 0.
    bool visible;
    int opacity;
    float scale;
};

TEST_F(NuggetsTest, EveryObjectStartsWhereItsStageWaits) {
    frames(1);  // the creation fades of 0 s have run
    const char* L = "GamePlaySceneNutsMaking";
    const Placed table[] = {
        {"background", L, 0, {0, 0}, "NutsMaking/bg.png", true, 255, 1},
        {"meatBowl", L, 2, {601, 116}, "NutsMaking/Choping/bowl.png", true, 255, 1},
        {"mincedMeat[0]", "meatBowl", 1, {72, 70}, "NutsMaking/Choping/bMeat1.png", true, 0, 1},
        {"mincedMeat[1]", "meatBowl", 1, {120, 65}, "NutsMaking/Choping/bMeat1.png", true, 0, 1},
        {"mincedMeat[2]", "meatBowl", 1, {94, 83}, "NutsMaking/Choping/bMeat2.png", true, 0, 1},
        {"bowlFront", L, 4, {601, 116}, "NutsMaking/Choping/out.png", true, 255, 1},
        {"meatMachine", L, 1, {729, 199}, "NutsMaking/Choping/mechine.png", true, 255, 1},
        {"machineOutput", L, 3, {702, 255}, "NutsMaking/Choping/q-1.png", true, 255, 0},
        {"machineSwitch", "meatMachine", 1, {94, 56}, "NutsMaking/Choping/off.png", true, 255, 1},
        {"meatPieces[0]", L, 0, {181, 125}, "NutsMaking/Choping/meat0.png", true, 255, 1},
        {"meatPieces[1]", L, 1, {215, 105}, "NutsMaking/Choping/meat1.png", true, 255, 1},
        {"meatPieces[2]", L, 2, {290, 87}, "NutsMaking/Choping/meat2.png", true, 255, 1},
        {"meatPieces[3]", L, 3, {258, 124}, "NutsMaking/Choping/meat3.png", true, 255, 1},
        {"seasoningPlate", L, 5, {1300, 106}, "NutsMaking/Mixing/plate.png", true, 255, 1},
        {"pourPoint", L, 13, {694, 275}, "NutsMaking/Mixing/bottle.png", true, 0, 1},
        {"plateMeat", "seasoningPlate", 1, {102, 61}, "NutsMaking/Mixing/q2.png", true, 0, 1},
        {"spiceShakers[0]", L, 0, {-300, 143}, "NutsMaking/Mixing/b-1.png", true, 255, 1},
        {"spiceShakers[1]", L, 1, {-300, 128}, "NutsMaking/Mixing/b-2.png", true, 255, 1},
        {"spiceShakers[2]", L, 2, {-300, 125}, "NutsMaking/Mixing/b-3.png", true, 255, 1},
        {"stove", L, 10, {479, 88}, "NutsMaking/Baking/heater.png", false, 255, 1},
        {"fryPlate", L, 10, {185, 98}, "NutsMaking/Baking/plate.png", false, 255, 1},
        {"stoveFlame", "stove", 1, {178, 113}, "NutsMaking/Baking/hf1.png", false, 255, 1},
        {"pot", L, 11, {473, 164}, "NutsMaking/Baking/pot.png", false, 255, 1},
        {"potRim", L, 19, {473, 164}, "NutsMaking/Baking/potUper.png", false, 255, 1},
        {"oilBottle", L, 12, {1500, 175}, "NutsMaking/Baking/oil-bottlw.png", true, 255, 1},
        {"potOil", L, 12, {474, 192}, "NutsMaking/Baking/p_o1.png", true, 255, 0},
        {"oilStream", L, 13, {492, 321}, "NutsMaking/Baking/oil.png", true, 255, 0},
        {"rawNuggets[0]", L, 12, {129, 114}, "NutsMaking/Baking/item1.png", false, 255, 1},
        {"rawNuggets[3]", L, 15, {178, 99}, "NutsMaking/Baking/item1.png", false, 255, 1},
        {"friedNuggets[0]", L, 12, {519, 187}, "NutsMaking/Baking/item2.png", true, 0, 1},
        {"friedNuggets[3]", L, 15, {432, 193}, "NutsMaking/Baking/item2.png", true, 0, 1},
        {"hintHand", L, 25, {746, 240}, "pointing-hand.png", false, 255, 1},
    };
    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        mz::Node* n = node(p.name);
        // Ends the test on a missing node, as the lines below would read through a null pointer.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getParent()->getName(), p.parent);
        EXPECT_EQ(n->getLocalZOrder(), p.z);
        EXPECT_NEAR(n->getPositionX(), p.at.x, 0.01);
        // The hand shakes up and down from creation on.
        EXPECT_NEAR(n->getPositionY(), p.at.y, std::string(p.name) == "hintHand" ? 10.01 : 0.01);
        // Compares the end of the path only, so the folder the assets are loaded from does not
        // matter.
        EXPECT_TRUE(texture(p.name).ends_with(p.picture)) << texture(p.name);
        EXPECT_EQ(n->isVisible(), p.visible);
        EXPECT_EQ(n->getOpacity(), p.opacity);
        EXPECT_FLOAT_EQ(n->getScaleX(), p.scale);
    }
    // These two pictures hang from a corner and not from their centre, so their positions in the
    // table are those of the corner.
    EXPECT_EQ(sprite("machineOutput")->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(sprite("oilStream")->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(kitchen()->getNextItem()->getPosition(), Vec2(860, 490));
    EXPECT_EQ(kitchen()->getBackItem()->getPosition(), Vec2(80, 490));
    EXPECT_EQ(kitchen()->getNavMenu()->getLocalZOrder(), 5);

    // The spice rain: the rain system's own emission rate, drawn under its transparent parent.
    auto* rain = dynamic_cast<mz::ParticleSystem*>(node("spicePour"));
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->getParent()->getName(), "pourPoint");
    EXPECT_EQ(rain->getLocalZOrder(), 1);
    EXPECT_EQ(rain->getPosition(), Vec2(25, 5));
    EXPECT_EQ(rain->getTotalParticles(), 1000);
    // The expected rate is read from a fresh rain system of the same size, so the check holds the
    // engine's own figure and not a number copied here.
    EXPECT_FLOAT_EQ(rain->getEmissionRate(), mz::ParticleSystem::createRain(1000)->getEmissionRate());
    EXPECT_FLOAT_EQ(rain->getLife(), 0.6f);
    EXPECT_FLOAT_EQ(rain->getStartSize(), 15);
    EXPECT_EQ(rain->getPosVar(), Vec2(2, 0));
    EXPECT_FLOAT_EQ(rain->getAngle(), 270);
    EXPECT_FLOAT_EQ(rain->getAngleVar(), 20);
    // Colour components above 1, as they stand.
    EXPECT_EQ(rain->getStartColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    EXPECT_EQ(rain->getEndColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    // The rain exists from creation but must not run until a shaker pours; the same goes for the
    // smoke below and the frying.
    EXPECT_FALSE(rain->isActive());

    auto* smoke = dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getLocalZOrder(), 30);
    EXPECT_EQ(smoke->getPosition(), Vec2(470, 183));
    EXPECT_EQ(smoke->getTotalParticles(), 10);
    EXPECT_FLOAT_EQ(smoke->getEmissionRate(), 10);
    EXPECT_FLOAT_EQ(smoke->getLife(), 2);
    EXPECT_EQ(smoke->getStartColor(), (mz::Color4F{255, 255, 255, 0.5f}));
    EXPECT_FALSE(smoke->isActive());
}

TEST_F(NuggetsTest, LogLinesLetterForLetter) {
    // SetUp has already entered the kitchen once. The capture starts after that, so it holds the
    // lines of the second entrance alone.
    mz::LogCapture capture;
    enterKitchen();
    runFor(0.6f);
    std::vector<std::string> lines;
    // Other parts may log in between; lines with another beginning are left out, and the order of
    // the rest is kept.
    for (const auto& l : capture.lines())
        if (l.starts_with("log nutsMakeing")) lines.push_back(l);
    // Two for the frame, two for the machine, two for the seasoning, one for the frying.
    std::vector<std::string> want(7, "log nutsMakeing1");
    want.push_back("log nutsMakeing1 Crashed Start");
    // Four rounds of the numbers 1 to 6, which gives 24 lines. With the 7 and 1 before them and
    // the 5 after, the log must have exactly 37 lines in this order.
    for (int i = 0; i < 4; ++i)
        for (int k = 1; k <= 6; ++k) want.push_back("log nutsMakeing1 Crashed Start " + std::to_string(k));
    for (const char* l : {"log nutsMakeing1 Crashed end", "log nutsMakeing1", "log nutsMakeing1 End",
                          "log nutsMakeing did finsih", "log nutsMakeing did finsih"})
        want.push_back(l);
    EXPECT_EQ(lines, want);
}

// --- the whole kitchen ------------------------------------------------------------

TEST_F(NuggetsTest, WholeKitchenPlaysEveryStepWithItsSoundsOnTime) {
    // The entrance is time 0, so the stage's opening speech has to be heard at once.
    expectHeard({{0, kStage8Start}}, 0, "entrance");
    runFor(static_cast<float>(kStartSettle));
    EXPECT_TRUE(node("hintHand")->isVisible());
    EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 746);
    for (const Step& step : kitchenSteps()) {
        // Taken before the gesture, because the times in the script count from the touch.
        const double t0 = now();
        perform(step);
        runFor(static_cast<float>(step.settle));
        // Checked after the settle time, so late sounds are included. The next step takes a new
        // start time and does not see these again.
        expectHeard(step.heard, t0, step.name);

        // What the stage must look like once the step has settled. Steps without a branch here,
        // such as S2.1, are held to their sounds alone.
        const std::string name = step.name;
        if (name == "K1") {
            EXPECT_TRUE(texture("machineSwitch").ends_with("on.png"));
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 225) << "at the meat";
        } else if (name == "K2.1") {
            EXPECT_EQ(node("meatPieces[1]")->getOpacity(), 0);
            EXPECT_EQ(node("meatPieces[1]")->getLocalZOrder(), 0);
            // At 3.7 s the first portion is still fading in, so it is only bounded from below
            // here; full opacity is checked after K2.2.
            EXPECT_GT(node("mincedMeat[0]")->getOpacity(), 200) << "still filling the bowl";
            EXPECT_EQ(node("mincedMeat[1]")->getOpacity(), 0);
            // The output shrinks back to nothing between two pieces, ready to grow again for the
            // next one.
            EXPECT_FLOAT_EQ(node("machineOutput")->getScaleX(), 0);
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 225);
        } else if (name == "K2.2") {
            EXPECT_EQ(node("mincedMeat[0]")->getOpacity(), 255);
        } else if (name == "K2.3") {
            // Three pieces fill only two portions while the machine runs; the third portion is
            // checked after the switch-off in K3.
            EXPECT_EQ(node("mincedMeat[1]")->getOpacity(), 255);
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 746) << "back by the switch";
        } else if (name == "K3") {
            EXPECT_TRUE(texture("machineSwitch").ends_with("off.png"));
            EXPECT_EQ(node("mincedMeat[2]")->getOpacity(), 255);
            EXPECT_EQ(node("meatMachine")->getOpacity(), 0);
            EXPECT_EQ(node("meatPieces[0]")->getOpacity(), 0);
            // The switch is a child of the machine but is hidden by its own visibility, so the
            // machine's opacity of 0 above does not stand in for this check.
            EXPECT_FALSE(node("machineSwitch")->isVisible());
            EXPECT_TRUE(node("meatBowl")->isVisible());
            // The bowl and its front are separate nodes with the meat drawn between them. Both
            // must move from 601, 116 to the same new place, or the bowl would come apart.
            EXPECT_EQ(node("meatBowl")->getPosition(), Vec2(441, 131));
            EXPECT_EQ(node("bowlFront")->getPosition(), Vec2(441, 131));
            EXPECT_EQ(node("seasoningPlate")->getPosition(), Vec2(687, 106));
            EXPECT_EQ(node("spiceShakers[1]")->getPosition(), Vec2(131, 128));
            EXPECT_EQ(node("background")->getColor(), (mz::Color3B{255, 255, 255}));
            // A hint that is not wanted is parked to the left of the screen, not made invisible,
            // so a negative x means no hint.
            EXPECT_LT(node("hintHand")->getPositionX(), 0);
        } else if (name == "S1") {
            EXPECT_FALSE(node("meatBowl")->isVisible());
            EXPECT_FALSE(node("bowlFront")->isVisible());
            EXPECT_EQ(node("plateMeat")->getOpacity(), 255);
            EXPECT_LT(node("hintHand")->getPositionX(), 0) << "no hint before the pick-up";
        } else if (name == "S2.0") {
            EXPECT_EQ(node("spiceShakers[0]")->getPosition(), Vec2(194, 143)) << "back home";
            EXPECT_FLOAT_EQ(node("spiceShakers[0]")->getRotation(), 0);
            // The shaker keeps the z order the drag gave it, although it began at 0 and is back in
            // its place.
            EXPECT_EQ(node("spiceShakers[0]")->getLocalZOrder(), 10);
            EXPECT_FALSE(dynamic_cast<mz::ParticleSystem*>(node("spicePour"))->isActive());
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), -300);
        } else if (name == "S2.2") {
            for (const char* s : {"spiceShakers[0]", "spiceShakers[1]", "spiceShakers[2]"}) EXPECT_EQ(node(s)->getOpacity(), 0) << s;
            EXPECT_FALSE(node("seasoningPlate")->isVisible());
            for (const char* s : {"fryPlate", "pot", "potRim", "stove", "rawNuggets[0]", "rawNuggets[3]"})
                EXPECT_TRUE(node(s)->isVisible()) << s;
            // The bottle has come in from x 1500, outside the screen, to where it can be tapped;
            // F1 must later bring it back to this same point.
            EXPECT_EQ(node("oilBottle")->getPosition(), Vec2(724, 175));
        } else if (name == "F1") {
            EXPECT_FALSE(node("oilStream")->isVisible());
            EXPECT_FLOAT_EQ(node("potOil")->getScaleX(), 1);
            EXPECT_FLOAT_EQ(node("oilBottle")->getRotation(), 0);
            EXPECT_EQ(node("oilBottle")->getPosition(), Vec2(724, 175));
        } else if (name == "F2.0") {
            // This is also where friedNuggets[0] waits at opacity 0, so when frying swaps the two
            // the nugget seems to brown on the spot.
            EXPECT_EQ(node("rawNuggets[0]")->getPosition(), Vec2(519, 187));
            EXPECT_EQ(node("rawNuggets[0]")->getLocalZOrder(), 15);
        } else if (name == "F2.3") {
            EXPECT_TRUE(node("hintHand")->isVisible());
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 546);
        } else if (name == "F3") {
            EXPECT_TRUE(node("stoveFlame")->isVisible());
            // The swap is by opacity: the raw nugget fades out while the fried one at the same
            // place fades in.
            EXPECT_EQ(node("rawNuggets[2]")->getOpacity(), 0);
            EXPECT_EQ(node("friedNuggets[2]")->getOpacity(), 255);
            EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 434);
            EXPECT_TRUE(dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"))->isActive());
        } else if (name == "F4") {
            EXPECT_FALSE(node("stoveFlame")->isVisible());
            EXPECT_FALSE(dynamic_cast<mz::ParticleSystem*>(node("fryingSmoke"))->isActive());
            // The oil runs two endless animations while frying, and the switch-off has to end
            // both; one left over would show up in this count.
            EXPECT_EQ(node("potOil")->getNumberOfRunningActions(), 0u);
            EXPECT_EQ(node("stoveFlame")->getNumberOfRunningActions(), 0u);
        }
    }
    // The fried nuggets lie where the raw ones did, and the next button shakes.
    const Vec2 serving[4] = {{129, 114}, {190, 132}, {236, 116}, {178, 99}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(node("friedNuggets[" + std::to_string(i) + "]")->getPosition(), serving[i]);
    // Starting values far outside the screen, so the first frame sets both bounds. Comparing the
    // extremes over 30 frames finds the shake without knowing its phase.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        const float x = kitchen()->getNextItem()->getPositionX();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_GT(hi - lo, 5.0f) << "the next button shakes";
    // Nothing more is enabled.
    const double t0 = now();
    // A drag begins with a touch on the node, so this also tries the items that are worked by a
    // tap.
    for (const char* n : {"stove", "oilBottle", "friedNuggets[0]", "meatPieces[1]", "bowlFront"}) dragOn(n, kOnPlate);
    runFor(3);
    // The empty list asks for silence: even a pick-up sound in these three seconds is a failure.
    expectHeard({}, t0, "after the last step");
}

// --- drops ---------------------------------------------------------------------------

struct Drop {
    const char* label;
    const char* step;     // the step whose item is dragged
    Vec2 to;              // where the finger lets go
    bool drops;
};

// Lets gtest print the label of a failing case instead of the raw bytes of the struct.
void PrintTo(const Drop& c, std::ostream* os) { *os << c.label; }

// Only the parameter interface is added, because the fixture already brings gtest's Test with it.
class NuggetsDropTest : public NuggetsTest, public ::testing::WithParamInterface<Drop> {};

// Let go short of the drop, an item stays where the finger left it, its step
// open: it is picked up again from there and drops as the step wants.
TEST_P(NuggetsDropTest, DropsOnlyWhereTheStepSays) {
    const Drop& c = GetParam();
    playUpTo(c.step);
    const Step& step = kitchenSteps()[stepIndex(c.step)];
    // The second sound of a drag step is the one made by the drop; the first is the pick-up, which
    // is heard whether or not the item drops.
    const char* dropSound = step.heard[1].what.c_str();
    mz::Node* item = node(step.node);
    const double t0 = now();
    dragOn(step.node, c.to);
    runFor(0.2f);
    // Checks both directions: the sound must come for a good target and must stay away for a bad
    // one.
    EXPECT_EQ(heardAny(dropSound, t0), c.drops) << "drop sound";
    // A dropped item is on its way to its own place, so the checks below on where the finger left
    // it do not apply.
    if (c.drops) return;
    const Vec2 at = worldPosition(item);
    EXPECT_NEAR(at.x, c.to.x, 0.01);
    EXPECT_NEAR(at.y, c.to.y, 0.01);
    const double t1 = now();
    // Starts from the item's present centre, since it no longer lies where its stage put it.
    dragFrom(centreOf(item), step.to);
    runFor(0.2f);
    EXPECT_TRUE(heardAny(dropSound, t1)) << "picked up again from where it was let go, and dropped";
}

// The targets sit on either side of each limit, and the limit itself does not count: meat stays at
// x 500 and drops at 501, a raw nugget stays at 315 and drops at 316. A shaker needs both x past
// 500 and y past 100, so 900, 100 fails and 501, 101 drops. The labels become test names and must
// be unique, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Drags, NuggetsDropTest,
    ::testing::Values(
        Drop{"MeatAtX500", "K2.1", {500, 355}, false},
        Drop{"MeatJustPast500AtTheBottom", "K2.1", {501, 5}, true},
        Drop{"MeatFarAbove", "K2.2", {900, 630}, true},
        Drop{"MeatOverTheBowlLeftOf500", "K2.3", {480, 120}, false},
        Drop{"ShakerAlongTheBottomStrip", "S2.0", {900, 100}, false},
        Drop{"ShakerLeftOf500", "S2.1", {500, 400}, false},
        Drop{"ShakerJustPastBoth", "S2.2", {501, 101}, true},
        Drop{"RawNuggetAtX315", "F2.0", {315, 300}, false},
        Drop{"RawNuggetPast315FarAbove", "F2.1", {316, 620}, true},
        Drop{"FriedNuggetAwayFromThePlate", "F5.0", {600, 400}, false},
        // The nugget's box reaches the plate's box though the finger is beside it.
        Drop{"FriedNuggetTouchingThePlate", "F5.1", {300, 98}, true}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(NuggetsTest, AShakerIsDrawnAtZTenFromItsFirstMove) {
    playUpTo("S2.0");
    mz::Node* shaker = node("spiceShakers[0]");
    const int id = 3;
    touch(TouchPhase::Began, id, centreOf(shaker));
    // The touch alone leaves the order as it was; only the move raises the shaker.
    EXPECT_EQ(shaker->getLocalZOrder(), 0);
    EXPECT_TRUE(node("hintHand")->isVisible());
    // The hint now points at the x of pourPoint, where the spice is to go.
    EXPECT_FLOAT_EQ(node("hintHand")->getPositionX(), 694);
    touch(TouchPhase::Moved, id, {300, 300});
    EXPECT_EQ(shaker->getLocalZOrder(), 10);
    // Lowered by hand so that the next move has something to put back. Without this, an order set
    // just once would pass too.
    shaker->setLocalZOrder(2);
    touch(TouchPhase::Moved, id, {320, 300});
    EXPECT_EQ(shaker->getLocalZOrder(), 10) << "set on every move";
    touch(TouchPhase::Ended, id, {320, 300});
    EXPECT_EQ(shaker->getLocalZOrder(), 10);
}

// --- fingers -------------------------------------------------------------------------

TEST_F(NuggetsTest, ASecondFingerNeverMovesTheHeldPiece) {
    playUpTo("K2.1");
    mz::Node* piece = node("meatPieces[1]");
    touch(TouchPhase::Began, 1, centreOf(piece));
    // Short of x 500, so the piece is held in the air and its drop is still to come.
    touch(TouchPhase::Moved, 1, {300, 300});
    const double t0 = now();
    // On the held piece, and elsewhere: neither finger 2 nor 3 moves it or drops it.
    touch(TouchPhase::Began, 2, {300, 300});
    // This point would drop the piece if the second finger had any hold on it.
    touch(TouchPhase::Moved, 2, {700, 300});
    touch(TouchPhase::Began, 3, {100, 500});
    touch(TouchPhase::Moved, 3, {800, 400});
    EXPECT_EQ(worldPosition(piece), Vec2(300, 300));
    EXPECT_FALSE(heardAny(kPieceIn, t0));
    touch(TouchPhase::Ended, 2, {700, 300});
    touch(TouchPhase::Ended, 3, {800, 400});
    touch(TouchPhase::Moved, 1, {700, 300});
    EXPECT_TRUE(heardAny(kPieceIn, t0)) << "the first finger still drops it";
}

// Each finger holds the nugget it began on; one finger's moves never carry
// the nugget another finger picked up.
TEST_F(NuggetsTest, FingersNeverCarryEachOthersNugget) {
    playUpTo("F2.0");
    mz::Node* first = node("rawNuggets[0]");
    mz::Node* second = node("rawNuggets[1]");
    const Vec2 secondAt = worldPosition(second);
    touch(TouchPhase::Began, 1, centreOf(first));
    // Still left of 315, so the first nugget is lifted but not dropped.
    touch(TouchPhase::Moved, 1, {250, 300});
    touch(TouchPhase::Began, 2, centreOf(second));
    // A raw nugget is raised to 20 as soon as it is touched, unlike a shaker, which waits for its
    // first move.
    EXPECT_EQ(second->getLocalZOrder(), 20);
    const double t0 = now();
    // The first finger goes over the pot after the second has taken a nugget. Nothing may drop:
    // the second nugget is not its own, and the first has been let go.
    touch(TouchPhase::Moved, 1, kIntoPot);
    EXPECT_EQ(worldPosition(second), secondAt) << "not carried by the first finger";
    EXPECT_FALSE(heardAny(kLands, t0));
    touch(TouchPhase::Moved, 2, kIntoPot);
    EXPECT_TRUE(heardAny(kLands, t0));
    // Longer than the 0.3 s a raw nugget needs to settle, so the position below is final.
    runFor(0.4f);
    EXPECT_EQ(second->getPosition(), Vec2(466, 194)) << "its own place in the pot";
    EXPECT_EQ(worldPosition(first), Vec2(250, 300)) << "left where the first finger let it go";
}

// While a dropped nugget settles, a pick-up sounds and lifts the nugget, but
// it follows the finger only once the drop is done.
TEST_F(NuggetsTest, ANuggetWaitsWhileTheDroppedOneSettles) {
    playUpTo("F2.0");
    // No wait follows, so the next touch falls inside the 0.3 s in which this nugget settles.
    dragOn("rawNuggets[0]", kIntoPot);
    mz::Node* next = node("rawNuggets[1]");
    const Vec2 start = worldPosition(next);
    const double t0 = now();
    touch(TouchPhase::Began, 5, centreOf(next));
    EXPECT_TRUE(heardAny(kSelectNugget, t0));
    EXPECT_EQ(next->getLocalZOrder(), 20);
    touch(TouchPhase::Moved, 5, {250, 300});
    EXPECT_EQ(worldPosition(next), start) << "still settling";
    runFor(0.4f);
    // The same touch goes on; the finger need not be lifted and put down again for the nugget to
    // follow.
    touch(TouchPhase::Moved, 5, {260, 300});
    EXPECT_EQ(worldPosition(next), Vec2(260, 300));
}

// --- touches that do nothing --------------------------------------------------------

struct StrayTouch {
    const char* label;
    const char* after;  // the step just performed; null: the entrance
    double wait;        // seconds after it
    const char* target;
    bool drag;          // dragged into the machine, else tapped
    // A negative x means that no point is given and the centre of the target is used.
    Vec2 at{-1, -1};    // where on the target, when its centre lies on another item
};

void PrintTo(const StrayTouch& c, std::ostream* os) { *os << c.label; }

class NuggetsStrayTouchTest : public NuggetsTest, public ::testing::WithParamInterface<StrayTouch> {};

// A stray touch changes nothing: the same play without it sounds and looks
// the same, to the frame (the sparkle aside).
TEST_P(NuggetsStrayTouchTest, ChangesNothing) {
    const StrayTouch& c = GetParam();
    // The play is run once with the stray touch and once without, and the two are compared, so no
    // expected sounds need to be written for each case.
    expectStrayTouchChangesNothing([&](bool withStray) {
        // Each of the two runs needs its own fresh kitchen, or the second would go on where the
        // first ended.
        enterKitchen();
        if (c.after) {
            playUpTo(c.after);
            perform(kitchenSteps()[stepIndex(c.after)]);
        }
        runFor(static_cast<float>(c.wait));
        // The run without the touch waits as many frames as the touch takes. Both branches below
        // must also last three frames, or every later sound would be shifted and the runs would
        // differ.
        if (!withStray) frames(3);
        else if (c.drag) dragFrom(c.at.x >= 0 ? c.at : centreOf(c.target), kIntoMachine);
        else {
            tapOn(c.target);
            frames(2);
        }
        // Goes on for a while, so that a consequence that comes late is caught as well.
        runFor(2);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Touches, NuggetsStrayTouchTest,
    ::testing::Values(
        StrayTouch{"MachineBeforeTheStart", nullptr, 0.2, "meatMachine", false},
        StrayTouch{"MeatBeforeTheMachineRuns", nullptr, 0.6, "meatPieces[1]", true},
        StrayTouch{"MeatWhileTheMachineStarts", "K1", 0.2, "meatPieces[1]", true},
        // Its left edge: piece 1 lies over its centre.
        StrayTouch{"PieceZero", "K1", 0.6, "meatPieces[0]", true, {150, 140}},
        StrayTouch{"MachineWhileMincing", "K2.1", 1.0, "meatMachine", false},
        StrayTouch{"NextPieceWhileMincing", "K2.1", 1.5, "meatPieces[2]", true},
        StrayTouch{"MincedPieceAgain", "K2.1", 0.5, "meatPieces[1]", true},
        StrayTouch{"MachineWhileTheLastPieceMinces", "K2.3", 2.0, "meatMachine", false},
        StrayTouch{"BowlBeforeItPulses", "K3", 3.9, "bowlFront", false},
        StrayTouch{"ShakerBeforeTheBowl", "K3", 4.3, "spiceShakers[0]", true},
        StrayTouch{"NextShakerWhilePouring", "S2.0", 2.0, "spiceShakers[1]", true},
        StrayTouch{"OilBottleWhileItArrives", "S2.2", 6.6, "oilBottle", false},
        StrayTouch{"NuggetWhileTheOilPours", "F1", 2.0, "rawNuggets[0]", true},
        StrayTouch{"StoveBeforeTheFourthNugget", "F2.2", 0.5, "stove", false},
        StrayTouch{"StoveWhileFrying", "F3", 2.0, "stove", false},
        StrayTouch{"FriedNuggetWhileFrying", "F3", 3.0, "friedNuggets[0]", true},
        StrayTouch{"FriedNuggetOnThePlateAgain", "F5.3", 0.5, "friedNuggets[0]", true}),
    [](const auto& param) { return std::string(param.param.label); });

// The whole machine is the switch: a touch on its funnel works it too.
TEST_F(NuggetsTest, TheSwitchAnswersAnywhereOnTheMachine) {
    runFor(static_cast<float>(kStartSettle));
    mz::Node* machine = node("meatMachine");
    const mz::Rect box = machine->getBoundingBox();
    const double t0 = now();
    // The box is in the coordinates of the machine's parent, so the parent converts it to the
    // world. Five units in from the corner is still on the machine but far from the switch.
    tap(machine->getParent()->convertToWorldSpace(mz::Vec2{box.maxX() - 5, box.maxY() - 5}));
    // The loop starts 0.1 s after the tap, so 0.2 s is enough to hear it.
    runFor(0.2f);
    EXPECT_TRUE(heardAny(kMachineLoop, t0));
}

// --- mends ---------------------------------------------------------------------------

// Each piece's output animation replaces the last one: by the third piece one
// animation, not three, drives the picture, and it runs on unseen.
TEST_F(NuggetsTest, OneOutputAnimationAtATime) {
    playUpTo("K2.3");
    perform(kitchenSteps()[stepIndex("K2.3")]);
    runFor(1.3f);  // the output's scale-up has ended
    mz::Node* output = node("machineOutput");
    // With the scale-up over, one running action is the picture animation alone. Had the earlier
    // pieces left theirs running, there would be three.
    EXPECT_EQ(output->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(output->getScaleX(), 1);
    // Endless in effect (a repeat of -1 is 4294967295 runs): its frames still
    // change long after the machine is cleared away.
    runFor(60);
    // Collects the different pictures seen in 15 frames; two of them mean that the animation is
    // still switching.
    std::set<std::string> shown;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        shown.insert(texture("machineOutput"));
    }
    EXPECT_EQ(shown.size(), 2u);
    // The output has shrunk to nothing, so the animation runs without being seen.
    EXPECT_FLOAT_EQ(output->getScaleX(), 0);
}

// The oil gets a second endless animation half a second after the first,
// and both run until the stove is switched off.
TEST_F(NuggetsTest, TheOilRunsTwoEndlessAnimationsWhileItFries) {
    playUpTo("F3");
    perform(kitchenSteps()[stepIndex("F3")]);
    mz::Node* oil = node("potOil");
    runFor(1.2f);
    // 1.2 s after the tap only the first animation runs. At 1.7 s the second has joined it, and at
    // 4.7 s, when the frying loop stops, both are still there.
    EXPECT_EQ(oil->getNumberOfRunningActions(), 1u);
    runFor(0.5f);
    EXPECT_EQ(oil->getNumberOfRunningActions(), 2u);
    runFor(3.0f);  // frying done, the stove not yet off
    EXPECT_EQ(oil->getNumberOfRunningActions(), 2u);
}

// The switch-off stops the machine's loop by its id, so the click just
// played is heard out.
TEST_F(NuggetsTest, TheSwitchOffClickIsHeard) {
    playUpTo("K3");
    // Read before the tap, because switching off sets the stored id back to 0.
    const unsigned loop = kitchen()->getMeatMachine().getMachineLoopId();
    // An id of 0 stands for no loop, and the checks after the tap would mean nothing without a
    // loop that is really playing.
    ASSERT_NE(loop, 0u);
    ASSERT_TRUE(audio->isEffectPlaying(loop));
    tapOn("meatMachine");
    const unsigned click = lastEffectId(kOnButton);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_TRUE(audio->isEffectPlaying(click));
    EXPECT_EQ(kitchen()->getMeatMachine().getMachineLoopId(), 0u);
}

// Pulses end where they stand: the touched node keeps the scale its pulse had.
TEST_F(NuggetsTest, PulsesStopWithoutAScaleReset) {
    struct Case {
        const char* step;
        // Not always the node that is touched: in K1 the tap goes to the machine, while its child,
        // the switch, pulses.
        const char* pulsing;
    };
    for (const Case& c : {Case{"K1", "machineSwitch"}, Case{"S1", "bowlFront"}, Case{"F1", "oilBottle"}}) {
        SCOPED_TRACE(c.step);
        // The script can be played only from an entrance, so each case gets a new kitchen.
        enterKitchen();
        playUpTo(c.step);
        // Mid-pulse.
        mz::Node* n = node(c.pulsing);
        // Steps on until the width is at least 0.02 away from 1, for at most 40 frames. Caught at
        // scale 1, a pulse that was reset would look the same as one that just stopped.
        for (int i = 0; i < 40 && std::abs(n->getScaleX() - 1) < 0.02f; ++i) frames(1);
        const float sx = n->getScaleX(), sy = n->getScaleY();
        ASSERT_GT(std::abs(sx - 1) + std::abs(sy - 1), 0.02f) << "caught in the middle of its pulse";
        perform(kitchenSteps()[stepIndex(c.step)]);
        runFor(0.3f);
        // Compared 0.3 s after the tap, so both a reset to 1 and a pulse that goes on would be
        // noticed.
        EXPECT_FLOAT_EQ(n->getScaleX(), sx);
        EXPECT_FLOAT_EQ(n->getScaleY(), sy);
    }
}

// --- leaving ---------------------------------------------------------------------------

struct Leaving {
    const char* label;
    const char* after;  // the step just performed; null: none
    // Chosen against the times in the script, to press the button during a loop or just before
    // one.
    double wait;        // seconds after it
    bool next;
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class NuggetsLeavingTest : public NuggetsTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(NuggetsLeavingTest, StopsEverySoundAndStartsOneTransition) {
    const Leaving& c = GetParam();
    // Waited out before the steps are played, so that the button works even in the cases that
    // leave right after a step.
    runFor(6.5f);  // the loading screen is gone and the buttons are enabled
    if (c.after) {
        play(stepIndex(c.after));
        perform(kitchenSteps()[stepIndex(c.after)]);
    }
    runFor(static_cast<float>(c.wait));
    // Next must lead to the roll kitchen and back to the salad kitchen, which are the two stubs
    // set up in SetUp.
    leaveBy(c.next, c.next ? kRoll : kSalad);
}

// Several cases leave just before a delayed loop is due, when its start is already scheduled: the
// pouring is due a frame after 0.7 s and the press comes at 0.6, the oil at 0.9 with the press at
// 0.85, the frying at 0.1 with the press at 0.05. The others leave while a loop is running, or
// when none is.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NuggetsLeavingTest,
    ::testing::Values(
        Leaving{"NextBeforeAnyStep", nullptr, 0, true},
        Leaving{"BackBeforeAnyStep", nullptr, 0, false},
        // Pressed before the machine's loop starts: it must not start in the fade.
        Leaving{"NextJustBeforeTheMachineLoop", "K1", 0, true},
        Leaving{"NextWhileTheMachineRuns", "K1", 1.0, true},
        Leaving{"BackWhileMincing", "K2.2", 1.0, false},
        Leaving{"NextJustBeforeThePouring", "S2.0", 0.6, true},
        Leaving{"NextWhileThePepperPours", "S2.1", 2.0, true},
        Leaving{"BackJustBeforeTheOil", "F1", 0.85, false},
        Leaving{"NextWhileTheOilPours", "F1", 2.0, true},
        Leaving{"NextJustBeforeTheFrying", "F3", 0.05, true},
        Leaving{"BackWhileFrying", "F3", 2.0, false},
        Leaving{"NextAtTheEnd", "F5.3", 1.0, true}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
