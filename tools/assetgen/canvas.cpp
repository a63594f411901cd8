/*
 * Draws shapes and text with cairo on an in-memory ARGB32 image and writes it out as a PNG. The
 * shape methods build cairo's current path, starting afresh unless `add` is true, and return the
 * canvas so calls can be chained. The fill and stroke methods then paint that path and leave it
 * empty, so each shape has to be built again before it is painted again. moveTo(), lineTo(),
 * curveTo() and close() extend the path without clearing it. Angles are in degrees and, as y
 * points down, grow clockwise.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace assetgen {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double deg) { return deg * kPi / 180.0; }
}  // namespace

// Mixes towards white for a positive amount and towards black for a negative one, keeping alpha. A
// channel of 0.4 becomes 0.7 with 0.5 and 0.2 with -0.5; amounts beyond 1 either way count as 1.
Rgb Rgb::shade(double amount) const {
    const double t = std::clamp(std::abs(amount), 0.0, 1.0);
    const double target = amount >= 0 ? 1.0 : 0.0;
    return {r + (target - r) * t, g + (target - g) * t, b + (target - b) * t, a};
}

// 0xff8000 gives 1.0, about 0.502 and 0.0. Bits above the lowest 24 are ignored, so alpha comes
// only from `a`.
Rgb hex(std::uint32_t rgb, double a) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::source(Rgb c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

Canvas& Canvas::ellipse(double cx, double cy, double rx, double ry, bool add) {
    if (!add) cairo_new_path(cr_);
    // Drops the current point; otherwise cairo_arc would draw a line to the ellipse from the end
    // of the previous shape.
    cairo_new_sub_path(cr_);
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    // A scale of zero would put the cairo context into an error state that stops all later
    // drawing, hence the floor.
    cairo_scale(cr_, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
    // Restored before any stroke, so the outline keeps an even width and is not stretched with the
    // circle.
    cairo_restore(cr_);
    cairo_close_path(cr_);
    return *this;
}

Canvas& Canvas::rect(double x, double y, double w, double h, bool add) {
    if (!add) cairo_new_path(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    return *this;
}

Canvas& Canvas::rrect(double x, double y, double w, double h, double r, bool add) {
    if (!add) cairo_new_path(cr_);
    // Keeps opposite corners from overlapping: 100 by 20 with radius 15 uses 10, which gives round
    // ends.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, rad(-90), 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, rad(90));
    cairo_arc(cr_, x + r, y + h - r, r, rad(90), rad(180));
    cairo_arc(cr_, x + r, y + r, r, rad(180), rad(270));
    cairo_close_path(cr_);
    return *this;
}

Canvas& Canvas::poly(std::initializer_list<Pt> pts, bool add) {
    if (!add) cairo_new_path(cr_);
    bool first = true;
    for (const Pt& p : pts) {
        if (first) cairo_move_to(cr_, p.x, p.y);
        else cairo_line_to(cr_, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr_);
    return *this;
}

// Draws a smooth closed curve through every point, as a Catmull-Rom spline turned into Bezier
// pieces. The control points lie a sixth of the distance between a point's neighbours away from
// it: with neighbours (0,0) and (12,6), the point (6,0) gets (8,1) as its outgoing control.
Canvas& Canvas::blob(std::initializer_list<Pt> list, bool add) {
    if (!add) cairo_new_path(cr_);
    const std::vector<Pt> p(list);
    const std::size_t n = p.size();
    // Fewer than three points add nothing to the path.
    if (n < 3) return *this;
    cairo_move_to(cr_, p[0].x, p[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero when i is
        // 0.
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        cairo_curve_to(cr_, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr_);
    return *this;
}

Canvas& Canvas::star(double cx, double cy, double ro, double ri, int points, double rotDeg, bool add) {
    if (!add) cairo_new_path(cr_);
    for (int i = 0; i < points * 2; ++i) {
        // Five points make ten corners 36 degrees apart, alternating between ro and ri. The first
        // tip lies at rotDeg, so -90 points it up.
        const double a = rad(rotDeg + 180.0 * i / points);
        const double r = (i % 2 == 0) ? ro : ri;
        if (i == 0) cairo_move_to(cr_, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr_, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr_);
    return *this;
}

Canvas& Canvas::arc(double cx, double cy, double rx, double ry, double a0, double a1, bool add) {
    if (!add) cairo_new_path(cr_);
    // About one segment per 4 degrees, and at least 8: a 90-degree arc gets 22, a 10-degree one 8.
    const int steps = std::max(8, static_cast<int>(std::abs(a1 - a0) / 4));
    for (int i = 0; i <= steps; ++i) {
        const double a = rad(a0 + (a1 - a0) * i / steps);
        const double x = cx + rx * std::cos(a);
        const double y = cy + ry * std::sin(a);
        // When adding, the arc is joined by a line to the current point, so it can continue an
        // outline. It is left open either way.
        if (i == 0 && !add) cairo_move_to(cr_, x, y);
        else cairo_line_to(cr_, x, y);
    }
    return *this;
}

Canvas& Canvas::moveTo(double x, double y) {
    cairo_move_to(cr_, x, y);
    return *this;
}
Canvas& Canvas::lineTo(double x, double y) {
    cairo_line_to(cr_, x, y);
    return *this;
}
Canvas& Canvas::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
    return *this;
}
Canvas& Canvas::close() {
    cairo_close_path(cr_);
    return *this;
}

void Canvas::fill(Rgb c) {
    source(c);
    cairo_fill(cr_);
}

void Canvas::stroke(Rgb c, double width) {
    source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

// Fills first, so that the line lies over the edge of the fill. With no line the path is cleared
// by hand, because the preserving fill would leave it for the next shape.
void Canvas::fillStroke(Rgb fillColour, double width, Rgb line) {
    source(fillColour);
    cairo_fill_preserve(cr_);
    if (width > 0) {
        source(line);
        cairo_set_line_width(cr_, width);
        cairo_stroke(cr_);
    } else {
        cairo_new_path(cr_);
    }
}

// The points are canvas coordinates, not fractions of the shape; beyond them the end colours carry
// on.
void Canvas::fillLinear(double x0, double y0, double x1, double y1, Rgb a, Rgb b, double lineWidth,
                        Rgb line) {
    cairo_pattern_t* pat = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(pat, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(pat, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr_, pat);
    cairo_fill_preserve(cr_);
    // The context holds its own reference to the pattern, so ours can go while it is still the
    // source.
    cairo_pattern_destroy(pat);
    if (lineWidth > 0) {
        source(line);
        cairo_set_line_width(cr_, lineWidth);
        cairo_stroke(cr_);
    } else {
        cairo_new_path(cr_);
    }
}

void Canvas::fillRadial(double cx, double cy, double r, Rgb inner, Rgb outer, double lineWidth, Rgb line) {
    cairo_pattern_t* pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(pat, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(pat, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr_, pat);
    cairo_fill_preserve(cr_);
    cairo_pattern_destroy(pat);
    if (lineWidth > 0) {
        source(line);
        cairo_set_line_width(cr_, lineWidth);
        cairo_stroke(cr_);
    } else {
        cairo_new_path(cr_);
    }
}

double Canvas::textWidth(std::string_view s, double size, bool bold) {
    const std::string str(s);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, str.c_str(), &ext);
    // The advance, not the inked width, so trailing spaces count. text() centres by the same
    // measure.
    return ext.x_advance;
}

double Canvas::fitText(std::string_view s, double maxWidth, double maxSize, bool bold) {
    const double wAt = textWidth(s, maxSize, bold);
    // Width is taken as proportional to size: 200 wide at size 40 with 100 allowed gives 20. Empty
    // text has no width and gets maxSize, so there is no division by zero.
    return wAt <= maxWidth ? maxSize : maxSize * maxWidth / wAt;
}

void Canvas::text(std::string_view s, double cx, double cy, double size, Rgb fillColour, double outline,
                  Rgb outlineColour, bool bold) {
    const std::string str(s);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, str.c_str(), &ext);
    cairo_font_extents_t fext;
    cairo_font_extents(cr_, &fext);
    const double x = cx - ext.x_advance / 2;
    // Centre on the cap height so mixed case sits visually in the middle.
    const double y = cy + (fext.ascent - fext.descent) / 2 - size * 0.06;
    cairo_new_path(cr_);
    cairo_move_to(cr_, x, y);
    cairo_text_path(cr_, str.c_str());
    if (outline > 0) {
        source(outlineColour);
        // Doubled because a stroke is centred on the glyph's edge and the fill then covers its
        // inner half: an outline of 3 is stroked 6 wide and shows 3.
        cairo_set_line_width(cr_, outline * 2);
        cairo_stroke_preserve(cr_);
    }
    source(fillColour);
    cairo_fill(cr_);
}

// Affects what is added afterwards and builds on earlier rotations; points already in the path
// stay where they are.
void Canvas::rotate(double deg) { cairo_rotate(cr_, rad(deg)); }

void Canvas::paint(Rgb c) {
    source(c);
    cairo_paint(cr_);
}

bool Canvas::writePng(const std::string& path) {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// The sequence depends only on the state s_, so equal seeds give equal drawings. A state of zero
// would stay zero.
double Rng::next() {
    // xorshift32
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The low 24 bits divided by 2^24 give a value from 0 up to, but not including, 1.
    return (s_ & 0xffffff) / static_cast<double>(0x1000000);
}

}  // namespace assetgen
