// Frames drawn only where they changed, into a target that keeps its pixels,
// against every frame drawn whole afresh: byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/actions/actions.h"
#include "engine/nodes/node_grid.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/sdl/kept_frame.h"
#include "engine/sdl/sdl_renderer.h"
#include "support/engine_fixture.h"
#include "support/soft_canvas.h"

namespace mz {
namespace {

using test::EngineFixture;

TexturePtr pattern(int w, int h, uint8_t seed, bool opaque) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto a = static_cast<uint8_t>(opaque ? 255 : ((x / 3 + y / 5 + seed) % 4) * 85);
            px.insert(px.end(), {static_cast<uint8_t>(x * 7 + seed), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(seed * 3), a});
        }
    return std::make_shared<Texture>(w, h, std::move(px));
}

using Canvas = test::SoftCanvas;

class KeptFrameTest : public EngineFixture {
protected:
    // Moving, turning, fading, appearing and disappearing things over a
    // ground: a waves grid over a title, flower particles, a sprite that
    // goes, one that comes, a picture whose pixels change, a row of sprites
    // of one picture that grows, and a copy SDL has to make itself.
    void buildScene(bool opaqueGround) {
        auto ground = Sprite::createWithTexture(pattern(96, 64, 1, opaqueGround));
        ground->setAnchorPoint({0, 0});
        ground->setScale(10);
        scene->addChild(std::move(ground));
        NodeGrid* grid = scene->addChild(NodeGrid::create(), 2);
        auto* title = grid->addChild(Sprite::createWithTexture(pattern(160, 100, 2, false)));
        title->setPosition(400, 380);
        title->setScale(2.0f);
        auto* ring = title->addChild(Sprite::createWithTexture(pattern(30, 30, 3, false)), 1);
        ring->setPosition(60, 50);
        ring->runAction(RepeatForever::create(RotateBy::create(3.0f, 360)));
        grid->runAction(RepeatForever::create(Waves3D::create(3.0f, 20, 20, 2, 6.0f)));
        scene->addChild(ParticleSystem::createFlower(10), 5);
        auto* turning = scene->addChild(Sprite::createWithTexture(pattern(90, 90, 4, false)), 6);
        turning->setPosition(150, 150);
        turning->runAction(RepeatForever::create(RotateBy::create(4.0f, 360)));
        auto* fading = scene->addChild(Sprite::createWithTexture(pattern(50, 40, 5, false)), 6);
        fading->setPosition(700, 150);
        fading->runAction(RepeatForever::create(Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f))));
        auto* moving = scene->addChild(Sprite::createWithTexture(pattern(20, 20, 6, true)), 7);
        moving->setPosition(100, 560);
        moving->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, {300.5f, -20}),
                                                                 MoveBy::create(1.0f, {-300.5f, 20}))));
        gone = scene->addChild(Sprite::createWithTexture(pattern(40, 40, 7, false)), 7);
        gone->setPosition(850, 500);
        changing = pattern(32, 32, 8, false);
        auto* shown = scene->addChild(Sprite::createWithTexture(changing), 7);
        shown->setPosition(850, 300);
        shown->setScale(1.5f);
        row = scene->addChild(Node::create(), 8);
        row->setPosition(500, 80);
        rowPicture = pattern(16, 16, 9, false);
        // Half beyond its picture's edge: a copy SDL makes (and clips) itself.
        beyond = scene->addChild(Sprite::createWithTexture(pattern(24, 24, 10, false)), 9);
        beyond->setTextureRect({0, 0, 36, 24});
        beyond->setScale(1.5f);
        beyond->setPosition(300, 620);
        // An opaque panel with a soft rim, stretched over the title, the
        // ring and the particles: what changes under it stays hidden.
        std::vector<uint8_t> px;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                const int rim = std::min({x, y, 99 - x, 79 - y});
                px.insert(px.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 90,
                                     static_cast<uint8_t>(rim >= 6 ? 255 : rim * 40)});
            }
        panel = scene->addChild(Sprite::createWithTexture(std::make_shared<Texture>(100, 80, std::move(px))), 10);
        panel->setPosition(panelCentre.x, panelCentre.y);
        panel->setScale(1.5f);
    }
    // Things that come and go at given frames.
    void change(int frame) {
        if (frame == 20 && gone) gone->removeFromParent(), gone = nullptr;
        if (frame == 25) changing->replacePixels(32, 32, pattern(32, 32, 11, false)->pixels());
        if (frame % 7 == 0 && frame < 60) {
            auto* s = row->addChild(Sprite::createWithTexture(rowPicture));
            s->setPosition(static_cast<float>(row->getChildren().size()) * 18, 0);
        }
        if (frame == 40) scene->addChild(Sprite::createWithTexture(pattern(60, 30, 12, false)), 7)->setPosition(600, 450);
        if (frame == 50) beyond->setPosition(310, 615);
    }

    Node* gone = nullptr;
    Node* row = nullptr;
    Sprite* beyond = nullptr;
    Sprite* panel = nullptr;
    const Vec2 panelCentre{430, 330};  // scene points, y up
    TexturePtr changing, rowPicture;
};

TEST_F(KeptFrameTest, EveryFrameIsTheSameAsAWholeFreshDraw) {
    struct Case {
        const char* name;
        int width, height;
        SDL_Rect viewport;  // where the picture sits
        bool opaqueGround;  // then the frame starts with a copy, no clear
    };
    const Case cases[] = {
        {"the picture is the whole target", 960, 640, {0, 0, 960, 640}, true},
        {"between bars", 1000, 700, {20, 30, 960, 640}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        buildScene(c.opaqueGround);
        Canvas kept(c.width, c.height, c.viewport), fresh(c.width, c.height, c.viewport);
        ASSERT_TRUE(kept.renderer && fresh.renderer);
        KeptFrame frame;
        int partial = 0, nothing = 0, panelHidden = 0;
        for (int f = 0; f < 90; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            change(f);
            frames(1);
            const DrawList& list = director().drawList();
            const Damage damage = frame.draw(*kept.renderer, list, {960, 640}, false);
            // The first frame, and SDL's own copy clipped.
            EXPECT_EQ(damage.everything, f == 0 || f == 50);
            if (!damage.everything) (damage.rects.empty() ? nothing : partial) += 1;
            // The panel's middle, in the list's pixels (y down).
            const int px = static_cast<int>(panelCentre.x), py = 640 - static_cast<int>(panelCentre.y);
            bool drawn = false;
            for (const PixelRect& r : damage.rects) drawn = drawn || (px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h);
            panelHidden += drawn ? 0 : 1;
            // Whatever was there before: a whole draw leaves nothing of it.
            SDL_FillRect(fresh.surface, nullptr, 0x5a3c1e77u + static_cast<uint32_t>(f));
            fresh.renderer->render(list);
            std::string rects;
            for (auto& r : damage.rects) rects += " [" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h) + "]";
            ASSERT_EQ(kept.differenceFrom(fresh), "") << rects;
        }
        // Most frames took the clipped way, not a whole draw.
        EXPECT_GT(partial, 80);
        EXPECT_EQ(nothing, 0);  // something moves in every frame
        // Under the panel nothing was drawn again but in whole frames.
        EXPECT_EQ(panelHidden, 88);
        TearDown();
    }
}

} // namespace
} // namespace mz
