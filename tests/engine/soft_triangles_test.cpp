// Our own triangles against SDL's software renderer drawing the same ones
// into the same pixels: byte for byte, for seeded random triangles of every
// kind the game draws, and for the ones it leaves to SDL.
#include "engine/sdl/soft_triangles.h"  // SDL's renderer comes with it

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/sdl/pixel_rows.h"

namespace mz {
namespace {

constexpr int kW = 96, kH = 80;

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(const std::vector<uint32_t>& ground) {
        s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < kH; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, &ground[static_cast<size_t>(y) * kW], kW * 4);
    }
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x]; }
    SoftTarget target() const { return {static_cast<uint32_t*>(s->pixels), s->pitch, s->w, s->h}; }
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// Texels of every kind: clear, opaque and in between.
Picture randomPicture(std::mt19937& rng, int w, int h) {
    Picture p{w, h, {}};
    p.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) p.rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(rng());
        const unsigned kind = rng() % 4;
        p.rgba[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
    }
    return p;
}

std::vector<uint32_t> randomGround(std::mt19937& rng) {
    std::vector<uint32_t> g(static_cast<size_t>(kW) * kH);
    for (auto& p : g) p = static_cast<uint32_t>(rng());
    return g;
}

struct Tri {
    Vertex v[3];
};

SDL_BlendMode sdlBlend(SoftMode mode) {
    return mode == SoftMode::Lay ? SDL_BLENDMODE_NONE
                                 : mode == SoftMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// SDL's own drawing of the triangles, one call each, in order.
void drawWithSdl(Surface& into, const Picture* picture, const std::vector<Tri>& tris, SoftMode mode,
                 const SDL_Rect* viewport = nullptr, const SDL_Rect* clip = nullptr) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(into.s);
    ASSERT_NE(r, nullptr);
    SDL_RenderSetViewport(r, viewport);
    if (clip) SDL_RenderSetClipRect(r, clip);
    SDL_Texture* tex = nullptr;
    if (picture) {
        tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture->w, picture->h);
        void* px = nullptr;
        int pitch = 0;
        ASSERT_EQ(SDL_LockTexture(tex, nullptr, &px, &pitch), 0);
        SDL_ConvertPixels(picture->w, picture->h, SDL_PIXELFORMAT_RGBA32, picture->rgba.data(), picture->w * 4,
                          SDL_PIXELFORMAT_ARGB8888, px, pitch);
        SDL_UnlockTexture(tex);
        SDL_SetTextureBlendMode(tex, sdlBlend(mode));
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);  // as the renderer's textures are
    } else {
        SDL_SetRenderDrawBlendMode(r, sdlBlend(mode));
    }
    for (const Tri& t : tris) {
        const Vertex* v = t.v;
        SDL_RenderGeometryRaw(r, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->color),
                              sizeof(Vertex), &v->u, sizeof(Vertex), 3, nullptr, 0, 0);
    }
    SDL_RenderFlush(r);
    if (tex) SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
}

// Ours, in order; the triangles it refuses go to SDL, as in the renderer.
// `clip` is in target pixels. Gives the number refused.
size_t drawOurs(Surface& into, const Picture* picture, const std::vector<Tri>& tris, SoftMode mode,
                SDL_Rect viewport = {0, 0, kW, kH}, SDL_Rect clip = {0, 0, kW, kH}) {
    const SoftPicture pic = picture ? SoftPicture{picture->rgba.data(), picture->w, picture->h} : SoftPicture{};
    size_t refused = 0;
    for (const Tri& t : tris) {
        SoftTriangle tri;
        if (tri.setUp(t.v[0], t.v[1], t.v[2], pic.width, pic.height, {viewport.x, viewport.y})) {
            tri.draw(into.target(), clip, picture ? &pic : nullptr, mode);
            continue;
        }
        ++refused;
        const SDL_Rect sdlClip{clip.x - viewport.x, clip.y - viewport.y, clip.w, clip.h};
        drawWithSdl(into, picture, {t}, mode, &viewport, &sdlClip);
    }
    return refused;
}

