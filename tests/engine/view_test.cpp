// The picture's place in a window of any shape, and the size a resized
// window snaps to.
#include <gtest/gtest.h>

#include "engine/render/view.h"

namespace mz {
namespace {

const Size kDesign{960, 640};

TEST(Letterbox, CentresTheLargestPictureOfTheDesignsShape) {
    struct Case {
        int w, h;
        PixelRect expected;
    } cases[] = {
        {960, 640, {0, 0, 960, 640}},     // the design's own size
        {1280, 800, {40, 0, 1200, 800}},  // wider: bars left and right
        {480, 700, {0, 190, 480, 320}},   // taller: bars above and below
        {1921, 1080, {150, 0, 1620, 1080}}, // odd leftovers: the extra pixel goes right
        {1, 1, {0, 0, 1, 1}},             // never an empty picture
        {0, 640, {}},                     // no drawable yet
    };
    for (const Case& c : cases) {
        PixelRect r = letterbox(c.w, c.h, kDesign);
        EXPECT_EQ(r, c.expected) << c.w << "x" << c.h << " gave " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

TEST(NearestAspectSize, KeepsTheSideTheUserMoved) {
    struct Case {
        PixelSize now, before, expected;
    } cases[] = {
        {{480, 700}, {960, 640}, {480, 320}},    // narrower: the width leads
        {{960, 900}, {960, 640}, {1350, 900}},   // taller: the height leads
        {{1200, 700}, {960, 640}, {1200, 800}},  // both, the width more (in design proportion)
        {{960, 640}, {960, 640}, {960, 640}},    // already in shape
        {{1, 1}, {960, 640}, {1, 1}},            // never below one pixel
    };
    for (const Case& c : cases) EXPECT_EQ(nearestAspectSize(c.now, c.before, kDesign), c.expected);
}

} // namespace
} // namespace mz
