// The roll preparation played in-process on the real assets: the meat
// machine both kitchens share, as a table over the two with their own
// sounds; then the roll's own stage, three tomatoes cut, heard on time;
// touches that must do nothing (the tomatoes while the third piece minces
// among them), the scales the taps reset, and leaving during each loop.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/log.h"
#include "frame/SceneFrame.h"
#include "kitchen_fixture.h"
#include "scenes/GamePlaySceneNutsMaking.h"
#include "scenes/GamePlaySceneRollMaking.h"

namespace {

using namespace kitchen_test;
using mz::TouchPhase;
using mz::Vec2;

// These are arrays and not pointers because stubScene takes them as template arguments, and a
// pointer to a string literal is not allowed there.
constexpr char kNuts[] = "GamePlaySceneNutsMaking";
constexpr char kSalad[] = "GamePlaySceneSaladMaking";
constexpr char kRoll[] = "GamePlaySceneRollMaking";
constexpr char kRoll1[] = "GamePlaySceneRollMaking1";

// The paths are compared as text with what was heard, so the odd spacing and the spelling
// "tomatoo" have to match the folder name exactly.
constexpr const char* kStage11Start = "sounds/11th-meat-machine/speaking/start.mp3";
constexpr const char* kStage12Start = "sounds/12th-scene-cutting -tomatoo/speaking/start.mp3";
constexpr const char* kSelectTomato = "sounds/12th-scene-cutting -tomatoo/select-vegetables.mp3";
constexpr const char* kKnifeLoop = "sounds/12th-scene-cutting -tomatoo/knife-sound.mp3";

// The usual drop point for a piece. The area that accepts a drop is wider than this point: the
// second-finger test below drops at (501, 40) and the piece is still taken.
constexpr Vec2 kIntoMachine{700, 300};

// --- the meat machine, in both kitchens ------------------------------------------------

struct Machine {
    const char* label;
    KitchenFixture::Factory create;
    const char* layer;
    const char* folder;       // of the machine's sounds
    const char* nextStageStart;  // spoken 2.5 s after the switch-off
    // Whether meatBowl is visible again 2.6 s after the switch-off. The nuggets kitchen shows it
    // again, while the roll goes straight on to its tomatoes without it.
    bool bowlComesBack;
};

// Found by gtest through the namespace of Machine. Without it a failing case would print the
// struct as raw bytes instead of its label.
void PrintTo(const Machine& m, std::ostream* os) { *os << m.label; }

class MeatMachineTest : public KitchenFixture, public ::testing::WithParamInterface<Machine> {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kSalad, &stubScene<kSalad>}, {kNuts, &stubScene<kNuts>}, {kRoll, &stubScene<kRoll>},
                 {kRoll1, &stubScene<kRoll1>}});
        enter(GetParam().create, GetParam().layer);
        runFor(0.6f);
    }
    // For example, "on-button.mp3" becomes "sounds/11th-meat-machine/on-button.mp3" for the roll
    // and has the 8th folder for the nuggets. This is how one test body checks two sets of sounds.
    std::string sound(const char* name) const { return std::string("sounds/") + GetParam().folder + "/" + name; }
    // The two scenes each have their own getMeatMachine, so the class is tried by cast. A kitchen
    // of another class added to the table needs a branch of its own here, because the second cast
    // takes it that the scene is one of these two.
    unsigned machineLoopId() {
        if (auto* nuggets = dynamic_cast<GamePlaySceneNutsMaking*>(kitchenNode()))
            return nuggets->getMeatMachine().getMachineLoopId();
        return dynamic_cast<GamePlaySceneRollMaking*>(kitchenNode())->getMeatMachine().getMachineLoopId();
    }
    // Drops pieces 1 to the given count, counted from 1 like the node names, and waits each one
    // out. The third gets 0.2 s more, since the switch-off is enabled only 3.7 s after its drop.
    // The machine must already be switched on.
    void mince(int pieces) {
        for (int p = 1; p <= pieces; ++p) {
            dragOn("meatPieces[" + std::to_string(p) + "]", kIntoMachine);
            runFor(p == 3 ? 3.9f : 3.7f);
        }
    }
};

