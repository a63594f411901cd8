// Nuggets kitchen pictures; the pot, stove, oil and plate are reused by the roll frying.
#include "parts.h"

#include <cmath>

namespace assetgen {

namespace {

// Base metal tone; shade() derives the highlights and shadows from it, so changing it recolours
// grinder, shaker caps and mixing bowl together.
const Rgb kSteel = hex(0xc8d0da);
const Rgb kPotBody = hex(0x3a3a46);

// Every coordinate is a fixed pixel, so a different canvas size would crop the machine or leave a
// margin, not scale it. Later shapes cover earlier ones, which is why the base comes first and the
// funnel last.
void grinder(Canvas& c) {
    const Rgb red = hex(0xe8403a);
    // base with the switch plate at (94, 244)
    c.rrect(40, 182, 186, 114, 16).fillLinear(0, 182, 0, 296, red.shade(0.25), red.shade(-0.2), 3);
    c.circle(94, 244, 33).fillStroke(hex(0x5a1a18), 3);
    c.rrect(140, 232, 74, 26, 6).fillStroke(hex(0xfff2e0), 2);
    c.text("MINCER", 177, 245, 13, red.shade(-0.3));
    // column and barrel, the outlet plate on the left end at (88, 94)
    c.rrect(118, 120, 76, 66, 8).fillLinear(118, 0, 194, 0, red.shade(0.2), red.shade(-0.2), 3);
    c.rrect(88, 66, 120, 58, 26).fillLinear(0, 66, 0, 124, kSteel.shade(0.35), kSteel.shade(-0.25), 3);
    // With a half height of 32 around y 94 the plate spans 62 to 126, a little past the barrel's
    // 66 to 124, so it hides the barrel's rounded end.
    c.ellipse(90, 94, 13, 32).fillStroke(kSteel.shade(-0.1), 3);
    // The five holes land at y 72, 83, 94, 105 and 116, all inside the plate.
    for (int i = -2; i <= 2; ++i) c.circle(91, 94 + i * 11, 3).fill(hex(0x4a3030));
    // motor on the right
    c.circle(204, 94, 22).fillRadial(198, 88, 26, red.shade(0.3), red.shade(-0.2), 3);
    c.circle(204, 94, 8).fillStroke(kSteel, 2);
    // funnel on top, centred on x 139
    c.poly({{94, 6}, {184, 6}, {160, 66}, {118, 66}}).fillLinear(94, 0, 184, 0, kSteel.shade(0.4), kSteel.shade(-0.2), 3);
    // Drawn after the funnel so the ellipse covers its flat top edge: 139 is midway between 94 and
    // 184, and the radius of 46 just overlaps both corners.
    c.ellipse(139, 8, 46, 8).fillStroke(hex(0x6a7480), 3);
    c.moveTo(106, 16).lineTo(124, 60).stroke(kWhite.alpha(0.6), 3);
}

// Minced meat strands leaving the outlet at the top right and curling down to the left.
void strands(Canvas& c, int frame) {
    const double W = c.w(), H = c.h();
    for (int i = 0; i < 4; ++i) {
        const double y0 = 8 + i * 8;
        // Neighbouring strands bend opposite ways, and the other frame flips every sign. Strand 0
        // ends at x 8 in frame 1 and x 20 in frame 2, while its start at the outlet stays put, so
        // alternating the two pictures makes the meat wriggle.
        const double wig = (frame == 1 ? 1 : -1) * (i % 2 ? 6 : -6);
        const double ex = 14 + i * 10 + wig, ey = H - 8 - i * 6;
        // The same curve is stroked twice, ink 9 wide and then colour 6 wide, leaving a 1.5 px
        // outline on each side. Finishing both passes before the next strand lets each strand's
        // outline show over the one before it.
        for (int pass = 0; pass < 2; ++pass) {
            c.moveTo(W - 2, y0).curveTo(W - 30 + wig, y0 + 10, W * 0.5 - wig, H * 0.45, ex, ey);
            if (pass == 0) c.stroke(kInk, 9);
            else c.stroke(i % 2 ? hex(0xe87070) : hex(0xd85058), 6);
        }
    }
    // Painted last to cover the tip of strand 0, which ends at height H - 8 in both frames.
    c.ellipse(22, H - 8, 18, 6).fillStroke(hex(0xd85058), 2);
}

void shaker(Canvas& c, Rgb body, Rgb labelBg, Rgb text, const std::string& label) {
    const double W = c.w(), H = c.h();
    c.rrect(10, 4, W - 20, 24, 8).fillLinear(0, 4, 0, 28, kSteel.shade(0.4), kSteel.shade(-0.2), 2.5);
    for (int i = 0; i < 3; ++i) c.circle(W / 2 - 10 + i * 10, 14, 2).fill(hex(0x3a3a3a));
    // The body starts at y 26, 2 px above the cap's lower edge, which closes the seam. Its height
    // of H - 30 takes up any extra canvas height, since the cap and label keep fixed positions.
    c.rrect(8, 26, W - 16, H - 30, 10).fillLinear(8, 0, W - 8, 0, body.shade(0.25), body.shade(-0.15), 3);
    c.rrect(10, 54, W - 20, 30, 5).fillStroke(labelBg, 2);
    // The width given to fitText is 4 px less than the label band, and its result becomes the text
    // size, so labels of different length can share this painter.
    c.text(label, W / 2, 69, c.fitText(label, W - 24, 15), text, 0);
    c.rrect(13, 32, 7, 18, 3).fill(kWhite.alpha(0.5));
}

// The front panel follows the canvas width, but the burner, grate and knobs sit at fixed x
// positions, so a new width has to be matched by moving them by hand.
void stove(Canvas& c) {
    const double W = c.w();
    c.rrect(8, 40, W - 16, 76, 12).fillLinear(0, 40, 0, 116, hex(0xd8dee6), hex(0x9aa4b0), 3);
    c.rrect(20, 58, W - 40, 40, 8).fill(hex(0x7a8490, 0.35));
    // burner and grate on top, centred on the flame (178, 7)
    c.ellipse(178, 30, 120, 18).fillStroke(hex(0x2a2a30), 3);
    c.ellipse(178, 30, 56, 9).fillStroke(hex(0x5a5a66), 2);
    // Six grate bars, 60 degrees apart. Each runs between two flattened ellipses, from just
    // outside the inner ring to just inside the burner's edge; the bar at 0 degrees goes from x
    // 238 to x 294 at y 30.
    for (double a : {-60.0, 0.0, 60.0, 120.0, 180.0, 240.0}) {
        const double r = a * 3.14159 / 180;
        c.moveTo(178 + 60 * std::cos(r), 30 + 9.5 * std::sin(r)).lineTo(178 + 116 * std::cos(r), 30 + 17 * std::sin(r)).stroke(hex(0x15151a), 5);
    }
    // two knobs at the front: left (135, 80), right (247, 80)
    for (double x : {135.0, 247.0}) {
        c.circle(x, 80, 17).fillRadial(x - 5, 74, 20, hex(0xff6b5a), hex(0xb8201a), 3);
        c.rrect(x - 3, 66, 6, 16, 3).fill(kWhite);
    }
}

// The tapered pot: rim centred at (120, 28); the back holds the inside, the front the near wall.
void potOutline(Canvas& c, bool front) {
    // Both pictures share these numbers, so the front lines up with the back when they are placed
    // at the same spot and anything drawn between them appears to be inside the pot.
    const double cx = 120, rimY = 28, rx = 112, ry = 24;
    if (!front) {
        c.rrect(0, 32, 18, 12, 5).fillStroke(kPotBody, 2.5);
        c.rrect(222, 32, 18, 12, 5).fillStroke(kPotBody, 2.5);
        c.ellipse(cx, rimY, rx, ry).fillLinear(0, rimY - ry, 0, rimY + ry, hex(0x15151a), hex(0x4a4a56), 3);
    }
    // The path follows the near half of the rim from right to left, then drops to a base from x
    // 58.4 to x 181.6. Because its top edge is that lower curve, the dark opening above it stays
    // visible in the back picture.
    c.arc(cx, rimY, rx, ry, 0, 180).lineTo(cx - rx * 0.55, 108).lineTo(cx + rx * 0.55, 108).close();
    c.fillLinear(cx - rx, 0, cx + rx, 0, kPotBody.shade(0.25), kPotBody.shade(-0.3), 3);
    c.arc(cx, rimY, rx, ry, 10, 170).stroke(hex(0x8a8a9a), 5);
    c.moveTo(cx - rx * 0.7, rimY + ry + 10).lineTo(cx - rx * 0.48, 100).stroke(kWhite.alpha(0.35), 5);
}

void oilBottle(Canvas& c) {
    const double W = c.w(), H = c.h();
    c.rrect(W / 2 - 12, 4, 24, 18, 4).fillStroke(hex(0xe8332a), 2.5);
    // The neck and shoulders use fixed heights down to y 80, and the straight sides take up the
    // rest, so a taller canvas lengthens only the lower body. One curve forms the whole bottom
    // edge.
    c.moveTo(W / 2 - 12, 22).lineTo(W / 2 + 12, 22).lineTo(W / 2 + 14, 44).curveTo(W - 8, 56, W - 8, 70, W - 8, 80)
        .lineTo(W - 8, H - 14).curveTo(W - 8, H - 4, 8, H - 4, 8, H - 14).lineTo(8, 80).curveTo(8, 70, 8, 56, W / 2 - 14, 44).close();
    c.fillLinear(8, 0, W - 8, 0, hex(0xfff07a), hex(0xe8b418), 3);
    c.rrect(12, 92, W - 24, 40, 6).fillStroke(kWhite, 2);
    c.text("OIL", W / 2, 112, 22, hex(0xe8901a));
    c.rrect(15, 60, 8, 26, 4).fill(kWhite.alpha(0.55));
}

void oilSurface(Canvas& c, int bubbles, int seed) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    c.ellipse(cx, cy, c.w() / 2.0 - 2, c.h() / 2.0 - 2).fillRadial(cx - 30, cy - 8, 110, hex(0xffe070), hex(0xe8a018), 1.5, hex(0xb87810));
    // A fixed seed gives the same bubbles on every run. Adding or reordering draws from rng moves
    // all the bubbles that follow.
    Rng rng(static_cast<std::uint32_t>(seed));
    for (int i = 0; i < bubbles; ++i) {
        // The square root keeps bubbles from crowding the centre. A draw of 0.25 gives d = 0.4, at
        // most 38 px sideways and 8 px up or down; the 0.8 factor holds them off the rim.
        const double a = rng.range(0, 6.283), d = std::sqrt(rng.next()) * 0.8;
        const double x = cx + d * 95 * std::cos(a), y = cy + d * 20 * std::sin(a);
        const double r = rng.range(2, 5);
        c.circle(x, y, r).stroke(hex(0xfff8d0), 1.5);
    }
    c.ellipse(cx - 40, cy - 6, 24, 4).fill(kWhite.alpha(0.45));
}

}  // namespace

