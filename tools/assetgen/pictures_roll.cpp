// Roll preparation and roll assembly pictures.
#include "parts.h"

#include <cmath>

namespace assetgen {

namespace {

// Dough colour shared by sheet() and the roll() calls for the filling and frying stages, so a
// change here recolours the flat sheet and the rolls together.
const Rgb kPastry = hex(0xf3dcae);

// The handle is painted first and the bowl covers its left end: the handle starts at x 60, while
// the bowl, centred at 36 with radius 32, reaches 68. The bowl keeps its size and the handle
// stretches to w - 4, so the canvas must be wider than 64 px.
void spoonLying(Canvas& c) {
    const Rgb wood = hex(0xd9a05a);
    c.rrect(60, c.h() / 2.0 - 7, c.w() - 64.0, 14, 7).fillLinear(0, c.h() / 2.0 - 7, 0, c.h() / 2.0 + 7, wood.shade(0.25), wood.shade(-0.15), 3);
    c.ellipse(36, c.h() / 2.0, 32, 19).fillRadial(28, c.h() / 2.0 - 6, 36, wood.shade(0.3), wood.shade(-0.15), 3);
    c.ellipse(36, c.h() / 2.0, 24, 13).stroke(wood.shade(-0.3), 2);
    c.circle(c.w() - 14.0, c.h() / 2.0, 3.5).fill(wood.shade(-0.4));
}

// Draws one of two mixing pictures. The turn both rotates the swirl and seeds the green dots, so
// q-1 (0) and q-2 (60) differ in both.
void sauce(Canvas& c, double turn) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    c.ellipse(cx, cy, 74, 32).fillRadial(cx - 20, cy - 8, 80, hex(0xf0583a), hex(0xb8281a), 2);
    c.save();
    c.translate(cx, cy);
    // Scaling before rotating makes the swirl turn in its own flat plane and then get squashed to
    // 0.42, close to the 32:74 shape of the puddle. Swapped, the squashed swirl itself would tilt.
    c.scale(1, 0.42);
    c.rotate(turn);
    for (int k = 0; k < 3; ++k) {
        c.moveTo(0, 0);
        for (int i = 1; i <= 30; ++i) {
            // The three arms start 2.094 radians, a third of a circle, apart. At i = 30 an arm has
            // swept 4.8 radians and reached r = 66, still inside the puddle's half width of 74.
            const double a = k * 2.094 + i * 0.16, r = i * 2.2;
            c.lineTo(r * std::cos(a), r * std::sin(a));
        }
        c.stroke(hex(0xff9a7a, 0.8), 3);
    }
    c.restore();
    // The 100 keeps the seed from going negative for small negative turns; at -101 or below, the
    // conversion to unsigned would be undefined.
    Rng rng(static_cast<std::uint32_t>(turn + 100));
    for (int i = 0; i < 8; ++i) {
        // The square root spreads the dots evenly over the area instead of crowding the middle,
        // and 0.75 holds them back from the rim: at most 52.5 px sideways and 21 px up or down.
        const double a = rng.range(0, 6.283), d = std::sqrt(rng.next()) * 0.75;
        c.circle(cx + d * 70 * std::cos(a), cy + d * 28 * std::sin(a), 3).fill(hex(0x3fae3a));
    }
}

// Everything is a fraction of s and drawn around the origin, so the chunk tilts about its own
// centre. With s = 22 the body is 19.8 x 15.4 px.
void tomatoChunk(Canvas& c, double cx, double cy, double s, double tilt) {
    c.save();
    c.translate(cx, cy);
    c.rotate(tilt);
    c.rrect(-s * 0.45, -s * 0.35, s * 0.9, s * 0.7, s * 0.15).fillStroke(hex(0xe0301e), 2.2);
    c.rrect(-s * 0.3, -s * 0.22, s * 0.6, s * 0.44, s * 0.1).fill(hex(0xff7a5a));
    c.circle(-s * 0.08, 0, s * 0.07).fill(hex(0xfff0b0));
    c.circle(s * 0.12, s * 0.05, s * 0.06).fill(hex(0xfff0b0));
    c.restore();
}

void tray(Canvas& c) {
    const double W = c.w(), H = c.h();
    c.poly({{30, 8}, {W - 30, 8}, {W - 4, H - 8}, {4, H - 8}}).fillLinear(0, 8, 0, H, hex(0xe8edf2), hex(0xa8b2bc), 3);
    c.poly({{42, 18}, {W - 42, 18}, {W - 20, H - 18}, {20, H - 18}}).fillLinear(0, 18, 0, H, hex(0xc8d0da), hex(0xdfe5ec), 2);
    c.rrect(10, H - 10, W - 20, 6, 3).fill(hex(0x8a949e));
}

void sheet(Canvas& c) {
    const double W = c.w(), H = c.h();
    // Top and bottom edges are equally long but shifted by 18 px, which gives the lying sheet its
    // slant. The speckles below keep 30 px from the sides, so they stay clear of the slanted
    // edges, which come in no further than 26 px.
    c.poly({{26, 6}, {W - 8, 6}, {W - 26, H - 6}, {8, H - 6}}).fillLinear(0, 6, 0, H, kPastry.shade(0.35), kPastry, 2.5, hex(0xc8a060));
    c.poly({{34, 12}, {W - 18, 12}, {W - 32, H - 12}, {18, H - 12}}).stroke(hex(0xe0c088, 0.7), 1.5);
    Rng rng(6);
    for (int i = 0; i < 14; ++i) c.circle(rng.range(30, W - 30), rng.range(14, H - 14), 1.4).fill(hex(0xd8b070, 0.6));
}

}  // namespace