TEST_P(MeatMachineTest, TheStageIsHeardOnTimeWithTheKitchensOwnSounds) {
    const std::string loop = sound("meat-machine-sound.mp3"), click = sound("on-button.mp3"),
                      plop = sound("piece-in-machine.mp3");
    // Taken before the touch, because the times in the expected list count from it. Each step
    // below takes a fresh t0, so a sound is looked for only in the window of its own step.
    double t0 = now();
    tapOn("meatMachine");
    runFor(0.6f);
    // The third value marks a looping sound. The loop is due 0.1 s after the click and the
    // completion at 0.3 s, so the 0.6 s just run cover all three.
    expectHeard({{0, click}, {0.1, loop, true}, {0.3, kCompletion}}, t0, "K1");
    for (int p = 1; p <= 3; ++p) {
        t0 = now();
        dragOn("meatPieces[" + std::to_string(p) + "]", kIntoMachine);
        runFor(p == 3 ? 3.9f : 3.7f);
        std::vector<Heard> heard = {{0, kSelection}, {kF, plop}};
        // The switch-off is enabled 3.7 s after the third drop, with a completion 0.2 s before.
        if (p == 3) heard.push_back({3.5 + kF, kCompletion});
        expectHeard(heard, t0, "K2 piece " + std::to_string(p));
    }
    t0 = now();
    // The same node is the switch-off once the third piece is minced. Tapped earlier than the 3.9
    // s above allow, it would not yet be enabled.
    tapOn("meatMachine");
    runFor(2.6f);
    expectHeard({{0, click}, {0, "stop " + loop}, {0.2, kCompletion}, {2.5, GetParam().nextStageStart}}, t0, "K3");
    EXPECT_EQ(node("meatBowl")->isVisible(), GetParam().bowlComesBack);
    // With these 0.3 s, 2.9 s have passed since the tap, and the tint ends at 2.0 + 0.8 = 2.8 s.
    // Checked right after the first 2.6 s, the colour would still be changing.
    runFor(0.3f);  // the tint back takes 0.8 s from 2.0 s on
    EXPECT_EQ(node("background")->getColor(), (mz::Color3B{255, 255, 255}));
}

// Each piece's output animation replaces the one before, which ran on
// unseen: one animation drives the picture, not three.
TEST_P(MeatMachineTest, OneOutputAnimationAtATime) {
    tapOn("meatMachine");
    runFor(0.6f);
    mince(2);
    // The third drop is done by hand instead of with mince(3), which would wait until the
    // animation is over. At 1.3 s it is still running, so a count of 1 means the two before it are
    // gone; left running, they would make it 3.
    dragOn("meatPieces[3]", kIntoMachine);
    runFor(1.3f);
    EXPECT_EQ(node("machineOutput")->getNumberOfRunningActions(), 1u);
}

// The switch-off stops the machine's loop by its id: the click is heard out.
TEST_P(MeatMachineTest, TheSwitchOffClickIsHeard) {
    tapOn("meatMachine");
    runFor(0.6f);
    mince(3);
    // The id is read while the loop still runs, because the check after the switch-off needs it.
    // The assert that it is playing keeps that later check from passing on a loop that had not
    // started.
    const unsigned loop = machineLoopId();
    ASSERT_TRUE(audio->isEffectPlaying(loop));
    tapOn("meatMachine");
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    // If the switch-off silenced all effects instead of the one id, the click started by the same
    // tap would be cut off here.
    EXPECT_TRUE(audio->isEffectPlaying(lastEffectId(sound("on-button.mp3"))));
}

// The piece follows the finger that picked it up, and no other.
TEST_P(MeatMachineTest, ASecondFingerNeverTakesThePiece) {
    tapOn("meatMachine");
    runFor(0.6f);
    mz::Node* piece = node("meatPieces[1]");
    touch(TouchPhase::Began, 1, centreOf(piece));
    // The piece is now held at (320, 300) by finger 1. Finger 2 then goes down on that very spot,
    // where it would pick the piece up if the machine did not tell fingers apart, and drags away
    // to the right.
    touch(TouchPhase::Moved, 1, {320, 300});
    const double t0 = now();
    touch(TouchPhase::Began, 2, {320, 300});
    touch(TouchPhase::Moved, 2, {800, 300});
    touch(TouchPhase::Ended, 2, {800, 300});
    EXPECT_EQ(worldPosition(piece), Vec2(320, 300));
    EXPECT_FALSE(heardAny(sound("piece-in-machine.mp3"), t0));
    // Lifted short of the machine, it waits there for the next pick-up.
    touch(TouchPhase::Ended, 1, {320, 300});
    // A whole second passes to show that the piece does not slide back to where it was first
    // picked up.
    runFor(1);
    EXPECT_EQ(worldPosition(piece), Vec2(320, 300));
    dragFrom({320, 300}, {501, 40});
    // The start time is still the one from before finger 2 touched, which is fine because the
    // check above found no such sound up to then.
    EXPECT_TRUE(heardAny(sound("piece-in-machine.mp3"), t0));
}

