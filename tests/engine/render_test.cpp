// One headless frame read back pixel by pixel: what the draw list says is
// what lands in the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/headless/headless_backend.h"
#include "engine/actions/actions.h"
#include "engine/nodes/node_grid.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/sdl/pixel_rows.h"
#include "engine/sdl/sdl_renderer.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

using test::EngineFixture;

constexpr SDL_Rect kBars{100, 50, 700, 500};  // a letterboxed picture's viewport

TexturePtr solid(int w, int h, Color4B c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return std::make_shared<Texture>(w, h, std::move(px));
}

class RenderTest : public EngineFixture {
protected:
    // Colour at a design point in a 960 x 640 window.
    Color4B at(const DecodedImage& img, float x, float y) {
        int px = static_cast<int>(x), py = static_cast<int>(640 - y);
        const uint8_t* p = &img.rgba[(static_cast<size_t>(py) * static_cast<size_t>(img.width) + static_cast<size_t>(px)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    DecodedImage drawFrame() {
        frames(1);
        auto img = backend.draw(director().drawList());
        EXPECT_TRUE(img.has_value());
        return img.value_or(DecodedImage{});
    }
    HeadlessBackend backend{960, 640};
};

// Draws the list with the SDL software renderer alone (no target surface,
// so it makes every copy itself) and gives the largest channel difference
// from `drawn`.
int worstAgainstRendererOwn(const DrawList& list, const DecodedImage& drawn, const SDL_Rect* viewport = nullptr) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, drawn.width, drawn.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::optional<DecodedImage> own;
    if (sdl) {
        SdlRenderer plain(sdl);
        SDL_RenderSetViewport(sdl, viewport);
        plain.render(list);
        SDL_RenderSetViewport(sdl, nullptr);  // the whole target read back
        EXPECT_EQ(plain.directCopies(), 0u);
        own = plain.readPixels();
        SDL_DestroyRenderer(sdl);
    }
    if (surface) SDL_FreeSurface(surface);
    EXPECT_TRUE(own.has_value());
    if (!own || own->rgba.size() != drawn.rgba.size()) return 256;
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < drawn.rgba.size(); ++i) {
        const int d = std::abs(int(drawn.rgba[i]) - int(own->rgba[i]));
        if (d > worst) worst = d, worstAt = i / 4;
    }
    if (worst > 2) ADD_FAILURE() << "worst " << worst << " at pixel " << worstAt % static_cast<size_t>(drawn.width) << ","
                                 << worstAt / static_cast<size_t>(drawn.width);
    return worst;
}

void expectNear(Color4B got, Color4B want, int slack = 2) {
    EXPECT_NEAR(got.r, want.r, slack);
    EXPECT_NEAR(got.g, want.g, slack);
    EXPECT_NEAR(got.b, want.b, slack);
}

TEST_F(RenderTest, TintedRotatedHalfTransparentSpriteOverAnother) {
    struct Case {
        const char* name;
        BlendMode blend;
        Color4B inside;
        float rotation;  // 0: drawn as a rectangle copy, else as triangles
    };
    const Case cases[] = {
        {"normal", BlendMode::Normal, {127, 0, 128, 255}, 45},
        {"additive", BlendMode::Additive, {255, 0, 128, 255}, 45},
        {"normal upright", BlendMode::Normal, {127, 0, 128, 255}, 0},
        {"additive upright", BlendMode::Additive, {255, 0, 128, 255}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto under = Sprite::createWithTexture(solid(100, 100, {255, 0, 0, 255}));
        under->setAnchorPoint({0, 0});
        scene->addChild(std::move(under));
        auto over = Sprite::createWithTexture(solid(50, 50, {255, 255, 255, 255}));
        over->setPosition(50, 50);
        over->setRotation(c.rotation);
        over->setColor({0, 0, 255});
        over->setOpacity(128);
        over->setBlendMode(c.blend);
        scene->addChild(std::move(over), 1);

        DecodedImage img = drawFrame();
        ASSERT_EQ(img.width, 960);
        expectNear(at(img, 50, 50), c.inside);
        if (c.rotation != 0) {
            expectNear(at(img, 50, 80), c.inside);          // inside the diamond
            expectNear(at(img, 80, 80), {255, 0, 0, 255});  // outside it, on red
        } else {
            expectNear(at(img, 70, 70), c.inside);          // inside the square
            expectNear(at(img, 80, 80), {255, 0, 0, 255});  // beside it, on red
        }
        expectNear(at(img, 5, 5), {255, 0, 0, 255});
        expectNear(at(img, 300, 300), {0, 0, 0, 255});  // cleared to black
    }
}

TEST_F(RenderTest, InvisibleParentHidesChildrenButOpacityIsNotInherited) {
    auto parent = Sprite::createWithTexture(solid(100, 100, {0, 255, 0, 255}));
    parent->setAnchorPoint({0, 0});
    parent->setOpacity(0);
    Sprite* p = scene->addChild(std::move(parent));
    auto child = Sprite::createWithTexture(solid(20, 20, {255, 255, 255, 255}));
    child->setPosition(50, 50);
    p->addChild(std::move(child));

    DecodedImage img = drawFrame();
    expectNear(at(img, 50, 50), {255, 255, 255, 255});
    expectNear(at(img, 10, 10), {0, 0, 0, 255});
    p->setVisible(false);
    img = drawFrame();
    expectNear(at(img, 50, 50), {0, 0, 0, 255});
}

TEST_F(RenderTest, TextureRectShowsPartOfThePicture) {
    // Left half red, right half blue; show only the right half.
    std::vector<uint8_t> px;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) px.insert(px.end(), {uint8_t(x < 10 ? 255 : 0), 0, uint8_t(x < 10 ? 0 : 255), 255});
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(20, 10, std::move(px)));
    s->setTextureRect({10, 0, 10, 10});
    s->setAnchorPoint({0, 0});
    s->setScale(10);
    Sprite* sprite = scene->addChild(std::move(s));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
    DecodedImage img = drawFrame();
    expectNear(at(img, 10, 50), {0, 0, 255, 255});
    expectNear(at(img, 90, 50), {0, 0, 255, 255});
}

