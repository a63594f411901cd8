// Pizza kitchen pictures (the salad kitchen reuses the background and the eye).
#include "parts.h"

#include <cmath>

namespace assetgen {

namespace {

// Shared by the whole pepper, its cut strips and the mixed toppings, so they keep matching.
const Rgb kRed = hex(0xe8332a);

void basket(Canvas& c) {
    const double W = c.w(), H = c.h();
    const Rgb wicker = hex(0xd8a050);
    // The handle is drawn before the body, which then covers its two ends at y 44. Stroking the
    // arc in ink at 10 and again in wicker at 6 leaves a 2 px outline on each side.
    c.arc(W / 2, 44, W / 2 - 24, 40, 180, 360).stroke(kInk, 10);
    c.arc(W / 2, 44, W / 2 - 24, 40, 180, 360).stroke(wicker, 6);
    c.poly({{8, 40}, {W - 8, 40}, {W - 24, H - 4}, {24, H - 4}}).fillLinear(0, 40, 0, H, wicker.shade(0.2), wicker.shade(-0.25), 3);
    // The weave lines run across the full canvas and are cut to the basket's slanted sides by a
    // clip, so this outline must match the one filled above. The restore lifts the clip; otherwise
    // the rim, which rises to y 28, would lose its upper half.
    c.save();
    c.poly({{8, 40}, {W - 8, 40}, {W - 24, H - 4}, {24, H - 4}}).clip();
    for (double y = 52; y < H; y += 14) c.moveTo(0, y).lineTo(W, y).stroke(wicker.shade(-0.35), 2);
    for (double x = 0; x < W; x += 18) {
        for (double y = 46; y < H; y += 28) c.moveTo(x, y).lineTo(x + 6, y + 14).stroke(wicker.shade(0.35), 3);
    }
    c.restore();
    c.ellipse(W / 2, 40, W / 2 - 8, 12).fillStroke(wicker.shade(0.1), 3);
    c.ellipse(W / 2, 40, W / 2 - 20, 6).fill(wicker.shade(-0.45));
}

void capsicumStrips(Canvas& c) {
    // The fixed seed keeps the heap identical between runs; each strip draws x, y and then its
    // angle, so that order is part of the result.
    Rng rng(17);
    for (int i = 0; i < 16; ++i) {
        // The side margin of 22 equals half a strip's length, which keeps strips from being cut
        // off at the left and right edges.
        const double x = rng.range(22, c.w() - 22.0), y = rng.range(22, c.h() - 18.0);
        c.save();
        // Moving the origin first makes the strip turn about its own middle and not about the
        // canvas corner.
        c.translate(x, y);
        c.rotate(rng.range(-60, 60));
        c.moveTo(-22, -4).curveTo(-8, -10, 8, -10, 22, -4).lineTo(22, 3).curveTo(8, -3, -8, -3, -22, 3).close();
        c.fillStroke(i % 4 == 0 ? kRed.shade(0.15) : kRed, 2);
        c.moveTo(-18, -1).curveTo(-6, -6, 6, -6, 18, -1).stroke(hex(0xffb0a0, 0.8), 1.5);
        c.restore();
    }
}

// Orange bowl of paste, tilted counterclockwise by tilt degrees; stage 0, 1, 2 shows the paste
// in the bowl, at the lip and running out.
void pasteBowl(Canvas& c, double tilt, int stage) {
    const Rgb body = hex(0xff8a2a), paste = hex(0xd8321e);
    c.save();
    c.translate(c.w() / 2.0 + 6, c.h() / 2.0 + 10);
    // Positive angles turn clockwise on a canvas whose y axis points down, hence the minus sign.
    // Everything up to the restore is in the bowl's own coordinates and tilts with it, the shadow
    // included.
    c.rotate(-tilt);
    const double rimY = -14, rx = 64, ry = 16, depth = 54;
    c.ellipse(0, rimY + depth * 0.95, rx * 0.6, depth * 0.12).fill(hex(0x3a2418, 0.2));
    // The lower half of an ellipse makes the bowl, from the rim at y -14 down to y 40 before
    // tilting.
    c.arc(0, rimY, rx, depth, 0, 180).close();
    c.fillLinear(-rx, 0, rx, 0, body.shade(0.25), body.shade(-0.2), 3);
    c.ellipse(0, rimY, rx, ry).fillStroke(body.shade(-0.35), 3);
    c.ellipse(0, rimY + 2, rx - 8, ry - 5).fillRadial(-10, rimY - 2, rx, paste.shade(0.2), paste, 0);
    c.arc(0, rimY, rx * 0.97, ry * 0.9, 15, 165).stroke(kWhite.alpha(0.4), 3);
    // The paste gathers at the left end of the rim because a counterclockwise tilt lowers that
    // side: at 50 degrees the rim point (-64, -14) turns to about (-52, 40).
    if (stage >= 1) {
        c.blob({{-rx + 2, rimY - 6}, {-rx + 26, rimY - 8}, {-rx + 24, rimY + 8}, {-rx - 6, rimY + 10}});
        c.fillStroke(paste, 2.5);
    }
    // The running paste is drawn in upright canvas coordinates so that it falls straight down
    // whatever the tilt. Its start is a fixed fraction of the canvas, so a different tilt for
    // stage 2 means adjusting those fractions too.
    c.restore();
    if (stage >= 2) {
        // paste running from the lower lip down the left edge
        const double x = c.w() * 0.16, y = c.h() * 0.45;
        c.moveTo(x, y).curveTo(x - 12, y + 20, x - 8, y + 40, x - 10, c.h() - 6.0).lineTo(x + 4, c.h() - 6.0)
            .curveTo(x + 4, y + 40, x + 10, y + 20, x + 12, y).close();
        c.fillStroke(paste, 2.5);
    }
}

void streamDown(Canvas& c, Rgb colour, bool fromRight) {
    const double W = c.w(), H = c.h();
    c.save();
    // The path below is written for a stream entering at the right. For the other side, this pair
    // of transforms maps x to W - x, so the top at W - 14 lands at 14.
    if (!fromRight) {
        c.translate(W, 0);
        c.scale(-1, 1);
    }
    const double top = W - 14;
    c.moveTo(top - 12, 0).curveTo(top - 16, H * 0.3, W * 0.35, H * 0.6, W * 0.4, H - 14)
        .lineTo(W * 0.4 + 14, H - 14).curveTo(W * 0.45 + 12, H * 0.6, top + 8, H * 0.3, top + 10, 0).close();
    c.fillLinear(0, 0, W, 0, colour.shade(0.2), colour.shade(-0.15), 2.5);
    // Centred on the 14 px wide foot of the stream and reaching above H - 14, so the puddle hides
    // its square end.
    c.ellipse(W * 0.4 + 7, H - 12, 16, 8).fillStroke(colour, 2.5);
    c.moveTo(top - 4, 6).curveTo(top - 6, H * 0.3, W * 0.45, H * 0.6, W * 0.46, H - 24).stroke(kWhite.alpha(0.45), 3);
    c.restore();
}

void toppingHeapBowl(Canvas& c) {
    const double cx = c.w() / 2.0;
    // Order matters: back wall, heap, loose bits, then front wall, which goes on top of the heap's
    // lower edge. Both bowl calls need the same geometry for the halves to join.
    bowlBack(c, cx, 46, 74, 18, 50, hex(0x3f8fff), hex(0x2a5ab0));
    c.blob({{cx - 66, 48}, {cx - 40, 16}, {cx, 6}, {cx + 44, 14}, {cx + 66, 48}});
    c.fillStroke(hex(0xffe08a), 2.5);
    toppingBits(c, cx, 30, 56, 16, 18, 9);
    bowlFront(c, cx, 46, 74, 18, 50, hex(0x3f8fff));
}

void ingredientBowl(Canvas& c) {
    const double cx = c.w() / 2.0;
    bowlBack(c, cx, 44, 68, 17, 50, hex(0x4caf50), hex(0x2e7d32));
    tomato(c, cx - 30, 36, 18, 16);
    tomato(c, cx + 26, 34, 18, 16);
    // The third tomato comes last and sits higher, so it overlaps the two beside it and the group
    // reads as a pile.
    tomato(c, cx, 24, 17, 15);
    // Each value serves as both offset and angle: the green piece 50 px to the left is turned by
    // -50 degrees, while the one at 6 lies almost flat.
    for (double x : {-50.0, 48.0, 6.0}) {
        c.save();
        c.translate(cx + x, 40);
        c.rotate(x);
        c.ellipse(0, 0, 14, 6).fillStroke(hex(0x3fae3a), 2);
        c.restore();
    }
    bowlFront(c, cx, 44, 68, 17, 50, hex(0x4caf50));
}

void microwave(Canvas& c) {
    const double W = c.w(), H = c.h();
    // The feet go first; the body ends at H - 10 and covers their top 2 px.
    c.rrect(8, H - 12, 40, 10, 4).fill(hex(0x5a5a66));
    c.rrect(W - 48, H - 12, 40, 10, 4).fill(hex(0x5a5a66));
    // The casing stretches with the canvas, but the cavity and control panel keep fixed pixel
    // positions, so the canvas must be wide enough for a panel that ends at x 430.
    c.rrect(4, 4, W - 8, H - 14, 20).fillLinear(0, 4, 0, H, hex(0xffffff), hex(0xd4dbe4), 3.5);
    // cavity behind the door: x 27-347, from 36 down to 206
    c.rrect(27, 36, 320, 172, 10).fillLinear(0, 36, 0, 208, hex(0x6a7488), hex(0x2e3442), 3);
    c.ellipse(187, 52, 60, 8).fill(hex(0xfff6c0, 0.5));
    c.ellipse(187, 178, 130, 16).fill(hex(0x222630));
    // control panel
    c.rrect(356, 24, 74, 170, 10).fillStroke(hex(0xe8edf2), 2.5);
    c.rrect(364, 34, 58, 26, 5).fillStroke(hex(0x20302a), 2);
    c.text("12:00", 393, 47, 14, hex(0x6bff8a));
    c.circle(393, 96, 20).fillRadial(386, 88, 24, hex(0xffffff), hex(0xb0b8c4), 2.5);
    c.moveTo(393, 96).lineTo(393, 80).stroke(kInk, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) c.rrect(368 + i * 26, 124 + j * 18, 20, 12, 4).fillStroke(hex(0xc8d0da), 1.8);
}

void ovenDoor(Canvas& c) {
    const double W = c.w(), H = c.h();
    // frame with the window cut out, so the glass lets the pizza show through
    c.rrect(2, 2, W - 4, H - 4, 12).rrect(18, 16, W - 70, H - 32, 8, true);
    // Under the even-odd rule a point inside both rectangles counts as outside, which leaves the
    // window unpainted. The rule is context state, so it is set back to winding before later
    // shapes are filled.
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
    c.fillLinear(0, 0, 0, H, hex(0xf2f5f8), hex(0xc4ccd6), 0);
    cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
    c.rrect(2, 2, W - 4, H - 4, 12).stroke(kInk, 3);
    // A 30 percent tint is laid over the hole, so whatever is placed behind the door still shows,
    // slightly darkened.
    c.rrect(18, 16, W - 70, H - 32, 8).fill(hex(0x1e2c44, 0.3));
    c.rrect(18, 16, W - 70, H - 32, 8).stroke(kInk, 2.5);
    c.poly({{40, 16}, {90, 16}, {50, H - 16.0}, {24, H - 16.0}}).fill(kWhite.alpha(0.18));
    c.poly({{110, 16}, {126, 16}, {90, H - 16.0}, {74, H - 16.0}}).fill(kWhite.alpha(0.14));
    // The window stops at W - 52, which leaves a solid strip of frame for the handle between W -
    // 36 and W - 20.
    c.rrect(W - 36, 22, 16, H - 44, 8).fillLinear(W - 36, 0, W - 20, 0, hex(0xffffff), hex(0x9aa4b0), 2.5);
}

// The nuggets pictures reach this through machineSwitch at the end of the file, since a function
// in an unnamed namespace cannot be called from another source file.
void switchButton(Canvas& c, bool on, Rgb onColour, Rgb offColour) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0 - 3;
    // The glow is painted under the button and shows as a 4 px ring. On a 60 px wide canvas r is
    // 27, the glow reaches 29 and the face 25, so it stays inside the edge.
    if (on) c.circle(cx, cy, r + 2).fillRadial(cx, cy, r + 3, onColour.alpha(0.6), onColour.alpha(0));
    const Rgb base = on ? onColour : offColour;
    c.circle(cx, cy, r - 2).fillRadial(cx - r * 0.3, cy - r * 0.3, r * 1.5, base.shade(0.4), base.shade(-0.2), 3);
    c.ellipse(cx, cy - r * 0.45, r * 0.5, r * 0.2).fill(kWhite.alpha(0.35));
    // OFF has one more letter, so it gets the smaller size to fit the same face.
    c.text(on ? "ON" : "OFF", cx, cy + 1, on ? 18 : 15, kWhite, 1.5);
}

}  // namespace

