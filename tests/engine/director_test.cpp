// Scene changes through black, the view's exact fit, node space and lookup.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

using test::EngineFixture;

// Logs the moment the scene is told its transition has finished, stamped with the director's frame
// count, so a test can check both that the notice came once and during which frame.
class RecordingScene : public Scene {
public:
    explicit RecordingScene(std::vector<std::string>* log) : log_(log) {}
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back("finished@" + std::to_string(Director::instance().getFrameCount()));
    }

private:
    std::vector<std::string>* log_;
};

class DirectorTest : public EngineFixture {};

TEST_F(DirectorTest, FadeSwapsAtItsMiddleAndTellsTheNewSceneAtItsEnd) {
    std::vector<std::string> log;
    auto next = std::make_unique<RecordingScene>(&log);
    Scene* incoming = next.get();
    uint64_t start = director().getFrameCount();
    // The fade lasts 0.5 s at 30 frames a second, so the shown scene changes at 0.25 s. The ninth
    // frame, at 8/30 s or about 0.267 s, is the first one past that point.
    director().replaceScene(std::move(next), 0.5f);
    EXPECT_EQ(director().getRunningScene(), incoming);  // takes touches at once
    EXPECT_EQ(director().getShownScene(), scene);
    frames(8);  // first frame is time 0; 7/30 s < 0.25 s
    EXPECT_EQ(director().getShownScene(), scene);
    frames(1);
    EXPECT_EQ(director().getShownScene(), incoming);
    frames(6);
    EXPECT_TRUE(log.empty());
    frames(1);  // 15 frames after the first: 0.5 s
    ASSERT_EQ(log.size(), 1u);
    // Told during the 16th frame, before that frame is counted.
    EXPECT_EQ(log[0], "finished@" + std::to_string(start + 15));
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(DirectorTest, FadeDarkensToBlackAtTheMiddle) {
    director().replaceScene(Scene::create(), 0.8f);
    // Reads the last vertex of the draw list, which belongs to the fade because it is drawn over
    // the scenes. The list must not be empty, so the fade has to add its quad even while its alpha
    // is 0.
    auto overlayAlpha = [&] { return director().drawList().vertices().back().color.a; };
    frames(1);
    EXPECT_EQ(overlayAlpha(), 0);
    frames(6);  // 0.2 s: half way to black
    EXPECT_NEAR(overlayAlpha(), 128, 1);
    frames(6);
    EXPECT_EQ(overlayAlpha(), 255);
    // At 18/30 s the second half of the fade is 0.2 s into its 0.4 s, so alpha has come back down
    // from 255 to about 128.
    frames(6);
    EXPECT_NEAR(overlayAlpha(), 128, 1);
}

TEST_F(DirectorTest, SceneReplacedFromACallbackOfItsOwnActionIsSafe) {
    Node* n = scene->addChild(Node::create());
    int after = 0;
    // The first step replaces the very scene whose node is running this sequence, with no fade.
    // The second step must not run, although it would follow at once in a scene that stayed.
    n->runAction(Sequence::create(CallFunc::create([&] { director().replaceScene(Scene::create(), 0); }),
                                  CallFunc::create([&] { ++after; })));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_NE(director().getRunningScene(), scene);
}

TEST_F(DirectorTest, ExactFitStretchesBothAxes) {
    GLView* view = director().getOpenGLView();
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    view->setFrameSize({1920, 1080});  // 16:9
    // Window y runs down and design y runs up, so the window's top right corner maps to the
    // design's top right. Each axis has its own scale: 1920 / 960 = 2 and 1080 / 640 = 1.6875.
    EXPECT_EQ(view->windowToDesign({1920, 0}), Vec2(960, 640));
    EXPECT_EQ(view->windowToDesign({0, 1080}), Vec2(0, 0));
    EXPECT_EQ(view->windowToDesign({960, 540}), Vec2(480, 320));
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 1.6875f);
    EXPECT_EQ(view->getVisibleSize(), Size(960, 640));
}

