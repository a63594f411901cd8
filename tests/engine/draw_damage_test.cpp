// Where a new draw list can draw otherwise than the one drawn before it:
// the rectangles a kept picture is drawn again in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/draw_damage.h"

namespace mz {
namespace {

// Fills every byte, alpha included, with 200, so a picture is partly see-through and cannot hide
// what lies under it. Each call makes a new Texture, so two pictures with the same bytes still
// count as different ones.
TexturePtr picture(int w = 8, int h = 8) {
    return std::make_shared<Texture>(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200));
}

// The corners go (x, y + h), (x + w, y + h), (x + w, y), (x, y), with v at 1 along y + h, so the
// box shows the whole texture. Without a colour the tint is opaque white.
void addBox(DrawList& list, const TexturePtr& texture, float x, float y, float w, float h,
            Color4B c = {255, 255, 255, 255}) {
    const Vertex q[4] = {{x, y + h, c, 0, 1}, {x + w, y + h, c, 1, 1}, {x + w, y, c, 1, 0}, {x, y, c, 0, 0}};
    list.addQuad(texture, BlendMode::Normal, q);
}

// x1 and y1 are the first column and row past the box, as x + w and y + h are for the rectangle. A
// rectangle exactly as large as the box covers it.
bool covers(const PixelRect& r, int x0, int y0, int x1, int y1) {
    return r.x <= x0 && r.y <= y0 && r.x + r.w >= x1 && r.y + r.h >= y1;
}

// A box that only two rectangles together cover gives false here. Where pieces are fine,
// coveredByAll is the one to use; a false result means that no single rectangle holds the whole
// box, not that it is untouched.
bool coveredByOne(const Damage& d, int x0, int y0, int x1, int y1) {
    for (const PixelRect& r : d.rects)
        if (covers(r, x0, y0, x1, y1)) return true;
    return false;
}

// Every pixel of the box lies in one of the rectangles (pieces may share it).
bool coveredByAll(const Damage& d, int x0, int y0, int x1, int y1) {
    // Asks for each pixel as a box of its own, one by one wide, so different pixels may be found
    // in different rectangles.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!coveredByOne(d, x, y, x + 1, y + 1)) return false;
    return true;
}

// Compares each pair once. Two rectangles apart on one axis cannot share a pixel, and ones that
// merely touch, such as x 0 to 10 and x 10 to 20, pass because the far edge is exclusive.
void expectNoneOverlap(const Damage& d) {
    for (size_t i = 0; i < d.rects.size(); ++i)
        for (size_t j = i + 1; j < d.rects.size(); ++j) {
            const PixelRect &p = d.rects[i], &q = d.rects[j];
            EXPECT_TRUE(p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y) << i << " " << j;
        }
}

// Adds up the rectangles one by one, so a pixel in two of them counts twice. The sum is the true
// number of damaged pixels only where the rectangles do not overlap. Widening w first keeps the
// product out of int range trouble.
int64_t area(const Damage& d) {
    int64_t a = 0;
    for (const PixelRect& r : d.rects) a += int64_t{r.w} * r.h;
    return a;
}

// The list on the screen and the one to be drawn over it, compared on a surface of 960 by 640.
struct Lists {
    DrawList shown, next;
    Damage damage() {
        // The texture versions are taken right before the comparison, so pixels replaced earlier
        // do not show up as a change. A test of replaced pixels has to take them itself and call
        // damageBetween directly.
        shown.rememberVersions();
        return damageBetween(shown, next, 960, 640);
    }
};

// The damage from `scene` drawn with `was` to `scene` drawn with `now`.
template <class Scene>
Damage damageAcross(Scene scene, float was, float now) {
    // The same scene object fills both lists, so its captured textures are the same on both sides
    // and only the float can make a difference.
    Lists l;
    scene(l.shown, was);
    scene(l.next, now);
    return l.damage();
}

TEST(DrawDamageTest, OnlyWhatChangedIsDamaged) {
    const TexturePtr a = picture(), b = picture(), c = picture();
    // A ground, a row of sprites sharing a picture, one of another picture.
    auto scene = [&](DrawList& list, float movedX, Color4B tint, const TexturePtr& last) {
        // The ground fills the whole surface and stays the same throughout. If it were taken as
        // changed, the small area limits below would fail at once.
        addBox(list, a, 0, 0, 960, 640);
        for (int i = 0; i < 5; ++i) addBox(list, b, 100.0f + static_cast<float>(i) * 60, 300, 40, 40);
        // Follows five still sprites of the same picture, so a change here has to be told apart
        // within a run of b and not be charged to the whole run.
        addBox(list, b, movedX, 100, 20, 20, tint);
        addBox(list, last, 800, 500, 30, 30);
    };
    const Color4B white{255, 255, 255, 255};
    {
        SCOPED_TRACE("the same lists");
        Lists l;
        scene(l.shown, 500, white, a);
        scene(l.next, 500, white, a);
        EXPECT_TRUE(l.damage().empty());
    }
    {
        SCOPED_TRACE("one sprite moved");
        Lists l;
        scene(l.shown, 500, white, a);
        scene(l.next, 506.5f, white, a);
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        ASSERT_EQ(d.rects.size(), 1u);
        // The old place spans x 500 to 520 and the new one 506.5 to 526.5. The half pixel rounds
        // outward, so the box must reach 527.
        EXPECT_TRUE(covers(d.rects[0], 500, 100, 527, 120));
        // Old and new place, a margin around: nothing else.
        EXPECT_LE(d.rects[0].w, 27 + 2 * kDamageMargin + 2);
        // The sprite keeps its 20 rows, and kDamageMargin is allowed above and below. The last 2
        // leave room for rounding.
        EXPECT_LE(d.rects[0].h, 20 + 2 * kDamageMargin + 2);
    }
    {
        SCOPED_TRACE("one sprite tinted");
        Lists l;
        scene(l.shown, 500, white, a);
        // Only the alpha differs, 255 against 128; corners and texture are equal. The colour of a
        // vertex therefore has to take part in the comparison.
        scene(l.next, 500, {255, 255, 255, 128}, a);
        const Damage d = l.damage();
        ASSERT_EQ(d.rects.size(), 1u);
        EXPECT_TRUE(covers(d.rects[0], 500, 100, 520, 120));
        // Leaves at most 5 pixels on each side of the 20 by 20 sprite.
        EXPECT_LE(area(d), 30 * 30);
    }
    {
        SCOPED_TRACE("another picture in the same place");
        Lists l;
        scene(l.shown, 500, white, a);
        // a and c hold the same bytes, so the damage has to come from which texture is drawn and
        // not from how it looks.
        scene(l.next, 500, white, c);
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        EXPECT_TRUE(coveredByOne(d, 800, 500, 830, 530));
        EXPECT_LE(area(d), 40 * 40);
    }
    {
        SCOPED_TRACE("a picture's pixels changed");
        Lists l;
        scene(l.shown, 500, white, a);
        scene(l.next, 500, white, a);
        // This has to come before replacePixels. Taken afterwards, as Lists::damage() would do it,
        // the versions would already be the new ones and the two equal lists would show no change.
        l.shown.rememberVersions();
        b->replacePixels(8, 8, std::vector<uint8_t>(8 * 8 * 4, 90));
        const Damage d = damageBetween(l.shown, l.next, 960, 640);
        ASSERT_FALSE(d.everything);
        // Neither list moved, yet each sprite that draws b looks different now: these five and the
        // sixth at 500, 100.
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(coveredByOne(d, 100 + i * 60, 300, 140 + i * 60, 340)) << i;
        EXPECT_TRUE(coveredByOne(d, 500, 100, 520, 120));
        EXPECT_FALSE(coveredByOne(d, 800, 500, 830, 530));  // the other picture's sprite
    }
    {
        SCOPED_TRACE("a batch grew");
        Lists l;
        scene(l.shown, 500, white, a);
        scene(l.next, 500, white, a);
        // A batch of b's after the last sprite, one sprite longer.
        addBox(l.shown, b, 700, 600, 10, 10);
        // The first sprite of this run is in both lists and compares equal, so only the one added
        // at 300, 600 counts.
        addBox(l.next, b, 700, 600, 10, 10);
        addBox(l.next, b, 300, 600, 10, 10);
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        EXPECT_TRUE(coveredByOne(d, 300, 600, 310, 610));
        // The new sprite has 100 pixels and the limit is 400. Damaging the run as a whole, from x
        // 300 to 710, would go far past it.
        EXPECT_LE(area(d), 20 * 20);
    }
    {
        SCOPED_TRACE("a change off the picture");
        Lists l;
        // The sprite goes from x -500 to -480 over to -400 to -380. Both places end left of 0, so
        // nothing remains once the damage is cut to the surface.
        scene(l.shown, -500, white, a);
        scene(l.next, -400, white, a);
        EXPECT_TRUE(l.damage().empty());
    }
}

// A sprite of another picture that comes or goes between others adds or
// takes a batch: the batches after it are matched from the back.
TEST(DrawDamageTest, ABatchComingOrGoingDamagesOnlyItself) {
    const TexturePtr a = picture(), b = picture(), c = picture();
    auto scene = [&](DrawList& list, bool between) {
        addBox(list, a, 0, 0, 960, 640);
        addBox(list, b, 100, 100, 20, 20);
        if (between) addBox(list, c, 300, 300, 30, 30);
        addBox(list, a, 500, 500, 20, 20);
        addBox(list, b, 700, 100, 20, 20);
    };
    // Run both ways, since a sprite that goes leaves its old place to be drawn again just as one
    // that comes needs its new place drawn.
    for (const bool comes : {true, false}) {
        SCOPED_TRACE(comes ? "comes" : "goes");
        Lists l;
        // The sprite stands in exactly one of the two lists: when it comes it is missing from the
        // shown one, when it goes from the next.
        scene(l.shown, !comes);
        scene(l.next, comes);
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        // A single rectangle shows that the sprites at 500, 500 and 700, 100 were matched with
        // themselves, though their batches have moved by one place in the list.
        ASSERT_EQ(d.rects.size(), 1u);
        EXPECT_TRUE(covers(d.rects[0], 300, 300, 330, 330));
        EXPECT_LE(area(d), 40 * 40);
    }
    {
        SCOPED_TRACE("into a batch of the same picture");
        Lists l;
        addBox(l.shown, a, 10, 10, 10, 10);
        addBox(l.shown, b, 50, 50, 10, 10);
        // With b between them, the two sprites of a cannot share a batch. Once b is gone they do,
        // so the batches of the two lists no longer pair up one to one.
        addBox(l.shown, a, 90, 90, 10, 10);
        addBox(l.next, a, 10, 10, 10, 10);
        addBox(l.next, a, 90, 90, 10, 10);  // joins the first batch
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        EXPECT_TRUE(coveredByOne(d, 50, 50, 60, 60));
        // This sprite did not change on the screen, but it moved from a batch of its own into the
        // first one. It counts as damage, which costs some drawing but leaves no wrong pixel.
        EXPECT_TRUE(coveredByOne(d, 90, 90, 100, 100));
        EXPECT_FALSE(coveredByOne(d, 10, 10, 20, 20));
    }
}

TEST(DrawDamageTest, CornersThatAreNotNumbersOrThousandsOfChangesDamageEverything) {
    const TexturePtr a = picture();
    {
        SCOPED_TRACE("a corner that is not a number");
        Lists l;
        addBox(l.shown, a, 10, 10, 10, 10);
        // Not-a-number compares false with everything, so no bounds can be worked out from such a
        // corner and the whole surface has to be drawn again.
        addBox(l.next, a, std::numeric_limits<float>::quiet_NaN(), 10, 10, 10);
        const Damage d = l.damage();
        EXPECT_TRUE(d.everything);
        // Even with everything set, one rectangle over the full surface is given, so code that
        // only walks rects draws it all too.
        ASSERT_EQ(d.rects.size(), 1u);
        EXPECT_TRUE(covers(d.rects[0], 0, 0, 960, 640));
    }
    // One count on each side of the limit: 1000 moving sprites are still sorted into rectangles,
    // 5000 are not. The exact limit is left open.
    for (const int sprites : {1000, 5000}) {
        SCOPED_TRACE(std::to_string(sprites) + " sprites moving");
        Lists l;
        for (int i = 0; i < sprites; ++i) {
            // The remainders keep x at 939 or less and y at 619 or less, so even after moving by 1
            // a 10 pixel box ends by 950 and 629, inside the surface.
            const float x = static_cast<float>((i * 37) % 940), y = static_cast<float>((i * 53) % 620);
            addBox(l.shown, a, x, y, 10, 10);
            addBox(l.next, a, x + 1, y, 10, 10);
        }
        const Damage d = l.damage();
        EXPECT_EQ(d.everything, sprites > 1000);
        EXPECT_FALSE(d.rects.empty());
    }
}

// A grid's cells go down together: one cell changed is the whole grid.
TEST(DrawDamageTest, OneCellOfATiledPictureDamagesTheWholeGrid) {
    const TexturePtr a = picture();
    // Builds 5 by 5 points, 20 pixels apart from 200 to 280, for 4 by 4 cells. The wobble shifts
    // only the middle point, which lies at 240, 240.
    auto grid = [&](DrawList& list, float wobble) {
        std::vector<Vertex> v;
        std::vector<int> idx;
        for (int y = 0; y <= 4; ++y)
            for (int x = 0; x <= 4; ++x)
                v.push_back({200.0f + static_cast<float>(x) * 20 + (x == 2 && y == 2 ? wobble : 0),
                             200.0f + static_cast<float>(y) * 20, {255, 255, 255, 255}, static_cast<float>(x) / 4,
                             static_cast<float>(y) / 4});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // A row holds 5 points, so i + 1 is the next to the right, i + 5 the one below and
                // i + 6 the one across. The first cell gives the triangles 0, 1, 6 and 0, 6, 5.
                const int i = y * 5 + x;
                idx.insert(idx.end(), {i, i + 1, i + 6, i, i + 6, i + 5});
            }
        list.addTiled(a, BlendMode::Normal, v.data(), v.size(), idx.data(), idx.size());
    };
    Lists l;
    grid(l.shown, 0);
    // Moving the middle point touches only the four cells around it, from 220 to 260. The
    // rectangle expected below is the full 200 to 280.
    grid(l.next, 3);
    const Damage d = l.damage();
    ASSERT_FALSE(d.everything);
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_TRUE(covers(d.rects[0], 200, 200, 280, 280));
    EXPECT_LE(d.rects[0].w, 80 + 2 * kDamageMargin + 2);
}

