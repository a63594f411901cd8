/*
 * Draws cartoon picture parts (buttons, glyphs, panels, tableware, food, faces and a kitchen
 * scene) onto a Canvas supplied by the caller. A part builds a path, paints it, and goes on from
 * back to front, so the order of calls decides what covers what. Some parts fill the whole canvas
 * and take their size from it, while others are placed by a centre and a size and scale most
 * offsets from that size. Parts that move the coordinate system restore it before returning.
 * Scattered detail comes from a generator created inside the call, and some parts are built from
 * others: pizza calls toppingBits, bowlBack calls bowlFront, and kitchenBackground calls
 * wallClock.
 */
#include "parts.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Canvas arcs and rotations here are given in degrees, but std::cos and std::sin need radians, so
// angles worked out by hand go through this.
double rad(double d) { return d * kPi / 180.0; }
// Translucent, so the surface underneath still shows through. Parts paint it first, shifted a
// little downwards, and then cover most of it with the body.
const Rgb kShadow = hex(0x3a2418, 0.22);
}  // namespace

// ------------------------------------------------------------------ buttons and glyphs

void roundButton(Canvas& c, Rgb base) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    // The 4 pixel margin leaves room for the shadow, which sits 3 lower. On a 100 x 100 canvas r
    // is 46, the button spans 4 to 96 and the shadow ends at 99.
    const double r = std::min(c.w(), c.h()) / 2.0 - 4;
    c.circle(cx, cy + 3, r).fill(kShadow);
    // The gradient centre is up and to the left of the button's centre, which makes the light seem
    // to come from there. Many of the rounded parts below use the same direction, so keep it when
    // adding one.
    c.circle(cx, cy, r).fillRadial(cx - r * 0.3, cy - r * 0.45, r * 1.7, base.shade(0.4), base.shade(-0.2), 4);
    c.circle(cx, cy, r * 0.82).stroke(kWhite.alpha(0.55), std::max(2.0, r * 0.05));
    c.ellipse(cx, cy - r * 0.52, r * 0.55, r * 0.24).fill(kWhite.alpha(0.35));
}

// The outline is written once, pointing left, and mirrored for the right-hand version.
void glyphArrow(Canvas& c, double cx, double cy, double s, bool right) {
    c.save();
    // Moving the origin to the arrow's centre must come before the mirroring, so that the flip
    // happens about cx and the arrow stays in place.
    c.translate(cx, cy);
    if (right) c.scale(-1, 1);
    c.poly({{-s * 0.5, 0},
            {-s * 0.05, -s * 0.42},
            {-s * 0.05, -s * 0.17},
            {s * 0.45, -s * 0.17},
            {s * 0.45, s * 0.17},
            {-s * 0.05, s * 0.17},
            {-s * 0.05, s * 0.42}});
    c.fillStroke(kWhite, s * 0.07);
    c.restore();
}

void glyphHouse(Canvas& c, double cx, double cy, double s) {
    c.poly({{cx - s * 0.36, cy - s * 0.02},
            {cx, cy - s * 0.42},
            {cx + s * 0.36, cy - s * 0.02},
            {cx + s * 0.26, cy - s * 0.02},
            {cx + s * 0.26, cy + s * 0.4},
            {cx - s * 0.26, cy + s * 0.4},
            {cx - s * 0.26, cy - s * 0.02}});
    c.fillStroke(kWhite, s * 0.07);
    c.rrect(cx - s * 0.09, cy + s * 0.12, s * 0.18, s * 0.28, s * 0.04).fill(kInk.alpha(0.8));
    c.rect(cx + s * 0.14, cy - s * 0.38, s * 0.09, s * 0.16).fillStroke(kWhite, s * 0.05);
}

void glyphCamera(Canvas& c, double cx, double cy, double s) {
    // The hump goes first because the body must hide its lower edge: it ends at cy - 0.19 s, while
    // the body starts at cy - 0.22 s.
    c.rrect(cx - s * 0.16, cy - s * 0.33, s * 0.32, s * 0.14, s * 0.04).fillStroke(kWhite, s * 0.06);
    c.rrect(cx - s * 0.45, cy - s * 0.22, s * 0.9, s * 0.56, s * 0.1).fillStroke(kWhite, s * 0.07);
    c.circle(cx, cy + s * 0.06, s * 0.2).fillStroke(hex(0x5b6b8c), s * 0.06);
    c.circle(cx, cy + s * 0.06, s * 0.1).fill(hex(0x2a3550));
    c.circle(cx - s * 0.04, cy + s * 0.02, s * 0.04).fill(kWhite.alpha(0.8));
    c.circle(cx + s * 0.32, cy - s * 0.1, s * 0.045).fill(hex(0xffcf40));
}

void glyphSave(Canvas& c, double cx, double cy, double s) {
    c.poly({{cx - s * 0.1, cy - s * 0.42},
            {cx + s * 0.1, cy - s * 0.42},
            {cx + s * 0.1, cy - s * 0.08},
            {cx + s * 0.26, cy - s * 0.08},
            {cx, cy + s * 0.2},
            {cx - s * 0.26, cy - s * 0.08},
            {cx - s * 0.1, cy - s * 0.08}});
    c.fillStroke(kWhite, s * 0.06);
    // The open tray is stroked twice along the same path, ink at 0.2 s and then white at 0.1 s,
    // which leaves an ink rim of 0.05 s on both sides. Change both copies of the path together.
    c.moveTo(cx - s * 0.4, cy + s * 0.08);
    c.lineTo(cx - s * 0.4, cy + s * 0.38);
    c.lineTo(cx + s * 0.4, cy + s * 0.38);
    c.lineTo(cx + s * 0.4, cy + s * 0.08);
    c.stroke(kInk, s * 0.2);
    c.moveTo(cx - s * 0.4, cy + s * 0.08);
    c.lineTo(cx - s * 0.4, cy + s * 0.38);
    c.lineTo(cx + s * 0.4, cy + s * 0.38);
    c.lineTo(cx + s * 0.4, cy + s * 0.08);
    c.stroke(kWhite, s * 0.1);
}

void glyphSpeaker(Canvas& c, double cx, double cy, double s, bool on) {
    c.poly({{cx - s * 0.42, cy - s * 0.14},
            {cx - s * 0.22, cy - s * 0.14},
            {cx + s * 0.02, cy - s * 0.36},
            {cx + s * 0.02, cy + s * 0.36},
            {cx - s * 0.22, cy + s * 0.14},
            {cx - s * 0.42, cy + s * 0.14}});
    c.fillStroke(kWhite, s * 0.06);
    if (on) {
        for (int i = 0; i < 2; ++i) {
            // The two sound waves have radii 0.2 s and 0.36 s. Each gets a wide ink stroke under a
            // narrower white one, so an outline of 0.03 s remains.
            const double r = s * (0.2 + 0.16 * i);
            c.arc(cx + s * 0.04, cy, r, r, -45, 45).stroke(kInk, s * 0.13);
            c.arc(cx + s * 0.04, cy, r, r, -45, 45).stroke(kWhite, s * 0.07);
        }
    } else {
        const Rgb red = hex(0xe8403a);
        // Both ink strokes are laid before both red ones. Finishing one diagonal at a time would
        // let the second one's ink cut across the first one's red where they cross.
        c.moveTo(cx + s * 0.14, cy - s * 0.16).lineTo(cx + s * 0.44, cy + s * 0.16).stroke(kInk, s * 0.15);
        c.moveTo(cx + s * 0.44, cy - s * 0.16).lineTo(cx + s * 0.14, cy + s * 0.16).stroke(kInk, s * 0.15);
        c.moveTo(cx + s * 0.14, cy - s * 0.16).lineTo(cx + s * 0.44, cy + s * 0.16).stroke(red, s * 0.09);
        c.moveTo(cx + s * 0.44, cy - s * 0.16).lineTo(cx + s * 0.14, cy + s * 0.16).stroke(red, s * 0.09);
    }
}

void glyphPlay(Canvas& c, double cx, double cy, double s) {
    // The triangle reaches 0.28 s to the left but 0.42 s to the right, because its weight lies
    // near the flat side and a box centred on cx would look shifted left.
    c.poly({{cx - s * 0.28, cy - s * 0.4}, {cx + s * 0.42, cy}, {cx - s * 0.28, cy + s * 0.4}});
    c.fillStroke(kWhite, s * 0.07);
}

