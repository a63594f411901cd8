// Reminders on a small kitchen of one tap step: when the teacher's
// instruction comes back, how often, and what holds it back or starts the
// wait again (a sound, a step used, the exit panel, a new scene); and, in
// whole runs, the options, the caption and the trace.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ads/exitMenu.h"
#include "engine/actions/actions.h"
#include "engine/formats/ui_document.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/settings_store.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"
#include "platform/game_setup.h"
#include "platform/headless_runner.h"
#include "platform/reminders.h"
#include "support/test_support.h"

namespace {

constexpr const char* kStart = "sounds/3rd-scene-cutting/speaking/start.mp3";  // 3.6 s
constexpr const char* kOnion = "sounds/3rd-scene-cutting/speaking/onion.mp3";
constexpr const char* kLoop = "sounds/4rth-scene-pizza/dough-pour.mp3";

// One step: tap the knife; a second later the step comes back.
class OneStepKitchen : public SceneFrame {
public:
    static std::unique_ptr<OneStepKitchen> create() { return createSceneLayer<OneStepKitchen>(); }
    static std::unique_ptr<mz::Scene> createScene() { return createSceneWith<OneStepKitchen>("GamePlayScenePizzaMaking"); }
    bool init() {
        buildFrame({{80, 490}, {860, 490}, 5});
        auto k = mz::Sprite::create("PizzaMaking/Cutting/knife.png");
        k->setPosition(480, 320);
        knife = addChild(std::move(k), 3, "knife");
        steps.setRows({TapStep{.step = "K", .enabledBy = &knifeOn, .target = knife, .runs = [this] {
                                   return mz::Sequence::create(mz::DelayTime::create(1.0f),
                                                               mz::CallFunc::create([this] { knifeOn = 1; }));
                               }}});
        finishFrame();
        return true;
    }
    void onEnterTransitionDidFinish() override {
        SceneFrame::onEnterTransitionDidFinish();
        if (startLine) playEffect(startLine, false);
        knifeOn = 1;
    }
    bool onTouchBegan(mz::Touch* t) override { return steps.touchBegan(*t, designPoint(t)); }
    static inline const char* startLine = kStart;
    mz::Sprite* knife = nullptr;
    uint8_t knifeOn = 0;
};

class RemindersTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        OneStepKitchen::startLine = kStart;
        reminders.setInstructions({kStart});
        reminders.start(true, false);
        reminders.setObserver([this](const std::string& path) {
            said.push_back(director().getTotalTime() - began);
            EXPECT_EQ(path, kStart);
            EXPECT_FALSE(othersPlaying()) << "said over a sound at " << said.back();
        });
        audio->setObserver([this](const mz::AudioEvent& e) { reminders.onAudio(e); });
    }
    void TearDown() override {
        audio->setObserver(nullptr);
        GameFixture::TearDown();
    }
    OneStepKitchen* open() {
        began = director().getTotalTime();
        director().replaceScene(OneStepKitchen::createScene(), 0);
        return kitchen();
    }
    OneStepKitchen* kitchen() {
        auto* s = director().getRunningScene();
        return s ? dynamic_cast<OneStepKitchen*>(s->getChildByName("GamePlayScenePizzaMaking")) : nullptr;
    }
    // Until `t` seconds after the scene was opened, the overlay's update after each frame.
    void until(double t) {
        while (director().getTotalTime() - began < t - 1e-6) {
            frames(1);
            reminders.update();
        }
    }
    // A sound other than the reminder's own plays now.
    bool othersPlaying() {
        for (const auto& c : audio->calls())
            if (c.event.kind == mz::AudioEvent::Kind::Effect && audio->isEffectPlaying(c.event.id) &&
                c.time + 1e-6 < director().getTotalTime())
                return true;
        return false;
    }
    void expectSaidAt(const std::vector<double>& want) {
        ASSERT_EQ(said.size(), want.size()) << testing::PrintToString(said);
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(said[i], want[i], 0.07) << i;
    }
    static mz::Vec2 centre(mz::Node* n) { return n->getParent()->convertToWorldSpace(n->getBoundingBox().center()); }

    Reminders reminders;
    std::vector<double> said;
    double began = 0;
};