// Nothing is drawn here: each entry stores a painter under its picture path, to be run later with
// a canvas. Using a path twice would replace the earlier painter.
void addRollPictures(PainterMap& m) {
    // ---- stage 12, tomatoes (the game names the tomato picture "potato1")
    m["RollMaking/Cutting/potato1.png"] = [](Canvas& c) { tomato(c, 40, 41, 34, 30); };
    m["RollMaking/Cutting/stand.png"] = [](Canvas& c) { woodRack(c, 4, 4, c.w() - 8.0, c.h() - 8.0); };
    m["RollMaking/Cutting/knife.png"] = [](Canvas& c) { knife(c, true); };
    // The painter runs after this loop has ended, so i is captured by value; a reference would
    // dangle. Odd pieces tilt by -12, even ones by 14.
    for (int i = 1; i <= 6; ++i)
        m["RollMaking/Cutting/p-" + std::to_string(i) + ".png"] = [i](Canvas& c) {
            tomatoHalf(c, c.w() / 2.0, c.h() / 2.0, 50, (i % 2 ? -12.0 : 14.0));
        };

    // ---- stage 13, mixing
    m["RollMaking/Mixing/plate.png"] = [](Canvas& c) {
        plate(c, 100, 46, 96, 40, hex(0x6bd06b));
        const Pt p[] = {{-40, -4}, {-14, -10}, {14, -6}, {40, -2}, {-26, 8}, {2, 6}, {28, 10}, {-2, -18}};
        // Later chunks cover earlier ones, so the last offset, the highest at -18, ends up on top
        // of the heap. The loop count must match the length of p.
        for (int i = 0; i < 8; ++i) tomatoChunk(c, 100 + p[i].x, 44 + p[i].y, 22, i * 23.0);
    };
    m["RollMaking/Mixing/stand.png"] = [](Canvas& c) {
        c.ellipse(c.w() / 2.0, c.h() / 2.0 + 4, c.w() / 2.0 - 6, c.h() / 2.0 - 8).fillStroke(hex(0x4aa8ff), 3);
        c.ellipse(c.w() / 2.0, c.h() / 2.0 + 2, c.w() / 2.0 - 18, c.h() / 2.0 - 16).fill(hex(0x2f6fd0));
    };
    m["RollMaking/Mixing/spoon.png"] = [](Canvas& c) { spoonLying(c); };
    m["RollMaking/Mixing/bowl.png"] = [](Canvas& c) { bowlBack(c, 95, 54, 90, 40, 92, hex(0xffc83a), hex(0xfff0c0)); };
    m["RollMaking/Mixing/q-1.png"] = [](Canvas& c) { sauce(c, 0); };
    m["RollMaking/Mixing/q-2.png"] = [](Canvas& c) { sauce(c, 60); };
    m["RollMaking/Mixing/p-1.png"] = [](Canvas& c) { tomatoChunk(c, c.w() / 2.0, c.h() / 2.0, 34, -8); };

    // ---- stage 14, filling
    m["RollMaking/Making/plate.png"] = [](Canvas& c) { plate(c, 100, 54, 96, 50, hex(0xffb03a)); };
    m["RollMaking/Making/tray.png"] = [](Canvas& c) { tray(c); };
    m["RollMaking/Making/r-1.png"] = [](Canvas& c) { roll(c, 55, 22, 104, 36, kPastry, false); };
    m["RollMaking/Making/patti.png"] = [](Canvas& c) { sheet(c); };
    m["RollMaking/Making/roll-paste.png"] = [](Canvas& c) {
        const double cx = c.w() / 2.0, cy = c.h() / 2.0;
        c.blob({{cx - 74, cy}, {cx - 50, cy - 18}, {cx + 10, cy - 20}, {cx + 70, cy - 12}, {cx + 74, cy + 8}, {cx + 30, cy + 20}, {cx - 40, cy + 18}});
        c.fillRadial(cx - 20, cy - 6, 80, hex(0xd8603a), hex(0x9a3a1e), 2.5);
        Rng rng(15);
        for (int i = 0; i < 22; ++i) {
            // x is drawn from the generator before y because they are separate declarators; this
            // fixes the order in which the random values are used.
            const double x = cx + rng.range(-60, 60), y = cy + rng.range(-12, 12);
            // Every third speck, starting with the first, is dark: 8 of the 22.
            c.circle(x, y, 2.2).fill(i % 3 ? hex(0xff7a5a) : hex(0x5a2a14));
        }
    };

    // ---- stage 15, frying
    m["RollMaking/Baking/item1.png"] = [](Canvas& c) { roll(c, 45, 20, 84, 32, kPastry, false); };
    m["RollMaking/Baking/item2.png"] = [](Canvas& c) { roll(c, 45, 20, 84, 32, kPastry, true); };
}

}  // namespace assetgen
