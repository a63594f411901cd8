// The game's scenes as the window draws them on a software rasteriser: each
// frame drawn only where it changed, into a canvas that keeps its pixels,
// against the same frame drawn whole: the main menu with the privacy window
// coming in over the moving title, then closed, and kitchens at their start.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/draw_damage.h"
#include "engine/sdl/kept_frame.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"
#include "frame/SceneChain.h"
#include "support/soft_canvas.h"

namespace {

using mz::test::SoftCanvas;

class KeptScenesTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
    }
};

TEST_F(KeptScenesTest, EveryFrameIsTheSameAsAWholeDraw) {
    struct Case {
        const char* scene;
        int frames;
        int tapAt;  // the frame of a touch, -1 none
        mz::Vec2 tapPoint;
    };
    const Case cases[] = {
        // The privacy window comes in over the moving title; its OK then.
        {"MainMenu", 300, 200, {480, 203}},
        // Kitchens at their start: the instruction popup, the teacher.
        {"GamePlayScenePizzaMaking", 150, -1, {}},
        {"GamePlaySceneSaladMaking", 150, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        director().replaceScene(createScene(c.scene), 0);
        SoftCanvas kept(960, 640, {0, 0, 960, 640}), whole(960, 640, {0, 0, 960, 640});
        ASSERT_TRUE(kept.renderer && whole.renderer);
        mz::KeptFrame frame;
        int clipped = 0;
        for (int f = 0; f < c.frames; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            if (f == c.tapAt) tap(c.tapPoint);
            else frames(1);
            const mz::DrawList& list = director().drawList();
            const mz::Damage damage = frame.draw(*kept.renderer, list, {960, 640}, false);
            clipped += damage.everything ? 0 : 1;
            whole.renderer->render(list);
            ASSERT_EQ(kept.differenceFrom(whole), "");
        }
        EXPECT_GT(clipped, c.frames * 8 / 10);
    }
}

} // namespace