TEST_F(RenderTest, FullScreenPictureMapsEveryPixelInPlace) {
    // Vertical bands 120 px wide, each its own colour: a shifted half of the
    // picture shows the wrong band.
    const int w = 960, h = 640;
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t band = static_cast<uint8_t>(x / 120);
            px.insert(px.end(), {static_cast<uint8_t>(band * 30), static_cast<uint8_t>(255 - band * 30), 128, 255});
        }
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(w, h, std::move(px)));
    s->setAnchorPoint({0, 0});
    scene->addChild(std::move(s));
    DecodedImage img = drawFrame();
    for (float x : {60.0f, 420.0f, 780.0f, 900.0f})
        for (float y : {20.0f, 320.0f, 620.0f}) {
            SCOPED_TRACE("at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
            const uint8_t band = static_cast<uint8_t>(x / 120);
            expectNear(at(img, x, y), {static_cast<uint8_t>(band * 30), static_cast<uint8_t>(255 - band * 30), 128, 255}, 3);
        }
}

// A frame that starts with an opaque picture over the whole target is not
// cleared first; one whose ground falls a pixel short, or lets through, is.
TEST_F(RenderTest, OnlyAGroundOverTheWholeTargetSavesTheClear) {
    struct Case {
        const char* name;
        float width;
        uint8_t alpha;
        Color4B corner, middle;  // the top-right pixel, the centre
    };
    const Case cases[] = {{"whole", 960, 255, {40, 80, 120, 255}, {40, 80, 120, 255}},
                          {"a pixel short", 959.5f, 255, {0, 0, 0, 255}, {40, 80, 120, 255}},
                          {"not opaque", 960, 200, {31, 62, 94, 255}, {31, 62, 94, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        scene->addChild(Sprite::createWithTexture(solid(100, 100, {250, 250, 250, 255})))->setPosition(955, 635);
        drawFrame();  // leaves white in the top-right corner
        scene->removeAllChildren();
        auto ground = Sprite::createWithTexture(solid(96, 64, {40, 80, 120, c.alpha}));
        ground->setAnchorPoint({0, 0});
        ground->setScaleX(c.width / 96);
        ground->setScaleY(10);
        scene->addChild(std::move(ground));
        DecodedImage img = drawFrame();
        expectNear(at(img, 959.5f, 639.5f), c.corner, 1);
        expectNear(at(img, 480, 320), c.middle, 1);
    }
}

TEST_F(RenderTest, DrawsOnlyWhenPixelsAreWanted) {
    frames(3);
    backend.present(director().drawList());
    EXPECT_EQ(backend.framesDrawn(), 0u);
    bool got = false;
    backend.captureNextFrame([&](std::optional<DecodedImage> img) { got = img.has_value() && img->width == 960; });
    backend.present(director().drawList());
    EXPECT_TRUE(got);
    EXPECT_EQ(backend.framesDrawn(), 1u);
}

// The window skips a frame that would draw the same picture as the one it shows.
TEST_F(RenderTest, DrawListsCompareByWhatTheyWouldDraw) {
    TexturePtr picture = solid(4, 4, {10, 20, 30, 255});
    auto* sprite = scene->addChild(Sprite::createWithTexture(picture));
    sprite->setPosition(100, 100);
    frames(1);
    DrawList shown = director().drawList();
    shown.rememberVersions();
    frames(1);
    EXPECT_TRUE(shown.drawsTheSameAs(director().drawList()));

    picture->replacePixels(4, 4, std::vector<uint8_t>(4 * 4 * 4, 99));  // same texture, new pixels
    frames(1);
    EXPECT_FALSE(shown.drawsTheSameAs(director().drawList()));
    shown = director().drawList();
    shown.rememberVersions();

    sprite->setPosition(101, 100);
    frames(1);
    EXPECT_FALSE(shown.drawsTheSameAs(director().drawList()));
}

// Sprites within the documents' limits can cover thousands of screens; the
// cutting of large triangles stays bounded however many there are.
TEST_F(RenderTest, CuttingLargeTrianglesIsCappedPerFrame) {
    TexturePtr t = solid(4, 4, {0, 200, 0, 255});
    for (int i = 0; i < 200; ++i) {
        auto s = Sprite::createWithTexture(t);
        s->setScale(2500.0f);  // 10,000 design units a side, over the screen
        s->setRotation(30);    // upright ones are rectangle copies, never cut
        s->setPosition(480, 320);
        scene->addChild(std::move(s));
    }
    // Far off the target: never cut.
    auto away = Sprite::createWithTexture(t);
    away->setScale(2500.0f);
    away->setRotation(30);
    away->setPosition(1e6f, 1e6f);
    scene->addChild(std::move(away));
    DecodedImage img = drawFrame();
    EXPECT_LE(backend.renderer().splitTriangles(), SdlRenderer::kMaxSplitTrianglesPerFrame);
    EXPECT_GT(backend.renderer().splitTriangles(), 0u);
    expectNear(at(img, 480, 320), {0, 200, 0, 255});  // still drawn
}

// The headless renderer draws scaled blended copies itself; what it draws
// matches the SDL software renderer's own copies of the same list.
TEST_F(RenderTest, DirectCopiesDrawWhatTheRendererDraws) {
    // A coloured ground, so both blends mix with something.
    std::vector<uint8_t> ground;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            ground.insert(ground.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 90, 255});
    auto g = Sprite::createWithTexture(std::make_shared<Texture>(96, 64, std::move(ground)));
    g->setAnchorPoint({0, 0});
    g->setScale(10);
    scene->addChild(std::move(g));
    // Soft-edged pictures scaled up and down, tinted, half there, one off the edge.
    struct Copy {
        float x, y, scale;
        BlendMode blend;
        Color3B tint;
        uint8_t opacity;
    };
    const Copy copies[] = {{200, 200, 3.3f, BlendMode::Normal, {255, 128, 0}, 200},
                           {300, 250, 0.7f, BlendMode::Additive, {0, 255, 255}, 128},
                           {5, 600, 4.1f, BlendMode::Normal, {255, 255, 255}, 255},
                           {950, 20, 2.5f, BlendMode::Additive, {200, 0, 255}, 255}};
    for (const auto& c : copies) {
        auto s = Sprite::createWithTexture(ParticleSystem::defaultTexture());
        s->setPosition(c.x, c.y);
        s->setScale(c.scale);
        s->setBlendMode(c.blend);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene->addChild(std::move(s), 1);
    }
    // The completion burst's kind: hundreds of additive particles of many sizes.
    auto burst = ParticleSystem::createExplosion(500);
    burst->setStartSize(70);
    burst->setStartSizeVar(30);
    burst->setEndSize(50);
    burst->setEndSizeVar(30);
    burst->setStartColor({105, 0, 255, 0.5f});
    burst->setStartColorVar({100, 105, 0, 1});
    burst->setEndColorVar({105, 0, 255, 0.5f});
    scene->addChild(std::move(burst), 2);
    frames(5);

    DecodedImage direct = drawFrame();
    EXPECT_GT(backend.renderer().directCopies(), 100u);
    EXPECT_LE(worstAgainstRendererOwn(director().drawList(), direct), 2);
}

// Fills in both blends, drawn straight into the surface, match the
// renderer's own fills; turned pictures among them are drawn as its
// triangles would draw them.
TEST_F(RenderTest, DirectFillsAndTurnedQuadsDrawWhatTheRendererDraws) {
    DrawList list;
    auto quad = [&](const TexturePtr& t, BlendMode blend, float cx, float cy, float w, float h, float degrees,
                    Color4B c) {
        const float r = degrees * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
        auto at = [&](float x, float y, float u, float v) {
            return Vertex{cx + x * cs - y * sn, cy + x * sn + y * cs, c, u, v};
        };
        const Vertex q[4] = {at(-w / 2, h / 2, 0, 1), at(w / 2, h / 2, 1, 1), at(w / 2, -h / 2, 1, 0),
                             at(-w / 2, -h / 2, 0, 0)};
        list.addQuad(t, blend, q);
    };
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 200, 255});
    TexturePtr ramp = std::make_shared<Texture>(32, 32, std::move(px));
    quad(ramp, BlendMode::Normal, 480, 320, 960, 640, 0, {255, 255, 255, 255});  // an opaque ground
    quad(nullptr, BlendMode::Normal, 480, 320, 960, 640, 0, {0, 0, 0, 170});      // the dimming of a popup
    quad(nullptr, BlendMode::Additive, 100.4f, 100.7f, 121.3f, 80.6f, 0, {200, 40, 10, 128});
    quad(nullptr, BlendMode::Normal, 950, 630, 60, 60, 0, {20, 250, 30, 255});    // off the corner
    quad(ramp, BlendMode::Normal, 300, 300, 90, 100, 12, {255, 255, 255, 255});   // a shaking sprite
    quad(ramp, BlendMode::Normal, 500, 200, 64, 64, -30, {255, 128, 0, 200});
    quad(ParticleSystem::defaultTexture(), BlendMode::Additive, 700, 400, 120, 120, 45, {0, 255, 255, 255});
    quad(ramp, BlendMode::Normal, 5, 320, 80, 80, 20, {255, 255, 255, 255});      // over the left edge
    HeadlessBackend own{960, 640};
    auto img = own.draw(list);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(own.renderer().directCopies(), 4u);  // the ground and three fills
    EXPECT_LE(worstAgainstRendererOwn(list, *img), 2);

    // Between letterbox bars: the viewport moves and clips both the same.
    const SDL_Rect bars{100, 50, 700, 500};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        SdlRenderer direct(sdl, surface);
        SDL_RenderSetViewport(sdl, &bars);
        direct.render(list);
        EXPECT_EQ(direct.directCopies(), 3u);  // the corner fill falls outside
        SDL_RenderSetViewport(sdl, nullptr);
        img = direct.readPixels();
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(img.has_value());
    EXPECT_LE(worstAgainstRendererOwn(list, *img, &bars), 2);
}

