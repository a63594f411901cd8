// Pictures shared by every scene, the splash, the loading screen and the ad panels.
#include "parts.h"

#include <cmath>

namespace assetgen {

// Kept outside the unnamed namespace below, so it has external linkage and other source files can
// call it. The coordinates are fixed and do not follow the canvas size, so a caller wanting
// another direction or size must set the transform first.
void pointingHand(Canvas& c) {
    // Drawn pointing down inside a 90 x 110 box; the pointing-left variant rotates it.
    const Rgb glove = hex(0xffffff);
    c.rrect(26, 4, 38, 22, 6).fillStroke(hex(0x6bb0ff), 3);  // cuff
    // The palm starts at the cuff's lower edge and is drawn after it. The finger in turn is drawn
    // over the palm from y 60 and ends at y 106, which makes its tip the lowest point of the hand.
    c.blob({{22, 26}, {68, 26}, {76, 46}, {74, 70}, {58, 82}, {30, 80}, {16, 62}, {16, 40}});
    c.fillStroke(glove, 3);
    c.rrect(38, 60, 16, 46, 8).fillStroke(glove, 3);  // index finger
    // Half rings on both sides of the finger, which occupies x 38 to 54, suggest the folded
    // fingers.
    for (double x : {24.0, 60.0}) c.arc(x, 64, 7, 9, 0, 180).stroke(kInk, 2.5);
    c.moveTo(30, 36).lineTo(30, 52).stroke(kInk.alpha(0.5), 2);
    c.moveTo(60, 36).lineTo(60, 52).stroke(kInk.alpha(0.5), 2);
    c.ellipse(46, 100, 5, 3).fill(hex(0xffd6e0));
}

namespace {

// Standard C++ does not promise M_PI in <cmath>. The ray angles here are radians for std::cos and
// std::sin, whereas the canvas's own arc and rotate calls are given degrees.
constexpr double kPi = 3.14159265358979323846;

// The feather spans s from tip to base, and the nib adds another 0.12 s below, so the whole
// drawing is 1.12 s tall and hangs slightly low around (cx, cy). Callers choosing s from the
// picture height must leave room for that.
void quill(Canvas& c, double cx, double cy, double s, double tiltDeg) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tiltDeg);
    // Goes up the left side to the tip and comes back down the right. The left control points lie
    // further out, 0.28 s against 0.16 s, which makes the feather lopsided.
    c.moveTo(0, s * 0.5).curveTo(-s * 0.28, s * 0.1, -s * 0.2, -s * 0.3, s * 0.02, -s * 0.5)
        .curveTo(s * 0.16, -s * 0.2, s * 0.14, s * 0.2, 0, s * 0.5).close();
    c.fillLinear(-s * 0.2, 0, s * 0.2, 0, hex(0xc58cff), hex(0x7a3fc9), 3);
    for (int i = 0; i < 6; ++i) {
        // Six barbs from y = -0.35 s to 0.30 s, each rising from the middle to the left. They come
        // before the shaft, which then covers their inner ends.
        const double y = -s * 0.35 + i * s * 0.13;
        c.moveTo(0, y + s * 0.08).lineTo(-s * 0.14, y).stroke(hex(0xeedcff, 0.8), 2);
    }
    c.moveTo(s * 0.01, -s * 0.45).lineTo(0, s * 0.5).stroke(hex(0xf6ecff), 2.5);
    c.poly({{-s * 0.04, s * 0.48}, {s * 0.04, s * 0.48}, {0, s * 0.62}}).fillStroke(hex(0xffc640), 2);
    c.restore();
}

// Three passes on the same spot: a soft shadow moved by (3, 4), the text with a white outline 7%
// of its size, and the text again without an outline, so that letter faces lie on top of any
// outline reaching into them.
void wordmark(Canvas& c, const std::string& text, double cx, double cy, double size, Rgb fill) {
    c.text(text, cx + 3, cy + 4, size, kInk.alpha(0.3));
    c.text(text, cx, cy, size, fill, size * 0.07, kWhite);
    c.text(text, cx, cy, size, fill, 0);
}

