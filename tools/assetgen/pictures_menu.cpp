// Main menu and announcement pictures.
#include "parts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Paints the main menu, the program icons and the contest announcement scene. addMenuPictures
// fills the map with painters under their picture paths, and each draws only once it is called
// with a canvas. The helpers above it draw figures, furniture and the board; some are shared, as
// motherBust serves both the menu picture and the icons, and board both a picture of its own and
// the wall of the scene. Shapes are laid from back to front, and painters that shift or turn the
// canvas do so before calling a helper, which then draws in its own coordinates.
const Rgb kSkin = hex(0xffd9b8);

// A cheering girl filling the canvas: arms up, dress in the given colour.
void cheeringGirl(Canvas& c, Rgb dress, Rgb hair) {
    // Only x follows the canvas, through its centre. The heights are fixed, from the hands near y
    // 26 to the shoes near 207, so a canvas of another height needs new numbers.
    const double W = c.w(), cx = W / 2;
    // arms up
    for (double s : {-1.0, 1.0}) {
        // Ink 14 wide under skin 9 wide leaves an outline of 2.5 pixels, the same as on the hands.
        // The arm starts at y 100, inside the dress drawn later, which hides the shoulder end.
        c.moveTo(cx + s * 22, 100).curveTo(cx + s * 40, 80, cx + s * 52, 60, cx + s * 58, 30).stroke(kInk, 14);
        c.moveTo(cx + s * 22, 100).curveTo(cx + s * 40, 80, cx + s * 52, 60, cx + s * 58, 30).stroke(kSkin, 9);
        c.circle(cx + s * 58, 26, 9).fillStroke(kSkin, 2.5);
    }
    // legs and shoes
    for (double s : {-1.0, 1.0}) {
        // The legs start at 170, above the hem at 176, so the dress covers their tops; the shoes
        // cover the lower ends.
        c.rect(cx + s * 14 - 5, 170, 10, 28).fillStroke(kSkin, 2.5);
        c.ellipse(cx + s * 16, 200, 12, 7).fillStroke(hex(0x8a3a5a), 2.5);
    }
    // dress
    c.poly({{cx - 26, 92}, {cx + 26, 92}, {cx + 48, 176}, {cx - 48, 176}}).fillLinear(0, 92, 0, 176, dress.shade(0.25), dress.shade(-0.1), 3);
    c.circle(cx, 110, 5).fill(kWhite);
    // head with pigtails
    c.circle(cx - 38, 52, 14).fillStroke(hair, 2.5);
    c.circle(cx + 38, 52, 14).fillStroke(hair, 2.5);
    face(c, cx, 58, 32, kSkin, true);
    // Hair cap drawn over the face: its upper edge peaks at y 27, close to the head's top at 26,
    // and its lower edge at 39, leaving the eyes free.
    c.moveTo(cx - 32, 54).curveTo(cx - 34, 18, cx + 34, 18, cx + 32, 54).curveTo(cx + 14, 34, cx - 14, 34, cx - 32, 54).close();
    c.fillStroke(hair, 2.5);
    // open cheering mouth
    c.ellipse(cx, 76, 8, 6).fillStroke(hex(0xb0343c), 2);
}

// Drawn in fixed coordinates from x 8 to 192. The chair stands right of the middle and goes first,
// so the desk covers its lower part. The picture is therefore lopsided, and the second seat is
// made by mirroring it.
void schoolDesk(Canvas& c) {
    const Rgb wood = hex(0xc98a4a);
    // chair behind
    c.rrect(120, 10, 60, 70, 8).fillStroke(hex(0x4aa8ff), 3);
    c.rect(126, 76, 8, 66).fillStroke(hex(0x7a8a9a), 2);
    c.rect(166, 76, 8, 66).fillStroke(hex(0x7a8a9a), 2);
    // desk
    c.poly({{20, 56}, {176, 56}, {192, 82}, {8, 82}}).fillStroke(wood.shade(0.2), 3);
    c.rect(8, 82, 184, 14).fillStroke(wood.shade(-0.1), 3);
    c.rect(22, 96, 12, 50).fillStroke(wood.shade(-0.2), 3);
    c.rect(166, 96, 12, 50).fillStroke(wood.shade(-0.2), 3);
    c.rect(40, 96, 120, 26).fillStroke(wood.shade(-0.05), 3);
    // a book and an apple on the desk
    c.poly({{40, 64}, {90, 60}, {96, 72}, {46, 76}}).fillStroke(hex(0xff6b8a), 2.5);
    apple(c, 130, 60, 10, hex(0xe8332a));
}

