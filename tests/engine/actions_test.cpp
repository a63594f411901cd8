// Action timing, eases and composition, stepped at the game's 1/30 s frame.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/actions/animation.h"
#include "engine/nodes/node.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/sprite.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

using test::EngineFixture;

// Holds one node for the steps of a test to share. The scene owns it and node_ only borrows it;
// taking the node out of the scene does not reset node_, so a test that removes it must not call
// node() afterwards.
class ActionsTest : public EngineFixture {
protected:
    Node* node() {
        // Made on first use, so a test that never asks for it has no extra child in the scene.
        if (!node_) node_ = scene->addChild(Node::create());
        return node_;
    }
    Node* node_ = nullptr;
};

TEST_F(ActionsTest, StartsAtNextUpdateAndEndsOnTheFrame) {
    node()->setPosition(0, 0);
    node()->runAction(MoveTo::create(0.5f, {30, 60}));
    frames(1);  // first step counts as time 0
    EXPECT_EQ(node()->getPosition(), Vec2(0, 0));
    frames(7);
    // Seven frames past time 0 are 7/30 s of the 0.5 s, and 7/15 of 30 is 14.
    EXPECT_NEAR(node()->getPositionX(), 14.0f, 1e-3);
    frames(8);  // 15 frames of 1/30 s after the first: exactly 0.5 s
    EXPECT_EQ(node()->getPosition(), Vec2(30, 60));
    EXPECT_EQ(node()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EachActionMovesItsProperty) {
    struct Case {
        const char* name;
        std::function<Own<Action>()> make;
        std::function<float(Node*)> read;
        float expected;
    };
    // The expected values follow from the start set in the loop: x 100, scale 0.5, rotation 10.
    // Scale by 3 multiplies, 0.5 x 3 = 1.5; rotate by 400 adds without wrapping, 10 + 400 = 410;
    // rotate to 350 turns 20 degrees back to -10 rather than 340 forward.
    const Case cases[] = {
        {"move by", [] { return MoveBy::create(0.2f, {10, 0}); }, [](Node* n) { return n->getPositionX(); }, 110},
        {"scale to", [] { return ScaleTo::create(0.2f, 2.0f); }, [](Node* n) { return n->getScaleY(); }, 2},
        {"scale to xy", [] { return ScaleTo::create(0.2f, 0.6f, 0.9f); }, [](Node* n) { return n->getScaleX(); }, 0.6f},
        {"scale by", [] { return ScaleBy::create(0.2f, 3.0f); }, [](Node* n) { return n->getScaleX(); }, 1.5f},
        {"rotate by", [] { return RotateBy::create(0.2f, 400); }, [](Node* n) { return n->getRotation(); }, 410},
        {"rotate to short way", [] { return RotateTo::create(0.2f, 350); }, [](Node* n) { return n->getRotation(); }, -10},
        {"fade out", [] { return FadeOut::create(0.2f); }, [](Node* n) { return float(n->getOpacity()); }, 0},
        {"fade to", [] { return FadeTo::create(0.2f, 128); }, [](Node* n) { return float(n->getOpacity()); }, 128},
        {"tint to", [] { return TintTo::create(0.2f, 0, 10, 20); }, [](Node* n) { return float(n->getColor().b); }, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = scene->addChild(Node::create());
        n->setPosition(100, 0);
        n->setScale(0.5f);
        n->setRotation(10);
        n->runAction(c.make());
        // One frame at time 0 and six of 1/30 s make up the 0.2 s that each action lasts.
        frames(7);
        EXPECT_NEAR(c.read(n), c.expected, 1e-3);
    }
}

TEST_F(ActionsTest, EasesAtEndsAndMiddle) {
    struct Case {
        const char* name;
        float (*f)(float);
        float mid;
    };
    // The in-out curves cross one half at the middle. 0.03125 is 2^-5, from 2^(10(t - 1)) at t =
    // 0.5, and 0.125 is 0.5 cubed.
    const Case cases[] = {
        {"back in-out", ease::backInOut, 0.5f},
        {"elastic in-out", [](float t) { return ease::elasticInOut(t, 0.3f); }, 0.5f},
        {"bounce in-out", ease::bounceInOut, 0.5f},
        {"exponential in", ease::exponentialIn, 0.03125f},
        {"exponential in-out", ease::exponentialInOut, 0.5f},
        {"cubic in", ease::cubicIn, 0.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.f(0), 0, 1e-3);
        EXPECT_NEAR(c.f(1), 1, 1e-6);
        EXPECT_NEAR(c.f(0.5f), c.mid, 1e-3);
    }
    // The back ease overshoots before settling; the elastic one swings past.
    EXPECT_LT(ease::backInOut(0.1f), 0.0f);
    EXPECT_GT(ease::backInOut(0.9f), 1.0f);
    EXPECT_GT(ease::elasticInOut(0.7f, 0.3f), 1.0f);
}

// The ease spans the whole sequence, 0.8 + 0.75 = 1.55 s. An elastic curve leaves the range 0 to 1
// on its way, so the sequence can be sent back and forth between its steps and must still land
// exactly on the last one's values.
TEST_F(ActionsTest, EasedSequenceStillEndsAtItsLastValue) {
    node()->runAction(EaseElasticInOut::create(
        Sequence::create(ScaleTo::create(0.8f, 0.6f, 0.9f), ScaleTo::create(0.75f, 1.0f, 1.0f)), 0.3f));
    runFor(1.0f);
    EXPECT_NE(node()->getScaleX(), 1.0f);
    // This makes 1.6 s in all, past the 1.55 s even with one frame spent on time 0.
    runFor(0.6f);
    EXPECT_FLOAT_EQ(node()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(node()->getScaleY(), 1.0f);
}

TEST_F(ActionsTest, ZeroLengthStepsRunInOrderWithinOneFrame) {
    std::vector<std::pair<int, uint64_t>> log;
    // The id is captured by value because mark() has returned by the time the callback runs. The
    // frame count tells whether two callbacks shared a frame.
    auto mark = [&](int id) { return CallFunc::create([&, id] { log.emplace_back(id, director().getFrameCount()); }); };
    node()->runAction(Sequence::create(mark(1), mark(2), DelayTime::create(0.3f), mark(3), mark(4)));
    frames(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, 1);
    EXPECT_EQ(log[1].first, 2);
    EXPECT_EQ(log[0].second, log[1].second);
    // 8/30 s is 0.267 s, still short of the 0.3 s delay.
    frames(8);
    EXPECT_EQ(log.size(), 2u);
    frames(1);  // 0.3 s after the first step
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].second, log[3].second);
}

// An action added while actions are being stepped waits for the next update, so a callback that
// starts another action cannot extend the frame it runs in.
TEST_F(ActionsTest, ActionRunFromCallbackStartsNextFrame) {
    int ran = 0;
    node()->runAction(Sequence::create(CallFunc::create([&] {
        node()->runAction(CallFunc::create([&] { ++ran; }));
    })));
    frames(1);
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(ActionsTest, CallbackStoppingItsOwnNodeEndsTheSequence) {
    int after = 0;
    node()->runAction(Sequence::create(CallFunc::create([&] { node()->stopAllActions(); }),
                                       CallFunc::create([&] { ++after; })));
    // Added after the sequence, yet ended by the stop in the sequence's first callback. Left
    // running, it would have moved 4/30 of 100, about 13, in these five frames.
    node()->runAction(MoveBy::create(1, {100, 0}));
    frames(5);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node()->getPositionX(), 0.0f);
}

// The node leaves the scene while its own sequence is being stepped, on the fourth frame. The rest
// of that sequence must not run.
TEST_F(ActionsTest, CallbackRemovingItsNodeIsSafe) {
    int after = 0;
    Node* child = node()->addChild(Node::create());
    child->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
    node()->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { node()->removeFromParent(); }),
                                       CallFunc::create([&] { ++after; })));
    frames(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Zero also covers the child's endless move: removing a parent ends the actions of the nodes
    // under it.
    EXPECT_EQ(director().actionManager().size(), 0u);
}