// Places the letters one by one so that each gets its own colour and height. Splitting goes by
// char, so the text has to be plain ASCII; a multi-byte UTF-8 letter would be torn apart. An empty
// text draws nothing.
void candyLetters(Canvas& c, const std::string& text, double cx, double cy, double size) {
    const Rgb colours[] = {hex(0xff5a8c), hex(0xffa53a), hex(0xffd23a), hex(0x5ad06b), hex(0x4aa8ff), hex(0xa86bff)};
    double total = 0;
    // This sum must use the same width and 0.98 tightening as the drawing loop below, or the word
    // would no longer be centred on cx.
    for (char ch : text) total += c.textWidth(std::string(1, ch), size) * 0.98;
    double x = cx - total / 2;
    int i = 0;
    for (char ch : text) {
        const std::string s(1, ch);
        const double w = c.textWidth(s, size) * 0.98;
        // A gentle wave of at most 6% of the size: about 3.4 px up or down at size 56.
        const double y = cy + std::sin(i * 1.1) * size * 0.06;
        c.text(s, x + w / 2 + 2, y + 3, size, kInk.alpha(0.35));
        // The outlines are stacked from wide to narrow, dark at 8% and white at 3%, so the dark
        // one stays visible outside the white. The last pass has no outline and brings the
        // coloured faces back on top. From the seventh letter on, the colours repeat.
        c.text(s, x + w / 2, y, size, colours[i % 6], size * 0.08, kInk);
        c.text(s, x + w / 2, y, size, colours[i % 6], size * 0.03, kWhite);
        c.text(s, x + w / 2, y, size, colours[i % 6], 0);
        x += w;
        ++i;
    }
}

// Paints the whole canvas in a, then every second one of 24 equal slices in b, giving 12 rays of
// 15 degrees with gaps of the same width.
void sunburst(Canvas& c, Rgb a, Rgb b) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    c.paint(a);
    for (int i = 0; i < 24; i += 2) {
        const double a0 = 2 * kPi * i / 24, a1 = 2 * kPi * (i + 1) / 24;
        // The rays run far past the canvas so that their straight outer edges stay out of sight.
        // Those edges are nearly 1190 px from the centre, so the canvas's half diagonal has to be
        // shorter than that.
        c.poly({{cx, cy}, {cx + 1200 * std::cos(a0), cy + 1200 * std::sin(a0)}, {cx + 1200 * std::cos(a1), cy + 1200 * std::sin(a1)}});
        c.fill(b);
    }
    // A white glow laid over the finished rays; it fades to nothing 560 px from the centre, so it
    // leaves no visible rim.
    c.rect(0, 0, c.w(), c.h()).fillRadial(cx, cy, 560, kWhite.alpha(0.55), kWhite.alpha(0));
}

// Draws a shadow and a rounded tile in a square cell of side s, then lets art paint on top. art
// receives the middle of the tile and the full s, not the tile's smaller side.
void iconCell(Canvas& c, double x, double y, double s, Rgb bg, const std::function<void(double, double, double)>& art) {
    c.rrect(x + 8, y + 10, s - 16, s - 16, s * 0.2).fill(hex(0x000000, 0.2));
    c.rrect(x + 6, y + 6, s - 16, s - 16, s * 0.2).fillLinear(0, y, 0, y + s, bg.shade(0.35), bg.shade(-0.1), 3);
    // The tile runs from x + 6 to x + s - 10, so its middle is 2 px short of the cell's: 98 for s
    // = 200 and 73 for s = 150. The promo labels use these same numbers. art runs before this
    // function returns, so callers may pass lambdas that capture their locals by reference.
    art(x + s / 2 - 2, y + s / 2 - 2, s);
}

}  // namespace

