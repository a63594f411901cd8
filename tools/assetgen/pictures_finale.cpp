// Finale pictures: the table, the figures around it, the dishes, the cup and the gifts.
#include "parts.h"

#include <cmath>

namespace assetgen {

namespace {

// Paints the pictures of the finale scene and registers them by picture path. addFinalePictures
// only stores painters in the map; drawing happens when a caller runs one on a canvas. The helpers
// build figures and objects out of basic canvas shapes and the shared parts, working from back to
// front, so the order of the calls decides what hides what. Open-eyed girls and their closed lids
// are separate pictures that fit together only through matching numbers in seatedGirl and
// girlLids.
const Rgb kSkin = hex(0xffd9b8);

// A girl seated behind the table; her eyes are centred at (eyeX, eyeY) in canvas coordinates.
void seatedGirl(Canvas& c, double eyeX, double eyeY, Rgb top, Rgb hair, bool bob) {
    // The head keeps a fixed radius and hangs from the eye position, its centre 2 pixels below the
    // eye line. The body instead stretches down to the canvas's lower edge, so a taller canvas
    // gives a longer body but the same head.
    const double r = 42, hx = eyeX, hy = eyeY + 2;
    // body and arms
    c.poly({{hx - 44, hy + 48}, {hx + 44, hy + 48}, {hx + 70, c.h() - 2.0}, {hx - 70, c.h() - 2.0}})
        .fillLinear(0, hy + 48, 0, c.h(), top.shade(0.25), top.shade(-0.15), 3);
    // The neck overlaps the top by 4 pixels (hy + 48 to hy + 52), and the face is drawn later,
    // over its upper end.
    c.rect(hx - 12, hy + 32, 24, 20).fillStroke(kSkin.shade(-0.05), 2.5);
    c.arc(hx, hy + 52, 22, 12, 0, 180).stroke(kWhite, 5);
    // hair behind
    if (bob) c.rrect(hx - r - 8, hy - r - 6, 2 * r + 16, 2 * r + 20, r * 0.7).fillStroke(hair, 3);
    else {
        c.circle(hx - r - 4, hy - 6, 16).fillStroke(hair, 3);
        c.circle(hx + r + 4, hy - 6, 16).fillStroke(hair, 3);
    }
    face(c, hx, hy, r, kSkin, true);
    // Closed fringe shape: over the crown from left to right, then back along the forehead. A
    // curve rises only three quarters of the way to its control points, so the crown peaks near hy
    // - 43.5, just above the head's radius of 42, and the lower edge reaches about hy - 21.5,
    // clear of the eyes.
    c.moveTo(hx - r, hy - 4).curveTo(hx - r * 1.05, hy - r * 1.35, hx + r * 1.05, hy - r * 1.35, hx + r, hy - 4)
        .curveTo(hx + r * 0.4, hy - r * 0.6, hx - r * 0.4, hy - r * 0.7, hx - r, hy - 4).close();
    c.fillStroke(hair, 3);
    c.circle(hx + r * 0.55, hy - r * 0.75, 7).fillStroke(hex(0xff5a8c), 2);
}

// Closed lids over the eyes of seatedGirl, centred in the picture.
void girlLids(Canvas& c) {
    // The middle of the canvas stands for the point between the eyes. The 42 repeats the head
    // radius r of seatedGirl and gives lids 15.12 pixels either side of the middle; change both
    // together or the lids miss the eyes.
    const double cx = c.w() / 2.0, cy = c.h() / 2.0, dx = 42 * 0.36;
    for (double s : {-1.0, 1.0}) {
        const double ex = cx + s * dx;
        // Plain skin colour without an outline, so that the lid blends into the face beneath.
        c.ellipse(ex, cy - 0.8, 9.5, 9.5).fill(kSkin.shade(0.12));
        c.arc(ex, cy - 1, 7, 4, 15, 165).stroke(kInk, 2.5);
    }
}

// The head has a fixed place and size, while the coat's lower corners follow the canvas. The hat
// comes after the face and the side hair last, because both must overlap the head.
void teacher(Canvas& c) {
    const double hx = 96, hy = 100, r = 44;
    const Rgb coat = hex(0xffffff);
    c.poly({{hx - 56, hy + 50}, {hx + 56, hy + 50}, {c.w() - 8.0, c.h() - 2.0}, {8, c.h() - 2.0}})
        .fillLinear(0, hy + 50, 0, c.h(), coat, hex(0xdfe6ee), 3);
    c.poly({{hx - 18, hy + 50}, {hx + 18, hy + 50}, {hx, hy + 90}}).fillStroke(hex(0xff5a5a), 2.5);
    for (int i = 0; i < 3; ++i) c.circle(hx + 30, hy + 90 + i * 30, 5).fillStroke(hex(0xdfe6ee), 2);
    c.rect(hx - 14, hy + 34, 28, 20).fillStroke(kSkin.shade(-0.05), 2.5);
    face(c, hx, hy, r, kSkin, true);
    c.arc(hx, hy + 16, 16, 12, 20, 160).stroke(hex(0xb0343c), 3);
    // chef hat
    c.rect(hx - 36, hy - 52, 72, 20).fillStroke(coat, 3);
    // The puff starts and ends at hy - 52, exactly the top edge of the hat's band.
    c.blob({{hx - 40, hy - 52}, {hx - 52, hy - 80}, {hx - 24, hy - 100}, {hx, hy - 92}, {hx + 24, hy - 102}, {hx + 52, hy - 80}, {hx + 40, hy - 52}});
    c.fillStroke(coat, 3);
    c.moveTo(hx - 36, hy - 36).lineTo(hx + 36, hy - 36).stroke(hex(0xdfe6ee), 2);
    // hair at the sides
    c.ellipse(hx - r + 4, hy - 10, 10, 20).fillStroke(hex(0x6b3f1d), 2.5);
    c.ellipse(hx + r - 4, hy - 10, 10, 20).fillStroke(hex(0x6b3f1d), 2.5);
}

// Sizes are fractions of s, measured down from top; only the line widths are fixed. The foot ends
// at top + 0.86 * s, so top 6 and s 120 put it at about 109.
void trophy(Canvas& c, double cx, double top, double s) {
    const Rgb gold = hex(0xffc83a);
    // Each handle is stroked twice, 9 wide in ink and then 5 wide in gold, which leaves 2 pixels
    // of ink on either side. The cup follows and covers the inner ends.
    c.arc(cx - s * 0.34, top + s * 0.22, s * 0.14, s * 0.16, 90, 270).stroke(kInk, 9);
    c.arc(cx - s * 0.34, top + s * 0.22, s * 0.14, s * 0.16, 90, 270).stroke(gold, 5);
    c.arc(cx + s * 0.34, top + s * 0.22, s * 0.14, s * 0.16, -90, 90).stroke(kInk, 9);
    c.arc(cx + s * 0.34, top + s * 0.22, s * 0.14, s * 0.16, -90, 90).stroke(gold, 5);
    c.moveTo(cx - s * 0.36, top).lineTo(cx + s * 0.36, top).curveTo(cx + s * 0.36, top + s * 0.45, cx + s * 0.12, top + s * 0.55, cx, top + s * 0.56)
        .curveTo(cx - s * 0.12, top + s * 0.55, cx - s * 0.36, top + s * 0.45, cx - s * 0.36, top).close();
    c.fillLinear(cx - s * 0.36, 0, cx + s * 0.36, 0, gold.shade(0.4), gold.shade(-0.2), 3);
    // The stem overlaps both the cup's tip (0.56) and the foot (0.72), so no gap shows at the
    // joints.
    c.rect(cx - s * 0.06, top + s * 0.55, s * 0.12, s * 0.18).fillStroke(gold.shade(-0.1), 2.5);
    c.rrect(cx - s * 0.26, top + s * 0.72, s * 0.52, s * 0.14, 4).fillStroke(gold.shade(-0.15), 2.5);
    c.star(cx, top + s * 0.24, s * 0.14, s * 0.06, 5).fillStroke(kWhite, 1.5);
}

// The straw goes first so that it shows through the translucent glass. Its lower end at 0.15 * h
// stops above the juice, which begins at 0.2 * h.
void juiceGlass(Canvas& c, double cx, double top, double w, double h) {
    c.moveTo(cx + w * 0.1, top + h * 0.15).lineTo(cx + w * 0.42, top - h * 0.05).stroke(kInk, 6);
    c.moveTo(cx + w * 0.1, top + h * 0.15).lineTo(cx + w * 0.42, top - h * 0.05).stroke(hex(0xff5a8c), 3.5);
    c.poly({{cx - w / 2, top}, {cx + w / 2, top}, {cx + w * 0.38, top + h}, {cx - w * 0.38, top + h}}).fill(hex(0xe8f6ff, 0.7));
    // Juice narrower than the glass at its surface: there the glass is 0.476 * w from the middle
    // to the side, the juice 0.46 * w. The glass outline is stroked afterwards to stay visible on
    // top.
    c.poly({{cx - w * 0.46, top + h * 0.2}, {cx + w * 0.46, top + h * 0.2}, {cx + w * 0.38, top + h}, {cx - w * 0.38, top + h}})
        .fillLinear(0, top, 0, top + h, hex(0xffc040), hex(0xff8a1a), 0);
    c.poly({{cx - w / 2, top}, {cx + w / 2, top}, {cx + w * 0.38, top + h}, {cx - w * 0.38, top + h}}).stroke(kInk, 2.5);
    c.moveTo(cx - w * 0.3, top + h * 0.3).lineTo(cx - w * 0.26, top + h * 0.85).stroke(kWhite.alpha(0.6), 3);
    orangeSlice(c, cx - w * 0.42, top + 2, w * 0.42);
}

// The shape is not centred on cy: the box reaches 0.5 * h below it, the tissue up to about 0.62 *
// h above. The box hides the tissue's lower edge and the dark slot then covers the place where
// they meet.
void tissueBox(Canvas& c, double cx, double cy, double w, double h) {
    c.blob({{cx - w * 0.15, cy - h * 0.28}, {cx - w * 0.05, cy - h * 0.62}, {cx + w * 0.1, cy - h * 0.5}, {cx + w * 0.2, cy - h * 0.3}});
    c.fillStroke(kWhite, 2.5);
    c.rrect(cx - w / 2, cy - h * 0.3, w, h * 0.8, 6).fillLinear(0, cy - h * 0.3, 0, cy + h / 2, hex(0x7ac0ff), hex(0x3f8fff), 3);
    c.ellipse(cx, cy - h * 0.3, w * 0.25, h * 0.07).fill(hex(0x1f4fa0));
    for (double k : {-0.25, 0.0, 0.25}) c.circle(cx + k * w, cy + h * 0.12, h * 0.08).fill(kWhite.alpha(0.7));
}

void tablecloth(Canvas& c) {
    const double W = c.w(), H = c.h(), back = H - 230;
    const Rgb cloth = hex(0xff9ac0);
    c.poly({{40, back}, {W - 40, back}, {W, H - 70}, {0, H - 70}}).fillLinear(0, back, 0, H - 70, cloth.shade(0.2), cloth, 3);
    // front drape with a scalloped hem
    c.moveTo(0, H - 70).lineTo(W, H - 70).lineTo(W, H - 20.0);
    // Scallops run from right to left in steps of 60. If the width is no multiple of 60 the last
    // one passes the left edge: at 800 the fourteenth goes from 20 to -40.
    for (double x = W; x > 0; x -= 60) c.curveTo(x - 10, H - 2.0, x - 50, H - 2.0, x - 60, H - 20.0);
    c.close();
    c.fillLinear(0, H - 70, 0, H, cloth.shade(-0.05), cloth.shade(-0.25), 3);
    // A fixed seed gives the same dots on every run. Each dot takes y before x, so swapping the
    // two calls would move the whole pattern.
    Rng rng(10);
    for (int i = 0; i < 60; ++i) {
        const double y = rng.range(back + 10, H - 30);
        const double x = rng.range(0, W);
        c.circle(x, y, 5).fill(kWhite.alpha(0.55));
    }
    c.moveTo(40, back).lineTo(W - 40, back).stroke(cloth.shade(-0.3), 3);
}

}  // namespace

void addFinalePictures(PainterMap& m) {
    // The finale's camera button covers the bubbles' right end (from 270 of
    // their 330 pixels): the words stay left of it.
    m["Winning/pop1.png"] = [](Canvas& c) { speechBubble(c, {"Dizuz,", "you are", "the winner!"}, false, 258); };
    m["Winning/pop2.png"] = [](Canvas& c) { speechBubble(c, {"Sorry, Riviv,", "maybe", "next time!"}, false, 258); };
    m["Winning/dise.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h();
        c.rect(12, 24, W - 24, H - 28).fillLinear(0, 24, 0, H, hex(0x9a6bff), hex(0x6a3fc9), 3);
        c.rect(6, 12, W - 12, 16).fillStroke(hex(0xffd23a), 3);
        c.rect(12, H - 14.0, W - 24, 10).fill(hex(0xffd23a));
        c.star(W / 2, 70, 30, 13, 5).fillStroke(hex(0xffd23a), 2.5);
        c.text("1", W / 2, 72, 26, hex(0x6a3fc9));
    };
    m["Winning/cup.png"] = [](Canvas& c) { trophy(c, c.w() / 2.0, 6, 120); };
    m["Winning/table.png"] = [](Canvas& c) { tablecloth(c); };
    m["Winning/tissue-box.png"] = [](Canvas& c) { tissueBox(c, c.w() / 2.0, c.h() / 2.0 + 8, c.w() - 12.0, c.h() - 10.0); };
    m["Winning/juice.png"] = [](Canvas& c) { juiceGlass(c, c.w() / 2.0 - 2, 20, 44, 76); };
    m["Winning/btn-1.png"] = [](Canvas& c) {
        // The button is the background and must come before the glass.
        roundButton(c, hex(0xffa81a));
        juiceGlass(c, c.w() / 2.0, 30, 32, 48);
    };
    m["Winning/btn-2.png"] = [](Canvas& c) {
        roundButton(c, hex(0x3fbf4a));
        tissueBox(c, c.w() / 2.0, c.h() / 2.0 + 8, 54, 40);
    };
    // Figures: g1 and g3 are girls at the table, g2 and g4 their closed-eye overlays, g5 the teacher.
    m["Winning/g1.png"] = [](Canvas& c) { seatedGirl(c, 63, c.up(247), hex(0xff6b9a), hex(0x7a4420), false); };
    m["Winning/g2.png"] = [](Canvas& c) { girlLids(c); };
    m["Winning/g3.png"] = [](Canvas& c) { seatedGirl(c, 84, c.up(251), hex(0x4aa8ff), hex(0x2a1a10), true); };
    m["Winning/g4.png"] = [](Canvas& c) { girlLids(c); };
    m["Winning/g5.png"] = [](Canvas& c) { teacher(c); };
    const Rgb rims[] = {hex(0x4aa8ff), hex(0xff8fb0), hex(0x6bd06b), hex(0xffd23a)};
    for (int i = 0; i < 4; ++i) {
        // Captured by value below, because the rims array is gone by the time the painter runs.
        const Rgb rim = rims[i];
        m["Winning/plate" + std::to_string(i + 1) + ".png"] = [rim](Canvas& c) { plate(c, 85, 32, 82, 29, rim); };
    }
    m["Winning/item1.png"] = [](Canvas& c) { pizza(c, 70, 36, 66, 30, true, true); };
    m["Winning/item2.png"] = [](Canvas& c) {
        const Rgb glass = hex(0x9fd8f0, 0.92);
        // The fruit lies between the two halves of the bowl, so the front wall hides its lower
        // part. Both halves need the same position, radii and depth to join up.
        bowlBack(c, 60, 40, 56, 16, 46, glass, hex(0xe6f7ff));
        appleWedge(c, 40, 32, 26, hex(0xe8332a), -10);
        kiwiSlice(c, 62, 28, 24);
        strawberryHalf(c, 82, 32, 22, 15);
        orangeSlice(c, 58, 38, 26);
        bowlFront(c, 60, 40, 56, 16, 46, glass);
    };
    m["Winning/item3.png"] = [](Canvas& c) {
        const Pt p[] = {{30, 40}, {60, 42}, {90, 40}, {45, 24}, {75, 24}};
        // Three nuggets form the bottom row and the last two are drawn on top; seeds 3 to 7 give
        // each its own.
        for (int i = 0; i < 5; ++i) nugget(c, p[i].x, p[i].y, 22, 15, true, i + 3);
    };
    m["Winning/item4.png"] = [](Canvas& c) {
        roll(c, 48, 42, 84, 28, hex(0xf3dcae), true);
        roll(c, 82, 40, 84, 28, hex(0xf3dcae), true);
        roll(c, 64, 20, 84, 28, hex(0xf3dcae), true);
    };
}

}  // namespace assetgen