// The lid is sized from the canvas with a margin of 3 pixels, so one helper can serve eyes of
// different sizes.
void eyeLid(Canvas& c) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    c.ellipse(cx, cy, c.w() / 2.0 - 3, c.h() / 2.0 - 3).fill(kSkin.shade(-0.04));
    // With y pointing down, 10 to 170 degrees is the lower half of the ellipse, which makes the
    // eye look shut.
    c.arc(cx, cy - 2, c.w() * 0.4, c.h() * 0.3, 10, 170).stroke(kInk, 4);
    for (double k : {-0.28, -0.1, 0.1, 0.28}) {
        const double x = cx + k * c.w(), y = cy + c.h() * 0.26;
        // The sideways step grows with the distance from the middle and takes its sign: the outer
        // lashes lean about 4.5 pixels, the inner ones 1.6, so they fan out.
        c.moveTo(x, y).lineTo(x + k * 16, y + 7).stroke(kInk, 2.5);
    }
}

// Positions are multiples of the head radius r, counted from the head's centre. With headY 292 and
// r 46 the bun's top lies at 223 and the dress ends at 476. The line widths do not grow with r, so
// a much larger figure would get thin arms.
void teacherFigure(Canvas& c, double cx, double headY, double r) {
    const Rgb dress = hex(0x8a5ae8);
    // body
    c.poly({{cx - r * 0.9, headY + r * 1.0}, {cx + r * 0.9, headY + r * 1.0}, {cx + r * 1.6, headY + r * 4.0}, {cx - r * 1.6, headY + r * 4.0}})
        .fillLinear(0, headY, 0, headY + r * 4, dress.shade(0.2), dress.shade(-0.15), 3);
    c.poly({{cx - r * 0.5, headY + r * 1.2}, {cx + r * 0.5, headY + r * 1.2}, {cx + r * 0.8, headY + r * 3.6}, {cx - r * 0.8, headY + r * 3.6}})
        .fillStroke(kWhite, 2.5);
    // arm waving
    c.moveTo(cx + r * 0.9, headY + r * 1.3).curveTo(cx + r * 1.6, headY + r * 1.2, cx + r * 1.9, headY + r * 0.6, cx + r * 1.9, headY).stroke(kInk, 16);
    c.moveTo(cx + r * 0.9, headY + r * 1.3).curveTo(cx + r * 1.6, headY + r * 1.2, cx + r * 1.9, headY + r * 0.6, cx + r * 1.9, headY).stroke(kSkin, 10);
    c.circle(cx + r * 1.9, headY - r * 0.1, r * 0.22).fillStroke(kSkin, 2.5);
    // head: bun and glasses
    c.circle(cx, headY - r * 1.05, r * 0.45).fillStroke(hex(0x6b3f1d), 3);
    // Comes after the bun and before the hair and glasses, so the bun sits behind the head and the
    // others in front.
    face(c, cx, headY, r, kSkin, true);
    c.moveTo(cx - r, headY).curveTo(cx - r * 1.05, headY - r * 1.2, cx + r * 1.05, headY - r * 1.2, cx + r, headY)
        .curveTo(cx + r * 0.5, headY - r * 0.55, cx - r * 0.5, headY - r * 0.55, cx - r, headY).close();
    c.fillStroke(hex(0x6b3f1d), 3);
    // Each lens has its centre 0.36 * r from the middle and a radius of 0.22 * r, so its inner
    // edge is at 0.14 * r, just where the bridge below begins and ends.
    c.circle(cx - r * 0.36, headY - r * 0.02, r * 0.22).stroke(kInk, 2.5);
    c.circle(cx + r * 0.36, headY - r * 0.02, r * 0.22).stroke(kInk, 2.5);
    c.moveTo(cx - r * 0.14, headY - r * 0.02).lineTo(cx + r * 0.14, headY - r * 0.02).stroke(kInk, 2.5);
}