// The loading screen holds the step until 6.2 s; the line (3.6 s from the
// start) is long over by then: 8 s later, then twice more 12 s apart.
TEST_F(RemindersTest, LeftAloneTheKitchenHearsItsInstructionThreeTimes) {
    open();
    until(80);
    expectSaidAt({14.2, 26.2, 38.2});
    int heard = 0;
    for (const auto& c : audio->calls()) heard += c.event.kind == mz::AudioEvent::Kind::Effect && c.event.path == kStart;
    EXPECT_EQ(heard, 4) << "the start line and three reminders";
}

TEST_F(RemindersTest, PraiseAndNamesAreNoInstruction) {
    OneStepKitchen::startLine = kOnion;
    open();
    until(60);
    EXPECT_TRUE(said.empty());
}

TEST_F(RemindersTest, NeverOverASoundAndItsEndStartsTheWaitAgain) {
    OneStepKitchen* k = open();
    until(10);
    const unsigned loop = k->playEffect(kLoop, true);
    until(30);
    EXPECT_TRUE(said.empty());
    k->stopEffect(loop);
    until(51);
    expectSaidAt({38.0, 50.0});
}

TEST_F(RemindersTest, AStepUsedOrTheExitPanelStartsTheWaitAgain) {
    OneStepKitchen* k = open();
    until(13);
    tap(centre(k->knife));  // the step comes back a second later
    until(25);
    expectSaidAt({22.0});
    // The back key's exit panel: nothing while it shows, and 8 s from its close.
    said.clear();
    director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
    director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
    until(40);
    auto* panel = dynamic_cast<exitMenu*>(k->getChildByName("exitMenu"));
    ASSERT_TRUE(panel && panel->isShown());
    EXPECT_TRUE(said.empty());
    tap(centre(mz::UiDocument::findChild(panel->getPanelRoot(), "text/no")));
    until(49);
    expectSaidAt({48.0});
}

TEST_F(RemindersTest, ANewSceneForgetsTheLastOnesInstruction) {
    open();
    until(10);
    OneStepKitchen::startLine = nullptr;
    open();
    until(60);
    EXPECT_TRUE(said.empty());
}

// Whole runs: off in the runner unless asked for, then remembered; said
// with its caption, into the trace.
TEST(RemindersRun, OnlyWhenAskedThenRememberedWithTheirCaption) {
    mz::test::TempDir dir;
    auto run = [&](std::optional<bool> reminders) {
        GameOptions o;
        o.headless = true;
        o.assetsDir = MZ_SOURCE_DIR "/assets";
        o.dataDir = (dir.path() / "data").string();
        o.script = (dir.path() / "script.txt").string();
        o.trace = (dir.path() / "trace.jsonl").string();
        o.startScene = "GamePlayScenePizzaMaking";
        o.captions = true;
        o.desktopHost = true;
        o.reminders = reminders;
        std::ofstream(o.script) << "until scene GamePlayScenePizzaMaking 5\nwait 13\n";
        EXPECT_EQ(runHeadless(o), 0);
        std::ifstream in(o.trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    auto count = [](const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    };
    const auto plain = run(std::nullopt);
    EXPECT_EQ(count(plain, "\"type\":\"reminder\""), 0);
    EXPECT_EQ(count(plain, Reminders::kSettingKey), 0);

    const auto asked = run(true);
    ASSERT_EQ(count(asked, "\"type\":\"reminder\""), 1);
    // The host closes at once: the screen goes at 2.1 s, the line ended at 4.2 s.
    size_t at = 0;
    while (asked[at].find("\"type\":\"reminder\"") == std::string::npos) ++at;
    EXPECT_NE(asked[at].find(std::string("\"path\":\"") + kStart + "\""), std::string::npos) << asked[at];
    EXPECT_NE(asked[at].find("\"t\":12.1"), std::string::npos) << asked[at];
    ASSERT_LT(at + 2, asked.size());
    EXPECT_NE(asked[at + 1].find("\"type\":\"effect\""), std::string::npos) << asked[at + 1];
    EXPECT_NE(asked[at + 2].find("\"type\":\"caption\",\"text\":\"Let's cut the vegetables! Tap the onion.\",\"shown\":true"),
              std::string::npos) << asked[at + 2];

    // Remembered: the next run without the option says it again; off sticks too.
    EXPECT_EQ(count(run(std::nullopt), "\"type\":\"reminder\""), 1);
    EXPECT_EQ(count(run(false), "\"type\":\"reminder\""), 0);
    EXPECT_EQ(count(run(std::nullopt), "\"type\":\"reminder\""), 0);
}

} // namespace