// The label becomes the end of the test's name, as in
// Kitchens/MeatMachineTest.TheSwitchOffClickIsHeard/Nuggets. Labels must therefore be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kitchens, MeatMachineTest,
    ::testing::Values(Machine{"Nuggets", &GamePlaySceneNutsMaking::createScene, kNuts, "8th-meat-machine",
                              "sounds/9th-scene-salt/speaking/start.mp3", true},
                      Machine{"RollPreparation", &GamePlaySceneRollMaking::createScene, kRoll, "11th-meat-machine",
                              kStage12Start, false}),
    [](const auto& param) { return std::string(param.param.label); });

// --- the roll preparation ------------------------------------------------------------

struct Step {
    // Also the key for stepIndex and for the checks in the whole-scene test. In the C steps the
    // last digit is the tomato's index, so C1.2 picks the third tomato.
    const char* name;
    const char* node;
    // True for a drag of the node into the machine, false for a tap on it.
    bool drag;
    std::vector<Heard> heard;
    // Seconds to run after the touch. They must cover the last expected sound and also last until
    // the next step is accepted: after K3 the last sound comes at 2.5 s, yet a tomato tapped at
    // 2.7 s still does nothing, hence 3.2.
    double settle;
};

// The one script that the tests below share. They play its first steps by index and look a step up
// by name, so a row added or moved changes what comes before each later step. It is built on first
// use and not changed afterwards, so references into it stay valid.
const std::vector<Step>& sceneSteps() {
    static const std::string loop = "sounds/11th-meat-machine/meat-machine-sound.mp3";
    static const std::vector<Step> steps = {
        {"K1", "meatMachine", false, {{0, "sounds/11th-meat-machine/on-button.mp3"}, {0.1, loop, true}, {0.3, kCompletion}}, 0.6},
        {"K2.1", "meatPieces[1]", true, {{0, kSelection}, {kF, "sounds/11th-meat-machine/piece-in-machine.mp3"}}, 3.7},
        {"K2.2", "meatPieces[2]", true, {{0, kSelection}, {kF, "sounds/11th-meat-machine/piece-in-machine.mp3"}}, 3.7},
        {"K2.3", "meatPieces[3]", true,
         {{0, kSelection}, {kF, "sounds/11th-meat-machine/piece-in-machine.mp3"}, {3.5 + kF, kCompletion}}, 3.9},
        {"K3", "meatMachine", false,
         {{0, "sounds/11th-meat-machine/on-button.mp3"}, {0, "stop " + loop}, {0.2, kCompletion}, {2.5, kStage12Start}}, 3.2},
        {"C1.0", "tomatoes[0]", false, {{0, kSelectTomato}, {0.3, kCompletion}}, 0.6},
        {"C2.0", "knife", false, {{0, kSelection}, {0.4, kCompletion}}, 0.8},
        {"C3.0", "knife", false, {{0, kSelection}, {0.1, kKnifeLoop, true}, {2.3, std::string("stop ") + kKnifeLoop}, {2.8, kCompletion}}, 3.2},
        {"C1.1", "tomatoes[1]", false, {{0, kSelectTomato}, {0.3, kCompletion}}, 0.6},
        {"C2.1", "knife", false, {{0, kSelection}, {0.4, kCompletion}}, 0.8},
        {"C3.1", "knife", false, {{0, kSelection}, {0.1, kKnifeLoop, true}, {2.3, std::string("stop ") + kKnifeLoop}, {2.8, kCompletion}}, 3.2},
        {"C1.2", "tomatoes[2]", false, {{0, kSelectTomato}, {0.3, kCompletion}}, 0.6},
        {"C2.2", "knife", false, {{0, kSelection}, {0.4, kCompletion}}, 0.8},
        // After the last cut, 1.0 s more: a completion as the next button starts shaking.
        {"C3.2", "knife", false,
         {{0, kSelection}, {0.1, kKnifeLoop, true}, {2.3, std::string("stop ") + kKnifeLoop}, {2.8, kCompletion}, {4.0, kCompletion}}, 4.3},
    };
    return steps;
}