void pill(Canvas& c, Rgb base, const std::string& label) {
    // The 11 pixels taken off the height are the 4 above, the shadow's 4 below and 3 spare. A
    // canvas 100 high gives h = 89, a body from 4 to 93 and a shadow ending at 97.
    const double x = 4, y = 4, w = c.w() - 8, h = c.h() - 11;
    c.rrect(x, y + 4, w, h, h / 2).fill(kShadow);
    c.rrect(x, y, w, h, h / 2).fillLinear(0, y, 0, y + h, base.shade(0.35), base.shade(-0.15), 3.5);
    c.rrect(x + h * 0.3, y + h * 0.12, w - h * 0.6, h * 0.28, h * 0.14).fill(kWhite.alpha(0.3));
    // The label is given the width less 0.35 h at each end, which keeps it out of the rounded
    // caps. Its size also depends on the limit of 0.55 h.
    const double size = c.fitText(label, w - h * 0.7, h * 0.55);
    c.text(label, c.w() / 2.0, y + h / 2, size, kWhite, std::max(1.5, size * 0.08));
}

// ------------------------------------------------------------------ panels

void speechBubble(Canvas& c, const std::vector<std::string>& lines, bool tailRight, double textRight) {
    // The lowest fifth of the canvas is kept for the tail, and the body gets what remains after
    // the margins. A canvas 200 high gives a tail of 40 and a body 148 high, ending at y = 154.
    const double tail = c.h() * 0.2;
    const double x = 6, y = 6, w = c.w() - 12, h = c.h() - 12 - tail;
    const double bx = tailRight ? x + w * 0.68 : x + w * 0.18;
    const double tipX = tailRight ? bx + w * 0.16 : bx - w * 0.06;
    c.rrect(x + 3, y + 5, w, h, h * 0.3).fill(kShadow);
    // Tail, body and white patch must stay in this order. The body's outline runs across the root
    // of the tail, and the patch, which starts 6 above the body's lower edge, paints that line out
    // so the two shapes read as one.
    c.poly({{bx, y + h - 2}, {bx + w * 0.14, y + h - 2}, {tipX, c.h() - 5.0}}).fillStroke(kWhite, 3.5);
    c.rrect(x, y, w, h, h * 0.3).fillStroke(kWhite, 3.5);
    c.poly({{bx + 3, y + h - 6}, {bx + w * 0.14 - 3, y + h - 6}, {tipX, c.h() - 10.0}}).fill(kWhite);
    // The signed count matters for an empty list: n - 1 becomes -1 instead of wrapping to a huge
    // unsigned value. Neither loop runs then, and only the empty bubble is drawn.
    const int n = static_cast<int>(lines.size());
    // A textRight of zero or less means the full body width. A positive value can only narrow the
    // text area, since it is capped at the normal right margin, and the lines are then centred in
    // the narrower space.
    const double left = x + 18, right = textRight > 0 ? std::min(textRight, x + w - 18) : x + w - 18;
    // Starts from a size that leaves room for the number of lines; a body 148 high with two lines
    // gives 148 / 3 * 0.95, about 46.9.
    double size = h / (n + 1.0) * 0.95;
    // The smallest fit wins, so one long line shrinks the whole text and all lines keep the same
    // size.
    for (const auto& l : lines) size = std::min(size, c.fitText(l, right - left, size));
    const double step = size * 1.25;
    // Spreads the lines evenly about the middle of the body. With three lines the first sits one
    // step above the middle, the second on it and the third one step below.
    const double top = y + h / 2 - step * (n - 1) / 2;
    for (int i = 0; i < n; ++i) c.text(lines[i], (left + right) / 2, top + step * i, size, hex(0x5a2d82));
}

void panel(Canvas& c, Rgb body, Rgb border, const std::string& title) {
    const double w = c.w(), h = c.h();
    // The shadow ends at h - 6 and the frame above it at h - 12, so 6 pixels of shadow show below
    // the frame. The inner field is inset by a further 14 at the sides, which is the visible
    // border.
    c.rrect(8, 12, w - 16, h - 18, 34).fill(kShadow);
    c.rrect(6, 6, w - 12, h - 18, 34).fillStroke(border, 4);
    c.rrect(20, 20, w - 40, h - 46, 24).fillLinear(0, 20, 0, h, body.shade(0.3), body, 0);
    // An empty title skips the text but doesn't change the layout, so content placed on the panel
    // can keep the same position either way.
    if (!title.empty()) {
        // The width leaves 40 pixels free at each side. At size 40 the text is anchored at y = 20
        // + 44 = 64; a smaller fitted size moves it up.
        const double size = c.fitText(title, w - 80, 40);
        c.text(title, w / 2, 20 + size * 1.1, size, border.shade(-0.25), 0);
    }
}

// ------------------------------------------------------------------ tableware

void plate(Canvas& c, double cx, double cy, double rx, double ry, Rgb rim) {
    c.ellipse(cx, cy + ry * 0.18, rx, ry).fill(kShadow);
    c.ellipse(cx, cy, rx, ry).fillStroke(rim, 3);
    // The white ring between rim and well is what is left of this ellipse once the well, 0.68 rx
    // wide, is painted over it.
    c.ellipse(cx, cy, rx * 0.9, ry * 0.86).fill(kWhite);
    c.ellipse(cx, cy + ry * 0.04, rx * 0.68, ry * 0.62).fillLinear(0, cy - ry, 0, cy + ry, hex(0xe8eef4),
                                                                   hex(0xffffff), 1.5, hex(0xc9d2dc));
    c.ellipse(cx - rx * 0.45, cy - ry * 0.45, rx * 0.18, ry * 0.12).fill(kWhite.alpha(0.8));
}

// Draws just the front wall, so it can be painted again over food to make the food sit inside the
// bowl. The position, sizes and body colour must match those given to bowlBack.
void bowlFront(Canvas& c, double cx, double rimY, double rx, double ry, double depth, Rgb body) {
    // The outline follows the near half of the rim and returns along a deeper half ellipse, which
    // leaves a crescent. With ry = 20 and depth = 80 the wall at the centre runs from rimY + 20 to
    // rimY + 80, so depth has to exceed ry.
    c.arc(cx, rimY, rx, ry, 0, 180).arc(cx, rimY, rx, depth, 180, 0, true).close();
    c.fillLinear(cx - rx, 0, cx + rx, 0, body.shade(0.25), body.shade(-0.2), 3);
    c.arc(cx, rimY, rx * 0.97, ry * 0.9, 15, 165).stroke(kWhite.alpha(0.45), std::max(2.0, ry * 0.12));
    c.arc(cx, rimY + depth * 0.35, rx * 0.7, depth * 0.45, 200, 240).stroke(kWhite.alpha(0.35), 4);
}

// Draws a complete empty bowl: shadow, outer shell, inside, then the front wall. Contents drawn
// afterwards lie on top of that wall until bowlFront is called once more.
void bowlBack(Canvas& c, double cx, double rimY, double rx, double ry, double depth, Rgb body, Rgb inside) {
    c.ellipse(cx, rimY + depth * 0.95, rx * 0.6, depth * 0.12).fill(kShadow);
    c.arc(cx, rimY, rx, depth, 0, 180).close();
    c.fillLinear(cx - rx, 0, cx + rx, 0, body.shade(0.25), body.shade(-0.2), 3);
    // The inside covers the whole rim ellipse, including its near half. Its shading runs from dark
    // at the far edge to lighter at the near edge, which gives the hollow its depth.
    c.ellipse(cx, rimY, rx, ry).fillLinear(0, rimY - ry, 0, rimY + ry, inside.shade(-0.25), inside, 3);
    bowlFront(c, cx, rimY, rx, ry, depth, body);
}

void knife(Canvas& c, bool bladeRight) {
    const double w = c.w(), h = c.h();
    c.save();
    // Everything below is written for a blade on the right. This maps x to w - x for the other
    // hand, and the restore at the end is unconditional because the save was too.
    if (!bladeRight) {
        c.translate(w, 0);
        c.scale(-1, 1);
    }
    const double x0 = w * 0.42, top = h * 0.2, bottom = h * 0.8;
    // blade: straight spine, curved edge to the tip
    c.moveTo(x0, top).lineTo(w - 20, top).curveTo(w - 8, top, w - 4, top + 2, w - 4, top + 3);
    c.curveTo(w - 20, bottom, w - 60, bottom, w - 80, bottom).lineTo(x0, bottom).close();
    c.fillLinear(0, top, 0, bottom, hex(0xf4f7fa), hex(0xa9b4bf), 3);
    c.moveTo(x0 + 6, top + (bottom - top) * 0.28).lineTo(w - 30, top + (bottom - top) * 0.28)
        .stroke(kWhite.alpha(0.8), 2);
    // bolster and handle
    c.rrect(x0 - 8, top - 2, 12, bottom - top + 4, 3).fillStroke(hex(0x8c969f), 2.5);
    // The handle is drawn after the bolster and covers its leftmost 2 pixels, so no gap opens
    // between them.
    c.rrect(6, h * 0.3, x0 - 12, h * 0.42, h * 0.18).fillLinear(0, h * 0.3, 0, h * 0.72, hex(0xb7773f),
                                                                hex(0x7a4620), 3);
    // The rivets are placed as fractions of the handle's length. The height 0.51 h is the handle's
    // middle: 0.3 h plus half of 0.42 h.
    for (double rx : {0.25, 0.55, 0.82}) c.circle(6 + (x0 - 12) * rx, h * 0.51, h * 0.05).fill(hex(0xe8d9c0));
    c.restore();
}

