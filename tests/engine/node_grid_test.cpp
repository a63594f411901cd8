// A grid node draws its pictures plainly until a waves effect runs, then cut
// into grid cells whose corners roll with the waves.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/nodes/node_grid.h"
#include "engine/nodes/sprite.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

class NodeGridTest : public test::EngineFixture {};

TEST_F(NodeGridTest, WavesCutThePictureIntoCellsAndMoveTheirCorners) {
    auto grid = NodeGrid::create();
    NodeGrid* g = scene->addChild(std::move(grid));
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(4, 4, std::vector<uint8_t>(64, 255)));
    s->setPosition(480, 320);
    s->setScale(50);
    g->addChild(std::move(s));
    frames(1);
    EXPECT_EQ(director().drawList().indices().size(), 6u);  // one plain quad
    std::vector<Vertex> plain = director().drawList().vertices();

    g->runAction(RepeatForever::create(Waves3D::create(3.0f, 40, 40, 2, 6.0f)));
    frames(10);
    const auto& list = director().drawList();
    // The window's 40 x 40 cells are 24 x 16 pixels: the 200-pixel picture
    // is cut into 9 x 13 of that size.
    EXPECT_EQ(list.indices().size(), 9u * 13u * 6u);
    EXPECT_EQ(list.batches().size(), 1u);
    // Corners keep to the picture's box give or take the waves' swell.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : list.vertices()) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_NEAR(minX, plain[0].x, 10.0f);
    EXPECT_NEAR(maxX, plain[1].x, 10.0f);
    EXPECT_TRUE(minX != plain[0].x || maxX != plain[1].x);  // the waves moved them
    // The swell changes from frame to frame.
    std::vector<Vertex> before = list.vertices();
    frames(5);
    bool moved = false;
    for (size_t i = 0; i < before.size() && !moved; ++i) moved = before[i].x != list.vertices()[i].x;
    EXPECT_TRUE(moved);
}

// Cells over fully transparent texels would draw nothing and are left out;
// one texel around a cell counts, as filtering may reach it.
TEST_F(NodeGridTest, CellsOverClearTexelsAreLeftOut) {
    auto grid = NodeGrid::create();
    NodeGrid* g = scene->addChild(std::move(grid));
    std::vector<uint8_t> px(8 * 8 * 4, 0);  // clear but for the top-left texel
    for (int k = 0; k < 4; ++k) px[static_cast<size_t>(k)] = 255;
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(8, 8, std::move(px)));
    s->setPosition(480, 320);
    s->setScale(40);
    g->addChild(std::move(s));
    // 40-pixel cells over the window: the 320-pixel picture is cut 8 x 8.
    g->runAction(RepeatForever::create(Waves3D::create(3.0f, 24, 16, 2, 6.0f)));
    frames(2);
    // Cell (column 0, top row) holds the texel; its neighbours reach it
    // through the one-texel margin: 2 x 2 cells drawn.
    EXPECT_EQ(director().drawList().indices().size(), 4u * 6u);

    // An opaque picture keeps every cell.
    auto opaque = Sprite::createWithTexture(std::make_shared<Texture>(8, 8, std::vector<uint8_t>(256, 255)));
    opaque->setPosition(480, 320);
    opaque->setScale(40);
    g->removeAllChildren();
    g->addChild(std::move(opaque));
    frames(2);
    EXPECT_EQ(director().drawList().indices().size(), 8u * 8u * 6u);
}


// Waves worked out a row at a time put the corners where the formula,
// asked corner by corner, puts them: for upright, turned and scaled pictures.
TEST_F(NodeGridTest, WavesByRowsMatchTheFormulaAtEveryCorner) {
    const NodeGrid::Waves waves{2.4f, 0.013f, 6.0f};
    auto cornersWith = [&](bool byRows, float rotation) {
        scene->removeAllChildren();
        NodeGrid* g = scene->addChild(NodeGrid::create());
        g->setGridSize(40, 40);
        auto s = Sprite::createWithTexture(std::make_shared<Texture>(4, 4, std::vector<uint8_t>(64, 255)));
        s->setPosition(470, 330);
        s->setScale(90, 60);
        s->setRotation(rotation);
        g->addChild(std::move(s));
        if (byRows) g->setWaves(waves);
        else g->setDeformer([waves](Vec2 p) { return waves.at(p); });
        frames(1);
        return director().drawList().vertices();
    };
    for (float rotation : {0.0f, 33.0f, 180.0f}) {
        SCOPED_TRACE(rotation);
        const std::vector<Vertex> rows = cornersWith(true, rotation), each = cornersWith(false, rotation);
        ASSERT_EQ(rows.size(), 16u * 16u);  // 360 x 240 pixels in cells of 24 x 16
        ASSERT_EQ(rows.size(), each.size());
        float worst = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            worst = std::max({worst, std::abs(rows[i].x - each[i].x), std::abs(rows[i].y - each[i].y)});
        EXPECT_LT(worst, 1e-3f);
    }
}

} // namespace
} // namespace mz