// For example, "C1.0" gives 5, after K1, the three K2 steps and K3. An unknown name marks the test
// as failed and returns 0, so the test runs on with the first step instead of reading past the
// end.
size_t stepIndex(const std::string& name) {
    for (size_t i = 0; i < sceneSteps().size(); ++i)
        if (name == sceneSteps()[i].name) return i;
    ADD_FAILURE() << "no step " << name;
    return 0;
}

class RollPreparationTest : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        standIn({{kNuts, &stubScene<kNuts>}, {kRoll1, &stubScene<kRoll1>}});
        enterScene();
    }
    // Kept apart from SetUp so that a test can start the scene again in its middle, as the log,
    // scale and stray-touch tests do.
    void enterScene() { enter(&GamePlaySceneRollMaking::createScene, kRoll); }
    SceneFrame* scene() { return dynamic_cast<SceneFrame*>(kitchenNode()); }
    // Makes the touch but does not wait for its result. The caller decides how long to run, which
    // lets a test act in the middle of a step.
    void perform(const Step& s) {
        if (s.drag) dragOn(s.node, kIntoMachine);
        else tapOn(s.node);
    }
    // Waits for the switch, then performs and settles the steps before index upTo; the step at
    // upTo itself is left out. play(5) thus ends with K3 settled and the first tomato ready to be
    // tapped.
    void play(size_t upTo) {
        runFor(0.6f);
        for (size_t i = 0; i < upTo; ++i) {
            perform(sceneSteps()[i]);
            runFor(static_cast<float>(sceneSteps()[i].settle));
        }
    }
    void playUpTo(const char* step) { play(stepIndex(step)); }
};

TEST_F(RollPreparationTest, TomatoStageObjectsWaitHidden) {
    frames(1);
    struct Placed {
        const char* name;
        int z;
        Vec2 at;
        const char* picture;
        bool visible;
        int opacity;
    };
    // Two ways of hiding appear here. The tomatoes, stand and knife are opaque but not visible
    // until K3 shows them, while the cut pieces are visible from the start with opacity 0 and come
    // up to 255 as each cut ends.
    const Placed table[] = {
        {"tomatoes[0]", 1, {743, 113}, "RollMaking/Cutting/potato1.png", false, 255},
        {"tomatoes[1]", 2, {797, 130}, "RollMaking/Cutting/potato1.png", false, 255},
        {"tomatoes[2]", 3, {721, 142}, "RollMaking/Cutting/potato1.png", false, 255},
        {"knifeStand", 14, {265, 109}, "RollMaking/Cutting/stand.png", false, 255},
        {"knife", 15, {234, 120}, "RollMaking/Cutting/knife.png", false, 255},
        {"tomatoPieces[0]", 0, {440, 118}, "RollMaking/Cutting/p-1.png", true, 0},
        {"tomatoPieces[3]", 3, {525, 122}, "RollMaking/Cutting/p-4.png", true, 0},
        {"tomatoPieces[5]", 5, {541, 84}, "RollMaking/Cutting/p-6.png", true, 0},
        // The machine's objects are the nuggets kitchen's.
        {"meatMachine", 1, {729, 199}, "NutsMaking/Choping/mechine.png", true, 255},
        {"meatPieces[2]", 2, {290, 87}, "NutsMaking/Choping/meat2.png", true, 255},
        {"bowlFront", 4, {601, 116}, "NutsMaking/Choping/out.png", true, 255},
    };
    for (const Placed& p : table) {
        SCOPED_TRACE(p.name);
        mz::Node* n = node(p.name);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getParent(), kitchenNode());
        EXPECT_EQ(n->getLocalZOrder(), p.z);
        EXPECT_EQ(n->getPosition(), p.at);
        EXPECT_TRUE(texture(p.name).ends_with(p.picture)) << texture(p.name);
        EXPECT_EQ(n->isVisible(), p.visible);
        EXPECT_EQ(n->getOpacity(), p.opacity);
    }
    EXPECT_TRUE(texture("background").ends_with("NutsMaking/bg.png"));
    EXPECT_EQ(scene()->getNextItem()->getPosition(), Vec2(860, 490));
    EXPECT_EQ(scene()->getBackItem()->getPosition(), Vec2(80, 490));
}