void woodRack(Canvas& c, double x, double y, double w, double h) {
    const Rgb wood = hex(0xb98248);
    // The base board goes first, so that the posts, which end at 0.65 h, overlap its top edge at
    // 0.6 h and look fixed to its front.
    c.rrect(x, y + h * 0.6, w, h * 0.4, 6).fillLinear(0, y + h * 0.6, 0, y + h, wood.shade(0.2), wood.shade(-0.2), 3);
    for (double px : {0.12, 0.82}) {
        const double bx = x + w * px;
        c.moveTo(bx, y + h * 0.65).lineTo(bx, y + h * 0.1).lineTo(bx + w * 0.06, y + h * 0.1);
        // The right side of the post steps in to half its width at 0.38 h and out again by 0.45 h,
        // which forms the notch.
        c.lineTo(bx + w * 0.06, y + h * 0.3).lineTo(bx + w * 0.03, y + h * 0.38).lineTo(bx + w * 0.06, y + h * 0.45);
        c.lineTo(bx + w * 0.06, y + h * 0.65).close();
        c.fillStroke(wood.shade(-0.05), 3);
    }
}

// ------------------------------------------------------------------ food

void apple(Canvas& c, double cx, double cy, double r, Rgb skin) {
    // The top middle point lies lower (0.7 r above the centre) than the shoulders beside it (0.9
    // r), which makes the dip where the stalk goes in. The left and right points mirror each
    // other.
    c.blob({{cx, cy - r * 0.7},
            {cx + r * 0.6, cy - r * 0.9},
            {cx + r, cy - r * 0.2},
            {cx + r * 0.7, cy + r * 0.75},
            {cx, cy + r * 0.9},
            {cx - r * 0.7, cy + r * 0.75},
            {cx - r, cy - r * 0.2},
            {cx - r * 0.6, cy - r * 0.9}});
    c.fillRadial(cx - r * 0.35, cy - r * 0.35, r * 1.5, skin.shade(0.35), skin.shade(-0.25), 3);
    c.moveTo(cx, cy - r * 0.65).curveTo(cx - 2, cy - r * 0.95, cx + 2, cy - r * 1.1, cx + r * 0.12, cy - r * 1.2)
        .stroke(hex(0x6b3f1d), std::max(3.0, r * 0.1));
    c.save();
    // The origin is moved to the leaf before rotating, so the leaf turns about its own middle and
    // not about the corner of the canvas. The other leaves are done in the same way.
    c.translate(cx + r * 0.32, cy - r * 0.98);
    c.rotate(-25);
    c.ellipse(0, 0, r * 0.3, r * 0.13).fillStroke(hex(0x5fbf3a), 2);
    c.restore();
    c.ellipse(cx - r * 0.45, cy - r * 0.25, r * 0.15, r * 0.28).fill(kWhite.alpha(0.45));
}

void orange(Canvas& c, double cx, double cy, double r) {
    c.circle(cx, cy, r).fillRadial(cx - r * 0.35, cy - r * 0.35, r * 1.5, hex(0xffc04d), hex(0xe9780c), 3);
    // A local generator with a fixed seed keeps the pores independent of what else has been drawn,
    // so the orange looks the same wherever it appears.
    Rng rng(7);
    for (int i = 0; i < 30; ++i) {
        // The square root spreads the dots evenly over the disc. A plain draw would crowd the
        // centre; with the root, the quarter of draws below 0.25 fill the inner half of the
        // radius, which is a quarter of the area. The factor 0.85 keeps the dots off the outline.
        const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * r * 0.85;
        c.circle(cx + d * std::cos(a), cy + d * std::sin(a), r * 0.025).fill(hex(0xc25f06, 0.5));
    }
    c.circle(cx, cy - r * 0.9, r * 0.08).fill(hex(0x6b4a1d));
    c.save();
    c.translate(cx + r * 0.28, cy - r * 1.0);
    c.rotate(-20);
    c.ellipse(0, 0, r * 0.32, r * 0.13).fillStroke(hex(0x4caf3a), 2);
    c.restore();
    c.ellipse(cx - r * 0.42, cy - r * 0.35, r * 0.16, r * 0.25).fill(kWhite.alpha(0.4));
}

void kiwi(Canvas& c, double cx, double cy, double rx, double ry) {
    c.ellipse(cx, cy, rx, ry).fillRadial(cx - rx * 0.3, cy - ry * 0.4, rx * 1.5, hex(0xb08a5a), hex(0x6e4f2c), 3);
    Rng rng(11);
    for (int i = 0; i < 60; ++i) {
        const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.92;
        // The two radii are applied separately, so the even spread over a circle is stretched to
        // the kiwi's oval.
        const double x = cx + d * rx * std::cos(a), y = cy + d * ry * std::sin(a);
        // The hairs have a fixed size and direction in pixels, so they don't grow with the fruit.
        c.moveTo(x, y).lineTo(x + 1.5, y - 2.5).stroke(hex(0x4e3519, 0.7), 1.2);
    }
    c.ellipse(cx - rx * 0.4, cy - ry * 0.35, rx * 0.18, ry * 0.18).fill(kWhite.alpha(0.25));
}

void strawberry(Canvas& c, double cx, double cy, double s) {
    c.blob({{cx, cy - s * 0.35},
            {cx + s * 0.42, cy - s * 0.28},
            {cx + s * 0.38, cy + s * 0.1},
            {cx, cy + s * 0.52},
            {cx - s * 0.38, cy + s * 0.1},
            {cx - s * 0.42, cy - s * 0.28}});
    c.fillRadial(cx - s * 0.15, cy - s * 0.15, s * 0.7, hex(0xff5a5a), hex(0xc4141c), 3);
    Rng rng(5);
    for (int i = 0; i < 16; ++i) {
        const double x = cx + rng.range(-0.3, 0.3) * s, y = cy + rng.range(-0.2, 0.3) * s;
        // Drops seeds that would fall outside the narrowing tip. The allowed half width is 0.336 s
        // at the centre's height but only 0.192 s at 0.3 s below it. As x never strays more than
        // 0.3 s, only seeds lower than about 0.075 s below the centre can be dropped, and the
        // final count may be under 16.
        if (std::abs(x - cx) > (0.42 - (y - cy) / s * 0.6) * s * 0.8) continue;
        c.ellipse(x, y, s * 0.022, s * 0.035).fill(hex(0xffe27a));
    }
    c.star(cx, cy - s * 0.36, s * 0.28, s * 0.1, 5, 90).fillStroke(hex(0x3fae3a), 2);
    c.moveTo(cx, cy - s * 0.4).lineTo(cx + s * 0.03, cy - s * 0.55).stroke(hex(0x2f7d2a), 3);
}

void banana(Canvas& c, double cx, double cy, double w, double h) {
    const double l = cx - w / 2, r = cx + w / 2, t = cy - h / 2, b = cy + h / 2;
    c.moveTo(l + 6, t + h * 0.25);
    // The lower edge runs left to right and the upper edge returns. The control points lie well
    // beyond the curve: halfway along, the lower edge is at about 0.79 h and the upper at about
    // 0.54 h, so the fruit is roughly a quarter of h thick there.
    c.curveTo(l + w * 0.2, b, r - w * 0.25, b, r - 4, t + h * 0.05);
    c.curveTo(r - w * 0.3, b - h * 0.35, l + w * 0.25, b - h * 0.3, l + 6, t + h * 0.25);
    c.close();
    c.fillLinear(0, t, 0, b, hex(0xffec70), hex(0xf0b418), 3);
    c.circle(r - 4, t + h * 0.05, 4).fill(hex(0x5a3d1a));
    c.rect(l + 1, t + h * 0.18, 8, 8).fillStroke(hex(0x7a9a2a), 2);
    c.moveTo(l + w * 0.25, t + h * 0.62).curveTo(l + w * 0.4, t + h * 0.8, r - w * 0.35, t + h * 0.78, r - w * 0.2, t + h * 0.5)
        .stroke(kWhite.alpha(0.5), 3);
}