void addPizzaPictures(PainterMap& m) {
    m["PizzaMaking/bg.png"] = [](Canvas& c) {
        KitchenStyle s;
        s.wall = hex(0xbdeedd);
        s.wallLine = hex(0xa3dcc8);
        s.counter = hex(0xe0a86a);
        s.counterEdge = hex(0x9a6a3a);
        s.tiles = true;
        s.windowX = 170;
        s.clockX = 483;
        s.eyeY = 322;
        s.board = true;
        // Both kitchens fill in a KitchenStyle and pass it to this helper, so a change inside the
        // helper shows up in both backgrounds.
        kitchenBackground(c, s);
    };
    m["PizzaMaking/eye.png"] = [](Canvas& c) { clockEyes(c); };

    // ---- stage 3, cutting
    m["PizzaMaking/Cutting/m-1.png"] = [](Canvas& c) { basket(c); };
    m["PizzaMaking/Cutting/item1.png"] = [](Canvas& c) { onionBulb(c, 50, 54, 88, true); };
    m["PizzaMaking/Cutting/item2.png"] = [](Canvas& c) { capsicum(c, 45, 56, 86, kRed, 0); };
    m["PizzaMaking/Cutting/item3.png"] = [](Canvas& c) { capsicum(c, 45, 56, 84, hex(0xd42a22), 12); };
    m["PizzaMaking/Cutting/onion.png"] = [](Canvas& c) { onionBulb(c, 45, 56, 84, false); };
    for (int i = 1; i <= 4; ++i)
        m["PizzaMaking/Cutting/o-" + std::to_string(i) + ".png"] = [i](Canvas& c) { onionRings(c, 35, 25, 72, i); };
    m["PizzaMaking/Cutting/capsicum-red-pieces.png"] = [](Canvas& c) { capsicumStrips(c); };
    m["PizzaMaking/Cutting/stand.png"] = [](Canvas& c) { woodRack(c, 4, 4, c.w() - 8.0, c.h() - 8.0); };
    m["PizzaMaking/Cutting/knife.png"] = [](Canvas& c) { knife(c, true); };

    // ---- stage 4, paste and toppings
    m["PizzaMaking/Mixing/garnish-bowl.png"] = [](Canvas& c) { toppingHeapBowl(c); };
    m["PizzaMaking/Mixing/p_plate.png"] = [](Canvas& c) {
        plate(c, 143, 48, 140, 42, hex(0x9ad0ff));
        // dough base under the paste and toppings, centred where they sit (143, 54)
        c.ellipse(143, 54, 118, 35).fillRadial(130, 46, 130, hex(0xfff0cc), hex(0xeed39a), 3);
        // A second, smaller outline inside the dough suggests the crust, 14 px wide at the sides
        // and 6 px at top and bottom.
        c.ellipse(143, 54, 104, 29).stroke(hex(0xd8b878, 0.8), 2);
    };
    m["PizzaMaking/Mixing/bowl.png"] = [](Canvas& c) { ingredientBowl(c); };
    // The three frames raise tilt and stage together, so the paste reaches the lip at 25 degrees
    // and pours at 50.
    m["PizzaMaking/Mixing/paste-bowl-1.png"] = [](Canvas& c) { pasteBowl(c, 0, 0); };
    m["PizzaMaking/Mixing/paste-bowl-2.png"] = [](Canvas& c) { pasteBowl(c, 25, 1); };
    m["PizzaMaking/Mixing/paste-bowl-3.png"] = [](Canvas& c) { pasteBowl(c, 50, 2); };
    // This is the paste colour from pasteBowl written out again; change both together, or the
    // stream will not match the bowl.
    m["PizzaMaking/Mixing/bowl-to-shelf-ani-1.png"] = [](Canvas& c) { streamDown(c, hex(0xd8321e), true); };
    m["PizzaMaking/Mixing/p_past.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0;
        // The points reach at most 110 px sideways and 33 px up or down, inside the dough's 118 by
        // 35, so a border of dough stays visible when the centres coincide.
        c.blob({{cx - 108, cy}, {cx - 80, cy - 26}, {cx, cy - 33}, {cx + 82, cy - 27}, {cx + 110, cy}, {cx + 80, cy + 28}, {cx, cy + 32}, {cx - 84, cy + 26}});
        c.fillRadial(cx - 30, cy - 10, 120, hex(0xf0583a), hex(0xc82a18), 2);
        for (double k : {-60.0, 10.0, 70.0}) c.ellipse(cx + k, cy - 8, 18, 5).fill(kWhite.alpha(0.25));
    };
    m["PizzaMaking/Mixing/p_garnish.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0;
        Rng rng(23);
        for (int i = 0; i < 34; ++i) {
            // The square root evens out the spread over the ellipse: a draw of 0.25 gives d =
            // 0.45, at most 45 px sideways. The shreds come before toppingBits so the other
            // toppings lie on them.
            const double a = rng.range(0, 6.283), d = std::sqrt(rng.next()) * 0.9;
            const double x = cx + d * 100 * std::cos(a), y = cy + d * 28 * std::sin(a);
            c.moveTo(x, y).lineTo(x + 9, y + rng.range(-2, 2)).stroke(hex(0xfff0a0), 3);
        }
        toppingBits(c, cx, cy, 96, 26, 26, 5);
    };
    m["PizzaMaking/Mixing/f-2.png"] = [](Canvas& c) {
        Rng rng(31);
        const Rgb colours[] = {hex(0x3fae3a), kRed, hex(0xffd23a), hex(0x222222), hex(0xfff0a0)};
        for (int i = 0; i < 34; ++i) {
            // One value drives both x and y, so pieces fall along a diagonal from upper left to
            // lower right. The power of 0.8 shifts them towards the lower end: 0.5 becomes about
            // 0.57. Sideways scatter shrinks from 10 px at the start to 5 px at the end.
            const double t = std::pow(rng.next(), 0.8);
            const double x = 10 + t * (c.w() - 26) + rng.range(-10, 10) * (1 - t * 0.5);
            const double y = 8 + t * (c.h() - 20) + rng.range(-8, 8);
            c.save();
            c.translate(x, y);
            c.rotate(rng.range(0, 180));
            // Every fifth piece, from index 3 on, is a dark ring; the others are rounded bars. The
            // remainder doubles as the index into the five colours, so adding a colour means
            // changing both.
            if (i % 5 == 3) c.ellipse(0, 0, 5, 3.5).stroke(colours[3], 3);
            else c.rrect(-6, -2.5, 12, 5, 2.5).fillStroke(colours[i % 5], 1.5);
            c.restore();
        }
    };

    // ---- stage 5, the oven
    m["PizzaMaking/Baking/oven.png"] = [](Canvas& c) { microwave(c); };
    m["PizzaMaking/Baking/door.png"] = [](Canvas& c) { ovenDoor(c); };
    m["PizzaMaking/Baking/plate.png"] = [](Canvas& c) { plate(c, 128, 36, 124, 33, hex(0xd0dce8)); };
    // Raw and baked pizza use the same centre and radii, so swapping the pictures during baking
    // does not make the pizza jump.
    m["PizzaMaking/Baking/unbaked-pizza.png"] = [](Canvas& c) { pizza(c, 100, 30, 97, 28, false, true); };
    m["PizzaMaking/Baking/baked-pizza.png"] = [](Canvas& c) { pizza(c, 100, 30, 97, 28, true, true); };
    // Both states pass the same colour pair and the flag picks between them: grey for off, red
    // with a glow for on.
    m["PizzaMaking/Baking/off.png"] = [](Canvas& c) { switchButton(c, false, hex(0xff3a2a), hex(0x8a929c)); };
    m["PizzaMaking/Baking/on.png"] = [](Canvas& c) { switchButton(c, true, hex(0xff3a2a), hex(0x8a929c)); };
}

// Shared with the nuggets kitchen's machine switch.
void machineSwitch(Canvas& c, bool on) { switchButton(c, on, hex(0x3fcf4a), hex(0xe8332a)); }

}  // namespace assetgen