// Turned pictures and shapes, cut or not, tinted, in both blends, over the
// edges and under letterbox bars: the renderer draws their triangles
// itself, byte for byte as SDL's own; triangles of several colours go to
// SDL in their turn.
TEST_F(RenderTest, TurnedPicturesAreExactlyWhatSdlDraws) {
    std::mt19937 rng(2024);  // the seed, so a failure replays
    std::vector<uint8_t> px;
    for (int i = 0; i < 48 * 40; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                             static_cast<uint8_t>(i % 3 == 0 ? 255 : rng() % 256)});
    TexturePtr noisy = std::make_shared<Texture>(48, 40, std::move(px));
    DrawList list;
    std::uniform_real_distribution<float> X(-50, 1010), Y(-50, 690), size(2, 260), turn(1, 359);
    for (int n = 0; n < 60; ++n) {
        const float r = turn(rng) * 3.14159265f / 180, cs = std::cos(r), sn = std::sin(r);
        const float cx = X(rng), cy = Y(rng), w = size(rng), h = size(rng);
        const Color4B c = n % 3 == 0 ? Color4B{255, 255, 255, 255}
                                     : Color4B{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                               static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        auto at = [&](float x, float y, float u, float v) { return Vertex{cx + x * cs - y * sn, cy + x * sn + y * cs, c, u, v}; };
        Vertex q[4] = {at(-w / 2, h / 2, 0, 1), at(w / 2, h / 2, 1, 1), at(w / 2, -h / 2, 1, 0), at(-w / 2, -h / 2, 0, 0)};
        if (n % 10 == 9) q[2].color = {255, 0, 0, 255};  // colours mixed across: SDL's
        const BlendMode blend = n % 2 ? BlendMode::Additive : BlendMode::Normal;
        list.addQuad(n % 5 == 4 ? nullptr : noisy, blend, q);
    }
    for (const SDL_Rect* bars : {static_cast<const SDL_Rect*>(nullptr), &kBars}) {
        SCOPED_TRACE(bars ? "between bars" : "whole window");
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        std::optional<DecodedImage> img;
        {
            SdlRenderer direct(sdl, surface);
            SDL_RenderSetViewport(sdl, bars);
            direct.render(list);
            EXPECT_GT(direct.ownTriangles(), 100u);  // cut pieces included
            EXPECT_GT(direct.splitTriangles(), 0u);
            SDL_RenderSetViewport(sdl, nullptr);
            img = direct.readPixels();
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        ASSERT_TRUE(img.has_value());
        EXPECT_EQ(worstAgainstRendererOwn(list, *img, bars), 0);
    }
}

// A grid's cells laid into the layer are the cells SDL's unblended
// triangles lay, byte for byte, flat cells included: SDL copies two halves
// of an upright rectangle as one rectangle, so those stay its own.
TEST_F(RenderTest, GridCellsAreLaidExactlyAsSdlLaysThem) {
    std::mt19937 rng(77);
    std::vector<uint8_t> px;
    for (int i = 0; i < 90 * 60; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                             static_cast<uint8_t>(i % 4 == 0 ? 0 : rng() % 256)});
    TexturePtr picture = std::make_shared<Texture>(90, 60, std::move(px));
    // 30 x 20 cells over 450 x 300 pixels: the left half flat, the right warped.
    std::vector<Vertex> corners;
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c <= 30; ++c) {
            const float fx = static_cast<float>(c) / 30, fy = static_cast<float>(r) / 20;
            const float warp = c > 15 ? std::sin(static_cast<float>(c + r)) * 3.7f : 0.0f;
            corners.push_back({200 + fx * 450 + warp, 150 + fy * 300 - warp * 0.6f, {230, 210, 255, 200}, fx, fy});
        }
    std::vector<int> cells;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c) {
            const int a = r * 31 + c, b = a + 1, d = a + 31, e = d + 1;
            cells.insert(cells.end(), {a, b, e, a, e, d});
        }
    DrawList list;
    list.addTiled(picture, BlendMode::Normal, corners.data(), corners.size(), cells.data(), cells.size());
    HeadlessBackend own{960, 640};
    auto img = own.draw(list);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(own.renderer().tiledBatches(), 1u);
    EXPECT_GT(own.renderer().ownTriangles(), 500u);  // the warped half
    EXPECT_LT(own.renderer().ownTriangles(), 1200u);  // the flat half is SDL's

    // The same cells laid by SDL alone, then mixed over black.
    SDL_Surface* layer = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(layer, nullptr);
    SDL_FillRect(layer, nullptr, 0);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(layer);
    ASSERT_NE(sdl, nullptr);
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 90, 60);
    std::vector<uint32_t> argb;
    for (size_t i = 0; i < picture->pixels().size(); i += 4) {
        const uint8_t* p = &picture->pixels()[i];
        argb.push_back(uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
    }
    SDL_UpdateTexture(tex, nullptr, argb.data(), 90 * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);  // as the renderer's
    const SDL_Color white{255, 255, 255, 255};
    SDL_RenderGeometryRaw(sdl, tex, &corners[0].x, sizeof(Vertex), &white, 0, &corners[0].u, sizeof(Vertex),
                          static_cast<int>(corners.size()), cells.data(), static_cast<int>(cells.size()), sizeof(int));
    SDL_RenderFlush(sdl);
    int differing = 0;
    for (int y = 0; y < 640; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(layer->pixels) + y * layer->pitch);
        std::vector<uint32_t> over(960, 0xff000000u);
        blendArgbRow(row, over.data(), 960, {230, 210, 255, 200}, false);
        for (int x = 0; x < 960; ++x) {
            const uint8_t* got = &img->rgba[(static_cast<size_t>(y) * 960 + static_cast<size_t>(x)) * 4];
            const uint32_t want = over[static_cast<size_t>(x)];
            const uint32_t have = uint32_t{got[3]} << 24 | uint32_t{got[0]} << 16 | uint32_t{got[1]} << 8 | got[2];
            if (have != want && differing++ == 0) ADD_FAILURE() << "first at " << x << "," << y;
        }
    }
    EXPECT_EQ(differing, 0);
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(layer);
}

