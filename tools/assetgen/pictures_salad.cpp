// Salad kitchen pictures ("ScaledMaking" is the folder name the game uses).
#include "parts.h"

#include <cmath>

namespace assetgen {

namespace {

// Translucent glass for the outer bowl. Both bowlBack() and bowlFront() get it, so the two halves
// match in colour, while the inside colour below goes to bowlBack() alone.
const Rgb kGlass = hex(0x9fd8f0, 0.78);
const Rgb kGlassInside = hex(0xe6f7ff);

// The handles are drawn first so that the block hides their lower ends: they reach down to y 38,
// while the block's top edge runs from y 30 at the left to 22 at the right. The lighter top face
// then goes over the block's upper edge.
void knifeBlock(Canvas& c) {
    const double W = c.w(), H = c.h();
    const Rgb wood = hex(0xb06a34);
    // handles of other knives sticking out of the top
    c.rrect(30, 4, 16, 34, 6).fillStroke(hex(0x2a2a2a), 2.5);
    c.rrect(56, 8, 16, 30, 6).fillStroke(hex(0x7a4620), 2.5);
    c.poly({{12, 30}, {W - 12, 22}, {W - 6, H - 6}, {6, H - 6}}).fillLinear(0, 22, 0, H, wood.shade(0.25), wood.shade(-0.2), 3);
    c.poly({{12, 30}, {W - 12, 22}, {W - 16, 34}, {16, 40}}).fillStroke(wood.shade(0.35), 2.5);
    // the slot that holds the knife's blade
    c.rrect(14, 62, W - 28, 8, 4).fill(hex(0x3a2010));
    // Placed from the bottom edge, unlike the slot above it, so it moves with the picture height.
    // Half transparency lets the wood gradient show through.
    c.rrect(20, H - 28, W - 40, 10, 5).fill(wood.shade(-0.3).alpha(0.5));
}

// Painted from the top down, each part hiding the foot of the one before: the nozzle ends at y 26
// under a cap that starts at 24, and the cap ends at 42 under a body that starts at 40.
void mayoBottle(Canvas& c) {
    const double W = c.w(), H = c.h();
    c.poly({{W / 2 - 5, 4}, {W / 2 + 5, 4}, {W / 2 + 10, 26}, {W / 2 - 10, 26}}).fillStroke(hex(0xe8332a), 2.5);
    c.rrect(W / 2 - 20, 24, 40, 18, 6).fillStroke(hex(0xffd23a), 2.5);
    c.rrect(8, 40, W - 16, H - 46, 20).fillLinear(8, 0, W - 8, 0, hex(0xfffbe8), hex(0xf0e2b0), 3);
    c.rrect(12, 78, W - 24, 50, 8).fillStroke(hex(0x4aa8ff), 2);
    // The word is fitted to W - 30, which leaves 3 px on each side of the W - 24 wide label. The
    // label spans y 78 to 128, so 103 is its middle.
    c.text("MAYO", W / 2, 103, c.fitText("MAYO", W - 30, 20), kWhite, 1.5);
    c.rrect(16, 48, 10, 24, 5).fill(kWhite.alpha(0.7));
}

void utensilJar(Canvas& c) {
    const double W = c.w(), H = c.h();
    c.poly({{10, 14}, {W - 10, 14}, {W - 18, H - 4}, {18, H - 4}}).fillLinear(0, 0, W, 0, hex(0x6bb0ff), hex(0x2f6fd0), 3);
    // The dark opening is centred on the jar's top edge and its half width of W / 2 - 10 makes it
    // end exactly at the two upper corners, hiding the straight edge.
    c.ellipse(W / 2, 14, W / 2 - 10, 8).fillStroke(hex(0x1f4fa0), 3);
    c.moveTo(20, 40).lineTo(W - 20, 40).stroke(kWhite.alpha(0.6), 3);
    c.circle(W / 2, 56, 8).fillStroke(hex(0xffd23a), 2);
}

void spoonUpright(Canvas& c) {
    const double W = c.w(), H = c.h();
    const Rgb wood = hex(0xd9a05a);
    // The handle length grows with the height but the bowl has a fixed size, so their overlap
    // depends on H. At H = 200 the handle ends at y 136 and the bowl begins at 128; above about
    // 223 px a gap would open between them.
    c.rrect(W / 2 - 7, 4, 14, H * 0.66, 7).fillLinear(W / 2 - 7, 0, W / 2 + 7, 0, wood.shade(0.25), wood.shade(-0.15), 3);
    c.ellipse(W / 2, H - 38, W / 2 - 3, 34).fillRadial(W / 2 - 6, H - 46, 40, wood.shade(0.3), wood.shade(-0.15), 3);
    c.ellipse(W / 2, H - 38, W / 2 - 10, 26).stroke(wood.shade(-0.3), 2);
    c.circle(W / 2, 16, 4).fill(wood.shade(-0.4));
}

void mayoDollop(Canvas& c) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0 + 4;
    const Rgb cream = hex(0xfff6d8);
    // blob() only lays down the outline; the fillRadial() on the next line paints it, so no other
    // shape may come between the two.
    c.blob({{cx - 74, cy + 10}, {cx - 50, cy - 14}, {cx - 10, cy - 22}, {cx + 40, cy - 16}, {cx + 74, cy + 6}, {cx + 40, cy + 22}, {cx - 30, cy + 22}});
    c.fillRadial(cx - 20, cy - 10, 90, hex(0xffffff), cream.shade(-0.08), 2.5, hex(0xc8b078));
    // The sweep of 320 degrees leaves a gap of 40, so the line reads as an open swirl rather than
    // a closed ring.
    c.arc(cx, cy, 40, 10, 200, 520).stroke(hex(0xe8d8a8), 3);
    c.ellipse(cx - 30, cy - 8, 14, 4).fill(kWhite);
}

// One piece of fruit salad in a 50 x 40 picture.
void saladPiece(Canvas& c, int kind) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0, s = 42;
    // The caller passes 0 to 13 for item1 to item14. Kinds 7 to 11 repeat the fruits of 0 to 4
    // with another size, tilt or colour. Kind 13 has no case of its own and lands in the default,
    // as would a number out of range.
    switch (kind) {
        case 0: appleWedge(c, cx, cy, s, hex(0xe8332a), -10); break;
        case 1: orangeSlice(c, cx, cy - 4, s); break;
        case 2: kiwiSlice(c, cx, cy, s * 0.95); break;
        case 3: strawberryHalf(c, cx, cy, s * 0.85, 20); break;
        case 4: bananaCoins(c, cx, cy, s); break;
        case 5:
        // Green and purple grapes share this branch. The braces limit g and p to it; without them
        // the later case labels would jump past their initialisation, which C++ rejects.
        case 6: {
            const Rgb g = kind == 5 ? hex(0x9adf4a) : hex(0x8a3fc9);
            const Pt p[] = {{-9, 4}, {9, 4}, {0, -8}};
            for (const Pt& q : p) {
                // The gradient centre sits 3 px up and left of the grape's centre, under the small
                // white highlight, so both suggest the same light.
                c.circle(cx + q.x, cy + q.y, 9).fillRadial(cx + q.x - 3, cy + q.y - 3, 12, g.shade(0.4), g.shade(-0.2), 2);
                c.circle(cx + q.x - 3, cy + q.y - 3, 2).fill(kWhite.alpha(0.6));
            }
            break;
        }
        case 7: appleWedge(c, cx, cy, s, hex(0x8fd04a), 15); break;
        case 8: orangeSlice(c, cx, cy - 4, s * 0.9); break;
        case 9: kiwiSlice(c, cx, cy, s * 0.85); break;
        case 10: strawberryHalf(c, cx, cy, s * 0.8, -25); break;
        case 11: bananaCoins(c, cx, cy, s * 0.9); break;
        case 12:
            for (double a : {-30.0, 20.0, 70.0}) {
                // Saving and restoring inside the loop makes each leaf start from the same stem
                // point. Otherwise the turns would add up: the second leaf would point at -10
                // instead of 20, and the third at 60 instead of 70.
                c.save();
                c.translate(cx, cy + 4);
                c.rotate(a);
                c.ellipse(10, 0, 12, 6).fillStroke(hex(0x3fbf5a), 2);
                c.moveTo(0, 0).lineTo(20, 0).stroke(hex(0x2a8a3a), 1.5);
                c.restore();
            }
            break;
        default: {
            const Pt p[] = {{-10, 5}, {8, 6}, {-1, -7}, {14, -6}};
            for (const Pt& q : p) {
                c.circle(cx + q.x, cy + q.y, 7.5).fillRadial(cx + q.x - 2, cy + q.y - 2, 10, hex(0x6a7ae8), hex(0x2a2a8a), 2);
                c.star(cx + q.x, cy + q.y - 3, 3, 1.2, 5).fill(hex(0x1a1a4a));
            }
            break;
        }
    }
}

}  // namespace