void grapes(Canvas& c, double cx, double cy, double s, Rgb berry) {
    const double r = s * 0.14;
    // Berry centres as fractions of s, in painting order. Neighbours in the top row are about 0.22
    // s apart and a berry is 0.28 s wide, so they overlap and later entries lie in front. The last
    // one, at the bottom, ends at 0.52 s below cy.
    const Pt pos[] = {{-0.22, -0.22}, {0.0, -0.24}, {0.22, -0.22}, {-0.11, -0.02}, {0.11, -0.02},
                      {-0.24, 0.0},   {0.24, 0.0},  {0.0, 0.18},   {-0.12, 0.2},  {0.12, 0.2},
                      {0.0, 0.38}};
    // The stalk and leaf come before the berries, which then hide their lower ends.
    c.moveTo(cx, cy - s * 0.3).curveTo(cx, cy - s * 0.42, cx + s * 0.05, cy - s * 0.46, cx + s * 0.1, cy - s * 0.5)
        .stroke(hex(0x6b4a1d), 3);
    c.save();
    c.translate(cx - s * 0.16, cy - s * 0.42);
    c.rotate(-30);
    c.ellipse(0, 0, s * 0.16, s * 0.08).fillStroke(hex(0x5fbf3a), 2);
    c.restore();
    for (const Pt& p : pos) {
        const double x = cx + p.x * s, y = cy + p.y * s;
        c.circle(x, y, r).fillRadial(x - r * 0.4, y - r * 0.4, r * 1.6, berry.shade(0.4), berry.shade(-0.25), 2.5);
        c.circle(x - r * 0.35, y - r * 0.35, r * 0.22).fill(kWhite.alpha(0.55));
    }
}

void tomato(Canvas& c, double cx, double cy, double rx, double ry) {
    c.blob({{cx, cy - ry * 0.85},
            {cx + rx * 0.7, cy - ry * 0.85},
            {cx + rx, cy},
            {cx + rx * 0.7, cy + ry * 0.85},
            {cx, cy + ry},
            {cx - rx * 0.7, cy + ry * 0.85},
            {cx - rx, cy},
            {cx - rx * 0.7, cy - ry * 0.85}});
    c.fillRadial(cx - rx * 0.3, cy - ry * 0.3, rx * 1.6, hex(0xff6b4a), hex(0xc91f16), 3);
    c.star(cx, cy - ry * 0.78, rx * 0.42, rx * 0.13, 5, -90).fillStroke(hex(0x49a83a), 2);
    c.moveTo(cx, cy - ry * 0.8).lineTo(cx + 2, cy - ry * 1.0).stroke(hex(0x2f7d2a), 3);
    c.ellipse(cx - rx * 0.45, cy - ry * 0.25, rx * 0.16, ry * 0.26).fill(kWhite.alpha(0.45));
}

// Works around a local origin at the pepper's centre, so tilt (in degrees) turns body, crease,
// highlight and stalk together.
void capsicum(Canvas& c, double cx, double cy, double s, Rgb skin, double tilt) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tilt);
    // The bottom middle point is at 0.36 s and the points beside it at 0.44 s, which gives the
    // notch between two lobes. The crease drawn below ends in that notch.
    c.blob({{0, -s * 0.3},
            {s * 0.32, -s * 0.33},
            {s * 0.42, 0},
            {s * 0.34, s * 0.36},
            {s * 0.14, s * 0.44},
            {0, s * 0.36},
            {-s * 0.14, s * 0.44},
            {-s * 0.34, s * 0.36},
            {-s * 0.42, 0},
            {-s * 0.32, -s * 0.33}});
    c.fillRadial(-s * 0.15, -s * 0.15, s * 0.7, skin.shade(0.35), skin.shade(-0.25), 3);
    c.moveTo(0, -s * 0.2).curveTo(-s * 0.04, s * 0.1, s * 0.02, s * 0.25, 0, s * 0.36).stroke(skin.shade(-0.3), 2);
    c.ellipse(-s * 0.2, -s * 0.12, s * 0.06, s * 0.16).fill(kWhite.alpha(0.45));
    c.ellipse(0, -s * 0.32, s * 0.16, s * 0.06).fillStroke(hex(0x3f9a34), 2);
    // The stalk is an open curve, so its outline is a wider ink stroke under the green one: 8
    // against 5 leaves 1.5 on each side. These widths are in pixels and do not follow s.
    c.moveTo(0, -s * 0.34).curveTo(0, -s * 0.46, s * 0.08, -s * 0.5, s * 0.16, -s * 0.48).stroke(kInk, 8);
    c.moveTo(0, -s * 0.34).curveTo(0, -s * 0.46, s * 0.08, -s * 0.5, s * 0.16, -s * 0.48).stroke(hex(0x4caf3a), 5);
    c.restore();
}

void onionBulb(Canvas& c, double cx, double cy, double s, bool peeled) {
    const Rgb a = peeled ? hex(0xf7d6ee) : hex(0xd8965e);
    const Rgb b = peeled ? hex(0xb4508e) : hex(0x8a3f5a);
    // The bulb's own centre is 0.08 s below cy to make room for the neck. The bulb ends at by + r
    // = cy + 0.48 s, and the neck starts at cy - 0.42 s.
    const double by = cy + s * 0.08, r = s * 0.4;
    // round bulb with a short pointed neck
    c.moveTo(cx - s * 0.05, cy - s * 0.42);
    // The outline goes down the left side and back up the right with mirrored numbers, so a change
    // on one side needs the same change on the other.
    c.curveTo(cx - s * 0.06, cy - s * 0.3, cx - r * 0.6, by - r * 0.95, cx - r * 0.9, by - r * 0.45);
    c.curveTo(cx - r * 1.15, by + r * 0.1, cx - r * 0.8, by + r * 0.95, cx, by + r);
    c.curveTo(cx + r * 0.8, by + r * 0.95, cx + r * 1.15, by + r * 0.1, cx + r * 0.9, by - r * 0.45);
    c.curveTo(cx + r * 0.6, by - r * 0.95, cx + s * 0.06, cy - s * 0.3, cx + s * 0.05, cy - s * 0.42);
    c.close();
    c.fillRadial(cx - r * 0.35, by - r * 0.3, r * 1.7, a, b, 3);
    // The skin lines start close together at the neck, bulge and meet again near the root. For k =
    // 0.6 the offset from cx is 0.06 s at the top, the control points are at 0.312 s, and it ends
    // at 0.096 s.
    for (double k : {-0.6, -0.25, 0.25, 0.6}) {
        c.moveTo(cx + k * 0.1 * s, cy - s * 0.36)
            .curveTo(cx + k * r * 1.3, by - r * 0.6, cx + k * r * 1.3, by + r * 0.5, cx + k * r * 0.4, by + r * 0.97)
            .stroke(b.shade(-0.25).alpha(0.55), 1.8);
    }
    // Peeling changes the two body colours and leaves out the sprout and the roots; the outline
    // stays the same, so one picture can replace the other without a jump.
    if (!peeled) {
        c.moveTo(cx, cy - s * 0.4).curveTo(cx - s * 0.02, cy - s * 0.5, cx + s * 0.06, cy - s * 0.55, cx + s * 0.1, cy - s * 0.5)
            .stroke(hex(0x8aa63a), 5);
        for (double k : {-0.08, 0.0, 0.08})
            c.moveTo(cx + k * s, by + r).lineTo(cx + k * 1.4 * s, by + r + s * 0.05).stroke(hex(0xe8d2a8), 2);
    }
    c.ellipse(cx - r * 0.5, by - r * 0.15, r * 0.14, r * 0.3).fill(kWhite.alpha(0.5));
}