// SDL copies two triangles that make an upright rectangle as one picture:
// when one half changes, the other is drawn another way.
TEST(DrawDamageTest, AChangedHalfOfARectangleDamagesTheOtherHalf) {
    const TexturePtr a = picture();
    // The two triangles share the edge from 100, 100 to 200, 200 but have their own six vertices.
    // Only the last corner of the second one moves, so the first is equal in both lists.
    auto halves = [&](DrawList& list, float corner) {
        const Color4B c{255, 255, 255, 255};
        const Vertex v[6] = {{100, 100, c, 0, 0}, {200, 100, c, 1, 0}, {200, 200, c, 1, 1},
                             {100, 100, c, 0, 0}, {200, 200, c, 1, 1}, {100, corner, c, 0, 1}};
        const int idx[6] = {0, 1, 2, 3, 4, 5};
        list.addTriangles(a, BlendMode::Normal, v, 6, idx, 6);
    };
    Lists l;
    halves(l.shown, 200);
    halves(l.next, 210);
    const Damage d = l.damage();
    ASSERT_FALSE(d.everything);
    // At corner 200 the halves make an upright square, at 210 they do not. The box therefore has
    // to include the upper right half, whose own vertices did not change.
    EXPECT_TRUE(coveredByOne(d, 100, 100, 200, 210));
}

