// The kitchens' shared step table on a small scene of its own: tap rows in
// table order with their defaults, drag rows claimed by one touch, their
// lock and their drop.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"

namespace {

using mz::TouchEvent;
using mz::TouchPhase;
using mz::Vec2;

// One tap row and one drag row, as a kitchen writes them.
class DragKitchen : public SceneFrame {
public:
    static std::unique_ptr<mz::Scene> createScene() { return createSceneWith<DragKitchen>("DragKitchen"); }
    static std::unique_ptr<DragKitchen> create() { return createSceneLayer<DragKitchen>(); }
    bool init() {
        buildFrame({{80, 490}, {860, 490}, 5});
        bowl = addPicture("bowl", {700, 200});
        item = addPicture("item", {200, 200});
        button = addPicture("button", {400, 400});
        steps.setRows({
            TapStep{.step = "T1", .enabledBy = &isButtonEnabled, .target = button, .touchSound = "sounds/selection.mp3",
                    .resetsScale = true, .runs = [] { return mz::MoveBy::create(0.1f, {10, 0}); }},
            DragStep{.step = "D1", .free = &isItemFree, .held = &isItemHeld, .target = item,
                     .pickUp = [this] { ++pickUps; },
                     .dropLock = &isDropBusy,
                     .dropWhen = [this](Vec2) { return StepTable::boxesMeet(item, bowl); },
                     .drop = [this] {
                         isItemFree = isItemHeld = 0;
                         ++drops;
                     }},
        });
        finishFrame();
        return true;
    }
    bool onTouchBegan(mz::Touch* t) override { return steps.touchBegan(*t, designPoint(t)); }
    void onTouchMoved(mz::Touch* t) override { steps.touchMoved(*t, designPoint(t)); }
    void onTouchEnded(mz::Touch* t) override { steps.touchEnded(*t); }

    mz::Sprite* addPicture(const char* name, Vec2 at) {
        auto s = mz::Sprite::create("PizzaMaking/Cutting/onion.png");
        s->setPosition(at);
        return addChild(std::move(s), 1, name);
    }

    mz::Sprite* bowl = nullptr;
    mz::Sprite* item = nullptr;
    mz::Sprite* button = nullptr;
    uint8_t isButtonEnabled = 0, isItemFree = 1, isItemHeld = 0, isDropBusy = 0;
    int pickUps = 0, drops = 0;
};

class StepTableTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        writeLaunchValues(LaunchWriter::Policy);  // sound on
        director().replaceScene(DragKitchen::createScene(), 0);
        frames(1);
        kitchen = dynamic_cast<DragKitchen*>(director().getRunningScene()->getChildByName("DragKitchen"));
        ASSERT_NE(kitchen, nullptr);
    }
    void touch(TouchPhase phase, int id, Vec2 p) {
        director().queueInput(TouchEvent{phase, id, p});
        frames(1);
    }
    DragKitchen* kitchen = nullptr;
};

TEST_F(StepTableTest, TapRowFiresOnceWithItsDefaults) {
    kitchen->button->setScale(1.3f);
    tap({400, 400});  // not enabled yet
    frames(5);
    EXPECT_FLOAT_EQ(kitchen->button->getPositionX(), 400);

    kitchen->isButtonEnabled = 1;
    tap({400, 400});
    frames(5);
    EXPECT_EQ(kitchen->isButtonEnabled, 0);
    EXPECT_FLOAT_EQ(kitchen->button->getScaleX(), 1.0f);
    // Runs on the target, by default.
    EXPECT_NEAR(kitchen->button->getPositionX(), 410, 0.01);
    int selections = 0;
    for (const auto& c : audio->calls()) selections += c.event.path == "sounds/selection.mp3";
    EXPECT_EQ(selections, 1);
}

TEST_F(StepTableTest, OnlyTheClaimingTouchMovesTheItem) {
    touch(TouchPhase::Began, 1, {200, 200});
    EXPECT_EQ(kitchen->pickUps, 1);
    EXPECT_EQ(kitchen->isItemHeld, 1);
    touch(TouchPhase::Moved, 1, {250, 220});
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(250, 220));

    // A second finger elsewhere, and on the held item: neither takes it.
    touch(TouchPhase::Began, 2, {100, 500});
    touch(TouchPhase::Moved, 2, {300, 300});
    touch(TouchPhase::Began, 3, {250, 220});
    touch(TouchPhase::Moved, 3, {350, 350});
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(250, 220));
    EXPECT_EQ(kitchen->pickUps, 1);

    // The lock holds the item still; the first finger drops it once it clears.
    kitchen->isDropBusy = 1;
    touch(TouchPhase::Moved, 1, {700, 200});
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(250, 220));
    kitchen->isDropBusy = 0;
    touch(TouchPhase::Moved, 1, {700, 200});
    EXPECT_EQ(kitchen->drops, 1);
    touch(TouchPhase::Moved, 1, {600, 100});
    EXPECT_EQ(kitchen->drops, 1);
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(700, 200));
}

TEST_F(StepTableTest, LiftingEndsTheClaimAndTheItemCanBePickedUpAgain) {
    touch(TouchPhase::Began, 1, {200, 200});
    touch(TouchPhase::Moved, 1, {300, 260});
    touch(TouchPhase::Ended, 1, {300, 260});
    // Held stays set, as the kitchens' drags want; a later move of another
    // touch does not reach the row.
    EXPECT_EQ(kitchen->isItemHeld, 1);
    touch(TouchPhase::Moved, 2, {500, 500});
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(300, 260));

    touch(TouchPhase::Began, 4, {300, 260});
    touch(TouchPhase::Moved, 4, {320, 270});
    EXPECT_EQ(kitchen->pickUps, 2);
    EXPECT_EQ(kitchen->item->getPosition(), Vec2(320, 270));
}

} // namespace