// Chalk drawings are stroked and never filled, so the board shows through them.
void chalkHat(Canvas& c, double cx, double cy, double s) {
    const Rgb chalk = hex(0xffffff, 0.9);
    c.moveTo(cx - s * 0.3, cy + s * 0.2).lineTo(cx - s * 0.3, cy - s * 0.05)
        .curveTo(cx - s * 0.6, cy - s * 0.1, cx - s * 0.5, cy - s * 0.6, cx - s * 0.2, cy - s * 0.45)
        .curveTo(cx - s * 0.1, cy - s * 0.75, cx + s * 0.25, cy - s * 0.7, cx + s * 0.25, cy - s * 0.45)
        .curveTo(cx + s * 0.55, cy - s * 0.6, cx + s * 0.6, cy - s * 0.1, cx + s * 0.3, cy - s * 0.05)
        .lineTo(cx + s * 0.3, cy + s * 0.2).close();
    c.stroke(chalk, 4);
    c.moveTo(cx - s * 0.3, cy + s * 0.08).lineTo(cx + s * 0.3, cy + s * 0.08).stroke(chalk, 3);
}

void chalkCup(Canvas& c, double cx, double cy, double s) {
    const Rgb chalk = hex(0xffe066, 0.95);
    c.moveTo(cx - s * 0.3, cy - s * 0.45).lineTo(cx + s * 0.3, cy - s * 0.45)
        .curveTo(cx + s * 0.3, cy, cx + s * 0.1, cy + s * 0.1, cx, cy + s * 0.1)
        .curveTo(cx - s * 0.1, cy + s * 0.1, cx - s * 0.3, cy, cx - s * 0.3, cy - s * 0.45).close();
    c.stroke(chalk, 4);
    // 90 to 270 degrees is the left half of the circle, -90 to 90 the right half, so both handles
    // bulge outwards.
    c.arc(cx - s * 0.3, cy - s * 0.28, s * 0.14, s * 0.14, 90, 270).stroke(chalk, 3);
    c.arc(cx + s * 0.3, cy - s * 0.28, s * 0.14, s * 0.14, -90, 90).stroke(chalk, 3);
    c.moveTo(cx, cy + s * 0.1).lineTo(cx, cy + s * 0.3).stroke(chalk, 4);
    c.moveTo(cx - s * 0.2, cy + s * 0.32).lineTo(cx + s * 0.2, cy + s * 0.32).stroke(chalk, 4);
}

// The label picks one of two faces: the word for the close-up picture, or the chalk hat, star and
// cup for the board on the wall. The drawings scale with h, but the frame stays 12 pixels wide, so
// w and h must both be well above 24.
void board(Canvas& c, double x, double y, double w, double h, bool label) {
    c.rrect(x, y, w, h, 10).fillStroke(hex(0xa8743a), 3);
    c.rect(x + 12, y + 12, w - 24, h - 24).fillLinear(0, y, 0, y + h, hex(0x3f7a4a), hex(0x2a5a36), 2.5);
    if (label) {
        c.text("CONTEST", x + w / 2, y + h / 2, h * 0.3, hex(0xffffff, 0.92), 0, kInk, true);
    } else {
        chalkHat(c, x + w * 0.3, y + h * 0.55, h * 0.7);
        chalkCup(c, x + w * 0.7, y + h * 0.5, h * 0.75);
        for (double k : {0.5}) c.star(x + w * k, y + h * 0.3, 10, 4, 5).stroke(hex(0xffffff, 0.8), 2.5);
    }
    // The chalk ledge comes last because it lies over the lower frame, ending 2 pixels above the
    // board's edge.
    c.rect(x + w * 0.2, y + h - 10, w * 0.6, 8).fillStroke(hex(0xc99a5a), 2);
}