TEST_F(RollPreparationTest, LogLinesAsWritten) {
    // The scene that SetUp entered was made before the capture existed, so the test enters a new
    // one to catch the lines written while it is built.
    mz::LogCapture capture;
    enterScene();
    runFor(2);  // the start writes none
    std::vector<std::string> lines;
    for (const auto& l : capture.lines())
        if (l.starts_with("roll meat") || l.starts_with("log nutsMakeing")) lines.push_back(l);
    std::vector<std::string> want;
    // Number 13 is missing and 15 comes twice, and both must stay so. Lines starting with "log
    // nutsMakeing" pass the filter too but are not in this list, so even one of them from the
    // shared machine fails the test.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 15}) want.push_back("roll meat" + std::to_string(i));
    EXPECT_EQ(lines, want);
}

TEST_F(RollPreparationTest, WholeScenePlaysEveryStepWithItsSoundsOnTime) {
    expectHeard({{0, kStage11Start}}, 0, "entrance");
    runFor(0.6f);
    for (const Step& step : sceneSteps()) {
        const double t0 = now();
        perform(step);
        runFor(static_cast<float>(step.settle));
        // The step has settled by now, so the state checks below see its final picture. A step
        // without a branch of its own is checked by its sounds alone.
        expectHeard(step.heard, t0, step.name);

        const std::string name = step.name;
        if (name == "K3") {
            for (const char* n : {"tomatoes[0]", "tomatoes[1]", "tomatoes[2]", "knifeStand", "knife"})
                EXPECT_TRUE(node(n)->isVisible()) << n;
            // The bowl with the minced meat is not seen again in this scene.
            EXPECT_FALSE(node("meatBowl")->isVisible());
            EXPECT_FALSE(node("bowlFront")->isVisible());
            EXPECT_EQ(node("meatMachine")->getOpacity(), 0);
            EXPECT_LT(node("hintHand")->getPositionX(), 0);
        } else if (name == "C1.0" || name == "C1.2") {
            // The digit at the end of the step's name picks the node: "C1.2" gives "tomatoes[2]".
            const std::string tomato = std::string("tomatoes[") + name.back() + "]";
            EXPECT_EQ(node(tomato)->getPosition(), Vec2(448, 122)) << "at the cutting place";
            // Just below the stand at 14 and the knife at 15, so the knife is drawn over the
            // tomato it cuts.
            EXPECT_EQ(node(tomato)->getLocalZOrder(), 13);
            EXPECT_FLOAT_EQ(node(tomato)->getScaleX(), 1);
        } else if (name == "C2.0") {
            EXPECT_EQ(node("knife")->getPosition(), Vec2(438, 156));
        } else if (name == "C3.0") {
            EXPECT_EQ(node("knife")->getPosition(), Vec2(234, 120)) << "back on its stand";
            EXPECT_EQ(node("tomatoes[0]")->getOpacity(), 0);
            // Each cut brings up two pieces: the first shows 0 and 1, the second 2 and 3, the
            // third 4 and 5. Piece 2 must still be clear here.
            EXPECT_EQ(node("tomatoPieces[0]")->getOpacity(), 255);
            EXPECT_EQ(node("tomatoPieces[1]")->getOpacity(), 255);
            EXPECT_EQ(node("tomatoPieces[2]")->getOpacity(), 0);
        } else if (name == "C3.1") {
            // The earlier pieces stay where they are.
            EXPECT_EQ(node("tomatoPieces[0]")->getOpacity(), 255);
            EXPECT_EQ(node("tomatoPieces[3]")->getOpacity(), 255);
        }
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(node("tomatoPieces[" + std::to_string(i) + "]")->getOpacity(), 255) << i;
    // The limits start far outside the screen, each on the wrong side, so the first frame sets
    // both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        const float x = scene()->getNextItem()->getPositionX();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_GT(hi - lo, 5.0f) << "the next button shakes";
    const double t0 = now();
    for (const char* n : {"knife", "tomatoes[0]", "tomatoes[2]", "meatMachine"}) tapOn(n);
    runFor(3);
    // An empty list demands silence: taps on the knife, the tomatoes and the old machine spot must
    // not start a step again.
    expectHeard({}, t0, "after the last cut");
}

// The knife saws from 0.1 s to 2.3 s after the cutting tap, and stops
// wherever it is then before going home.
// A prompt player's first cut ends while the teacher still speaks the
// stage 12 instruction: the end of the cut stops the knife loop alone.
TEST_F(RollPreparationTest, TheFirstCutsEndLeavesTheInstructionSpeaking) {
    playUpTo("C1.0");
    // The instruction began 2.5 s after the K3 tap. By the end of the cut it has been speaking for
    // about 0.7 + 0.6 + 0.8 + 2.3 = 4.4 s, so its recording has to be longer than that for the
    // last check to hold.
    const unsigned line = lastEffectId(kStage12Start);
    ASSERT_NE(line, 0u);
    for (const char* step : {"C1.0", "C2.0"}) {
        perform(sceneSteps()[stepIndex(step)]);
        runFor(static_cast<float>(sceneSteps()[stepIndex(step)].settle));
    }
    tapOn("knife");
    // Two frames past the moment the knife loop is stopped, and well before the completion at 2.8
    // s.
    runFor(2.3f + 2 * static_cast<float>(kFrame));
    const unsigned loop = lastEffectId(kKnifeLoop);
    ASSERT_NE(loop, 0u);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_TRUE(audio->isEffectPlaying(line)) << "the instruction was cut";
}

TEST_F(RollPreparationTest, TheKnifeSawsOnlyWhileCutting) {
    playUpTo("C3.0");
    tapOn("knife");
    // Sawing starts 0.1 s after the tap, so at 0.05 s the knife must still rest at the cutting
    // place.
    runFor(0.05f);
    EXPECT_EQ(node("knife")->getPosition(), Vec2(438, 156));
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        lo = std::min(lo, node("knife")->getPositionX());
        hi = std::max(hi, node("knife")->getPositionX());
    }
    EXPECT_GT(hi - lo, 20.0f);
    runFor(1.0f);
    EXPECT_EQ(node("knife")->getPosition(), Vec2(234, 120));
}