// Registers painters by path and draws nothing itself. The painters capture nothing and read their
// size from the canvas they are given, so they can safely be run after this function has returned.
void addSharedPictures(PainterMap& m) {
    // The round buttons follow one pattern: the disc first, then a glyph sized as a share of the
    // width, so both scale together. Back and next differ in colour and in the final arrow flag,
    // as the two speaker buttons do.
    m["back_btn.png"] = [](Canvas& c) {
        roundButton(c, hex(0xff8a2a));
        glyphArrow(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.5, false);
    };
    m["next_btn.png"] = [](Canvas& c) {
        roundButton(c, hex(0x3fbf4a));
        glyphArrow(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.5, true);
    };
    m["home.png"] = [](Canvas& c) {
        roundButton(c, hex(0x3f8fff));
        glyphHouse(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.56);
    };
    m["camera.png"] = [](Canvas& c) {
        roundButton(c, hex(0xa05ae8));
        glyphCamera(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.56);
    };
    m["save.png"] = [](Canvas& c) {
        roundButton(c, hex(0x1fb5a8));
        glyphSave(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.52);
    };
    m["soundOn.png"] = [](Canvas& c) {
        roundButton(c, hex(0xffc02a));
        glyphSpeaker(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.58, true);
    };
    m["soundOff.png"] = [](Canvas& c) {
        roundButton(c, hex(0x9aa3ad));
        glyphSpeaker(c, c.w() / 2.0, c.h() / 2.0, c.w() * 0.58, false);
    };
    m["black.png"] = [](Canvas& c) { c.paint(hex(0x000000)); };
    m["star.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0;
        // The glow reaches zero alpha exactly at its own edge, so the disc shows no border. The
        // star stays within 80% of that radius.
        c.circle(cx, cy, r).fillRadial(cx, cy, r, kWhite.alpha(0.7), kWhite.alpha(0));
        c.star(cx, cy + 1, r * 0.8, r * 0.36, 5).fill(kWhite);
    };
    m["frame.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h(), b = 34;
        // Outer and inner rectangle go into one path, the trailing true adding the second to the
        // first. With the even-odd rule the area inside both is not filled, so the middle of the
        // frame stays transparent.
        c.rect(0, 0, W, H).rect(b, b, W - 2 * b, H - 2 * b, true);
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        c.fillLinear(0, 0, W, H, hex(0xd49a5a), hex(0x9a5e2c), 0);
        // The fill rule stays set on the cairo context until changed, so it is put back before the
        // hearts and the plaque are drawn.
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
        c.rect(3, 3, W - 6, H - 6).stroke(kInk, 4);
        c.rect(b, b, W - 2 * b, H - 2 * b).stroke(kInk, 4);
        c.rect(b - 10, b - 10, W - 2 * b + 20, H - 2 * b + 20).stroke(hex(0xffe2b0, 0.7), 3);
        const double corners[][2] = {{b / 2 + 4, b / 2 + 4}, {W - b / 2 - 4, b / 2 + 4}, {b / 2 + 4, H - b / 2 - 4}, {W - b / 2 - 4, H - b / 2 - 4}};
        for (const auto& p : corners) {
            const double x = p[0], y = p[1];
            // A heart: from the lower point up the left side to the notch at y - 8, then back down
            // the mirrored right side. A change to one curve needs the same change in the other.
            c.moveTo(x, y + 12).curveTo(x - 22, y - 4, x - 8, y - 20, x, y - 8).curveTo(x + 8, y - 20, x + 22, y - 4, x, y + 12).close();
            c.fillStroke(hex(0xff5a8c), 2.5);
        }
        // The plaque is 240 x 38 and starts at W - 300 and H - 52, so its centre is at W - 180 and
        // H - 33, where the text goes. Move one and the other must follow.
        c.rrect(W - 300, H - 52, 240, 38, 19).fillStroke(hex(0xfff4e0), 3);
        c.text("Marzipanville", W - 180, H - 33, 24, hex(0xd2366e));
    };
    m["pointing-hand.png"] = [](Canvas& c) { pointingHand(c); };

    // ---- splash pictures
    m["Splash/bg.png"] = [](Canvas& c) {
        c.rect(0, 0, c.w(), c.h()).fillLinear(0, 0, 0, c.h(), hex(0x8a5ae8), hex(0xff9ac8));
        const double cx = c.w() / 2.0, cy = c.h() * 0.55;
        for (int i = 0; i < 16; ++i) {
            // Sixteen rays start 22.5 degrees apart, but each is just 0.12 radians, about 7
            // degrees, wide, so the background gradient dominates between them.
            const double a0 = 2 * kPi * i / 16, a1 = a0 + 0.12;
            c.poly({{cx, cy}, {cx + 900 * std::cos(a0), cy + 900 * std::sin(a0)}, {cx + 900 * std::cos(a1), cy + 900 * std::sin(a1)}});
            c.fill(kWhite.alpha(0.08));
        }
        Rng rng(9);
        for (int i = 0; i < 40; ++i) sparkle(c, rng.range(0, c.w()), rng.range(0, c.h()), rng.range(4, 10), kWhite.alpha(0.8));
    };
    // Raised 8 px to balance the nib, which sticks out below the feather. At 0.82 of the height,
    // feather and nib together take about 92% of the picture before tilting.
    m["Splash/quill.png"] = [](Canvas& c) { quill(c, c.w() / 2.0, c.h() / 2.0 - 8, c.h() * 0.82, 18); };
    m["Splash/logo.png"] = [](Canvas& c) { wordmark(c, "Quillomatic", c.w() / 2.0, c.h() / 2.0, c.fitText("Quillomatic", c.w() - 30, 84), hex(0x7a3fc9)); };
    m["Splash/tagline.png"] = [](Canvas& c) {
        c.rrect(4, 4, c.w() - 8, c.h() - 8, (c.h() - 8) / 2.0).fill(kWhite.alpha(0.85));
        c.text("GAMES FOR KIDS", c.w() / 2.0, c.h() / 2.0, 24, hex(0xe0407a));
    };
    m["Splash/podium.png"] = [](Canvas& c) {
        // rx is chosen so that both arcs and the top ellipse end at x 12 and W - 12, flush with
        // the straight sides.
        const double W = c.w(), H = c.h(), rx = W / 2 - 12, top = 22, bottom = H - 16;
        const Rgb gold = hex(0xffc83a);
        c.moveTo(12, top).lineTo(12, bottom).arc(W / 2, bottom, rx, 12, 180, 0, true).lineTo(W - 12, top).close();
        c.fillLinear(12, 0, W - 12, 0, gold.shade(0.3), gold.shade(-0.25), 3);
        c.arc(W / 2, top + 34, rx, 12, 180, 0).stroke(hex(0xfff0a0, 0.8), 4);
        // Drawn after the body, so the top surface hides the body's straight upper edge. It
        // reaches down to y 40, well above the stars, which are centred at y 68.
        c.ellipse(W / 2, top, rx, 18).fillLinear(0, top - 18, 0, top + 18, hex(0xfff4b0), gold.shade(0.1), 3);
        for (double k : {-0.3, 0.0, 0.3}) c.star(W / 2 + k * W, top + 46, 12, 5, 5).fillStroke(kWhite, 2);
    };
    m["particles/confetti.png"] = [](Canvas& c) { c.rrect(1, 2, c.w() - 2, c.h() - 4, 4).fill(kWhite); };
    m["particles/candy.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h();
        // The wrapper ends go first so that the candy body can hide their points. At W = 40 the
        // body spans x 8 to 32 and covers the points at 12 and 28; from 60 px upwards they would
        // show.
        c.poly({{2, 3}, {12, H / 2}, {2, H - 3}}).fillStroke(hex(0xfff0f8), 1.5);
        c.poly({{W - 2, 3}, {W - 12, H / 2}, {W - 2, H - 3}}).fillStroke(hex(0xfff0f8), 1.5);
        c.ellipse(W / 2, H / 2, W * 0.3, H * 0.42).fillStroke(kWhite, 1.5);
        c.moveTo(W * 0.38, 4).lineTo(W * 0.52, H - 4).stroke(hex(0xffc0d8), 3);
        c.moveTo(W * 0.55, 4).lineTo(W * 0.68, H - 4).stroke(hex(0xffc0d8), 3);
    };

    // ---- loading screen
    m["Adloading/bg.png"] = [](Canvas& c) {
        sunburst(c, hex(0xff9ac0), hex(0xffd36a));
        Rng rng(4);
        // The inner radius is drawn separately from the outer one. Its range ends at 6, where the
        // outer range begins, so the points cannot turn inwards.
        for (int i = 0; i < 30; ++i) c.star(rng.range(0, c.w()), rng.range(0, c.h()), rng.range(6, 14), rng.range(3, 6), 5).fill(kWhite.alpha(0.7));
    };
    m["Adloading/textBg.png"] = [](Canvas& c) {
        c.rrect(8, 12, c.w() - 14, c.h() - 18, 30).fill(hex(0x000000, 0.18));
        c.rrect(5, 5, c.w() - 14, c.h() - 16, 30).fillStroke(kWhite, 6, hex(0xff5a8c));
        c.rrect(16, 16, c.w() - 36, c.h() - 38, 22).stroke(hex(0xffc0d8), 3);
    };
    m["Adloading/pub.png"] = [](Canvas& c) {
        quill(c, 34, c.h() / 2.0, c.h() * 0.9, 25);
        c.text("Quillomatic", c.w() / 2.0 + 22, c.h() / 2.0, c.fitText("Quillomatic", c.w() - 80, 40), hex(0x7a3fc9));
    };
    m["Adloading/title.png"] = [](Canvas& c) { candyLetters(c, "Marzipanville", c.w() / 2.0, c.h() / 2.0, c.fitText("Marzipanville", c.w() - 20, 58)); };
    m["Adloading/strip.png"] = [](Canvas& c) {
        // A hollow capsule. The inner shape is inset by 8 px, so its corner radius is r - 8, which
        // keeps its ends fully round. The height must be more than 24 px or no opening remains.
        const double r = (c.h() - 8) / 2.0;
        c.rrect(4, 4, c.w() - 8, c.h() - 8, r).rrect(12, 12, c.w() - 24, c.h() - 24, r - 8, true);
        // Even-odd filling leaves the inner capsule transparent. The rule is set back right after
        // the fill, since it would otherwise stay active on the context.
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        c.fill(kWhite);
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
        c.rrect(4, 4, c.w() - 8, c.h() - 8, r).stroke(hex(0xd2366e), 3);
        c.rrect(12, 12, c.w() - 24, c.h() - 24, r - 8).stroke(hex(0xd2366e), 2);
    };
    m["Adloading/bar.png"] = [](Canvas& c) {
        c.rrect(0, 0, c.w(), c.h(), c.h() / 2.0).fillLinear(0, 0, c.w(), 0, hex(0xff5a8c), hex(0xffa53a));
        // The shape is laid down a second time, now as a clip, so the slanted stripes and the
        // highlight cannot spill past the round ends. The clip stays on for the rest of the
        // painter, which is fine as nothing later needs the corners.
        c.rrect(0, 0, c.w(), c.h(), c.h() / 2.0).clip();
        // Stripes 18 px wide repeat every 36 px and lean right by the bar's height. Starting at
        // -40 lets stripes whose foot is off the left edge still cover the upper left part.
        // Multiplying by 1.0 yields a double, because brace initialisation rejects narrowing from
        // an integer.
        for (double x = -40; x < c.w(); x += 36) c.poly({{x, c.h() * 1.0}, {x + 18, c.h() * 1.0}, {x + 18 + c.h(), 0}, {x + c.h(), 0}}).fill(kWhite.alpha(0.25));
        c.rect(0, 4, c.w(), c.h() * 0.25).fill(kWhite.alpha(0.35));
    };
    m["Adloading/spark.png"] = [](Canvas& c) { sparkle(c, c.w() / 2.0, c.h() / 2.0, c.w() / 2.0 - 1, kWhite); };

    // ---- exit panels
    m["ExitMenu/panel.png"] = [](Canvas& c) {
        panel(c, hex(0xfff2d8), hex(0xff8a2a), "Leave the kitchen?");
        c.text("We will miss you!", c.w() / 2.0, c.h() * 0.42, 26, hex(0x8a5a2a), 0, kInk, false);
    };
    m["ExitMenu/panel_land.png"] = [](Canvas& c) {
        panel(c, hex(0xfff2d8), hex(0xff8a2a), "Leave the kitchen?");
        c.text("Try our other games!", c.w() / 2.0, 112, 28, hex(0x8a5a2a), 0, kInk, false);
    };
    m["ExitMenu/yes.png"] = [](Canvas& c) { pill(c, hex(0x3fbf4a), "YES"); };
    m["ExitMenu/no.png"] = [](Canvas& c) { pill(c, hex(0xf0443a), "NO"); };
    m["ExitMenu/rateus.png"] = [](Canvas& c) {
        // The leading spaces are part of the centred text and push the visible words to the right,
        // clear of the star, which covers x 19 to 53.
        pill(c, hex(0xff9a2a), "   RATE US");
        c.star(36, c.h() / 2.0 - 4, 17, 7, 5).fillStroke(hex(0xffe066), 2.5);
    };
    m["ExitMenu/app_slot.png"] = [](Canvas& c) {
        // Capturing c by reference is fine here because iconCell() calls the lambda at once and
        // does not keep it.
        iconCell(c, 0, 0, c.w(), hex(0xb8c2cc), [&](double x, double y, double s) { c.text("?", x, y, s * 0.5, kWhite, 3); });
    };

    // ---- more-games panel
    m["MainAd/ad_slot.png"] = [](Canvas& c) {
        panel(c, hex(0xe8f4ff), hex(0x3f8fff), "More fun games!");
        c.text("Tap to see them", c.w() / 2.0, c.h() * 0.55, 30, hex(0x3a5a8a), 0, kInk, false);
    };
    m["MainAd/cross.png"] = [](Canvas& c) {
        // The 4 px margin leaves room for the outline, half of which lies outside the circle.
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0 - 4;
        c.circle(cx, cy, r).fillStroke(hex(0xf0443a), 3, kWhite);
        c.moveTo(cx - r * 0.4, cy - r * 0.4).lineTo(cx + r * 0.4, cy + r * 0.4).stroke(kWhite, r * 0.22);
        c.moveTo(cx + r * 0.4, cy - r * 0.4).lineTo(cx - r * 0.4, cy + r * 0.4).stroke(kWhite, r * 0.22);
    };
    m["MainAd/new_apps.png"] = [](Canvas& c) {
        iconCell(c, 0, 0, c.w(), hex(0xffb0d0), [&](double x, double y, double s) {
            // A gift box, built up in order: box, vertical ribbon, then the two loops of the bow.
            // The loops are centred at 0.14 s above the middle with a half height of 0.06 s, so
            // they rest exactly on the box's top edge at 0.08 s.
            c.rrect(x - s * 0.26, y - s * 0.08, s * 0.52, s * 0.34, 4).fillStroke(hex(0xff5a8c), 3);
            c.rect(x - s * 0.05, y - s * 0.08, s * 0.1, s * 0.34).fill(hex(0xffe066));
            c.ellipse(x - s * 0.1, y - s * 0.14, s * 0.1, s * 0.06).fillStroke(hex(0xffe066), 2.5);
            c.ellipse(x + s * 0.1, y - s * 0.14, s * 0.1, s * 0.06).fillStroke(hex(0xffe066), 2.5);
        });
    };
    m["MainAd/new_badge.png"] = [](Canvas& c) {
        // Lies over the 150 x 150 thumbnail, its centre 10 px above the thumbnail's centre.
        const double x = (c.w() - 150) / 2.0, y = c.h() - 152.0;
        // The same outline is stroked twice. The 5 px yellow line lies on the 8 px dark one and
        // leaves 1.5 px of dark showing on each side.
        c.rrect(x + 2, y, 146, 148, 28).stroke(kInk, 8);
        c.rrect(x + 2, y, 146, 148, 28).stroke(hex(0xffd23a), 5);
        // The ribbon's ends are notched 14 px inwards at y 20, halfway between its edges at 4 and
        // 36; the text is centred on that same height.
        c.poly({{20, 4}, {c.w() - 20.0, 4}, {c.w() - 34.0, 20}, {c.w() - 20.0, 36}, {20, 36}, {34, 20}}).fillStroke(hex(0xf0443a), 2.5);
        c.text("NEW", c.w() / 2.0, 20, 20, kWhite);
    };
    m["MainAd/privacy_btn.png"] = [](Canvas& c) {
        roundButton(c, hex(0x3f8fff));
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, s = c.w() * 0.5;
        // The shield is drawn clockwise from the top middle, and the left half mirrors the right.
        // At the upper corners a control point coincides with the corner itself, which keeps it
        // sharp instead of rounded.
        c.moveTo(cx, cy - s * 0.5).curveTo(cx + s * 0.25, cy - s * 0.35, cx + s * 0.42, cy - s * 0.38, cx + s * 0.42, cy - s * 0.38)
            .curveTo(cx + s * 0.42, cy + s * 0.1, cx + s * 0.2, cy + s * 0.38, cx, cy + s * 0.5)
            .curveTo(cx - s * 0.2, cy + s * 0.38, cx - s * 0.42, cy + s * 0.1, cx - s * 0.42, cy - s * 0.38)
            .curveTo(cx - s * 0.42, cy - s * 0.38, cx - s * 0.25, cy - s * 0.35, cx, cy - s * 0.5).close();
        c.fillStroke(kWhite, 2.5);
        c.moveTo(cx - s * 0.18, cy).lineTo(cx - s * 0.03, cy + s * 0.15).lineTo(cx + s * 0.2, cy - s * 0.15).stroke(hex(0x3fbf4a), 4);
    };
    m["MainAd/policy_window.png"] = [](Canvas& c) {
        panel(c, hex(0xffffff), hex(0x3f8fff), "Privacy Policy");
        c.text("We care about your privacy.", c.w() / 2.0, 196, 24, hex(0x3a4a5a), 0, kInk, false);
        c.text("This game collects no personal data.", c.w() / 2.0, 232, 22, hex(0x3a4a5a), 0, kInk, false);
    };
    m["MainAd/policy_link.png"] = [](Canvas& c) {
        // The underline is as long as the text because textWidth() gets the same string, size and
        // flag as the text call. Changing one of them in one place alone would make the line too
        // long or too short.
        const double size = c.fitText("Read our privacy policy", c.w() - 10, 24, false);
        c.text("Read our privacy policy", c.w() / 2.0, c.h() / 2.0 - 2, size, hex(0x1f5fd0), 0, kInk, false);
        const double tw = c.textWidth("Read our privacy policy", size, false);
        c.moveTo(c.w() / 2.0 - tw / 2, c.h() - 8.0).lineTo(c.w() / 2.0 + tw / 2, c.h() - 8.0).stroke(hex(0x1f5fd0), 2);
    };
    m["MainAd/ok_btn.png"] = [](Canvas& c) { pill(c, hex(0x3fbf4a), "OK"); };
}