// Drawn in fixed coordinates for a picture of 470 x 466. To get another size, scale the canvas
// first, as the icon painter does.
void motherBust(Canvas& c) {
    // Halfway between the two eyes (134 and 353), not the middle of the 470 pixel width, which is
    // 235.
    const double cx = 243;
    const Rgb hair = hex(0x7a4420);
    // shoulders, top and apron
    c.poly({{cx - 190, 466}, {cx - 160, 380}, {cx - 60, 350}, {cx + 60, 350}, {cx + 160, 380}, {cx + 200, 466}})
        .fillLinear(0, 350, 0, 466, hex(0xff6b9a), hex(0xd83a6a), 3);
    c.poly({{cx - 80, 466}, {cx - 70, 388}, {cx + 70, 388}, {cx + 80, 466}}).fillStroke(kWhite, 3);
    c.rrect(cx - 80, 380, 160, 14, 6).fillStroke(hex(0xffb0c8), 2.5);
    c.circle(cx, 430, 14).fillStroke(hex(0xff6b9a), 2.5);
    c.rect(cx - 34, 320, 68, 46).fillStroke(kSkin.shade(-0.05), 3);
    // hair behind the head and the bun
    c.ellipse(cx, 200, 205, 175).fillStroke(hair, 3);
    // Centre and radius are both 42, so the bun just touches the top edge of the picture.
    c.circle(cx, 42, 42).fillStroke(hair, 3);
    c.arc(cx, 42, 30, 30, 200, 320).stroke(hair.shade(0.25), 3);
    // face
    c.ellipse(cx, 215, 180, 150).fillRadial(cx - 50, 170, 230, kSkin.shade(0.15), kSkin.shade(-0.06), 3);
    // fringe
    c.moveTo(cx - 182, 200).curveTo(cx - 170, 40, cx + 170, 40, cx + 182, 200)
        .curveTo(cx + 120, 110, cx + 40, 100, cx, 120).curveTo(cx - 40, 100, cx - 120, 110, cx - 182, 200).close();
    // The fringe must follow the face, whose upper part it hides, and come before the eyes and
    // brows.
    c.fillStroke(hair, 3);
    // eyes at (134, 159) and (353, 151), brows, nose, smile, cheeks
    const Pt eyes[] = {{134, 159}, {353, 151}};
    for (const Pt& e : eyes) {
        c.ellipse(e.x, e.y, 27, 20).fillStroke(kWhite, 3);
        c.circle(e.x + 3, e.y + 2, 14).fill(hex(0x5a3a1a));
        c.circle(e.x + 3, e.y + 2, 8).fill(hex(0x1a1008));
        c.circle(e.x - 3, e.y - 4, 4.5).fill(kWhite);
        // The brow is placed relative to its eye, so it keeps its distance although the right eye
        // sits 8 pixels higher than the left. 200 to 340 degrees is the upper arch.
        c.arc(e.x, e.y - 36, 30, 10, 200, 340).stroke(hair.shade(-0.2), 6);
    }
    c.arc(cx - 4, 222, 12, 10, 30, 150).stroke(kSkin.shade(-0.35), 3);
    c.moveTo(cx - 70, 268).curveTo(cx - 30, 318, cx + 40, 318, cx + 78, 262).curveTo(cx + 30, 286, cx - 30, 290, cx - 70, 268).close();
    c.fillStroke(hex(0xd8404a), 3);
    // Half transparent and without an outline, so the cheeks tint the skin instead of covering it.
    c.ellipse(cx - 115, 240, 34, 18).fill(hex(0xff7a8a, 0.45));
    c.ellipse(cx + 122, 234, 34, 18).fill(hex(0xff7a8a, 0.45));
    // earrings
    c.circle(cx - 186, 250, 9).fillStroke(hex(0xffd23a), 2.5);
    c.circle(cx + 186, 250, 9).fillStroke(hex(0xffd23a), 2.5);
    }

}  // namespace

