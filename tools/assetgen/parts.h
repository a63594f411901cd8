// Reusable cartoon parts for the asset pictures: buttons, bubbles, plates, bowls, food,
// people and kitchen walls. All take canvas coordinates (top left origin, y down).
#pragma once

#include "canvas.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

using Painter = std::function<void(Canvas&)>;
using PainterMap = std::map<std::string, Painter>;

// ---- buttons and glyphs (glyphs are drawn white with an ink outline around (cx, cy))
void roundButton(Canvas& c, Rgb base);
void glyphArrow(Canvas& c, double cx, double cy, double s, bool right);
void glyphHouse(Canvas& c, double cx, double cy, double s);
void glyphCamera(Canvas& c, double cx, double cy, double s);
void glyphSave(Canvas& c, double cx, double cy, double s);
void glyphSpeaker(Canvas& c, double cx, double cy, double s, bool on);
void glyphPlay(Canvas& c, double cx, double cy, double s);
void pill(Canvas& c, Rgb base, const std::string& label);

// ---- panels and text
// Speech bubble filling the canvas, tail at the bottom towards tailRight (or left).
// `textRight`: where the words must end, in pixels from the left (0: the
// bubble's own margin), for a bubble partly covered by a button in its scene.
void speechBubble(Canvas& c, const std::vector<std::string>& lines, bool tailRight, double textRight = 0);
// Rounded panel with a title strip.
void panel(Canvas& c, Rgb body, Rgb border, const std::string& title);

// ---- tableware
void plate(Canvas& c, double cx, double cy, double rx, double ry, Rgb rim);
// Bowl seen from slightly above: back (inside and far wall) or front wall only.
void bowlBack(Canvas& c, double cx, double rimY, double rx, double ry, double depth, Rgb body, Rgb inside);
void bowlFront(Canvas& c, double cx, double rimY, double rx, double ry, double depth, Rgb body);
void knife(Canvas& c, bool bladeRight);
void woodRack(Canvas& c, double x, double y, double w, double h);

// ---- food
void apple(Canvas& c, double cx, double cy, double r, Rgb skin);
void orange(Canvas& c, double cx, double cy, double r);
void kiwi(Canvas& c, double cx, double cy, double rx, double ry);
void strawberry(Canvas& c, double cx, double cy, double s);
void banana(Canvas& c, double cx, double cy, double w, double h);
void grapes(Canvas& c, double cx, double cy, double s, Rgb berry);
void tomato(Canvas& c, double cx, double cy, double rx, double ry);
void capsicum(Canvas& c, double cx, double cy, double s, Rgb skin, double tilt);
void onionBulb(Canvas& c, double cx, double cy, double s, bool peeled);
void appleWedge(Canvas& c, double cx, double cy, double s, Rgb skin, double tilt);
void orangeSlice(Canvas& c, double cx, double cy, double s);
void kiwiSlice(Canvas& c, double cx, double cy, double s);
void strawberryHalf(Canvas& c, double cx, double cy, double s, double tilt);
void bananaCoins(Canvas& c, double cx, double cy, double s);
void tomatoHalf(Canvas& c, double cx, double cy, double s, double tilt);
void onionRings(Canvas& c, double cx, double cy, double s, int seed);
// Pizza on an ellipse: raw (pale) or baked (golden); toppings scattered.
void pizza(Canvas& c, double cx, double cy, double rx, double ry, bool baked, bool toppings);
void toppingBits(Canvas& c, double cx, double cy, double rx, double ry, int count, int seed);
void nugget(Canvas& c, double cx, double cy, double rx, double ry, bool fried, int seed);
void roll(Canvas& c, double cx, double cy, double w, double h, Rgb pastry, bool fried);
void mincedPile(Canvas& c, double cx, double cy, double rx, double ry, int seed, bool seasoned = false);
void meatChunk(Canvas& c, double cx, double cy, double rx, double ry, int seed);

// ---- people
void face(Canvas& c, double cx, double cy, double r, Rgb skin, bool eyesOpen);
void closedEyes(Canvas& c, double cx, double cy, double gap, double eyeW, Rgb skin);

// ---- kitchen scenery
struct KitchenStyle {
    Rgb wall, wallLine, counter, counterEdge, floor;
    bool tiles = true;       // tiles (true) or stripes (false)
    double windowX = 150;    // window centre
    double clockX = 480;     // clock centre, its eyes lie at eyeY from the bottom
    double eyeY = 322;
    bool board = false;      // long chopping board on the counter
    bool clock = true;
};
void kitchenBackground(Canvas& c, const KitchenStyle& s);
void wallClock(Canvas& c, double cx, double eyesCy, Rgb rim);
// Closed eyelids matching the wall clock's eyes, centred in the picture (64 x 26).
void clockEyes(Canvas& c);
void flames(Canvas& c, double w, double h, int frame);
void sparkle(Canvas& c, double cx, double cy, double r, Rgb colour);
// White cartoon hand in a 90 x 110 box, index finger pointing down.
void pointingHand(Canvas& c);

// Round machine switch: red "OFF" or green "ON".
void machineSwitch(Canvas& c, bool on);

// Registration of every painter, one function per group of pictures.
void addSharedPictures(PainterMap& m);
void addMenuPictures(PainterMap& m);
void addPizzaPictures(PainterMap& m);
void addSaladPictures(PainterMap& m);
void addNuggetPictures(PainterMap& m);
void addRollPictures(PainterMap& m);
void addFinalePictures(PainterMap& m);
void addPromoPictures(PainterMap& m);

}  // namespace assetgen