// Upright and turned pictures are drawn from the texture's own pixels: SDL
// holds a copy only of a picture it draws itself (none here), and new
// pixels show on both paths.
TEST_F(RenderTest, SdlCopiesOnlyOfPicturesSdlDraws) {
    TexturePtr flat = solid(40, 40, {200, 30, 60, 255});
    scene->addChild(Sprite::createWithTexture(flat))->setPosition(100, 100);
    auto* big = scene->addChild(Sprite::createWithTexture(solid(16, 16, {30, 60, 200, 255})));
    big->setPosition(200, 100);
    big->setScale(3);  // through the stretched pictures
    DecodedImage img = drawFrame();
    EXPECT_EQ(backend.renderer().sdlTextureCount(), 0u);
    expectNear(at(img, 100, 100), {200, 30, 60, 255});
    expectNear(at(img, 200, 100), {30, 60, 200, 255});

    TexturePtr turnedPicture = solid(40, 40, {10, 220, 90, 255});
    auto* turned = scene->addChild(Sprite::createWithTexture(turnedPicture));
    turned->setPosition(300, 300);
    turned->setRotation(30);
    img = drawFrame();
    EXPECT_EQ(backend.renderer().sdlTextureCount(), 0u);
    EXPECT_EQ(backend.renderer().ownTriangles(), 2u);
    expectNear(at(img, 300, 300), {10, 220, 90, 255});

    // Half there now: no longer copied as opaque, mixed over the black.
    std::vector<uint8_t> half;
    for (int i = 0; i < 40 * 40; ++i) half.insert(half.end(), {0, 0, 250, 128});
    flat->replacePixels(40, 40, std::move(half));
    std::vector<uint8_t> yellow;
    for (int i = 0; i < 40 * 40; ++i) yellow.insert(yellow.end(), {250, 250, 5, 255});
    turnedPicture->replacePixels(40, 40, std::move(yellow));
    img = drawFrame();
    expectNear(at(img, 100, 100), {0, 0, 125, 255});
    expectNear(at(img, 300, 300), {250, 250, 5, 255});
    EXPECT_EQ(backend.renderer().sdlTextureCount(), 0u);
}

