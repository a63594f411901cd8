// Touch dispatch order, claiming and swallowing; menus as buttons; the back key.
#include <gtest/gtest.h>

#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

using test::EngineFixture;

// Drives touch and key dispatch as a running program would: an event is queued, a frame hands it
// out, and what the listeners heard is compared with an expected order or count. The first fixture
// hangs logging listeners on nodes or fixed priorities, and the tests read the shared log
// afterwards. The second builds a menu with one button and counts its activations. Table tests
// call SetUp() again for each case, so listeners and nodes have to be installed after that call,
// not before.
class InputTest : public EngineFixture {
protected:
    // What a test wants from one listener, plus the node it ends up on. The claim flag is what
    // onTouchBegan returns, so it decides whether moves and the end of the touch follow.
    struct Probe {
        std::string name;
        bool claim = false;
        bool swallow = false;
        // Filled in by install() and not owned here: the scene holds the node.
        Node* node = nullptr;
    };
    // One node per probe, later ones drawn on top; each logs what it gets.
    void install(std::vector<Probe>& probes) {
        // Taken by reference so that the node pointer is written back into the caller's list,
        // where a test can use it to reorder the nodes.
        for (auto& p : probes) {
            p.node = scene->addChild(Node::create(), 0, p.name);
            auto l = EventListenerTouchOneByOne::create();
            l->setSwallowTouches(p.swallow);
            // The name and the claim are copied into the handlers, which therefore don't depend on
            // the caller's list staying alive.
            std::string n = p.name;
            bool claim = p.claim;
            l->onTouchBegan = [this, n, claim](Touch*) { log.push_back(n + ":began"); return claim; };
            l->onTouchMoved = [this, n](Touch*) { log.push_back(n + ":moved"); };
            l->onTouchEnded = [this, n](Touch*) { log.push_back(n + ":ended"); };
            director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(l), p.node);
        }
    }
    // The id is the same in each call, so Began, Moved and Ended count as one touch. The position
    // hardly matters here, as the probes take a touch wherever it lands.
    void touch(TouchPhase phase, Vec2 at = {10, 10}) {
        director().queueInput(TouchEvent{phase, 7, at});
        frames(1);
    }
    std::vector<std::string> log;
};