// Pixels that differ, the first one named in the failure.
int differing(const Surface& a, const Surface& b, const SDL_Rect& within = {0, 0, kW, kH}) {
    int n = 0;
    for (int y = within.y; y < within.y + within.h; ++y)
        for (int x = within.x; x < within.x + within.w; ++x)
            if (a.at(x, y) != b.at(x, y) && n++ == 0)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << a.at(x, y) << " against " << b.at(x, y);
    return n;
}

struct Scenario {
    const char* name;
    float from, to;          // corner positions
    float minSize, maxSize;  // triangle extent around its first corner
    SoftMode mode;
    bool textured, tinted;
    int pictureMax;          // largest picture side
    enum { RandomUv, CornersUv, FlippedUv, ExactEdgesUv, CellUv, NearSizeUv } uv;
};

Color4B randomColour(std::mt19937& rng, bool tinted) {
    if (!tinted) return {255, 255, 255, 255};
    Color4B c{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
              static_cast<uint8_t>(rng())};
    if (rng() % 4 == 0) c.a = 255;
    if (rng() % 8 == 0) c.a = 0;
    return c;
}

// A cell of a picture drawn at about its own size: an upright quad's half,
// its corners a pixel or so off, its texels 2 % larger or smaller than the
// pixels, as the waves grid draws the title.
Tri nearSizeCell(std::mt19937& rng, const Scenario& sc, const Picture& picture, Color4B c) {
    std::uniform_real_distribution<float> pos(sc.from, sc.to), size(sc.minSize, sc.maxSize), unit(0, 1);
    auto jitter = [&](float by) { return (unit(rng) * 2 - 1) * by; };
    const float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
    const float scaleS = 1 + jitter(0.02f), scaleT = 1 + jitter(0.02f);
    const float s0 = unit(rng) * std::max(0.0f, static_cast<float>(picture.w) - w * 1.05f - 2);
    const float t0 = unit(rng) * std::max(0.0f, static_cast<float>(picture.h) - h * 1.05f - 2);
    const bool firstHalf = rng() % 2 == 0;
    const float corners[3][2] = {{firstHalf ? 0 : w, firstHalf ? 0 : h}, {w, 0}, {0, h}};
    Tri t;
    for (int i = 0; i < 3; ++i) {
        const float dx = corners[i][0] + jitter(1.5f), dy = corners[i][1] + jitter(1.5f);
        t.v[i] = {x + dx, y + dy, c, (s0 + std::max(0.0f, dx) * scaleS) / static_cast<float>(picture.w),
                  (t0 + std::max(0.0f, dy) * scaleT) / static_cast<float>(picture.h)};
    }
    return t;
}

std::vector<Tri> randomTriangles(std::mt19937& rng, const Scenario& sc, const Picture& picture, int count) {
    std::uniform_real_distribution<float> pos(sc.from, sc.to), size(sc.minSize, sc.maxSize), unit(0, 1);
    std::vector<Tri> tris;
    for (int n = 0; n < count; ++n) {
        Tri t;
        const float x = pos(rng), y = pos(rng);
        const Color4B c = randomColour(rng, sc.tinted);
        if (sc.uv == Scenario::NearSizeUv) {
            tris.push_back(nearSizeCell(rng, sc, picture, c));
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            Vertex& v = t.v[i];
            v.x = i == 0 ? x : x + (unit(rng) * 2 - 1) * size(rng);
            v.y = i == 0 ? y : y + (unit(rng) * 2 - 1) * size(rng);
            v.color = c;
            switch (sc.uv) {
            case Scenario::RandomUv:
                v.u = unit(rng), v.v = unit(rng);
                break;
            case Scenario::CornersUv:  // a quad's half: 0 and 1 exactly
                v.u = i == 1 ? 1.0f : 0.0f, v.v = i == 2 ? 1.0f : 0.0f;
                break;
            case Scenario::FlippedUv:
                v.u = i == 1 ? 0.0f : 1.0f, v.v = i == 2 ? 0.0f : 1.0f;
                break;
            case Scenario::ExactEdgesUv:  // texels on their boundaries; not all three at 1 (SDL reads past the picture)
                v.u = static_cast<float>(rng() % (i == 0 ? 8 : 9)) / 8.0f;
                v.v = static_cast<float>(rng() % (i == 0 ? 4 : 5)) / 4.0f;
                break;
            case Scenario::CellUv:  // a 40 x 40 grid's cell
                v.u = (static_cast<float>(rng() % 40) + (i == 1 ? 1.0f : 0.0f)) / 40.0f;
                v.v = (static_cast<float>(rng() % 40) + (i == 2 ? 1.0f : 0.0f)) / 40.0f;
                break;
            case Scenario::NearSizeUv: break;
            }
        }
        tris.push_back(t);
    }
    return tris;
}

class SoftTrianglesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(0), 0); }
};

TEST_F(SoftTrianglesTest, DrawsTheSamePixelsAsSdl) {
    const Scenario scenarios[] = {
        {"small cells laid", -4, kW + 4, 0.5f, 6, SoftMode::Lay, true, false, 70, Scenario::CellUv},
        {"turned sprite halves, mixed", -20, kW + 20, 4, 60, SoftMode::Normal, true, true, 64, Scenario::CornersUv},
        {"flipped, added", -20, kW + 20, 4, 60, SoftMode::Additive, true, true, 64, Scenario::FlippedUv},
        {"random uvs, mixed untinted", -30, kW + 30, 1, 90, SoftMode::Normal, true, false, 300, Scenario::RandomUv},
        {"random uvs, tinted, added", -30, kW + 30, 1, 90, SoftMode::Additive, true, true, 300, Scenario::RandomUv},
        {"cells near their picture's size, laid", -10, kW, 6, 40, SoftMode::Lay, true, false, 160, Scenario::NearSizeUv},
        {"near-size cells, tinted, mixed", -10, kW, 6, 40, SoftMode::Normal, true, true, 160, Scenario::NearSizeUv},
        {"near-size cells, added", -10, kW, 6, 40, SoftMode::Additive, true, true, 160, Scenario::NearSizeUv},
        {"uvs on texel boundaries, laid", -10, kW + 10, 2, 40, SoftMode::Lay, true, false, 33, Scenario::ExactEdgesUv},
        {"tiny, one pixel or none", 0, kW, 0, 1.5f, SoftMode::Normal, true, true, 16, Scenario::RandomUv},
        {"far larger than the target", -600, 600, 200, 900, SoftMode::Normal, true, true, 48, Scenario::RandomUv},
        {"one colour, mixed", -20, kW + 20, 1, 60, SoftMode::Normal, false, true, 0, Scenario::RandomUv},
        {"one colour, added", -20, kW + 20, 1, 60, SoftMode::Additive, false, true, 0, Scenario::RandomUv},
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        for (const Scenario& sc : scenarios) {
            SCOPED_TRACE(std::string(sc.name) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            // Near-size cells need a picture larger than themselves.
            const int least = sc.uv == Scenario::NearSizeUv ? sc.pictureMax / 2 : 1;
            auto side = [&] { return least + static_cast<int>(rng() % static_cast<unsigned>(sc.pictureMax - least + 1)); };
            const int pw = sc.textured ? side() : 0, ph = sc.textured ? side() : 0;
            const Picture picture = sc.textured ? randomPicture(rng, pw, ph) : Picture{};
            const std::vector<uint32_t> ground = randomGround(rng);
            const std::vector<Tri> tris = randomTriangles(rng, sc, picture, 120);
            Surface sdl(ground), ours(ground);
            drawWithSdl(sdl, sc.textured ? &picture : nullptr, tris, sc.mode);
            EXPECT_EQ(drawOurs(ours, sc.textured ? &picture : nullptr, tris, sc.mode), 0u);
            EXPECT_EQ(differing(sdl, ours), 0);
        }
    }
}

// Orientation, whole-pixel corners, edges shared by two triangles and
// corners exactly on pixel centres or edges.
TEST_F(SoftTrianglesTest, EdgesAndCornersLandWhereSdlPutsThem) {
    std::mt19937 rng(7);
    const Picture picture = randomPicture(rng, 37, 23);
    const std::vector<uint32_t> ground = randomGround(rng);
    const Color4B white{255, 255, 255, 255};
    auto v = [&](float x, float y, float u, float w) { return Vertex{x, y, white, u, w}; };
    std::vector<Tri> tris;
    // A quad's halves both ways round, on whole pixels and on halves.
    for (float o : {0.0f, 0.5f, 0.99f}) {
        const float x0 = 3 + o, y0 = 4 + o, x1 = 40 + o, y1 = 30 + o;
        tris.push_back({{v(x0, y1, 0, 1), v(x1, y1, 1, 1), v(x1, y0, 1, 0)}});
        tris.push_back({{v(x0, y1, 0, 1), v(x1, y0, 1, 0), v(x0, y0, 0, 0)}});
        tris.push_back({{v(50 + o, 5, 0, 0), v(50 + o, 40, 0, 1), v(90 + o, 5, 1, 0)}});  // the other turn
        tris.push_back({{v(90 + o, 5, 1, 0), v(50 + o, 40, 0, 1), v(90 + o, 40, 1, 1)}});
    }
    // Horizontal and vertical edges of every direction; slivers; a point.
    tris.push_back({{v(10, 50, 0, 0), v(30, 50, 1, 0), v(10, 70, 0, 1)}});
    tris.push_back({{v(30, 70, 1, 1), v(30, 50, 1, 0), v(10, 70, 0, 1)}});
    tris.push_back({{v(40, 50, 0, 0), v(80, 50.9f, 1, 0), v(40, 51.2f, 0, 1)}});
    tris.push_back({{v(40, 60, 0, 0), v(40.4f, 60.2f, 1, 0), v(40.1f, 60.9f, 0, 1)}});
    tris.push_back({{v(60, 60, 0, 0), v(70, 60, 1, 0), v(80, 60, 0, 1)}});  // no area
    // Negative corners, cut towards zero (not floored).
    tris.push_back({{v(-3.7f, -2.2f, 0, 0), v(20.5f, -0.5f, 1, 0), v(-0.9f, 25.5f, 0, 1)}});
    // Long slivers from corners far off the target.
    tris.push_back({{v(-8000.5f, 10.2f, 0, 0), v(50.3f, 40.8f, 1, 0), v(52.1f, 45.6f, 0, 1)}});
    tris.push_back({{v(8100.7f, -7000.1f, 0.2f, 0.9f), v(20.3f, 70.8f, 0.9f, 0.1f), v(24.6f, 72.2f, 0.5f, 0.5f)}});
    tris.push_back({{v(30.0f, -8190.0f, 0, 0), v(33.5f, 79.9f, 1, 1), v(29.1f, 79.9f, 0, 1)}});
    for (SoftMode mode : {SoftMode::Lay, SoftMode::Normal}) {
        Surface sdl(ground), ours(ground);
        drawWithSdl(sdl, &picture, tris, mode);
        EXPECT_EQ(drawOurs(ours, &picture, tris, mode), 0u);
        EXPECT_EQ(differing(sdl, ours), 0);
    }
}

// Drawn inside a viewport and a clip, as the window's picture between
// letterbox bars and a redrawn region are: the pixels inside the clip are
// SDL's, and those of an unclipped draw; nothing lands outside it.
TEST_F(SoftTrianglesTest, HonoursTheViewportAndTheClipExactly) {
    for (unsigned seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Random triangles, and cells near their picture's size (laid in runs).
        const bool cells = seed > 13;
        const Scenario sc{"", -20, kW, cells ? 6.0f : 2.0f, cells ? 40.0f : 50.0f, SoftMode::Normal, true, true, 0,
                          cells ? Scenario::NearSizeUv : Scenario::RandomUv};
        std::mt19937 rng(seed);
        const Picture picture = cells ? randomPicture(rng, 130, 110) : randomPicture(rng, 40, 31);
        const std::vector<uint32_t> ground = randomGround(rng);
        const std::vector<Tri> tris = randomTriangles(rng, sc, picture, 60);
        const SDL_Rect viewport{static_cast<int>(rng() % 12), static_cast<int>(rng() % 12), 70, 60};
        const SDL_Rect clip{static_cast<int>(rng() % 30), static_cast<int>(rng() % 30), 5 + static_cast<int>(rng() % 40),
                            5 + static_cast<int>(rng() % 40)};  // viewport pixels, as SDL takes it
        SDL_Rect inTarget{viewport.x + clip.x, viewport.y + clip.y, clip.w, clip.h};
        SDL_IntersectRect(&inTarget, &viewport, &inTarget);
        Surface sdl(ground), whole(ground), ours(ground);
        drawWithSdl(sdl, &picture, tris, sc.mode, &viewport, &clip);
        drawOurs(whole, &picture, tris, sc.mode, viewport, viewport);
        EXPECT_EQ(drawOurs(ours, &picture, tris, sc.mode, viewport, inTarget), 0u);
        EXPECT_EQ(differing(sdl, ours), 0);
        EXPECT_EQ(differing(whole, ours, inTarget), 0);
    }
}

// What SDL draws some other way is refused, so it can go to SDL.
TEST_F(SoftTrianglesTest, RefusesWhatSdlDrawsAnotherWay) {
    const Color4B white{255, 255, 255, 255}, red{255, 0, 0, 255};
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Vertex a, b, c;
        int w, h;
    };
    const Case cases[] = {
        {"corners of two colours", {0, 0, white, 0, 0}, {10, 0, red, 1, 0}, {0, 10, white, 0, 1}, 8, 8},
        {"uvs all 1: SDL reads past the row", {0, 0, white, 1, 0}, {10, 0, white, 1, 0}, {0, 10, white, 1, 1}, 8, 8},
        {"uvs all 1 down: past the picture", {0, 0, white, 0, 1}, {10, 0, white, 1, 1}, {0, 10, white, 0, 1}, 8, 8},
        {"uvs off the picture", {0, 0, white, -0.5f, 0}, {10, 0, white, 1, 0}, {0, 10, white, 0, 1}, 8, 8},
        {"too large for SDL's sums", {0, 0, white, 0, 0}, {800, 0, white, 1, 0}, {0, 800, white, 0, 1}, 1000, 1000},
        {"a corner not a number", {nan, 0, white, 0, 0}, {10, 0, white, 1, 0}, {0, 10, white, 0, 1}, 8, 8},
        {"a corner far off", {1e9f, 0, white, 0, 0}, {10, 0, white, 1, 0}, {0, 10, white, 0, 1}, 8, 8},
        {"a uv not a number", {0, 0, white, nan, 0}, {10, 0, white, 1, 0}, {0, 10, white, 0, 1}, 8, 8},
    };
    for (const Case& c : cases) {
        SoftTriangle tri;
        EXPECT_FALSE(tri.setUp(c.a, c.b, c.c, c.w, c.h, {0, 0})) << c.name;
    }
    // Just inside SDL's sums: ours, and what SDL draws.
    std::mt19937 rng(5);
    const Picture picture = randomPicture(rng, 1000, 1000);
    const std::vector<uint32_t> ground = randomGround(rng);
    const std::vector<Tri> large = {{{{-300, -200, white, 0, 0}, {400, -200, white, 1, 0}, {-300, 500, white, 0, 1}}}};
    Surface sdl(ground), ours(ground);
    drawWithSdl(sdl, &picture, large, SoftMode::Normal);
    EXPECT_EQ(drawOurs(ours, &picture, large, SoftMode::Normal), 0u);
    EXPECT_EQ(differing(sdl, ours), 0);
}

// The suite runs these tests again with narrower rows asked for (the
// rows of machines without AVX-512 or AVX2): the asking has to be heard.
TEST(PixelRowsTest, AreAsWideAsTheEnvironmentAllows) {
    const char* asked = std::getenv("MZ_PIXEL_ROWS");
    const std::string rows = asked ? asked : "";
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    const bool has16 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    const bool has8 = __builtin_cpu_supports("avx2");
#else
    const bool has16 = false, has8 = false;
#endif
    EXPECT_EQ(sixteenPixelRows(), has16 && rows != "sse2" && rows != "avx2") << rows;
    EXPECT_EQ(eightPixelRows(), has8 && rows != "sse2") << rows;
}

} // namespace
} // namespace mz