// Every size a copy is drawn at keeps a stretched picture; they stay bounded.
TEST_F(RenderTest, StretchedPicturesForDirectCopiesStayBounded) {
    TexturePtr big = solid(512, 512, {0, 0, 255, 128});
    for (int i = 0; i < 40; ++i) {
        auto s = Sprite::createWithTexture(big);
        s->setScale(1.01f + 0.025f * static_cast<float>(i));  // 2.1 to 4.2 MB each
        s->setPosition(480, 320);
        scene->addChild(std::move(s));
    }
    DecodedImage img = drawFrame();
    EXPECT_GT(backend.renderer().directCopies(), 30u);
    EXPECT_GT(backend.renderer().scaledCacheBytes(), 0u);
    EXPECT_LE(backend.renderer().scaledCacheBytes(), SdlRenderer::kMaxScaledCacheBytes);
    const Color4B centre = at(img, 480, 320);
    EXPECT_EQ(centre.r, 0);
    EXPECT_GT(centre.b, 250);  // forty half-blue layers
}

// A soft 64 x 64 picture with a different colour in every texel, so a
// stretch that lands a texel off shows.
TexturePtr gradient() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                 static_cast<uint8_t>((x * y) & 0xff), static_cast<uint8_t>(128 + x + y)});
    return std::make_shared<Texture>(64, 64, std::move(px));
}