// The taps put the touched node back at its full size, whatever its pulse.
TEST_F(RollPreparationTest, TapsResetTheScale) {
    for (const char* step : {"C1.0", "C2.0", "C3.0"}) {
        SCOPED_TRACE(step);
        enterScene();
        playUpTo(step);
        const Step& s = sceneSteps()[stepIndex(step)];
        mz::Node* n = node(s.node);
        // Waits up to 40 frames for the pulse to move the scale at least 0.02 away from 1. Tapped
        // at scale 1, the node would pass the checks below even if the tap reset nothing.
        for (int i = 0; i < 40 && std::abs(n->getScaleX() - 1) < 0.02f; ++i) frames(1);
        ASSERT_GT(std::abs(n->getScaleX() - 1), 0.02f) << "caught mid-pulse";
        perform(s);
        EXPECT_FLOAT_EQ(n->getScaleX(), 1);
        EXPECT_FLOAT_EQ(n->getScaleY(), 1);
    }
}

// --- touches that do nothing --------------------------------------------------------

struct StrayTouch {
    const char* label;
    const char* after;  // the step just performed
    // Seconds between the step and the stray touch. They replace the step's own settle time, so
    // the touch can land while the step is still going on.
    double wait;
    const char* target; // tapped
    // Used when x is not negative, and target may then be null. Hidden nodes are touched this way,
    // at the places they will take later.
    Vec2 at{-1, -1};    // or this point
};

void PrintTo(const StrayTouch& c, std::ostream* os) { *os << c.label; }

class RollStrayTouchTest : public RollPreparationTest, public ::testing::WithParamInterface<StrayTouch> {};