// Pictures of the test promotion site (written beside its text files, not into assets/).
void addPromoPictures(PainterMap& m) {
    // One sample icon: tile colour plus a painter that receives the canvas, the centre and the
    // cell size.
    struct App {
        Rgb bg;
        std::function<void(Canvas&, double, double, double)> art;
    };
    // Static storage lets the painters stored in m use the table after this function has returned,
    // without capturing it; a plain local array would be gone by then. Order matters: entries 0 to
    // 3 go to the exit picture and 4 to 7 to the thumbnails.
    static const App apps[] = {
        {hex(0xff9ac0), [](Canvas& c, double x, double y, double s) { strawberry(c, x, y, s * 0.5); }},
        {hex(0x7fd0ff), [](Canvas& c, double x, double y, double s) { c.star(x, y, s * 0.3, s * 0.13, 5).fillStroke(hex(0xffe066), 3); }},
        {hex(0xa8e86b), [](Canvas& c, double x, double y, double s) { apple(c, x, y + s * 0.04, s * 0.24, hex(0xe8332a)); }},
        {hex(0xffd36a), [](Canvas& c, double x, double y, double s) {
             c.circle(x, y, s * 0.26).fillStroke(hex(0xff8a2a), 3);
             c.circle(x - s * 0.09, y - s * 0.05, s * 0.04).fill(kInk);
             c.circle(x + s * 0.09, y - s * 0.05, s * 0.04).fill(kInk);
             c.arc(x, y + s * 0.06, s * 0.12, s * 0.08, 20, 160).stroke(kInk, 3);
         }},
        {hex(0xc5a0ff), [](Canvas& c, double x, double y, double s) { grapes(c, x, y + s * 0.05, s * 0.5, hex(0x7a3fc9)); }},
        {hex(0x8ff0d0), [](Canvas& c, double x, double y, double s) { orange(c, x, y + s * 0.04, s * 0.24); }},
        {hex(0xffb08a), [](Canvas& c, double x, double y, double s) { tomato(c, x, y + s * 0.04, s * 0.26, s * 0.24); }},
        {hex(0xb0c8ff), [](Canvas& c, double x, double y, double s) { banana(c, x, y, s * 0.56, s * 0.36); }},
    };
    // Exit picture: a 2 x 2 grid of 200 px icons; the top row is one promoted pair, the bottom row the other.
    m["exit.png"] = [](Canvas& c) {
        for (int i = 0; i < 4; ++i) {
            // The remainder picks the column and the integer division the row, so i = 3 lands at
            // (200, 200).
            const double x = (i % 2) * 200.0, y = (i / 2) * 200.0;
            iconCell(c, x, y, 200, apps[i].bg, [&](double ax, double ay, double s) { apps[i].art(c, ax, ay, s); });
            c.text("App " + std::to_string(i + 1), x + 98, y + 170, 20, kWhite, 2);
        }
    };
    // Thumbnails: four 150 px cells in a 2 x 2 grid, shown one after another.
    m["thumbs.png"] = [](Canvas& c) {
        for (int i = 0; i < 4; ++i) {
            const double x = (i % 2) * 150.0, y = (i / 2) * 150.0;
            // Same grid with 150 px cells; 4 + i selects the second half of the table, so it must
            // keep at least eight entries.
            iconCell(c, x, y, 150, apps[4 + i].bg, [&](double ax, double ay, double s) { apps[4 + i].art(c, ax, ay, s); });
            c.text("New " + std::to_string(i + 1), x + 73, y + 124, 16, kWhite, 2);
        }
    };
    m["ad.png"] = [](Canvas& c) {
        sunburst(c, hex(0x7fd0ff), hex(0xaee4ff));
        // A wide white line with a thin dark one along its middle makes a double white border.
        c.rrect(10, 10, c.w() - 20, c.h() - 20, 30).stroke(kWhite, 8);
        c.rrect(10, 10, c.w() - 20, c.h() - 20, 30).stroke(kInk, 3);
        candyLetters(c, "Cupcake Party", c.w() / 2.0, 90, 56);
        for (int i = 0; i < 3; ++i) {
            // The cupcakes stand at x 170, 300 and 430. Together with the button, these positions
            // are fixed around 300, while the title follows the canvas, so everything lines up on
            // a 600 px wide picture.
            const double x = 170 + i * 130.0, y = 240;
            c.poly({{x - 40, y}, {x + 40, y}, {x + 30, y + 60}, {x - 30, y + 60}}).fillStroke(hex(0xff9ac0), 3);
            // The topping is drawn over the cup: it reaches down to y 274 and hides the cup's
            // upper rim at 240. The small red ball, centred 46 px higher, overlaps the topping's
            // upper edge by 8 px.
            c.circle(x, y - 10, 44).fillStroke(i == 1 ? hex(0xfff0f8) : hex(0xffd0e8), 3);
            c.circle(x, y - 56, 10).fillStroke(hex(0xe8332a), 2.5);
        }
        c.rrect(200, 326, 200, 52, 26).fillStroke(hex(0x3fbf4a), 3);
        c.text("PLAY FREE", 300, 352, 26, kWhite, 2);
    };
}

}  // namespace assetgen