// Fills the map with painters for the cutting and mixing pictures without drawing anything yet.
// The keys are exact paths, so the unusual spellings and the space in one of them are part of the
// name.
void addSaladPictures(PainterMap& m) {
    m["ScaledMaking/Cutting/item1.png"] = [](Canvas& c) { apple(c, 50, 56, 38, hex(0xe8332a)); };
    m["ScaledMaking/Cutting/item2.png"] = [](Canvas& c) { orange(c, 47, 52, 37); };
    m["ScaledMaking/Cutting/item3.png"] = [](Canvas& c) { banana(c, 60, 40, 112, 60); };
    m["ScaledMaking/Cutting/item4.png"] = [](Canvas& c) { kiwi(c, 45, 42, 40, 33); };
    m["ScaledMaking/Cutting/b-1.png"] = [](Canvas& c) { strawberry(c, 35, 40, 64); };
    m["ScaledMaking/Cutting/b-2.png"] = [](Canvas& c) { grapes(c, 40, 50, 72, hex(0x8a3fc9)); };
    m["ScaledMaking/Cutting/k-nife-stand.png"] = [](Canvas& c) { knifeBlock(c); };
    m["ScaledMaking/Cutting/knife.png"] = [](Canvas& c) { knife(c, false); };
    // Pieces: 1-4 from the apple, 5-7 from the orange, 8 from the kiwi, 9 from the strawberry.
    for (int i = 1; i <= 9; ++i) {
        // i is copied into the painter, which outlives the loop.
        m["ScaledMaking/Cutting/p-" + std::to_string(i) + ".png"] = [i](Canvas& c) {
            const double cx = c.w() / 2.0, cy = c.h() / 2.0;
            // The four wedges fan out in steps of 15 degrees: -15, 0, 15 and 30 for i = 1 to 4.
            if (i <= 4) appleWedge(c, cx, cy, 48, hex(0xe8332a), -30.0 + i * 15);
            else if (i <= 7) orangeSlice(c, cx, cy - 4, 48);
            else if (i == 8) kiwiSlice(c, cx, cy, 46);
            else {
                // Two halves leaning opposite ways, 20 px apart; the right one is drawn second and
                // covers the left where they meet.
                strawberryHalf(c, cx - 10, cy, 34, -15);
                strawberryHalf(c, cx + 10, cy, 34, 15);
            }
        };
    }
    m["ScaledMaking/Mixing/bowl1.png"] = [](Canvas& c) {
        // Order matters: the back goes first, then the fruit, then the front, so that the fruit
        // appears to lie inside the glass. The five geometry numbers must stay equal in all the
        // bowl calls, including bowl2, which is the same front by itself and lines up with this
        // picture.
        bowlBack(c, 125, 80, 120, 26, 96, kGlass, kGlassInside);
        // a heap of mixed fruit bits filling the bowl behind the game's own pieces
        Rng rng(44);
        const Rgb bits[] = {hex(0xe8332a), hex(0xffb640), hex(0x7cc83a), hex(0xfff2b8), hex(0x8a3fc9), hex(0xff9aa0)};
        for (int i = 0; i < 70; ++i) {
            const double a = rng.range(0, 6.283), d = std::sqrt(rng.next());
            // Centres reach 108 px sideways, so even a bit of radius 10 stays within the bowl's
            // half width of 120. The last term raises the middle into a heap: a bit at the centre
            // (d = 0) is lifted 12 px to y 64, one at the edge (d = 1) not at all.
            const double x = 125 + d * 108 * std::cos(a), y = 76 + d * 22 * std::sin(a) - (1 - d) * 12;
            c.circle(x, y, rng.range(6, 10)).fillStroke(bits[i % 6], 1.5);
        }
        bowlFront(c, 125, 80, 120, 26, 96, kGlass);
    };
    m["ScaledMaking/Mixing/bowl2.png"] = [](Canvas& c) { bowlFront(c, 125, 80, 120, 26, 96, kGlass); };
    m["ScaledMaking/Mixing/paste.png"] = [](Canvas& c) { mayoDollop(c); };
    m["ScaledMaking/Mixing/bowl-to-shelf-ani-2.png"] = [](Canvas& c) {
        const double W = c.w(), H = c.h();
        // One closed outline: down the left side of the stream, across the foot and back up the
        // right side. It narrows from 16 px at the top to 12 px at the bottom, and the ellipse
        // drawn afterwards is centred on that foot to hide its flat end.
        c.moveTo(W - 22, 0).curveTo(W - 24, H * 0.3, W * 0.4, H * 0.6, W * 0.4, H - 12)
            .lineTo(W * 0.4 + 12, H - 12).curveTo(W * 0.5 + 10, H * 0.6, W - 4, H * 0.3, W - 6, 0).close();
        c.fillLinear(0, 0, W, 0, hex(0xffffff), hex(0xf2e4b8), 2.5);
        c.ellipse(W * 0.4 + 6, H - 11, 14, 7).fillStroke(hex(0xfff6d8), 2.5);
    };
    m["ScaledMaking/Mixing/mayon niese.png"] = [](Canvas& c) { mayoBottle(c); };
    m["ScaledMaking/Mixing/stand.png"] = [](Canvas& c) { utensilJar(c); };
    m["ScaledMaking/Mixing/spoon.png"] = [](Canvas& c) { spoonUpright(c); };
    // File numbers start at 1 but saladPiece() counts from 0, hence i - 1.
    for (int i = 1; i <= 14; ++i)
        m["ScaledMaking/Mixing/item" + std::to_string(i) + ".png"] = [i](Canvas& c) { saladPiece(c, i - 1); };
}

}  // namespace assetgen