void addMenuPictures(PainterMap& m) {
    // ---------------------------------------------------------------- main menu
    m["mainMenu/bg.png"] = [](Canvas& c) {
        KitchenStyle s;
        s.wall = hex(0xffc8dc);
        s.wallLine = hex(0xffd8e6);
        s.counter = hex(0xe8b07a);
        s.counterEdge = hex(0xa8703a);
        // Stripes instead of tiles; the fields not set here keep the defaults of KitchenStyle.
        s.tiles = false;
        s.windowX = 240;
        s.clock = false;
        kitchenBackground(c, s);
        Rng rng(12);
        for (int i = 0; i < 26; ++i) {
            const double x = rng.range(0, c.w()), y = rng.range(10, 420);
            // Leaves the area round the window free, 150 pixels either side of its centre at 240.
            // The test follows both random draws, so a skipped heart does not change where later
            // ones land, but fewer than 26 may appear.
            if (x > 90 && x < 390 && y < 300) continue;
            // One heart: from the bottom tip up the left lobe to the notch at y - 3, then down the
            // right lobe.
            c.moveTo(x, y + 8).curveTo(x - 10, y, x - 4, y - 8, x, y - 3).curveTo(x + 4, y - 8, x + 10, y, x, y + 8).close();
            c.fill(hex(0xff8fb0, 0.6));
        }
    };
    m["mainMenu/mommy.png"] = [](Canvas& c) { motherBust(c); };
    // The program's icon for the desktop's menus: the mother on a rounded
    // pink tile, drawn at each size so the small ones stay crisp.
    for (int size : {32, 48, 64, 128, 256}) {
        // The painter captures nothing: size only goes into the name, and the drawing reads its
        // size from the canvas, which has to be square.
        m["icons/marzipanville-" + std::to_string(size) + ".png"] = [](Canvas& c) {
            const double n = c.w();
            // The border is a 48th of the width but at least 1 pixel: 256 gives about 5.3, while
            // 32 would give 0.67 and is raised to 1.
            const double line = std::max(1.0, n / 48);
            // Moved in by half the line width so that the stroke is not cut off at the canvas
            // edge.
            c.rrect(line / 2, line / 2, n - line, n - line, n * 0.2).fillLinear(0, 0, 0, n, hex(0xffd8e6), hex(0xff8fb0), line);
            c.save();
            // The bust is 470 x 466: its face fills the tile, the shoulders run off the bottom.
            const double k = n * 0.98 / 470;
            // The shift comes before the scaling and is therefore in tile pixels. At 256 the bust
            // is about 251 wide, starts at 2.6 from the left and 15.4 from the top, and ends near
            // 264, 8 pixels below the tile.
            c.translate((n - 470 * k) / 2, n * 0.06);
            c.scale(k, k);
            motherBust(c);
            c.restore();
        };
    }
    m["mainMenu/eye1.png"] = [](Canvas& c) { eyeLid(c); };
    m["mainMenu/eye2.png"] = [](Canvas& c) { eyeLid(c); };
    m["mainMenu/title.png"] = [](Canvas& c) {
        const double W = c.w();
        // banner with folded ends
        const Rgb ribbon = hex(0xff5a8c);
        // The ribbon's ends go first, since the main strip starts at x 36 and overlaps their inner
        // part up to 50.
        c.poly({{6, 200}, {50, 200}, {50, 270}, {6, 270}, {24, 235}}).fillStroke(ribbon.shade(-0.2), 3);
        c.poly({{W - 6, 200}, {W - 50, 200}, {W - 50, 270}, {W - 6, 270}, {W - 24, 235}}).fillStroke(ribbon.shade(-0.2), 3);
        // The upper and lower edges bend alike, 70 pixels apart, so the strip keeps its height
        // along the curve.
        c.moveTo(36, 188).curveTo(160, 170, W - 160, 170, W - 36, 188).lineTo(W - 36, 258)
            .curveTo(W - 160, 240, 160, 240, 36, 258).close();
        c.fillLinear(0, 170, 0, 258, ribbon.shade(0.25), ribbon.shade(-0.1), 3);
        const double size = c.fitText("Marzipanville", W - 110, 52);
        // The outline is tied to the fitted size, so smaller lettering also gets a thinner edge;
        // at 52 it is about 4.2 pixels.
        c.text("Marzipanville", W / 2, 214, size, kWhite, size * 0.08);
        c.rrect(W / 2 - 120, 268, 240, 46, 23).fillStroke(hex(0xfff4d8), 3);
        c.text("Cooking Class", W / 2, 291, 28, hex(0xd2366e));
    };
    m["mainMenu/o-1.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0 - 4;
        c.circle(cx, cy, r).circle(cx, cy, r * 0.38, true);
        // Under the even-odd rule the inner circle cuts a hole in the ring. The rule stays set on
        // the cairo context, so it also serves the glaze and has to be put back to winding before
        // the later shapes.
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_EVEN_ODD);
        c.fillStroke(hex(0xe8b06a), 3);
        c.blob({{cx, cy - r * 0.9}, {cx + r * 0.85, cy - r * 0.3}, {cx + r * 0.6, cy + r * 0.75}, {cx - r * 0.55, cy + r * 0.8}, {cx - r * 0.9, cy - r * 0.2}});
        // A little wider than the hole (0.42 against 0.38), so a thin rim of dough stays visible
        // inside the glaze.
        c.circle(cx, cy, r * 0.42, true);
        c.fill(hex(0xff7ab0));
        cairo_set_fill_rule(c.cr(), CAIRO_FILL_RULE_WINDING);
        c.circle(cx, cy, r * 0.38).stroke(kInk, 3);
        Rng rng(8);
        const Rgb sprinkles[] = {hex(0xffffff), hex(0xffe066), hex(0x6bd0ff), hex(0x7ae06b)};
        for (int i = 0; i < 14; ++i) {
            // Distances from 0.5 to 0.78 of r keep the sprinkles' centres on the glaze, away from
            // the hole and the outer edge.
            const double a = rng.range(0, 6.283), d = r * rng.range(0.5, 0.78);
            const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
            // Saved and restored for each sprinkle, otherwise the shifts and turns would add up
            // from one to the next.
            c.save();
            c.translate(x, y);
            c.rotate(rng.range(0, 180));
            c.rrect(-4, -1.5, 8, 3, 1.5).fill(sprinkles[i % 4]);
            c.restore();
        }
    };
    m["mainMenu/o-2.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0 - 4;
        c.circle(cx, cy, r).fillStroke(hex(0xff9a1a), 3);
        c.circle(cx, cy, r * 0.86).fill(hex(0xfff0c0));
        for (int i = 0; i < 8; ++i) {
            // Each segment takes an eighth of the circle less 0.06 radians at either side, so
            // neighbours are 0.12 radians apart and the pith shows between them.
            const double a0 = 6.2832 * i / 8 + 0.06, a1 = 6.2832 * (i + 1) / 8 - 0.06;
            // The tip starts on the segment's middle line, a tenth of r from the centre, which
            // leaves a pale core.
            c.moveTo(cx + r * 0.1 * std::cos((a0 + a1) / 2), cy + r * 0.1 * std::sin((a0 + a1) / 2));
            // Seven points joined by straight lines stand in for the curved outer edge.
            for (int k = 0; k <= 6; ++k) {
                const double a = a0 + (a1 - a0) * k / 6;
                c.lineTo(cx + r * 0.78 * std::cos(a), cy + r * 0.78 * std::sin(a));
            }
            c.close();
            c.fill(hex(0xffb43a));
        }
    };
    m["mainMenu/frypan.png"] = [](Canvas& c) {
        c.rrect(110, 36, 56, 14, 7).fillStroke(hex(0x6b3f1d), 3);
        // Drawn over the handle, whose first 10 pixels disappear behind the pan's edge.
        c.ellipse(62, 46, 58, 38).fillStroke(hex(0x3a3a44), 3);
        c.ellipse(62, 44, 48, 30).fill(hex(0x54545e));
        c.blob({{40, 34}, {62, 26}, {86, 36}, {88, 54}, {66, 62}, {40, 58}});
        c.fillStroke(kWhite, 2);
        // The gradient's centre lies 4 pixels up and left of the yolk's, which makes it look round
        // and lit from that side.
        c.circle(64, 44, 12).fillRadial(60, 40, 14, hex(0xffe070), hex(0xffa81a), 2);
        c.ellipse(40, 28, 12, 5).fill(kWhite.alpha(0.3));
    };
    m["mainMenu/play_btn.png"] = [](Canvas& c) {
        roundButton(c, hex(0xf0443a));
        // Ring for the ten stars, 36 degrees apart. With an outer radius of 8 they end 6 pixels
        // from the canvas edge, before their outline.
        const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = c.w() / 2.0 - 14;
        for (int i = 0; i < 10; ++i) {
            const double a = 6.2832 * i / 10;
            c.star(cx + r * std::cos(a), cy + r * std::sin(a), 8, 3.5, 5).fillStroke(hex(0xffe066), 1.5);
        }
        glyphPlay(c, cx + 4, cy, c.w() * 0.42);
    };
    m["mainMenu/more_fun.png"] = [](Canvas& c) { pill(c, hex(0xffa81a), "MORE FUN"); };

    // ---------------------------------------------------------------- announcement
    m["Annoucement/bg.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h(), floorY = H - 230;
        c.rect(0, 0, W, floorY).fillLinear(0, 0, 0, floorY, hex(0xfff0b8), hex(0xffd98a));
        c.rect(0, floorY - 40, W, 40).fill(hex(0xf5c070));
        c.rect(0, floorY, W, H - floorY).fillLinear(0, floorY, 0, H, hex(0xd99a5a), hex(0xb06a34));
        for (double y = floorY + 30; y < H; y += 40) c.moveTo(0, y).lineTo(W, y).stroke(hex(0x8a5228, 0.4), 2);
        for (int i = 0; i < 14; ++i) {
            const double y = floorY + (i % 6) * 40;
            // The remainder is taken before 40 is added, so x runs from 40 to at most 939. For i =
            // 13 it is 923 % 900 + 40 = 63, which scatters the joints without random numbers.
            const double x = 40 + i * 71 % 900;
            c.moveTo(x, y).lineTo(x, y + 40).stroke(hex(0x8a5228, 0.3), 2);
        }
        // windows at the sides
        for (double wx : {40.0, 760.0}) {
            c.rrect(wx, 90, 160, 150, 8).fillStroke(kWhite, 3);
            c.rect(wx + 10, 100, 140, 130).fillLinear(0, 100, 0, 230, hex(0x7fd0ff), hex(0xd8f2ff), 2);
            // The bar is centred in the 160 wide frame (76 to 84), and the cloud ends at 74, just
            // left of it.
            c.rect(wx + 76, 100, 8, 130).fill(kWhite);
            c.ellipse(wx + 50, 150, 24, 10).fill(kWhite);
        }
        // the contest board on the wall (x 331-631, y 432-592 from the bottom)
        board(c, 331, H - 592, 300, 160, false);
        // teacher below the board
        teacherFigure(c, 480, 292, 46);
        // a fruit poster
        c.rrect(690, 260, 110, 120, 6).fillStroke(kWhite, 3);
        // Two columns at x 722 and 768 and two rows at y 300 and 346 place the four fruits inside
        // the poster.
        apple(c, 722, 300, 16, hex(0xe8332a));
        orange(c, 768, 300, 15);
        strawberry(c, 722, 346, 30);
        grapes(c, 768, 346, 40, hex(0x7a3fc9));
    };
    m["Annoucement/board.png"] = [](Canvas& c) { board(c, 0, 0, c.w(), c.h(), true); };
    m["Annoucement/dise.png"] = [](Canvas& c) {
        c.rect(10, 22, c.w() - 20, c.h() - 28).fillLinear(0, 22, 0, c.h(), hex(0xd99a5a), hex(0xa8683a), 3);
        c.rect(4, 10, c.w() - 8, 16).fillStroke(hex(0xe8b07a), 3);
        c.text("1", c.w() / 2.0, 58, 36, hex(0xffe066), 2.5);
    };
    m["Annoucement/blink.png"] = [](Canvas& c) { sparkle(c, c.w() / 2.0, c.h() / 2.0, c.w() / 2.0 - 2, hex(0xfff2a0)); };
    m["Annoucement/pop1.png"] = [](Canvas& c) { speechBubble(c, {"Dear girls!", "Today is our", "cooking contest!"}, true); };
    m["Annoucement/pop2.png"] = [](Canvas& c) { speechBubble(c, {"Who will be", "the winner?"}, true); };
    m["Annoucement/pop3.png"] = [](Canvas& c) { speechBubble(c, {"Good!", "Let's cook!"}, true); };
    m["Annoucement/h1.png"] = [](Canvas& c) { cheeringGirl(c, hex(0xff6b9a), hex(0x7a4420)); };
    // Dress and hair colours of both cheering girls repeat those of the seated girls in the finale
    // pictures, so change them in both places to keep the girls recognisable.
    m["Annoucement/h2.png"] = [](Canvas& c) { cheeringGirl(c, hex(0x4aa8ff), hex(0x2a1a10)); };
    m["Annoucement/seat1.png"] = [](Canvas& c) { schoolDesk(c); };
    m["Annoucement/seat2.png"] = [](Canvas& c) {
        // Mirrors the desk: x becomes the width minus x. The shift has to come first; after the
        // flip it would push the drawing off the left side.
        c.translate(c.w(), 0);
        c.scale(-1, 1);
        schoolDesk(c);
    };
    m["Annoucement/pointing-hand.png"] = [](Canvas& c) {
        // Read from the last step back: the middle (45, 55) of the hand's 90 x 110 box moves to
        // the origin, the hand makes a quarter turn there, and the result goes to the canvas
        // centre. The turned hand needs 110 x 90 pixels.
        c.translate(c.w() / 2.0, c.h() / 2.0);
        c.rotate(90);
        c.translate(-45, -55);
        pointingHand(c);
    };
}

}  // namespace assetgen