TEST_F(DirectorTest, BoundingBoxAndSpaceConversion) {
    Node* parent = scene->addChild(Node::create());
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto c = Sprite::create("missing.png");  // 64 x 64 placeholder
    Sprite* child = parent->addChild(std::move(c), 0, "knife");
    child->setPosition(10, 10);
    child->setRotation(90);
    // The box is in the parent's space, so the parent's scale of 2 plays no part: a 64-unit square
    // centred on (10, 10) starts at 10 - 32 = -22. A quarter turn leaves a square's box unchanged.
    EXPECT_EQ(child->getBoundingBox(), Rect(-22, -22, 64, 64));
    Vec2 world = child->convertToWorldSpace({0, 0});
    // Clockwise quarter turn about the centre: the bottom-left corner goes top left.
    EXPECT_NEAR(world.x, 100 + 2 * (10 - 32), 1e-3);
    EXPECT_NEAR(world.y, 50 + 2 * (10 + 32), 1e-3);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    EXPECT_EQ(scene->findDescendant("knife"), child);
    parent->setName("holder");
    // The path starts below the node it is called on, so the scene's own name is not part of it.
    EXPECT_EQ(scene->findByPath("holder/knife"), child);
    EXPECT_EQ(scene->findByPath("holder/spoon"), nullptr);
}

TEST_F(DirectorTest, LayerScalesAboutTheScreenCentre) {
    auto l = Layer::create();
    Layer* layer = scene->addChild(std::move(l));
    layer->setScaleY(0.5f);
    // The centre of the 960 x 640 design is at y = 320, and half scale pulls the edges towards it:
    // 0 becomes 320 - 160 = 160 and 640 becomes 480. x is untouched.
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(0, 160));
    EXPECT_EQ(layer->convertToWorldSpace({960, 640}), Vec2(960, 480));
}

TEST_F(DirectorTest, NodeAddedWhileItsParentEntersIsEnteredOnce) {
    struct Counting : Node {
        int* enters;
        explicit Counting(int* e) : enters(e) {}
        void onEnter() override {
            Node::onEnter();
            ++*enters;
        }
    };
    // Grows the parent's child list from inside the parent's own enter pass. The newcomer could be
    // entered by addChild or by that pass, but must not be entered by both.
    struct AddsSibling : Node {
        int* enters;
        explicit AddsSibling(int* e) : enters(e) {}
        void onEnter() override {
            Node::onEnter();
            getParent()->addChild(std::make_unique<Counting>(enters));
        }
    };
    int enters = 0;
    auto next = Scene::create();
    next->addChild(std::make_unique<AddsSibling>(&enters));
    director().replaceScene(std::move(next), 0);
    EXPECT_EQ(enters, 1);
}

// Writes its name before the base class exits, so the log shows the order in which siblings are
// told to leave.
class ExitRecorder : public Node {
public:
    ExitRecorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    void onExit() override {
        log_->push_back(name_);
        Node::onExit();
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A frame nobody looks at holds the overlay alone, yet leaves the scene as
// a drawn one would: its children in drawing order, which its exit follows.
TEST_F(DirectorTest, AFrameNobodyLooksAtHoldsOnlyTheOverlay) {
    bool wanted = false;
    int overlays = 0;
    director().setDrawingWanted([&] { return wanted; });
    director().setOverlayDrawer([&](DrawList&, const GLView&) { ++overlays; });
    auto sprite = std::make_unique<Sprite>();
    sprite->setTexture(std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255)));
    scene->addChild(std::move(sprite));
    frames(1);
    EXPECT_EQ(overlays, 1);
    EXPECT_TRUE(director().drawList().withoutOverlay().batches().empty());
    wanted = true;
    frames(1);
    EXPECT_EQ(overlays, 2);
    EXPECT_FALSE(director().drawList().withoutOverlay().batches().empty());
    wanted = false;
    std::vector<std::string> exits;
    // Added in the reverse of their drawing order, so the expected exit order can only come from
    // the sort by z order that the undrawn frame still has to do.
    scene->addChild(std::make_unique<ExitRecorder>("above", &exits), 1);
    scene->addChild(std::make_unique<ExitRecorder>("below", &exits), 0);
    frames(1);
    director().replaceScene(std::make_unique<Scene>(), 0);
    EXPECT_EQ(exits, (std::vector<std::string>{"below", "above"}));
    // Both call-backs hold references to locals of this test, so they are cleared before those go
    // out of scope.
    director().setDrawingWanted(nullptr);
    director().setOverlayDrawer(nullptr);
}

TEST_F(DirectorTest, EndStopsTheGameWithItsCode) {
    director().end();
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().exitCode(), 0);
}

} // namespace
} // namespace mz