// A waves grid over a title-like picture with turned and fading pictures
// on it, as the main menu has, draws what SDL's own triangles draw of the
// same cells, frame after frame.
TEST_F(RenderTest, WavesGridDrawsWhatTheRendererDraws) {
    std::vector<uint8_t> ground;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            ground.insert(ground.end(), {static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 90, 255});
    auto g = Sprite::createWithTexture(std::make_shared<Texture>(96, 64, std::move(ground)));
    g->setAnchorPoint({0, 0});
    g->setScale(10);
    scene->addChild(std::move(g));
    NodeGrid* grid = scene->addChild(NodeGrid::create(), 2);
    // Letters: opaque strokes with soft edges over clear margins.
    std::vector<uint8_t> letters;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) {
            const bool stroke = (x / 9 + y / 13) % 3 == 0 && x > 10 && x < 150 && y > 8 && y < 92;
            const uint8_t a = stroke ? 255 : ((x / 9 + y / 13) % 3 == 1 && x % 9 == 0 ? 120 : 0);
            letters.insert(letters.end(), {static_cast<uint8_t>(200 + x / 4), static_cast<uint8_t>(y * 2), 40, a});
        }
    auto* title = grid->addChild(Sprite::createWithTexture(std::make_shared<Texture>(160, 100, std::move(letters))));
    title->setPosition(400, 380);
    title->setScale(2.5f);
    auto* ring = title->addChild(Sprite::createWithTexture(ParticleSystem::defaultTexture()), 1);
    ring->setPosition(60, 50);
    ring->setScale(1.5f);
    ring->runAction(RepeatForever::create(RotateBy::create(8.0f, 360)));
    auto* pan = title->addChild(Sprite::createWithTexture(gradient()), 2);
    pan->setPosition(110, 40);
    pan->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1.5f), FadeIn::create(0.5f))));
    grid->runAction(RepeatForever::create(Waves3D::create(3.0f, 40, 40, 2, 6.0f)));
    for (int frame : {5, 17, 40}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        frames(frame);
        DecodedImage img = drawFrame();
        EXPECT_GT(director().drawList().indices().size(), 1000u);  // the cells are there
        EXPECT_EQ(backend.renderer().tiledBatches(), 3u);
        EXPECT_LE(worstAgainstRendererOwn(director().drawList(), img), 2);
    }
}