void appleWedge(Canvas& c, double cx, double cy, double s, Rgb skin, double tilt) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tilt);
    c.moveTo(-s * 0.45, -s * 0.05).curveTo(-s * 0.3, s * 0.4, s * 0.3, s * 0.4, s * 0.45, -s * 0.05).close();
    c.fillStroke(skin, 2.5);
    // The flesh is a slightly smaller copy of the skin shape, so the strip of skin left uncovered
    // along the curve is the peel.
    c.moveTo(-s * 0.4, -s * 0.06).curveTo(-s * 0.25, s * 0.3, s * 0.25, s * 0.3, s * 0.4, -s * 0.06).close();
    c.fill(hex(0xfff3cf));
    // Inks the straight cut edge again, because the flesh has just been painted close to it.
    c.moveTo(-s * 0.45, -s * 0.05).lineTo(s * 0.45, -s * 0.05).stroke(kInk, 2.5);
    c.ellipse(-s * 0.06, s * 0.05, s * 0.04, s * 0.07).fill(hex(0x5a3214));
    c.ellipse(s * 0.07, s * 0.05, s * 0.04, s * 0.07).fill(hex(0x5a3214));
    c.restore();
}

void orangeSlice(Canvas& c, double cx, double cy, double s) {
    // Angles grow clockwise on screen since y points down, so 180 to 360 runs over the top. The
    // slice is a dome standing on its cut edge at cy + 0.15 s.
    c.moveTo(cx - s * 0.45, cy + s * 0.15).arc(cx, cy + s * 0.15, s * 0.45, s * 0.45, 180, 360, true).close();
    c.fillStroke(hex(0xf28a14), 2.5);
    c.moveTo(cx - s * 0.38, cy + s * 0.15).arc(cx, cy + s * 0.15, s * 0.38, s * 0.38, 180, 360, true).close();
    c.fill(hex(0xffb640));
    for (int i = 1; i < 5; ++i) {
        // Gives 216, 252, 288 and 324 degrees, four lines that divide the half circle into five
        // segments of 36 degrees. The ends at 180 and 360 are left out because they lie on the cut
        // edge.
        const double a = rad(180 + 36.0 * i);
        c.moveTo(cx, cy + s * 0.15).lineTo(cx + s * 0.38 * std::cos(a), cy + s * 0.15 + s * 0.38 * std::sin(a))
            .stroke(hex(0xfff1c8), 2);
    }
    c.moveTo(cx - s * 0.45, cy + s * 0.15).lineTo(cx + s * 0.45, cy + s * 0.15).stroke(kInk, 2.5);
}

void kiwiSlice(Canvas& c, double cx, double cy, double s) {
    c.ellipse(cx, cy, s * 0.45, s * 0.38).fillStroke(hex(0x8a6a3a), 2.5);
    c.ellipse(cx, cy, s * 0.4, s * 0.33).fill(hex(0x7cc83a));
    c.ellipse(cx, cy, s * 0.13, s * 0.1).fill(hex(0xf4f8d0));
    for (int i = 0; i < 12; ++i) {
        const double a = rad(30.0 * i);
        // The seeds form a ring between the pale core (0.13 s by 0.1 s) and the edge of the flesh
        // (0.4 s by 0.33 s). Their size is fixed in pixels.
        c.ellipse(cx + s * 0.2 * std::cos(a), cy + s * 0.17 * std::sin(a), 1.6, 1.6).fill(hex(0x1e1e10));
    }
}

void strawberryHalf(Canvas& c, double cx, double cy, double s, double tilt) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tilt);
    c.blob({{0, -s * 0.3}, {s * 0.38, -s * 0.3}, {s * 0.3, s * 0.1}, {0, s * 0.42}, {-s * 0.3, s * 0.1}, {-s * 0.38, -s * 0.3}});
    c.fillStroke(hex(0xe0262c), 2.5);
    c.blob({{0, -s * 0.2}, {s * 0.24, -s * 0.22}, {s * 0.18, s * 0.06}, {0, s * 0.28}, {-s * 0.18, s * 0.06}, {-s * 0.24, -s * 0.22}});
    c.fill(hex(0xff9aa0));
    c.ellipse(0, -s * 0.02, s * 0.06, s * 0.14).fill(hex(0xfff0f0));
    c.restore();
}

void bananaCoins(Canvas& c, double cx, double cy, double s) {
    const Pt p[] = {{-0.22, 0.05}, {0.18, -0.05}, {0.02, 0.12}};
    // Each coin is finished before the next begins, so a later coin covers part of an earlier one
    // and they look piled up.
    for (const Pt& q : p) {
        const double x = cx + q.x * s, y = cy + q.y * s;
        c.ellipse(x, y, s * 0.22, s * 0.18).fillStroke(hex(0xfff2b8), 2.2);
        c.ellipse(x, y, s * 0.08, s * 0.06).fill(hex(0xe8d48a));
    }
}

void tomatoHalf(Canvas& c, double cx, double cy, double s, double tilt) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tilt);
    c.ellipse(0, 0, s * 0.46, s * 0.36).fillStroke(hex(0xd62a1e), 2.5);
    c.ellipse(0, 0, s * 0.38, s * 0.29).fill(hex(0xff6a50));
    for (int i = 0; i < 3; ++i) {
        // The angles are -90, 30 and 150 degrees, so one seed chamber points straight up before
        // tilt is applied.
        const double a = rad(120.0 * i - 90);
        const double x = s * 0.18 * std::cos(a), y = s * 0.14 * std::sin(a);
        c.ellipse(x, y, s * 0.1, s * 0.08).fill(hex(0xffc0a0));
        c.circle(x, y, 1.8).fill(hex(0xfff2c0));
    }
    c.circle(0, 0, s * 0.05).fill(hex(0xffd0c0));
    c.restore();
}

void onionRings(Canvas& c, double cx, double cy, double s, int seed) {
    // The seed is converted to unsigned first, so a negative or very large one wraps in a defined
    // way and cannot overflow. The same seed gives the same rings.
    Rng rng(static_cast<std::uint32_t>(seed) * 31 + 3);
    for (int i = 0; i < 3; ++i) {
        const double x = cx + rng.range(-0.2, 0.2) * s, y = cy + rng.range(-0.1, 0.1) * s;
        const double r = s * rng.range(0.18, 0.26);
        // The outer band is 7 of ink under 5 of colour, which leaves 1 pixel of ink on each side.
        // The paler inner ring suggests the next layer of the onion.
        c.ellipse(x, y, r, r * 0.7).stroke(kInk, 7);
        c.ellipse(x, y, r, r * 0.7).stroke(hex(0xb45a9a), 5);
        c.ellipse(x, y, r * 0.75, r * 0.5).stroke(hex(0xf6e4f0), 3);
    }
}

// Scatters count toppings over an ellipse. A count of zero or less draws nothing.
void toppingBits(Canvas& c, double cx, double cy, double rx, double ry, int count, int seed) {
    Rng rng(static_cast<std::uint32_t>(seed) * 97 + 1);
    for (int i = 0; i < count; ++i) {
        const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.85;
        const double x = cx + d * rx * std::cos(a), y = cy + d * ry * std::sin(a);
        // Cycling through the kinds fixes the mix whatever the seed: a count of 16 gives four
        // olive rings and three of each other kind. Only the positions and angles are random.
        const int kind = i % 5;
        // Bit sizes are based on a radius of 60 and limited by the flatter direction. With rx =
        // 120 and ry = 40 the smaller value is 100, so k is about 1.67.
        const double k = std::min(rx, ry * 2.5) / 60.0;
        switch (kind) {
            case 0:  // olive ring
                c.ellipse(x, y, 5 * k, 3.5 * k).stroke(hex(0x222222), 3 * k);
                break;
            case 1:  // green capsicum
                c.save();
                c.translate(x, y);
                // The capsicum strips take an extra draw for their angle. Adding or removing a
                // draw in one case would therefore move every topping that follows it.
                c.rotate(rng.range(0, 180));
                c.rrect(-6 * k, -2 * k, 12 * k, 4 * k, 2 * k).fillStroke(hex(0x3fae3a), 1.2);
                c.restore();
                break;
            case 2:  // red capsicum
                c.save();
                c.translate(x, y);
                c.rotate(rng.range(0, 180));
                c.rrect(-6 * k, -2 * k, 12 * k, 4 * k, 2 * k).fillStroke(hex(0xe8332a), 1.2);
                c.restore();
                break;
            case 3:  // corn
                c.circle(x, y, 2.8 * k).fillStroke(hex(0xffd23a), 1);
                break;
            default:  // pepperoni
                c.ellipse(x, y, 6 * k, 4.2 * k).fillStroke(hex(0xc0392b), 1.2, hex(0x7a1f14));
                break;
        }
    }
}