TEST(DrawDamageTest, AnUnchangedOpaquePictureOverAChangeHidesWhatLiesUnderIt) {
    const TexturePtr ground = picture(), mover = picture();
    // As large as it is drawn: its edges come in by a few pixels only.
    const TexturePtr solid = std::make_shared<Texture>(300, 200, std::vector<uint8_t>(300 * 200 * 4, 255));
    const TexturePtr seeThrough = picture();
    // One row of the table: how the panel is drawn, and whether it should keep the change beneath
    // it out of the damage. All rows but the first differ from it in the one condition they test.
    struct Case {
        const char* name;
        const TexturePtr* panel;
        bool panelAbove;
        Color4B tint;
        BlendMode blend;
        float panelMovesBy;
        bool flipped;
        bool hides;
    };
    const Color4B white{255, 255, 255, 255};
    const Case cases[] = {
        {"an opaque picture over it", &solid, true, white, BlendMode::Normal, 0, false, true},
        {"the same picture flipped", &solid, true, white, BlendMode::Normal, 0, true, true},
        {"tinted but opaque", &solid, true, {90, 200, 30, 255}, BlendMode::Normal, 0, false, true},
        {"under it", &solid, false, white, BlendMode::Normal, 0, false, false},
        {"a picture that lets some through", &seeThrough, true, white, BlendMode::Normal, 0, false, false},
        {"faded", &solid, true, {255, 255, 255, 254}, BlendMode::Normal, 0, false, false},
        {"added on", &solid, true, white, BlendMode::Additive, 0, false, false},
        {"moving itself", &solid, true, white, BlendMode::Normal, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = [&](DrawList& list, float moverX, float panelX) {
            addBox(list, ground, 0, 0, 960, 640);
            auto addPanel = [&] {
                const float x = panelX, y = 50, w = 300, h = 200;
                // Flipping swaps u between 0 and 1 and leaves the corners where they are. The
                // picture is mirrored but covers the same pixels.
                const float u0 = c.flipped ? 1.0f : 0.0f, u1 = 1.0f - u0;
                const Vertex q[4] = {{x, y + h, c.tint, u0, 1}, {x + w, y + h, c.tint, u1, 1},
                                     {x + w, y, c.tint, u1, 0}, {x, y, c.tint, u0, 0}};
                list.addQuad(*c.panel, c.blend, q);
            };
            // Drawing order decides what lies on top, so the panel is added before the mover or
            // after it.
            if (!c.panelAbove) addPanel();
            addBox(list, mover, moverX, 100, 200, 100);
            if (c.panelAbove) addPanel();
        };
        Lists l;
        // The mover covers x 100 to 300 and then 110 to 310, in rows 100 to 200. The panel starts
        // at x 150 and spans rows 50 to 250, so it lies over most of the change.
        scene(l.shown, 100, 150);
        scene(l.next, 110, 150 + c.panelMovesBy);
        const Damage d = l.damage();
        ASSERT_FALSE(d.everything);
        // Left of the panel the mover's change always shows.
        EXPECT_TRUE(coveredByOne(d, 100, 100, 150, 200));
        // Starts 10 pixels inside the panel's left edge, because the hidden part may be a little
        // smaller than the panel.
        EXPECT_EQ(!coveredByOne(d, 160, 100, 300, 200), c.hides);
        if (!c.hides) continue;
        // Checks each rectangle against the panel's inside, x 160 to 300 and y 60 to 240. A
        // rectangle that held just a part of the area above would pass that check but fails here.
        for (const PixelRect& r : d.rects)
            EXPECT_TRUE(r.x + r.w <= 160 || r.x >= 300 || r.y + r.h <= 60 || r.y >= 240);
    }
}

// The panel may hide only changes drawn before it. When a change under it and one over it end up
// in one box, the box has to be kept as the upper change needs it.
TEST(DrawDamageTest, AChangeOverTheOpaquePictureStaysDamagedWhenMergedWithOneUnderIt) {
    const TexturePtr ground = picture(), under = picture(), over = picture(16, 16);
    const TexturePtr solid = std::make_shared<Texture>(300, 200, std::vector<uint8_t>(300 * 200 * 4, 255));
    // A sprite moving under the panel and, beside it in the same box, one
    // fading in over it (a popup coming in over a moving title).
    auto scene = [&](DrawList& list, float x, uint8_t fade) {
        addBox(list, ground, 0, 0, 960, 640);
        addBox(list, under, x, 100, 200, 100);
        addBox(list, solid, 150, 50, 300, 200);
        addBox(list, over, 200, 100, 200, 100, {255, 255, 255, fade});
    };
    Lists l;
    scene(l.shown, 100, 100);
    // The lower sprite moves from 100 to 110 while the upper one only goes from alpha 100 to 120.
    // The upper one lies wholly within the panel, so cutting the panel out of a shared box would
    // lose it.
    scene(l.next, 110, 120);
    const Damage d = l.damage();
    ASSERT_FALSE(d.everything);
    EXPECT_TRUE(coveredByOne(d, 200, 100, 400, 200));
}

TEST(DrawDamageTest, ManyScatteredChangesMergeIntoAFewRectanglesThatDoNotOverlap) {
    const TexturePtr a = picture();
    Lists l;
    for (int i = 0; i < 60; ++i) {
        // The steps of 149 and 83 spread the boxes over the surface in a fixed way, so each run
        // sees the same layout, and the moved boxes still end inside 960 by 640.
        const float x = static_cast<float>((i * 149) % 900), y = static_cast<float>((i * 83) % 600);
        addBox(l.shown, a, x, y, 12, 12);
        addBox(l.next, a, x + 2, y + 1, 12, 12);
    }
    const Damage d = l.damage();
    ASSERT_FALSE(d.everything);
    EXPECT_LE(d.rects.size(), kMaxDamageRects);
    for (int i = 0; i < 60; ++i) {
        // The same formulas as above, in whole numbers. Moving a 12 pixel box by 2 and 1 makes old
        // and new place together span 14 by 13.
        const int x = (i * 149) % 900, y = (i * 83) % 600;
        EXPECT_TRUE(coveredByAll(d, x, y, x + 14, y + 13)) << i;
    }
    expectNoneOverlap(d);
    // Margins and merging may not push a rectangle past the surface.
    for (const PixelRect& r : d.rects) EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 960 && r.y + r.h <= 640);
}