// Time left over at the end of a round counts towards the next. If each round lost one frame
// instead, the node, moving at 50 units a second, would be about 1.7 off after a single cycle.
TEST_F(ActionsTest, RepeatForeverCarriesSpareTime) {
    node()->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, {25, 0}), MoveBy::create(0.5f, {-25, 0}))));
    frames(1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        runFor(1.0f);
        EXPECT_NEAR(node()->getPositionX(), 0.0f, 1e-3) << "cycle " << cycle;
    }
    runFor(0.5f);
    EXPECT_NEAR(node()->getPositionX(), 25.0f, 1e-3);
}

TEST_F(ActionsTest, RepeatCountIsUnsignedAndAnEmptyStepCannotStall) {
    int runs = 0;
    // -1 becomes 4294967295 rounds. A callback takes no time, so without a cap the frame would
    // have to go through them all before it could end.
    node()->runAction(Repeat::create(CallFunc::create([&] { ++runs; }), static_cast<unsigned>(-1)));
    frames(2);
    EXPECT_EQ(runs, 1000);  // capped, and the frame returned
    int moves = 0;
    Node* other = scene->addChild(Node::create());
    // A step that takes time keeps its exact count: three rounds need 0.3 s, and the run leaves
    // room for more.
    other->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++moves; })), 3));
    runFor(1.0f);
    EXPECT_EQ(moves, 3);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndStopAllEndsEverything) {
    node()->runAction(Spawn::create(MoveBy::create(0.2f, {10, 0}), FadeOut::create(0.4f)));
    frames(1);
    runFor(0.2f);
    EXPECT_NEAR(node()->getPositionX(), 10.0f, 1e-3);
    // The fade is only half done when the move ends. Stopped here, the opacity must stay above 0
    // for the 0.5 s below, although the fade had just 0.2 s to go.
    EXPECT_GT(node()->getOpacity(), 0);
    node()->stopAllActions();
    runFor(0.5f);
    EXPECT_GT(node()->getOpacity(), 0);
}