// Layers crust, sauce, cheese and toppings. Baking changes colours, cheese and the toppings' seed,
// so the bits are laid out separately for the raw and the baked pizza.
void pizza(Canvas& c, double cx, double cy, double rx, double ry, bool baked, bool toppings) {
    const Rgb crust = baked ? hex(0xd9902f) : hex(0xf3ddb0);
    c.ellipse(cx, cy, rx, ry).fillRadial(cx, cy, rx, crust.shade(0.2), crust.shade(-0.15), 3);
    c.ellipse(cx, cy, rx * 0.84, ry * 0.8).fill(baked ? hex(0xd64a22) : hex(0xe8402a));
    Rng rng(baked ? 21 : 22);
    if (baked) {
        for (int i = 0; i < 9; ++i) {
            // The centre stays within 0.6 of the radii and a cheese blob adds 0.2, so melted
            // cheese reaches at most 0.8 and stays on the sauce.
            const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.6;
            c.ellipse(cx + d * rx * std::cos(a), cy + d * ry * std::sin(a), rx * 0.2, ry * 0.2).fill(hex(0xffd25a));
        }
        for (int i = 0; i < 10; ++i) {
            const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.7;
            c.circle(cx + d * rx * std::cos(a), cy + d * ry * std::sin(a), rx * 0.025).fill(hex(0x9a5a1a, 0.7));
        }
    } else {
        // Raw cheese is drawn as short, nearly level shreds, not blobs. Their start is kept within
        // 0.72 of the radii, so with a length of 0.06 rx they stay off the crust.
        for (int i = 0; i < 40; ++i) {
            const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.72;
            const double x = cx + d * rx * std::cos(a), y = cy + d * ry * std::sin(a);
            c.moveTo(x, y).lineTo(x + rx * 0.06, y + rng.range(-1, 1) * ry * 0.05).stroke(hex(0xfff4c0), 2.2);
        }
    }
    if (toppings) toppingBits(c, cx, cy, rx * 0.75, ry * 0.72, 16, baked ? 3 : 4);
    // This ring has the same radii as the sauce and browns the inner edge of the crust. It comes
    // last, so it lies above the cheese and the toppings.
    if (baked) c.ellipse(cx, cy, rx * 0.84, ry * 0.8).stroke(hex(0xa9601c, 0.6), 2);
}

void nugget(Canvas& c, double cx, double cy, double rx, double ry, bool fried, int seed) {
    Rng rng(static_cast<std::uint32_t>(seed) * 13 + 5);
    // Moves chosen outline points to between 85 and 110 percent of their distance. The braces
    // around the points guarantee evaluation from left to right, so a given seed always hands the
    // same draw to the same point.
    auto j = [&] { return rng.range(0.85, 1.1); };
    c.blob({{cx - rx * 0.9 * j(), cy - ry * 0.2},
            {cx - rx * 0.4, cy - ry * 0.95 * j()},
            {cx + rx * 0.35, cy - ry * 0.9 * j()},
            {cx + rx * 0.95 * j(), cy - ry * 0.1},
            {cx + rx * 0.6, cy + ry * 0.85 * j()},
            {cx - rx * 0.3, cy + ry * 0.95 * j()},
            {cx - rx * 0.9, cy + ry * 0.5}});
    // Frying changes only colours and speck size, not the number of draws, so the raw and the
    // fried nugget with one seed have the same outline and the same specks.
    const Rgb a = fried ? hex(0xf6b644) : hex(0xf7dcc4);
    const Rgb b = fried ? hex(0xb8661a) : hex(0xd9a88a);
    c.fillRadial(cx - rx * 0.3, cy - ry * 0.3, rx * 1.4, a, b, 2.5);
    for (int i = 0; i < 14; ++i) {
        const double x = cx + rng.range(-0.7, 0.7) * rx, y = cy + rng.range(-0.6, 0.6) * ry;
        c.circle(x, y, fried ? 1.6 : 1.2).fill(fried ? hex(0x8a4a10, 0.6) : hex(0xc48a70, 0.6));
    }
    c.ellipse(cx - rx * 0.35, cy - ry * 0.4, rx * 0.25, ry * 0.15).fill(kWhite.alpha(0.35));
}

void roll(Canvas& c, double cx, double cy, double w, double h, Rgb pastry, bool fried) {
    const double l = cx - w / 2, t = cy - h / 2;
    // When fried is set the pastry colour is ignored and fixed golden tones are used.
    const Rgb a = fried ? hex(0xf3b24a) : pastry.shade(0.25);
    const Rgb b = fried ? hex(0xb2651c) : pastry.shade(-0.12);
    // The body stops 0.3 h short of the full width to make room for the cut end. With w = 100 and
    // h = 40, measured from l, the body ends at 88 and the cut end spans 66 to 90, so it covers
    // the body's rounded right side.
    c.rrect(l, t, w - h * 0.3, h, h / 2).fillLinear(0, t, 0, t + h, a, b, 2.5);
    c.ellipse(l + w - h * 0.55, cy, h * 0.3, h / 2 - 1).fillStroke(a.shade(0.1), 2.5);
    // The arc stops at 300 degrees, and the open gap makes it look like a rolled layer instead of
    // a closed ring.
    c.arc(l + w - h * 0.55, cy, h * 0.18, h * 0.3, 0, 300).stroke(b.shade(-0.1), 2);
    c.circle(l + w - h * 0.55, cy, h * 0.06).fill(hex(0xb8452a));
    if (fried) {
        // The speckles are seeded from the width with its fraction dropped, so fried rolls of the
        // same width look alike. The width must not be negative for this conversion.
        Rng rng(static_cast<std::uint32_t>(w));
        for (int i = 0; i < 16; ++i)
            c.circle(l + rng.range(0.1, 0.75) * w, t + rng.range(0.2, 0.8) * h, 1.5).fill(hex(0x8a4a10, 0.6));
    }
    c.rrect(l + h * 0.4, t + h * 0.15, w * 0.5, h * 0.18, h * 0.09).fill(kWhite.alpha(0.35));
}

void mincedPile(Canvas& c, double cx, double cy, double rx, double ry, int seed, bool seasoned) {
    Rng rng(static_cast<std::uint32_t>(seed) * 7 + 11);
    c.blob({{cx - rx, cy + ry * 0.6},
            {cx - rx * 0.6, cy - ry * 0.3},
            {cx - rx * 0.1, cy - ry * 0.9},
            {cx + rx * 0.5, cy - ry * 0.5},
            {cx + rx, cy + ry * 0.6},
            {cx, cy + ry * 0.9}});
    c.fillRadial(cx - rx * 0.2, cy - ry * 0.4, rx * 1.3, hex(0xf28a8a), hex(0xb23a3e), 2.5);
    for (int i = 0; i < 26; ++i) {
        const double x = cx + rng.range(-0.8, 0.8) * rx, y = cy + rng.range(-0.5, 0.7) * ry;
        // Skips strands outside an ellipse centred 0.1 ry below cy. A point at 0.8 rx and 0.7 ry
        // gives 0.64 + 0.36 = 1.0, above the limit of 0.8, and is dropped; the corners of the
        // random box would otherwise stick out of the pile.
        if (std::pow((x - cx) / rx, 2) + std::pow((y - cy - ry * 0.1) / ry, 2) > 0.8) continue;
        c.arc(x, y, 4, 3, rng.range(0, 180), rng.range(200, 330)).stroke(hex(0x8e2a30, 0.8), 1.6);
    }
    // Seasoning draws its numbers after the heap and the strands are done. With the same seed, the
    // plain and the seasoned pile therefore show the same meat underneath.
    if (seasoned) {
        for (int i = 0; i < 40; ++i) {
            const double x = cx + rng.range(-0.75, 0.75) * rx, y = cy + rng.range(-0.45, 0.65) * ry;
            if (std::pow((x - cx) / rx, 2) + std::pow((y - cy - ry * 0.1) / ry, 2) > 0.75) continue;
            // The colour follows the loop index, so white, black and red alternate, though skipped
            // grains make the final numbers slightly uneven.
            c.circle(x, y, 1.6).fill(i % 3 == 0 ? hex(0xffffff) : (i % 3 == 1 ? hex(0x1a1a1a) : hex(0xe0140a)));
        }
    }
}

