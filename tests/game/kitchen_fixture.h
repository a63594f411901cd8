#pragma once
// A kitchen played in-process on the real assets: touches by node name with
// their own ids, what was heard and when (loops named by what they stop),
// and everything the player could see, for the kitchens' behaviour tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/Promotion.h"
#include "engine/headless/recording_audio.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture.h"
#include "frame/SceneChain.h"
#include "frame/SceneFrame.h"
#include "game_fixture.h"

namespace kitchen_test {

using mz::test::kFrame;

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kCompletion = "sounds/completion.mp3";
constexpr const char* kStopAll = "(all effects stopped)";
// One frame, for sounds that follow a touch's move.
constexpr double kF = 1.0 / 30.0;

// One thing heard, `at` seconds after a given moment.
struct Heard {
    double at;
    std::string what;  // effect path; kStopAll; "stop " + the path of the effect stopped by its id
    bool loop = false;
};

inline std::string describe(const Heard& h) {
    char at[32];
    std::snprintf(at, sizeof at, "%.3f ", h.at);
    return at + h.what + (h.loop ? " (loop)" : "");
}

// Everything of a named node the player could see.
struct Look {
    float x, y, sx, sy, rotation;
    int opacity;
    bool visible;
    int z;
    mz::Color3B color;
    std::string texture;
    bool operator==(const Look&) const = default;
};

// The stand-ins made so far: how many, the last one, all of them in order.
inline int scenesMade = 0;
inline std::string lastStubScene;
inline std::vector<std::string> stubsMade;
template <const char* Name>
std::unique_ptr<mz::Scene> stubScene() {
    ++scenesMade;
    lastStubScene = Name;
    stubsMade.push_back(Name);
    auto s = mz::Scene::create();
    s->setName(Name);
    return s;
}

class KitchenFixture : public game_test::GameFixture {
public:
    using Factory = std::unique_ptr<mz::Scene> (*)();

protected:
    void SetUp() override {
        GameFixture::SetUp();
        gameConfig().promoServer.clear();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
    }
    // Stands a counting stand-in in for each named chain scene.
    void standIn(std::vector<std::pair<std::string, Factory>> scenes) {
        stubs = std::move(scenes);
        for (const auto& [name, f] : stubs) overrideSceneFactory(name, f);
    }
    void TearDown() override {
        for (const auto& [name, f] : stubs) overrideSceneFactory(name, nullptr);
        GameFixture::TearDown();
    }

    // A fresh director, clock and kitchen, entered at game time 0.
    void enter(Factory createScene, const char* layerName) {
        Promotion::resetForTests();
        mz::Director::destroyInstance();
        audio->clearCalls();
        mz::Director::instance().textureCache().setResolver(
            [](const std::string& n) { return mz::files().fullPathForFilename(n); });
        scenesMade = 0;
        stubsMade.clear();
        layer = layerName;
        director().runWithScene(createScene());
        nextId = 10;
    }

