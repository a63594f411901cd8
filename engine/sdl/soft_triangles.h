#pragma once
// Triangles drawn straight into 0xAARRGGBB pixels, choosing exactly the
// pixels and texels SDL's software renderer chooses for the same geometry
// (worked out by drawing through it and comparing), so a frame drawn here
// is byte for byte the frame it would draw, only cheaper:
//
// - corners are cut to whole pixels (towards zero), then moved by the
//   viewport's offset;
// - a pixel is covered when its centre lies inside, with the top-left rule
//   on edges, so triangles sharing an edge neither overlap nor leave gaps;
// - texel corners are (int)(u * width) worked out in float, the largest
//   along each axis one less (unless all three are equal), and a pixel's
//   texel is their mix by the centre's weights, cut towards zero;
// - blended pixels use the renderer's sums for copies (see pixel_rows.h);
//   one-colour triangles without a picture use its fill's sums.
//
// Triangles that SDL would draw differently (corners of several colours,
// texels off the picture, sizes where its sums overflow) are refused by
// setUp(), and go to SDL as before.
#include <SDL.h>

#include <cstdint>

#include "engine/render/draw_list.h"

namespace mz {

// Pixels drawn into: rows of 0xAARRGGBB, `pitch` bytes apart.
struct SoftTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

// A picture's texels as the engine keeps them: RGBA bytes, rows packed.
struct SoftPicture {
    const uint8_t* rgba = nullptr;
    int width = 0, height = 0;
};

enum class SoftMode : uint8_t {
    Lay,       // the texel as it is, alpha included (SDL's unblended copy, white colour)
    Normal,    // mixed over what is there, modulated by the colour
    Additive,  // added to what is there, modulated by the colour
};

// A corner as SDL takes it: whole pixels in the target (in half pixels),
// texel corners before the largest is made one less. Worked out once for
// all the triangles that share it (a grid's cells share theirs).
struct SoftCorner {
    int64_t x = 0, y = 0;  // twice the target pixel
    int s = 0, t = 0;      // (int)(u * width), (int)(v * height)
    bool usable = false;   // false for corners SDL's own sums would not take
    static SoftCorner of(const Vertex& v, int pictureWidth, int pictureHeight, SDL_Point origin);
};

// One triangle worked out for drawing: whole-pixel corners in target
// pixels, edge functions and texel corners. Cheap to make; draw() needs
// nothing else but the target, clip and picture.
class SoftTriangle {
public:
    // Corners in viewport pixels (as a draw list has them), the viewport's
    // offset in the target, and the picture's size (0 x 0 for a triangle
    // of one colour without a picture). False when SDL would draw it some
    // other way; then nothing is set up and it must go to SDL.
    [[nodiscard]] bool setUp(const Vertex& a, const Vertex& b, const Vertex& c, int pictureWidth,
                             int pictureHeight, SDL_Point origin);
    // The same from corners already worked out (of one colour, `color`).
    [[nodiscard]] bool setUp(const SoftCorner& a, const SoftCorner& b, const SoftCorner& c, Color4B color,
                             int pictureWidth, int pictureHeight);
    // Draws the triangle into `target`, only inside `clip` (target pixels;
    // parts outside the target are ignored): the pixels inside the clip are
    // the ones an unclipped draw gives. `picture` must be the size given to
    // setUp(); null draws the colour alone (and Lay then draws nothing).
    void draw(const SoftTarget& target, const SDL_Rect& clip, const SoftPicture* picture, SoftMode mode) const;

    // Corners beyond this many pixels from the target's origin are left to
    // SDL (far beyond any target; within it SDL's own sums were seen exact).
    static constexpr float kMaxCoordinate = 8192.0f;

private:
    int64_t area_ = 0;           // twice the area in half pixels, > 0 once set up
    int64_t edge_[3] = {};       // edge functions at the centre of pixel (x0_, y0_), less their rule's threshold
    int64_t stepX_[3] = {}, stepY_[3] = {};  // their change a pixel right and a row down
    int64_t threshold_[3] = {};  // 0 on top and left edges, 1 on the others
    int s_[3] = {}, t_[3] = {};  // texel corners
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    Color4B color_;
};

} // namespace mz