void meatChunk(Canvas& c, double cx, double cy, double rx, double ry, int seed) {
    Rng rng(static_cast<std::uint32_t>(seed) * 17 + 2);
    // The same jitter as in nugget, again relying on the left to right order inside the braces to
    // keep a seed's shape stable.
    auto j = [&] { return rng.range(0.85, 1.1); };
    c.blob({{cx - rx * j(), cy},
            {cx - rx * 0.5, cy - ry * j()},
            {cx + rx * 0.4, cy - ry * 0.9 * j()},
            {cx + rx * j(), cy - ry * 0.1},
            {cx + rx * 0.5, cy + ry * 0.9 * j()},
            {cx - rx * 0.5, cy + ry * 0.85}});
    c.fillRadial(cx - rx * 0.3, cy - ry * 0.3, rx * 1.4, hex(0xf06a6a), hex(0xa8232c), 3);
    for (int i = 0; i < 3; ++i) {
        const double y = cy + rng.range(-0.5, 0.5) * ry;
        // The control points go up on the left and down on the right, which bends each streak of
        // fat into a shallow S.
        c.moveTo(cx - rx * 0.6, y).curveTo(cx - rx * 0.2, y - ry * 0.3, cx + rx * 0.2, y + ry * 0.3, cx + rx * 0.6, y - ry * 0.1)
            .stroke(hex(0xffe8e0), 3);
    }
    c.ellipse(cx - rx * 0.4, cy - ry * 0.45, rx * 0.2, ry * 0.12).fill(kWhite.alpha(0.4));
}

// ------------------------------------------------------------------ people

void face(Canvas& c, double cx, double cy, double r, Rgb skin, bool eyesOpen) {
    c.circle(cx, cy, r).fillRadial(cx - r * 0.3, cy - r * 0.3, r * 1.5, skin.shade(0.2), skin.shade(-0.1), 3);
    c.ellipse(cx - r * 0.55, cy + r * 0.28, r * 0.16, r * 0.1).fill(hex(0xff7a8a, 0.5));
    c.ellipse(cx + r * 0.55, cy + r * 0.28, r * 0.16, r * 0.1).fill(hex(0xff7a8a, 0.5));
    // The sign mirrors the eye's position, but the pupil and glint offsets below are not mirrored,
    // so both eyes look the same way.
    for (double sx : {-1.0, 1.0}) {
        const double ex = cx + sx * r * 0.36, ey = cy - r * 0.02;
        if (eyesOpen) {
            c.ellipse(ex, ey, r * 0.14, r * 0.18).fillStroke(kWhite, 2);
            c.ellipse(ex + r * 0.02, ey + r * 0.03, r * 0.09, r * 0.12).fill(hex(0x3a2418));
            c.circle(ex - r * 0.01, ey - r * 0.03, r * 0.035).fill(kWhite);
        } else {
            c.arc(ex, ey, r * 0.13, r * 0.08, 20, 160).stroke(kInk, 3);
        }
    }
    // Angles from 20 to 160 cover the lower part of an ellipse, so the line sags in the middle and
    // reads as a smile. The closed eyes use the same arc.
    c.arc(cx, cy + r * 0.32, r * 0.26, r * 0.16, 20, 160).stroke(hex(0xb0343c), 3);
}

// An overlay for blinking: it covers open eyes already in the picture and draws lids over them.
// The skin colour has to match the face beneath, or the patches will show.
void closedEyes(Canvas& c, double cx, double cy, double gap, double eyeW, Rgb skin) {
    for (double sx : {-1.0, 1.0}) {
        // gap is the distance between the centres of the two eyes, not the space between their
        // edges.
        const double ex = cx + sx * gap / 2;
        c.ellipse(ex, cy, eyeW / 2, eyeW * 0.36).fill(skin);
        c.arc(ex, cy - eyeW * 0.05, eyeW * 0.42, eyeW * 0.22, 15, 165).stroke(kInk, std::max(2.5, eyeW * 0.08));
        for (double k : {-0.25, 0.0, 0.25}) {
            const double lx = ex + k * eyeW;
            const double ly = cy + eyeW * 0.16;
            // The lashes fan outwards because the tip's shift grows with k. For eyeW = 40 they
            // start at -10, 0 and 10 and end at -13, 0 and 13.
            c.moveTo(lx, ly).lineTo(lx + k * eyeW * 0.3, ly + eyeW * 0.12).stroke(kInk, 2);
        }
    }
}

// ------------------------------------------------------------------ scenery

void sparkle(Canvas& c, double cx, double cy, double r, Rgb colour) {
    // A glow in the same colour, fading to nothing at radius r, lies under the star.
    c.circle(cx, cy, r).fillRadial(cx, cy, r, colour.alpha(0.6), colour.alpha(0));
    c.moveTo(cx, cy - r);
    // Both control points share one spot near the centre, which pulls the edge inwards and gives
    // thin points. Halfway between two tips the edge is only about 0.185 r from either axis.
    c.curveTo(cx + r * 0.08, cy - r * 0.08, cx + r * 0.08, cy - r * 0.08, cx + r, cy);
    c.curveTo(cx + r * 0.08, cy + r * 0.08, cx + r * 0.08, cy + r * 0.08, cx, cy + r);
    c.curveTo(cx - r * 0.08, cy + r * 0.08, cx - r * 0.08, cy + r * 0.08, cx - r, cy);
    c.curveTo(cx - r * 0.08, cy - r * 0.08, cx - r * 0.08, cy - r * 0.08, cx, cy - r);
    c.close();
    c.fill(colour);
    c.circle(cx, cy, r * 0.18).fill(kWhite);
}

// Placed by the height of its eyes, not by its centre, so that the eyelid overlay from clockEyes
// can be lined up with the same coordinate. The dial's centre is 10 lower, and all sizes are fixed
// in pixels.
void wallClock(Canvas& c, double cx, double eyesCy, Rgb rim) {
    const double r = 56, cy = eyesCy + 10;
    c.circle(cx + 3, cy + 5, r).fill(kShadow);
    c.circle(cx, cy, r).fillStroke(rim, 4);
    c.circle(cx, cy, r * 0.82).fillRadial(cx - 10, cy - 14, r, hex(0xffffff), hex(0xfff3dc), 2);
    for (int i = 0; i < 12; ++i) {
        const double a = rad(30.0 * i);
        // Every third mark starts further in and is thicker, which picks out the quarter hours.
        // All marks end at 0.78 r, just inside the dial's edge at 0.82 r.
        const double l = (i % 3 == 0) ? 0.66 : 0.72;
        c.moveTo(cx + r * l * std::cos(a), cy + r * l * std::sin(a))
            .lineTo(cx + r * 0.78 * std::cos(a), cy + r * 0.78 * std::sin(a))
            .stroke(kInk, i % 3 == 0 ? 3.5 : 2);
    }
    // open eyes (the blink overlay covers them) and a smile
    for (double sx : {-1.0, 1.0}) {
        const double ex = cx + sx * 16, ey = eyesCy;
        c.ellipse(ex, ey, 8, 10).fillStroke(kWhite, 2);
        c.ellipse(ex + 1, ey + 2, 5, 6.5).fill(hex(0x2a1a10));
        c.circle(ex - 1, ey - 1, 1.8).fill(kWhite);
    }
    c.ellipse(cx - 32, cy + 14, 7, 4).fill(hex(0xff7a8a, 0.5));
    c.ellipse(cx + 32, cy + 14, 7, 4).fill(hex(0xff7a8a, 0.5));
    c.arc(cx, cy + 16, 14, 9, 20, 160).stroke(hex(0xb0343c), 3);
    // bell on top
    c.circle(cx - 34, cy - r + 2, 12).fillStroke(rim.shade(0.2), 3);
    c.circle(cx + 34, cy - r + 2, 12).fillStroke(rim.shade(0.2), 3);
}

// Closed eyelids matching the wall clock's eyes, centred in a 64 x 26 picture.
void clockEyes(Canvas& c) {
    // A flat colour between the two ends of the dial's gradient, so the patches blend in around
    // the eyes.
    const Rgb kClockFace = hex(0xfffbf2);
    for (double sx : {-1.0, 1.0}) {
        // The offset of 16 must equal the one in wallClock. On a canvas of 64 x 26 the eyes are at
        // x = 16 and 48 with y = 13, so the picture's centre belongs at the clock's cx and eyesCy.
        const double ex = c.w() / 2.0 + sx * 16, ey = c.h() / 2.0;
        // The patch of 11 by 12 is larger than the open eye of 8 by 10, so it also hides that
        // eye's outline.
        c.ellipse(ex, ey, 11, 12).fill(kClockFace);
        c.arc(ex, ey - 1, 9, 5, 10, 170).stroke(kInk, 3);
        for (double k : {-5.0, 0.0, 5.0}) c.moveTo(ex + k, ey + 4).lineTo(ex + k * 1.4, ey + 8).stroke(kInk, 1.8);
    }
}