// A picture drawn far larger than the target (a document's sprite blown
// up, a particle of a huge size) is stretched only where it lands: the
// renderer keeps a bounded amount, and what shows is what the renderer's
// own copy draws.
TEST_F(RenderTest, HugeCopiesStretchOnlyWhatLandsOnTheTarget) {
    struct Case {
        const char* name;
        float scaleX, scaleY, x, y;
        Color3B tint;
        uint8_t opacity;
        BlendMode blend;
    };
    const Case cases[] = {
        {"larger than the stretch cache", 100, 100, 900, 100, {255, 255, 255}, 255, BlendMode::Normal},
        {"tinted additive, off two edges", 70, 120, 40, 620, {200, 90, 255}, 160, BlendMode::Additive},
        {"a little over the window", 16, 11, 470, 330, {255, 255, 255}, 200, BlendMode::Normal},
        {"flipped both ways, huge", -90, -90, 300, 300, {255, 255, 255}, 255, BlendMode::Normal},
        {"flipped, stretched a little", -3.5f, 2.5f, 300, 300, {255, 128, 0}, 200, BlendMode::Normal},
        {"flipped upside down, unscaled", 1, -1, 100, 100, {255, 255, 255}, 255, BlendMode::Additive},
    };
    TexturePtr tex = gradient();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        auto s = Sprite::createWithTexture(tex);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setPosition(c.x, c.y);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        s->setBlendMode(c.blend);
        scene->addChild(std::move(s));
        DecodedImage img = drawFrame();
        EXPECT_EQ(backend.renderer().directCopies(), 1u);
        EXPECT_LE(backend.renderer().scaledCacheBytes(), SdlRenderer::kMaxScaledCacheBytes);
        EXPECT_LE(backend.renderer().scratchBytes(), size_t{64} << 10);  // a few rows of the target
        EXPECT_LE(worstAgainstRendererOwn(director().drawList(), img), 2);
    }
    // A particle system whose particles are huge.
    scene->removeAllChildren();
    auto burst = ParticleSystem::createExplosion(20);
    burst->setStartSize(6000);
    burst->setEndSize(6000);
    burst->setPosition(480, 320);
    scene->addChild(std::move(burst));
    frames(3);
    drawFrame();
    EXPECT_GT(backend.renderer().directCopies(), 0u);
    EXPECT_LE(backend.renderer().scaledCacheBytes(), SdlRenderer::kMaxScaledCacheBytes);
    EXPECT_LE(backend.renderer().scratchBytes(), size_t{64} << 10);
}