TEST_P(RollStrayTouchTest, ChangesNothing) {
    const StrayTouch& c = GetParam();
    // The scene is played from its start both with and without the touch, and the two runs are
    // compared. The one without draws a single frame in its place, which keeps the two equally
    // long.
    expectStrayTouchChangesNothing([&](bool withStray) {
        enterScene();
        playUpTo(c.after);
        perform(sceneSteps()[stepIndex(c.after)]);
        runFor(static_cast<float>(c.wait));
        if (withStray) tap(c.at.x >= 0 ? c.at : centreOf(c.target));
        else frames(1);
        runFor(2);
    });
}

// The waits fall inside the steps' own times. A tomato tapped 2.0 s after K3 comes before its
// stage opens at 2.5 s, and the knife tapped 1.0 s into C3.0 is in the middle of its sawing from
// 0.1 to 2.3 s.
INSTANTIATE_TEST_SUITE_P(
    Touches, RollStrayTouchTest,
    ::testing::Values(
        // While the third piece minces the piece index is 3, past the tomatoes.
        StrayTouch{"FirstTomatoSpotWhileTheThirdPieceMinces", "K2.3", 1.0, nullptr, {743, 113}},
        StrayTouch{"SecondTomatoSpotWhileTheThirdPieceMinces", "K2.3", 2.0, nullptr, {797, 130}},
        StrayTouch{"ThirdTomatoSpotWhileTheThirdPieceMinces", "K2.3", 3.0, nullptr, {721, 142}},
        StrayTouch{"KnifeSpotWhileTheThirdPieceMinces", "K2.3", 1.5, nullptr, {234, 120}},
        StrayTouch{"TomatoBeforeItsStageOpens", "K3", 2.0, nullptr, {743, 113}},
        StrayTouch{"TomatoBeforeItPulses", "K3", 2.7, "tomatoes[0]"},
        StrayTouch{"OtherTomatoesWaitTheirTurn", "K3", 3.2, "tomatoes[1]"},
        StrayTouch{"KnifeBeforeTheTomatoArrives", "C1.0", 0.2, "knife"},
        StrayTouch{"KnifeAgainWhileItMoves", "C2.0", 0.2, "knife"},
        StrayTouch{"KnifeWhileCutting", "C3.0", 1.0, "knife"},
        StrayTouch{"NextTomatoWhileCutting", "C3.0", 1.5, "tomatoes[1]"},
        StrayTouch{"CutTomatoAgain", "C3.0", 3.2, nullptr, {448, 122}},
        StrayTouch{"KnifeAfterTheLastCut", "C3.2", 4.3, "knife"}),
    [](const auto& param) { return std::string(param.param.label); });

// --- leaving ---------------------------------------------------------------------------

struct Leaving {
    const char* label;
    const char* after;  // null: none
    double wait;
    // True leaves by Next to the following roll scene, false by Back to the nuggets scene.
    bool next;
};

void PrintTo(const Leaving& c, std::ostream* os) { *os << c.label; }

class RollLeavingTest : public RollPreparationTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(RollLeavingTest, StopsEverySoundAndStartsOneTransition) {
    const Leaving& c = GetParam();
    runFor(6.5f);  // the loading screen is gone
    if (c.after) {
        play(stepIndex(c.after));
        // The step is not settled, so the wait that follows counts from its touch and can end
        // inside a loop.
        perform(sceneSteps()[stepIndex(c.after)]);
    }
    runFor(static_cast<float>(c.wait));
    leaveBy(c.next, c.next ? kRoll1 : kNuts);
}

// The rows with a wait of 0 leave before a loop that is due 0.1 s after the tap, so a start still
// pending must not sound after the scene is left. The rows with 1.0 leave while the machine or the
// knife is running.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RollLeavingTest,
    ::testing::Values(
        Leaving{"NextBeforeAnyStep", nullptr, 0, true},
        Leaving{"BackBeforeAnyStep", nullptr, 0, false},
        Leaving{"NextJustBeforeTheMachineLoop", "K1", 0, true},
        Leaving{"BackWhileMincing", "K2.1", 1.0, false},
        Leaving{"NextBeforeTheTomatoesAreCut", "K3", 3.2, true},
        Leaving{"NextJustBeforeTheKnifeLoop", "C3.0", 0.0, true},
        Leaving{"BackWhileCutting", "C3.1", 1.0, false},
        Leaving{"NextAtTheEnd", "C3.2", 4.3, true}),
    [](const auto& param) { return std::string(param.param.label); });

} // namespace