    // The scene's layer the named nodes are looked up in.
    virtual mz::Node* kitchenNode() {
        auto* s = director().getRunningScene();
        return s ? s->getChildByName(layer) : nullptr;
    }
    mz::Node* node(const std::string& name) {
        mz::Node* k = kitchenNode();
        mz::Node* n = k ? k->findDescendant(name) : nullptr;
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
    mz::Sprite* sprite(const std::string& name) { return dynamic_cast<mz::Sprite*>(node(name)); }
    std::string texture(const std::string& name) {
        mz::Sprite* s = sprite(name);
        return s && s->getTexture() ? s->getTexture()->sourcePath() : "";
    }
    static mz::Vec2 centreOf(mz::Node* n) { return n->getParent()->convertToWorldSpace(n->getBoundingBox().center()); }
    static mz::Vec2 worldPosition(mz::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    mz::Vec2 centreOf(const std::string& name) {
        mz::Node* n = node(name);
        return n ? centreOf(n) : mz::Vec2{-1000, -1000};
    }
    void tapOn(const std::string& name) { tap(centreOf(name)); }
    double now() const { return mz::Director::instance().getTotalTime(); }

    // One touch phase with its own id (`times` times in one frame), then a frame.
    void touch(mz::TouchPhase phase, int id, mz::Vec2 p, int times = 1) {
        for (int i = 0; i < times; ++i) director().queueInput(mz::TouchEvent{phase, id, p});
        frames(1);
    }
    // Down on the node's centre, one move to `to`, up there: three frames.
    void dragOn(const std::string& name, mz::Vec2 to) { dragFrom(centreOf(name), to); }
    void dragFrom(mz::Vec2 from, mz::Vec2 to) {
        const int id = nextId++;
        touch(mz::TouchPhase::Began, id, from);
        touch(mz::TouchPhase::Moved, id, to);
        touch(mz::TouchPhase::Ended, id, to);
    }

    // What was heard from `since` on, with times counted from it.
    std::vector<Heard> heardSince(double since) const {
        std::map<unsigned, std::string> paths;
        std::vector<Heard> out;
        for (const auto& c : audio->calls()) {
            if (c.event.kind == mz::AudioEvent::Kind::Effect) paths[c.event.id] = c.event.path;
            if (c.time + 1e-6 < since) continue;
            if (c.event.kind == mz::AudioEvent::Kind::Effect) out.push_back({c.time - since, c.event.path, c.event.loop});
            else if (c.event.kind == mz::AudioEvent::Kind::StopEffects) out.push_back({c.time - since, kStopAll});
            else if (c.event.kind == mz::AudioEvent::Kind::StopEffect)
                out.push_back({c.time - since, "stop " + paths[c.event.id]});
        }
        return out;
    }
    // Same things in the same order, each within two frames of its time.
    void expectHeard(const std::vector<Heard>& expected, double since, const std::string& what) {
        const auto got = heardSince(since);
        std::string want, have;
        for (const auto& h : expected) want += "  " + describe(h) + "\n";
        for (const auto& h : got) have += "  " + describe(h) + "\n";
        bool same = got.size() == expected.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = got[i].what == expected[i].what && got[i].loop == expected[i].loop &&
                   std::abs(got[i].at - expected[i].at) <= 2 * kFrame + 1e-6;
        EXPECT_TRUE(same) << what << "\nexpected:\n" << want << "heard:\n" << have;
    }
    bool heardAny(const std::string& path, double since) const { return timesHeard(path, since) > 0; }
    int timesHeard(const std::string& path, double since = 0) const {
        int n = 0;
        for (const auto& h : heardSince(since)) n += h.what == path;
        return n;
    }
    // Ids of the loops started so far.
    std::vector<unsigned> loopIds() const {
        std::vector<unsigned> out;
        for (const auto& c : audio->calls())
            if (c.event.kind == mz::AudioEvent::Kind::Effect && c.event.loop) out.push_back(c.event.id);
        return out;
    }
    unsigned lastEffectId(const std::string& path) const {
        unsigned id = 0;
        for (const auto& c : audio->calls())
            if (c.event.kind == mz::AudioEvent::Kind::Effect && c.event.path == path) id = c.event.id;
        return id;
    }

    std::map<std::string, Look> looks() {
        std::map<std::string, Look> out;
        if (mz::Node* k = kitchenNode()) collect(k, out);
        return out;
    }
    void collect(mz::Node* n, std::map<std::string, Look>& out) {
        for (const auto& c : n->getChildren()) {
            // The sparkle follows every touch by design.
            if (c->getName() == "touchSparkle") continue;
            Look l{c->getPositionX(), c->getPositionY(), c->getScaleX(), c->getScaleY(), c->getRotation(),
                   c->getOpacity(), c->isVisible(), c->getLocalZOrder(), c->getColor(), ""};
            if (auto* s = dynamic_cast<mz::Sprite*>(c.get()); s && s->getTexture()) l.texture = s->getTexture()->sourcePath();
            out[n->getName() + "/" + c->getName()] = l;
            collect(c.get(), out);
        }
    }

    // A stray touch changes nothing: `play` runs twice, from a fresh kitchen,
    // without and with the stray touch (its argument), and what is heard
    // and seen afterwards is the same to the frame (the sparkle aside).
    void expectStrayTouchChangesNothing(const std::function<void(bool withStray)>& play) {
        auto once = [&](bool withStray) {
            play(withStray);
            return std::make_pair(heardSince(0), looks());
        };
        const auto [heardWithout, looksWithout] = once(false);
        const auto [heardWith, looksWith] = once(true);
        ASSERT_EQ(heardWith.size(), heardWithout.size());
        for (size_t i = 0; i < heardWith.size(); ++i) EXPECT_EQ(describe(heardWith[i]), describe(heardWithout[i]));
        for (const auto& [name, look] : looksWithout) EXPECT_TRUE(looksWith.at(name) == look) << name;
    }

    // Presses a navigation button twice (the second while the fade runs)
    // and checks one transition starts with the selection sound, every loop
    // so far stopped, and after the fade that the target scene runs with no
    // loop playing on, also one a sequence started during the fade.
    void leaveBy(bool next, const std::string& target) {
        auto* frame = dynamic_cast<SceneFrame*>(kitchenNode());
        ASSERT_NE(frame, nullptr);
        mz::MenuItemImage* button = next ? frame->getNextItem() : frame->getBackItem();
        const mz::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        const double t0 = now();
        const std::vector<unsigned> before = loopIds();
        tap(at);
        tap(at);
        EXPECT_EQ(scenesMade, 1);
        EXPECT_TRUE(director().isInTransition());
        for (unsigned id : before) EXPECT_FALSE(audio->isEffectPlaying(id)) << "loop " << id;
        const auto heard = heardSince(t0);
        ASSERT_GE(heard.size(), 2u);
        EXPECT_EQ(heard[0].what, kStopAll);
        EXPECT_EQ(heard[1].what, kSelection);
        runFor(1.0f);
        EXPECT_EQ(scenesMade, 1);
        ASSERT_NE(director().getRunningScene(), nullptr);
        EXPECT_EQ(director().getRunningScene()->getName(), target);
        // Whatever a sequence started while the kitchen faded out stopped with it.
        for (unsigned id : loopIds()) EXPECT_FALSE(audio->isEffectPlaying(id)) << "loop " << id;
    }

    std::string layer;
    int nextId = 10;
    std::vector<std::pair<std::string, Factory>> stubs;
};

} // namespace kitchen_test
