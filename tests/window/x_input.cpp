// x_input: plays a user at the X display for the window suite's tests of the
// real program: keys and clicks as the X server's own input (XTEST), and a
// picture of the whole screen.
//   x_input key NAME            press and release a key (an X keysym name: c, F11, Escape)
//   x_input click X Y           move the pointer there and click the left button
//   x_input shot FILE.png       the whole screen as a PNG
//   x_input wait-window TITLE S until a window of that name is mapped, at most S seconds
//   x_input look X Y W H        counts the area's pixels by kind: "white N dark N cream N"
//                               (near white, dark grey, the host's card)
// Exit status 0 when done, 1 when it could not be done, 2 on a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// XTEST has no header on every machine with its library; its three calls.
struct Xtest {
    int (*key)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*button)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
    bool load() {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        if (!lib) return false;
        key = reinterpret_cast<decltype(key)>(dlsym(lib, "XTestFakeKeyEvent"));
        button = reinterpret_cast<decltype(button)>(dlsym(lib, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(lib, "XTestFakeMotionEvent"));
        return key && button && motion;
    }
};

bool writePng(const char* path, int w, int h, const std::vector<unsigned char>& rgb) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool findWindow(Display* d, Window w, const char* title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool same = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes a;
        if (same && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return true;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
    bool found = false;
    for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, children[i], title);
    if (children) XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x_input key NAME | click X Y | shot FILE.png | wait-window TITLE SECONDS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_input: no display\n");
        return 1;
    }
    const std::string what = argv[1];
    Xtest xt;
    if ((what == "key" || what == "click") && !xt.load()) {
        std::fprintf(stderr, "x_input: no XTEST library\n");
        return 1;
    }
    int code = 0;
    if (what == "key") {
        const KeySym sym = XStringToKeysym(argv[2]);
        const KeyCode key = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (!key) {
            std::fprintf(stderr, "x_input: no key %s\n", argv[2]);
            return 2;
        }
        xt.key(d, key, True, 0);
        xt.key(d, key, False, 30);
    } else if (what == "click" && argc == 4) {
        xt.motion(d, -1, std::atoi(argv[2]), std::atoi(argv[3]), 0);
        xt.button(d, 1, True, 30);
        xt.button(d, 1, False, 60);
    } else if (what == "shot") {
        Window root = DefaultRootWindow(d);
        XWindowAttributes a;
        XGetWindowAttributes(d, root, &a);
        XImage* img = XGetImage(d, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!img) return 1;
        std::vector<unsigned char> rgb(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                unsigned char* o = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) * 3];
                o[0] = static_cast<unsigned char>((p & img->red_mask) >> 16);
                o[1] = static_cast<unsigned char>((p & img->green_mask) >> 8);
                o[2] = static_cast<unsigned char>(p & img->blue_mask);
            }
        XDestroyImage(img);
        code = writePng(argv[2], a.width, a.height, rgb) ? 0 : 1;
    } else if (what == "look" && argc == 6) {
        const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        XImage* img = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!img) return 1;
        long white = 0, dark = 0, cream = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
                if (r > 235 && g > 235 && b > 235) ++white;
                if (r < 110 && g < 110 && b < 110) ++dark;
                if (r == 255 && g == 250 && b == 240) ++cream;
            }
        XDestroyImage(img);
        std::printf("white %ld dark %ld cream %ld\n", white, dark, cream);
    } else if (what == "wait-window" && argc == 4) {
        const int tenths = std::atoi(argv[3]) * 10;
        code = 1;
        for (int i = 0; i < tenths && code; ++i) {
            if (findWindow(d, DefaultRootWindow(d), argv[2])) code = 0;
            else usleep(100000);
        }
    } else {
        std::fprintf(stderr, "x_input: cannot %s\n", what.c_str());
        code = 2;
    }
    XSync(d, False);
    XCloseDisplay(d);
    return code;
}