// A listener that declines the start hears no more of that touch. In the last case c claims
// without swallowing, so b and a are still asked; b declines, and the move and the end go to c and
// then a.
TEST_F(InputTest, TopmostIsAskedFirstAndOnlyClaimersGetTheRest) {
    struct Case {
        const char* name;
        bool claimA, claimB, claimC, swallowC;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nobody claims", false, false, false, false, {"c:began", "b:began", "a:began"}},
        {"middle claims without swallowing", false, true, false, false,
         {"c:began", "b:began", "a:began", "b:moved", "b:ended"}},
        {"top claims and swallows", true, true, true, true, {"c:began", "c:moved", "c:ended"}},
        {"two claim, none swallows", true, false, true, false,
         {"c:began", "b:began", "a:began", "c:moved", "a:moved", "c:ended", "a:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp() is the base fixture's and doesn't know this log, so entries of the previous case
        // have to be dropped by hand.
        log.clear();
        std::vector<Probe> probes{{"a", c.claimA, false}, {"b", c.claimB, false}, {"c", c.claimC, c.swallowC}};
        install(probes);
        touch(TouchPhase::Began);
        touch(TouchPhase::Moved);
        touch(TouchPhase::Ended);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(InputTest, ZOrderDecidesBeforeInsertionAndFixedPrioritiesFrameTheGraph) {
    std::vector<Probe> probes{{"a"}, {"b"}};
    install(probes);
    // Done after the listeners were added, so the expected order holds only if dispatch goes by
    // the current z order. With both nodes at 0, b would be asked first as the later one.
    probes[0].node->setLocalZOrder(5);  // a now drawn over b
    auto early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [this](Touch*) { log.push_back("fixed-1:began"); return false; };
    director().eventDispatcher().addEventListenerWithFixedPriority(std::move(early), -1);
    auto late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [this](Touch*) { log.push_back("fixed3:began"); return false; };
    director().eventDispatcher().addEventListenerWithFixedPriority(std::move(late), 3);
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-1:began", "a:began", "b:began", "fixed3:began"}));
}

// The handler returns false, so nothing is swallowed: a and b stay silent only because they were
// removed.
TEST_F(InputTest, ListenersRemovedFromAHandlerAreNotCalledAgain) {
    std::vector<Probe> probes{{"a"}, {"b"}};
    install(probes);
    auto top = EventListenerTouchOneByOne::create();
    top->onTouchBegan = [this](Touch*) {
        log.push_back("top:began");
        // This removes the very listener whose handler is running, together with the two still
        // waiting for the same touch.
        director().eventDispatcher().removeAllEventListeners();
        return false;
    };
    director().eventDispatcher().addEventListenerWithFixedPriority(std::move(top), -1);
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    touch(TouchPhase::Began);
    EXPECT_EQ(log, std::vector<std::string>{"top:began"});
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
}

TEST_F(InputTest, BackKeyReachesKeyboardListeners) {
    int backs = 0;
    auto k = EventListenerKeyboard::create();
    // Adds one for a release of the back key. The press queued before it must not reach this
    // handler, so one full key stroke gives 1, not 2.
    k->onKeyReleased = [&](KeyCode c) { backs += c == KeyCode::Back; };
    // The scene is passed as the listener's owner, which is what ties its life to the cleanup()
    // further down.
    director().eventDispatcher().addEventListenerWithFixedPriority(std::move(k), 3, scene);
    director().queueInput(KeyEvent{KeyCode::Back, true});
    director().queueInput(KeyEvent{KeyCode::Back, false});
    frames(1);
    EXPECT_EQ(backs, 1);
    scene->cleanup();  // the owner's clean-up takes its listener
    director().queueInput(KeyEvent{KeyCode::Back, false});
    frames(1);
    EXPECT_EQ(backs, 1);
}

// A handler that replaces the scene at once cancels every touch, the one
// being handed out included: the listeners after it must not get it again.
TEST_F(InputTest, HandlerReplacingTheSceneAtOnceEndsTheDispatchSafely) {
    struct Case {
        const char* name;
        TouchPhase replaceOn;
        float fade;  // a change during a running fade also swaps at once
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"on began, no fade", TouchPhase::Began, 0, {"top:began 7"}},
        {"on ended, no fade", TouchPhase::Ended, 0,
         {"top:began 7", "b:began", "a:began", "top:ended 7", "b:ended", "a:ended"}},
        // The old scene leaves first; the incoming one's holders hear the
        // cancel outside drawing order, oldest listener first.
        {"on ended, during a fade", TouchPhase::Ended, 1.0f,
         {"top:began 7", "b:began", "a:began", "top:ended 7", "a:ended", "b:ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        log.clear();
        // Starts a first fade and makes the incoming scene the current one for the probes, so the
        // replacement made by the handler arrives while that fade is still running.
        if (c.fade > 0) {
            auto next = Scene::create();
            scene = next.get();
            director().replaceScene(std::move(next), c.fade);
            frames(2);
            ASSERT_TRUE(director().isInTransition());
        }
        // Both claim and neither swallows, so they hold the touch along with the fixed listener
        // when the scene is replaced on its end.
        std::vector<Probe> probes{{"a", true}, {"b", true}};
        install(probes);
        auto l = EventListenerTouchOneByOne::create();
        const TouchPhase on = c.replaceOn;
        // A fade of 0 makes the swap happen inside the handler, in the middle of the dispatch,
        // rather than in a later frame.
        auto replace = [this] { director().replaceScene(Scene::create(), 0); };
        l->onTouchBegan = [this, on, replace](Touch* t) {
            log.push_back("top:began " + std::to_string(t->getId()));
            if (on == TouchPhase::Began) replace();
            return true;
        };
        l->onTouchEnded = [this, on, replace](Touch* t) {
            log.push_back("top:ended " + std::to_string(t->getId()));
            if (on == TouchPhase::Ended) replace();
        };
        // Logged so that a stray cancel would show: none of the expected lists contains one.
        l->onTouchCancelled = [this](Touch* t) { log.push_back("top:cancelled " + std::to_string(t->getId())); };
        director().eventDispatcher().addEventListenerWithFixedPriority(std::move(l), -1);
        touch(TouchPhase::Began);
        touch(TouchPhase::Ended);
        EXPECT_EQ(log, c.expected);
        // The dispatcher holds no touch afterwards: a new one starts clean.
        touch(TouchPhase::Began);
        // The fixed listener has no owner node and outlives the scene change. Being the last entry
        // also shows that a and b, which would be asked after it, are gone.
        EXPECT_EQ(log.back(), "top:began 7");
    }
}

TEST_F(InputTest, SceneChangeCancelsTouchesHeldInTheIncomingSceneToo) {
    auto next = Scene::create();
    // Taken before the move, as the pointer in next is empty afterwards.
    Scene* incoming = next.get();
    director().replaceScene(std::move(next), 1.0f);
    frames(1);
    int cancels = 0;
    auto l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*) { return true; };
    // Counts rather than sets a flag, so a second cancel of the same touch would fail the test
    // too.
    l->onTouchCancelled = [&](Touch*) { ++cancels; };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(l), incoming);
    touch(TouchPhase::Began);  // the incoming scene takes touches from the start
    runFor(0.6f);              // the outgoing scene leaves at the middle
    EXPECT_EQ(cancels, 1);
}

TEST_F(InputTest, DuringAFadeKeysReachOnlyTheRunningScenesListeners) {
    std::vector<std::string> heard;
    auto listen = [&](Node* owner, std::string name) {
        auto k = EventListenerKeyboard::create();
        // The name is copied because the parameter is gone when the key arrives; the list is
        // shared by reference and outlives the dispatch below.
        k->onKeyReleased = [&heard, name](KeyCode) { heard.push_back(name); };
        director().eventDispatcher().addEventListenerWithFixedPriority(std::move(k), 3, owner);
    };
    auto panel = scene->addChild(Node::create(), 0, "panel");
    listen(panel, "outgoing");
    auto unowned = EventListenerKeyboard::create();
    unowned->onKeyReleased = [&](KeyCode) { heard.push_back("unowned"); };
    // Priority 4 comes after the 3 of the owned listeners, which fixes the expected order as
    // incoming, then unowned.
    director().eventDispatcher().addEventListenerWithFixedPriority(std::move(unowned), 4);
    auto next = Scene::create();
    listen(next->addChild(Node::create(), 0, "panel"), "incoming");
    director().replaceScene(std::move(next), 1.0f);
    frames(3);
    ASSERT_TRUE(director().isInTransition());
    director().queueInput(KeyEvent{KeyCode::Back, false});
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"incoming", "unowned"}));
}