// A button turning over the corner of a moving title: the damage is the two
// boxes' pixels, once each, not the box around both.
TEST(DrawDamageTest, OverlappingChangesAreCutIntoPiecesRatherThanMerged) {
    const TexturePtr ground = picture(), title = picture(), button = picture();
    auto scene = [&](DrawList& list, float shift) {
        addBox(list, ground, 0, 0, 960, 640);
        addBox(list, title, 100 + shift, 100, 400, 300);
        // The button shifts the other way from the title, so both change at once. Together with
        // their old places they span x 449 to 550 and x 100 to 501, and overlap near 450, 350.
        addBox(list, button, 450 - shift, 350, 100, 100);
    };
    const Damage d = damageAcross(scene, 0, 1);
    ASSERT_FALSE(d.everything);
    EXPECT_TRUE(coveredByAll(d, 100, 100, 501, 400));
    EXPECT_TRUE(coveredByAll(d, 449, 350, 550, 450));
    // The limit that follows allows each box 5 extra pixels across and down: 406 * 305 for the
    // title plus 106 * 105 for the button, less the shared 57 * 55, is 123,830 + 11,130 - 3,135 =
    // 131,825.
    expectNoneOverlap(d);
    // The two boxes with their margins hold 131,825 pixels between them;
    // the box around both 161,525.
    EXPECT_LE(area(d), 131825);
}