// Registers painters under their picture paths; nothing is drawn until a stored function is called
// with a canvas. The key is the picture's identity, so changing one letter registers a different
// picture.
void addNuggetPictures(PainterMap& m) {
    m["NutsMaking/bg.png"] = [](Canvas& c) {
        KitchenStyle s;
        s.wall = hex(0xffd8b0);
        s.wallLine = hex(0xffcb9c);
        s.counter = hex(0xf0c890);
        s.counterEdge = hex(0xb08048);
        s.tiles = false;
        s.windowX = 780;
        s.clockX = 476;
        s.eyeY = 323;
        kitchenBackground(c, s);
    };
    m["NutsMaking/eye.png"] = [](Canvas& c) { clockEyes(c); };

    // ---- stage 8, the meat machine
    m["NutsMaking/Choping/bowl.png"] = [](Canvas& c) { bowlBack(c, 95, 44, 90, 24, 72, kSteel, hex(0x8a949e)); };
    // Geometry must stay equal to that of bowl.png, or the near wall will not meet the rim behind
    // it.
    m["NutsMaking/Choping/out.png"] = [](Canvas& c) { bowlFront(c, 95, 44, 90, 24, 72, kSteel); };
    m["NutsMaking/Choping/bMeat1.png"] = [](Canvas& c) { mincedPile(c, 35, 22, 32, 16, 1); };
    m["NutsMaking/Choping/bMeat2.png"] = [](Canvas& c) { mincedPile(c, 40, 25, 37, 19, 2); };
    m["NutsMaking/Choping/mechine.png"] = [](Canvas& c) { grinder(c); };
    m["NutsMaking/Choping/q-1.png"] = [](Canvas& c) { strands(c, 1); };
    m["NutsMaking/Choping/q-2.png"] = [](Canvas& c) { strands(c, 2); };
    m["NutsMaking/Choping/off.png"] = [](Canvas& c) { machineSwitch(c, false); };
    m["NutsMaking/Choping/on.png"] = [](Canvas& c) { machineSwitch(c, true); };
    // The index is captured by value because the stored function runs after the loop has ended. It
    // gives both the file name and the last argument of meatChunk.
    for (int i = 0; i <= 3; ++i)
        m["NutsMaking/Choping/meat" + std::to_string(i) + ".png"] = [i](Canvas& c) { meatChunk(c, 40, 30, 34, 24, i); };

    // ---- stage 9, seasoning
    m["NutsMaking/Mixing/plate.png"] = [](Canvas& c) { plate(c, 105, 52, 102, 48, hex(0x4aa8ff)); };
    m["NutsMaking/Mixing/bottle.png"] = [](Canvas& c) {
        c.rrect(12, 4, 26, 12, 4).fillStroke(kSteel, 2);
        c.rrect(8, 14, 34, 42, 8).fillStroke(hex(0xffe8c0), 2.5);
    };
    m["NutsMaking/Mixing/q2.png"] = [](Canvas& c) { mincedPile(c, 75, 32, 68, 26, 3, true); };
    m["NutsMaking/Mixing/b-1.png"] = [](Canvas& c) { shaker(c, hex(0xe8332a), kWhite, hex(0xc01a12), "CHILI"); };
    m["NutsMaking/Mixing/b-2.png"] = [](Canvas& c) { shaker(c, hex(0x3a3a3a), kWhite, hex(0x222222), "PEPPER"); };
    // The colours are swapped here because the body is almost white: a blue band with white text
    // stands out where a white band would not.
    m["NutsMaking/Mixing/b-3.png"] = [](Canvas& c) { shaker(c, hex(0xf4f8fc), hex(0x4aa8ff), kWhite, "SALT"); };

    // ---- stage 10, frying
    m["NutsMaking/Baking/heater.png"] = [](Canvas& c) { stove(c); };
    m["NutsMaking/Baking/plate.png"] = [](Canvas& c) { plate(c, 110, 46, 106, 40, hex(0xff9ac0)); };
    for (int f = 1; f <= 3; ++f)
        m["NutsMaking/Baking/hf" + std::to_string(f) + ".png"] = [f](Canvas& c) { flames(c, c.w(), c.h(), f); };
    m["NutsMaking/Baking/pot.png"] = [](Canvas& c) { potOutline(c, false); };
    m["NutsMaking/Baking/potUper.png"] = [](Canvas& c) { potOutline(c, true); };
    m["NutsMaking/Baking/oil-bottlw.png"] = [](Canvas& c) { oilBottle(c); };
    m["NutsMaking/Baking/p_o1.png"] = [](Canvas& c) { oilSurface(c, 5, 1); };
    m["NutsMaking/Baking/p_o2.png"] = [](Canvas& c) { oilSurface(c, 22, 2); };
    // A thin stream about 7 px wide at both ends, falling from the upper right corner to just left
    // of the middle.
    m["NutsMaking/Baking/oil.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h();
        c.moveTo(W - 10, 0).curveTo(W - 12, H * 0.4, W * 0.45, H * 0.7, W * 0.45, H - 6).lineTo(W * 0.45 + 7, H - 6)
            .curveTo(W * 0.55 + 6, H * 0.7, W - 2, H * 0.4, W - 3, 0).close();
        c.fillLinear(0, 0, W, 0, hex(0xfff07a), hex(0xe8a018), 2);
    };
    // Both nuggets share size and last argument and differ in the flag alone, so one can replace
    // the other in place.
    m["NutsMaking/Baking/item1.png"] = [](Canvas& c) { nugget(c, 28, 20, 25, 17, false, 1); };
    m["NutsMaking/Baking/item2.png"] = [](Canvas& c) { nugget(c, 28, 20, 25, 17, true, 1); };
}

}  // namespace assetgen