#if defined(__SANITIZE_ADDRESS__)
#define MZ_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MZ_UNDER_SANITIZER 1
#endif
#endif

// The same at the sizes that once took gigabytes, drawn in a child process
// whose address space has 1 GB left.
TEST_F(RenderTest, HugeCopiesFitInABoundedAddressSpace) {
#ifdef MZ_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than the bound";
#else
    TexturePtr tex = gradient();
    auto s = Sprite::createWithTexture(tex);
    s->setScale(625);  // 40000 x 40000 pixels
    s->setPosition(480, 320);
    scene->addChild(std::move(s));
    auto flipped = Sprite::createWithTexture(tex);
    flipped->setScaleX(-625);
    flipped->setScaleY(625);
    flipped->setPosition(100, 500);
    scene->addChild(std::move(flipped));
    auto turned = Sprite::createWithTexture(tex);
    turned->setScale(625);
    turned->setRotation(30);  // SDL's triangles, cut where they land
    scene->addChild(std::move(turned));
    auto burst = ParticleSystem::createExplosion(5);
    burst->setStartSize(40000);
    burst->setEndSize(40000);
    burst->setPosition(480, 320);
    scene->addChild(std::move(burst));
    frames(3);
    const DrawList& list = director().drawList();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
        const rlimit limit{bound, bound};
        setrlimit(RLIMIT_AS, &limit);
        try {
            HeadlessBackend own{960, 640};
            auto img = own.draw(list);
            _exit(img && own.renderer().directCopies() >= 3 ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
#endif
}

} // namespace
} // namespace mz