// Draws one animation frame of a row of flames. Nothing random is used: the shape depends only on
// w, h and frame.
void flames(Canvas& c, double w, double h, int frame) {
    const int tongues = 9;
    // The passes go from the tall orange layer to yellow at 65 percent and blue at 32 percent of
    // its height. Orange must come first, or it would cover the smaller ones.
    for (int pass = 0; pass < 3; ++pass) {
        const Rgb col = pass == 0 ? hex(0xff7a1a) : pass == 1 ? hex(0xffd23a) : hex(0x4aa8ff);
        const double scale = pass == 0 ? 1.0 : pass == 1 ? 0.65 : 0.32;
        for (int i = 0; i < tongues; ++i) {
            const double x = w * (0.06 + 0.88 * i / (tongues - 1));
            // Moves the sine into the range 0 to 1. Tongue and frame both shift it, so neighbours
            // differ in height and change between frames, while pass is left out so the three
            // layers of a tongue rise and fall together.
            const double phase = std::sin(i * 1.7 + frame * 2.1) * 0.5 + 0.5;
            // Is 1 for the middle tongue and about 0.56 for the outermost, which lowers those to
            // about 82 percent. At its greatest a flame is h - 6 tall, and as the base is at h - 3
            // its tip stays 3 below the top.
            const double edge = 1.0 - std::abs(i - (tongues - 1) / 2.0) / tongues;
            const double fh = (h - 6) * scale * (0.55 + 0.45 * phase) * (0.6 + 0.4 * edge);
            const double fw = w / tongues * 0.75 * (pass == 0 ? 1.0 : 0.7);
            const double base = h - 3;
            // The tip leans with the frame: 3 to the left for frame 0, upright for 1 and 3 to the
            // right for 2. Larger numbers would keep pushing it to the right.
            c.moveTo(x - fw, base)
                .curveTo(x - fw, base - fh * 0.5, x - fw * 0.2 + frame * 2 - 2, base - fh * 0.7, x + (frame - 1) * 3, base - fh)
                .curveTo(x + fw * 0.3, base - fh * 0.6, x + fw, base - fh * 0.4, x + fw, base)
                .close();
            c.fill(col.alpha(pass == 2 ? 0.85 : 0.95));
        }
    }
}

void kitchenBackground(Canvas& c, const KitchenStyle& s) {
    const double W = c.w(), H = c.h();
    // The counter is always 200 high, so a taller canvas gives more wall. Items on the counter are
    // placed from H, and those on the wall mostly from the top.
    const double counterTop = H - 200;
    // wall
    c.rect(0, 0, W, counterTop).fillLinear(0, 0, 0, counterTop, s.wall.shade(0.25), s.wall);
    if (s.tiles) {
        for (double x = 0; x <= W; x += 48) c.moveTo(x, 0).lineTo(x, counterTop).stroke(s.wallLine, 2);
        for (double y = 0; y <= counterTop; y += 48) c.moveTo(0, y).lineTo(W, y).stroke(s.wallLine, 2);
    } else {
        // Without tiles the wall gets vertical stripes 30 wide, repeating every 64 pixels.
        for (double x = 0; x <= W; x += 64) c.rect(x, 0, 30, counterTop).fill(s.wallLine);
    }
    // window with sky, sun and curtains
    const double wx = s.windowX - 120, wy = 50, ww = 240, wh = 200;
    c.rrect(wx - 10, wy - 10, ww + 20, wh + 20, 10).fillStroke(hex(0xffffff), 3);
    c.rect(wx, wy, ww, wh).fillLinear(0, wy, 0, wy + wh, hex(0x7fd0ff), hex(0xd8f2ff), 2);
    c.circle(wx + ww * 0.75, wy + 50, 26).fill(hex(0xffe066));
    for (double k : {0.25, 0.55}) {
        const double x = wx + ww * k, y = wy + wh * (k + 0.1);
        c.ellipse(x, y, 30, 14).fill(kWhite);
        c.ellipse(x + 18, y - 8, 20, 14).fill(kWhite);
    }
    // The bars follow the sky, sun and clouds so that these appear behind the window; the curtains
    // and their rail come later and overlap the frame.
    c.rect(wx + ww / 2 - 4, wy, 8, wh).fillStroke(kWhite, 2);
    c.rect(wx, wy + wh / 2 - 4, ww, 8).fillStroke(kWhite, 2);
    c.rect(wx - 14, wy + wh + 8, ww + 28, 12).fillStroke(hex(0xffffff), 2.5);
    const Rgb curtain = hex(0xff8fb0);
    c.moveTo(wx - 22, wy - 18).lineTo(wx + 40, wy - 18).curveTo(wx + 20, wy + 80, wx + 10, wy + 150, wx - 4, wy + wh + 6)
        .lineTo(wx - 22, wy + wh + 6).close();
    c.fillStroke(curtain, 3);
    c.moveTo(wx + ww + 22, wy - 18).lineTo(wx + ww - 40, wy - 18)
        .curveTo(wx + ww - 20, wy + 80, wx + ww - 10, wy + 150, wx + ww + 4, wy + wh + 6)
        .lineTo(wx + ww + 22, wy + wh + 6).close();
    c.fillStroke(curtain, 3);
    c.rrect(wx - 34, wy - 26, ww + 68, 12, 6).fillStroke(hex(0xb98248), 2.5);
    // shelf with jars on the side away from the window
    const double sx = s.windowX < W / 2 ? W - 300 : 60;
    c.rect(sx, 190, 240, 12).fillStroke(hex(0xb98248), 3);
    const Rgb jars[] = {hex(0xff6b6b), hex(0xffd23a), hex(0x6bd06b), hex(0x6bb0ff)};
    for (int i = 0; i < 4; ++i) {
        // With a step of 58 the lids run from sx + 8 to sx + 226 and stay within the shelf. The
        // jars end at y = 190, the top of the shelf, so moving one means moving the other.
        const double jx = sx + 30 + i * 58;
        c.rrect(jx - 20, 130, 40, 60, 8).fillStroke(kWhite.alpha(0.85), 3);
        c.rrect(jx - 16, 150, 32, 36, 5).fill(jars[i]);
        c.rrect(jx - 22, 122, 44, 12, 4).fillStroke(jars[i].shade(-0.25), 2.5);
    }
    // clock with a face
    if (s.clock) wallClock(c, s.clockX, H - s.eyeY, hex(0xff9a3c));
    // counter: a deep wooden top seen from above
    c.rect(0, counterTop - 14, W, 14).fillStroke(hex(0xffffff), 2);
    c.rect(0, counterTop, W, H - counterTop).fillLinear(0, counterTop, 0, H, s.counter.shade(0.15), s.counter.shade(-0.1));
    for (double y = counterTop + 40; y < H - 10; y += 44) c.moveTo(0, y).lineTo(W, y).stroke(s.counterEdge.alpha(0.35), 2);
    Rng rng(3);
    for (int i = 0; i < 40; ++i) {
        // The grain marks start at least 10 pixels inside the counter's top and bottom. The fixed
        // seed gives the same marks for a given canvas size.
        const double x = rng.range(0, W), y = rng.range(counterTop + 10, H - 10);
        c.moveTo(x, y).lineTo(x + rng.range(20, 60), y + rng.range(-2, 2)).stroke(s.counterEdge.alpha(0.2), 1.5);
    }
    // The front edge and the back line are painted after the grain, so they cover marks or boards
    // that run into them.
    c.rect(0, H - 14, W, 14).fill(s.counterEdge);
    c.moveTo(0, counterTop).lineTo(W, counterTop).stroke(s.counterEdge, 3);
    if (s.board) {
        // The board has a fixed place, 375 to 675 across and from H - 165 to H - 55, so things
        // drawn on it later can rely on these numbers.
        const double bx = 375, bw = 300, by = H - 165, bh = 110;
        c.rrect(bx + 4, by + 8, bw, bh, 22).fill(kShadow);
        c.rrect(bx, by, bw, bh, 22).fillLinear(0, by, 0, by + bh, hex(0xe9c48e), hex(0xc9965a), 3);
        for (int i = 0; i < 6; ++i) {
            const double y = by + 18 + i * 15;
            c.moveTo(bx + 20, y).curveTo(bx + 100, y - 4, bx + 200, y + 4, bx + bw - 40, y).stroke(hex(0xa8743a, 0.4), 1.5);
        }
        // Filled with nearly the counter's own colour, so it looks like a hole through the board.
        c.ellipse(bx + bw - 22, by + bh / 2, 8, 10).fillStroke(s.counter.shade(-0.1), 2.5);
    }
}

}  // namespace assetgen
