// contact-sheet: tiles pictures on a checkerboard with their names, for looking at a batch.
//   contact-sheet OUT.png CELL COLUMNS FILE...
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Tiles go row by row in the order the files are given, all onto one surface that is written to
// OUT.png at the end.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: contact-sheet OUT.png CELL COLUMNS FILE...\n");
        return 2;
    }
    const int cell = std::atoi(argv[2]), cols = std::atoi(argv[3]);
    const std::vector<std::string> files(argv + 4, argv + argc);
    // Rounds up so that a partly filled last row still gets room: 7 files in 3 columns give (7 +
    // 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(files.size()) + cols - 1) / cols;
    const int label = 16;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cols * cell, rows * (cell + label));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const double x = static_cast<double>(i % cols) * cell, y = static_cast<double>(i / cols) * (cell + label);
        for (int cy = 0; cy < cell; cy += 10)
            for (int cx = 0; cx < cell; cx += 10) {
                // The parity of the square's column plus row picks the shade, so neighbours differ
                // and transparent parts of a picture show.
                const double g = ((cx + cy) / 10) % 2 ? 0.82 : 0.93;
                cairo_set_source_rgb(cr, g, g, g);
                cairo_rectangle(cr, x + cx, y + cy, 10, 10);
                cairo_fill(cr);
            }
        cairo_surface_t* pic = cairo_image_surface_create_from_png(files[i].c_str());
        const int w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
        // A file cairo cannot load yields a surface of size 0 by 0: its tile stays bare and its
        // label reads 0x0.
        if (w > 0 && h > 0) {
            // Shrinks to leave a 2 pixel margin but does not enlarge. In a cell of 100, a 200x50
            // picture gets s = 0.48 and is drawn 96x24 at offset (2, 38).
            const double s = std::min(1.0, std::min((cell - 4.0) / w, (cell - 4.0) / h));
            cairo_save(cr);
            cairo_translate(cr, x + (cell - w * s) / 2, y + (cell - h * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(pic);
        std::string name = files[i];
        const auto slash = name.find_last_of('/');
        // Keeps the last folder with the file name, so a/b/c.png is labelled b/c.png.
        if (slash != std::string::npos) {
            const auto prev = name.find_last_of('/', slash - 1);
            name = name.substr(prev == std::string::npos ? 0 : prev + 1);
        }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, x + 3, y + cell + 12);
        cairo_show_text(cr, (name + " " + std::to_string(w) + "x" + std::to_string(h)).c_str());
    }
    cairo_surface_write_to_png(sheet, argv[1]);
    cairo_destroy(cr);
    cairo_surface_destroy(sheet);
    return 0;
}
