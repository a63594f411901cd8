// A small drawing surface over cairo for the asset pictures.
//
// Coordinates are picture pixels with the origin at the top left and y growing downwards
// (cairo's convention). The game places children in node space, origin bottom left; a painter
// that must match such a position converts with up(y) = height - y.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
    [[nodiscard]] Rgb alpha(double na) const { return {r, g, b, na}; }
    // Mixes towards white (amount > 0) or black (amount < 0), amount in -1..1.
    [[nodiscard]] Rgb shade(double amount) const;
};

// 0xRRGGBB with an optional alpha 0..1.
[[nodiscard]] Rgb hex(std::uint32_t rgb, double a = 1.0);

struct Pt {
    double x, y;
};

// Outline colour shared by every cartoon drawing.
inline const Rgb kInk = hex(0x4a2f27);
inline const Rgb kWhite = hex(0xffffff);

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] int w() const { return width_; }
    [[nodiscard]] int h() const { return height_; }
    // Converts a bottom-left based y (node space) to this canvas's top-left based y.
    [[nodiscard]] double up(double y) const { return height_ - y; }
    [[nodiscard]] cairo_t* cr() { return cr_; }

    // Path builders: each starts a new path unless add is true.
    Canvas& ellipse(double cx, double cy, double rx, double ry, bool add = false);
    Canvas& circle(double cx, double cy, double r, bool add = false) { return ellipse(cx, cy, r, r, add); }
    Canvas& rect(double x, double y, double w, double h, bool add = false);
    Canvas& rrect(double x, double y, double w, double h, double r, bool add = false);
    Canvas& poly(std::initializer_list<Pt> pts, bool add = false);
    // Closed smooth blob through the points (Catmull-Rom turned into Bezier curves).
    Canvas& blob(std::initializer_list<Pt> pts, bool add = false);
    Canvas& star(double cx, double cy, double ro, double ri, int points, double rotDeg = -90, bool add = false);
    // Elliptic arc from a0 to a1 (degrees, 0 = +x, clockwise on screen), open path.
    Canvas& arc(double cx, double cy, double rx, double ry, double a0, double a1, bool add = false);
    Canvas& moveTo(double x, double y);
    Canvas& lineTo(double x, double y);
    Canvas& curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    Canvas& close();

    // Painting: each consumes the current path.
    void fill(Rgb c);
    void stroke(Rgb c, double width);
    void fillStroke(Rgb fillColour, double width = 3.0, Rgb line = kInk);
    void fillLinear(double x0, double y0, double x1, double y1, Rgb a, Rgb b, double lineWidth = 0,
                    Rgb line = kInk);
    void fillRadial(double cx, double cy, double r, Rgb inner, Rgb outer, double lineWidth = 0,
                    Rgb line = kInk);

    // Centred single-line text; size in pixels (cap height about 0.7 of it).
    void text(std::string_view s, double cx, double cy, double size, Rgb fill, double outline = 0,
              Rgb outlineColour = kInk, bool bold = true);
    // Width of a text at that size.
    [[nodiscard]] double textWidth(std::string_view s, double size, bool bold = true);
    // Largest size not above maxSize at which s fits into maxWidth.
    [[nodiscard]] double fitText(std::string_view s, double maxWidth, double maxSize, bool bold = true);

    void save() { cairo_save(cr_); }
    void restore() { cairo_restore(cr_); }
    void translate(double x, double y) { cairo_translate(cr_, x, y); }
    void rotate(double deg);
    void scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
    // Restricts drawing to the current path until restore().
    void clip() { cairo_clip(cr_); }
    // Fills the whole canvas.
    void paint(Rgb c);

    // Writes a PNG with straight (not premultiplied) alpha.
    [[nodiscard]] bool writePng(const std::string& path);

private:
    void source(Rgb c);
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A tiny deterministic generator so regenerating draws the same speckles.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
    // Uniform in [0, 1).
    double next();
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t s_;
};

}  // namespace assetgen