TEST_F(ActionsTest, ActionsOfANodeNotYetShownWait) {
    auto loose = Node::create();
    // The raw pointer stays good when ownership moves into the scene below.
    Node* raw = loose.get();
    raw->runAction(MoveBy::create(0.1f, {10, 0}));
    frames(10);
    EXPECT_EQ(raw->getPositionX(), 0.0f);
    scene->addChild(std::move(loose));
    runFor(0.2f);
    EXPECT_EQ(raw->getPositionX(), 10.0f);
}

TEST_F(ActionsTest, FrameAnimationShowsEachPictureForItsDelay) {
    auto tex = [](uint8_t shade) {
        return std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, shade));
    };
    auto s = Sprite::createWithTexture(tex(0));
    Sprite* sprite = scene->addChild(std::move(s));
    Animation anim;
    // Two pictures of 0.2 s make a round of 0.4 s, and two rounds the 0.8 s run below.
    anim.setDelayPerUnit(0.2f);
    anim.addSpriteFrameWithFile("a.png");  // placeholders without a decoder
    anim.addSpriteFrameWithFile("b.png");
    ASSERT_EQ(anim.frames().size(), 2u);
    sprite->runAction(Repeat::create(Animate::create(anim), 2));
    // Read after runAction but before a frame, so it is still the original picture.
    auto first = sprite->getTexture();
    frames(1);
    EXPECT_NE(sprite->getTexture(), first);  // the first frame shows at once
    runFor(0.8f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_NE(sprite->getTexture(), first);  // no restore of the original
}

TEST_F(ActionsTest, ProgressToFillsTheBar) {
    auto bar = ProgressTimer::create("bar.png");
    ProgressTimer* p = scene->addChild(std::move(bar));
    // From 0 to 100 in 5 s, so 2.5 s should show 50.
    p->runAction(ProgressTo::create(5, 100));
    frames(1);
    runFor(2.5f);
    EXPECT_NEAR(p->getPercentage(), 50, 0.1);
    runFor(2.5f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
}

TEST_F(ActionsTest, SchedulerFiresOnceAndRepeatsPerTarget) {
    int once = 0, repeated = 0;
    node()->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    // The 2 counts repeats after the first call, which gives three calls in all.
    node()->schedule([&](float) { ++repeated; }, 0.1f, 2, 0, "rep");
    runFor(0.4f);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 3);
    runFor(0.2f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    // Scheduled without an end just before the node is removed: removal has to drop it, or the
    // count would pass 3.
    node()->schedule([&](float) { ++repeated; }, 0.1f, "forever");
    node()->removeFromParent();
    runFor(1.0f);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(director().scheduler().size(), 0u);
}

} // namespace
} // namespace mz