// A small change that reaches out from under an unchanged opaque picture:
// what the picture hides is left out, as cutting it leaves one piece.
TEST(DrawDamageTest, ASmallChangeReachingOutFromUnderACoverKeepsOnlyWhatShows) {
    const TexturePtr ground = picture(), ring = picture();
    const TexturePtr solid = std::make_shared<Texture>(300, 200, std::vector<uint8_t>(300 * 200 * 4, 255));
    auto scene = [&](DrawList& list, float y) {
        addBox(list, ground, 0, 0, 960, 640);
        addBox(list, ring, 300, y, 40, 60);  // under the panel but for its last rows
        addBox(list, solid, 150, 50, 300, 200);
    };
    // The ring spans rows 200 to 260 and then 201 to 261, while the panel ends at row 250. Only
    // the last 11 rows show.
    const Damage d = damageAcross(scene, 200, 201);
    ASSERT_FALSE(d.everything);
    // Starts at 245, above the panel's edge at 250, since the hidden part stops a few pixels short
    // of that edge.
    EXPECT_TRUE(coveredByAll(d, 300, 245, 340, 261));
    EXPECT_FALSE(coveredByOne(d, 310, 215, 330, 225));
    // Uncut, the change would take at least 40 by 61, or 2,440 pixels. The limit of 1,350 is met
    // only if the hidden rows are left out.
    EXPECT_LT(area(d), 45 * 30);
}

} // namespace
} // namespace mz
