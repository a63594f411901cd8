// scene-preview: composes pictures as a scene lays them out, to check sizes and positions.
//   scene-preview OUT.png ASSET_ROOT LAYOUT
// LAYOUT lines, drawn in order ('#' comments):
//   name  picture  x y  [anchorX anchorY  [parent]]
// x, y are design units (origin bottom left) in the parent's node space; a parent is the
// name of an earlier line, and a child's (0, 0) is the parent's bottom left corner.
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {
struct Placed {
    double left, bottom;  // design coordinates of the picture's bottom left corner
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: scene-preview OUT.png ASSET_ROOT LAYOUT\n");
        return 2;
    }
    const std::string root = argv[2];
    std::ifstream in(argv[3]);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 640);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_paint(cr);
    std::map<std::string, Placed> placed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string name, pic, parent;
        double x = 0, y = 0, ax = 0.5, ay = 0.5;
        ls >> name >> pic >> x >> y;
        if (!(ls >> ax >> ay)) ax = ay = 0.5;
        ls >> parent;
        for (char& ch : pic)
            if (ch == '+') ch = ' ';
        cairo_surface_t* s = cairo_image_surface_create_from_png((root + "/" + pic).c_str());
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        if (w == 0) std::fprintf(stderr, "cannot load %s\n", pic.c_str());
        double ox = 0, oy = 0;
        if (!parent.empty()) {
            ox = placed[parent].left;
            oy = placed[parent].bottom;
        }
        const double left = ox + x - ax * w, bottom = oy + y - ay * h;
        placed[name] = {left, bottom};
        cairo_set_source_surface(cr, s, left, 640 - bottom - h);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }
    cairo_surface_write_to_png(out, argv[1]);
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    return 0;
}