// Gives each test a menu with a single button in the current scene.
class MenuTest : public EngineFixture {
public:
    void SetUp() override {
        EngineFixture::SetUp();
        build(scene);
    }
    // Takes the parent so that a test can put a second menu into another scene. Each call points
    // menu and button at the newest one, while activations goes on counting for both.
    void build(Node* parent) {
        auto item = MenuItemImage::create("a.png", "b.png", [this](MenuItem*) { ++activations; });
        // The picture reaches 32 to each side, from 68 to 132 on both axes, so the tests' (110,
        // 110) hits it while (300, 300) and (500, 500) miss.
        item->setPosition(100, 100);  // 64 x 64 placeholder picture around it
        auto m = Menu::createWithItems(std::move(item));
        menu = parent->addChild(std::move(m));
        // The item was moved into the menu, so it is fetched back from there as a plain pointer
        // that the menu's children own.
        button = dynamic_cast<MenuItemImage*>(menu->getChildren()[0].get());
    }
    void touch(TouchPhase phase, Vec2 at) {
        director().queueInput(TouchEvent{phase, 1, at});
        frames(1);
    }
    Menu* menu = nullptr;
    MenuItemImage* button = nullptr;
    int activations = 0;
};

TEST_F(MenuTest, PressShowsPressedPictureAndReleaseInsideActivates) {
    touch(TouchPhase::Began, {110, 110});
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    touch(TouchPhase::Ended, {110, 110});
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(button->isSelected());
}

TEST_F(MenuTest, ReleaseOutsideDisabledOrHiddenDoesNothing) {
    struct Case {
        const char* name;
        // Gets the fixture as an argument because the table is built before SetUp() runs again:
        // the button has to be looked up when the case starts, not when the table is made.
        std::function<void(MenuTest&)> prepare;
        Vec2 down, up;
    };
    const Case cases[] = {
        {"released outside", [](MenuTest&) {}, {110, 110}, {300, 300}},
        {"began outside", [](MenuTest&) {}, {300, 300}, {110, 110}},
        {"disabled item", [](MenuTest& t) { t.button->setEnabled(false); }, {110, 110}, {110, 110}},
        {"hidden item", [](MenuTest& t) { t.button->setVisible(false); }, {110, 110}, {110, 110}},
        {"hidden parent", [](MenuTest& t) { t.menu->setVisible(false); }, {110, 110}, {110, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.prepare(*this);
        touch(TouchPhase::Began, c.down);
        touch(TouchPhase::Ended, c.up);
        // The count isn't reset between cases, so one unwanted activation also makes the cases
        // after it fail.
        EXPECT_EQ(activations, 0);
    }
}

TEST_F(MenuTest, SwallowedPressKeepsTheSceneListenerOut) {
    int sceneTouches = 0;
    auto l = EventListenerTouchOneByOne::create();
    // Declines each touch, so it counts how often the scene is asked without taking anything from
    // the menu.
    l->onTouchBegan = [&](Touch*) { ++sceneTouches; return false; };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(l), scene);
    touch(TouchPhase::Began, {110, 110});
    touch(TouchPhase::Ended, {110, 110});
    EXPECT_EQ(sceneTouches, 0);
    // Away from the button the menu doesn't claim the press, and the scene's listener is asked for
    // the first time.
    touch(TouchPhase::Began, {500, 500});
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(MenuTest, PressHeldWhileTheOutgoingSceneLeavesLeavesTheMenuUsable) {
    // The menu's scene comes in through a fade; the press starts before the
    // middle, when the old scene leaves and every touch is cancelled.
    auto next = Scene::create();
    // Built before the scene is handed over. From here button means the incoming menu's item, not
    // the one SetUp() put into the outgoing scene at the same spot.
    build(next.get());
    director().replaceScene(std::move(next), 1.0f);
    frames(1);
    touch(TouchPhase::Began, {110, 110});
    EXPECT_TRUE(button->isSelected());
    // Runs past the middle of the fade at 0.5 s, where the held press is cancelled and the button
    // must let go.
    runFor(1.0f);
    EXPECT_FALSE(button->isSelected());
    touch(TouchPhase::Began, {110, 110});
    touch(TouchPhase::Ended, {110, 110});
    // Exactly one: the cancelled press didn't activate anything, and the new press and release did
    // so once.
    EXPECT_EQ(activations, 1);
}

} // namespace
} // namespace mz
