#include "platform/desktop_program.h"

#include <cstdio>

#include "engine/director/backend.h"
#include "engine/core/frame_stats.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/services/screen_capture.h"
#include "engine/sdl/sdl_window.h"
#include "engine/services/services.h"
#include "frame/AppDelegate.h"
#include "frame/GameReset.h"
#include "platform/desktop_host.h"

int runDesktop(const GameOptions& options) {
    auto& director = mz::Director::instance();
    std::string error;
    if (!installGameServices(options, [&director] { return director.getTotalTime(); }, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        resetGame();
        return 2;
    }
    AppDelegate& app = marzipanvilleStart();
    app.initGLContextAttrs();

    mz::SdlWindowBackend window;
    mz::WindowOptions w;
    w.title = kGameTitle;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    if (!window.open(w)) {
        std::fprintf(stderr, "marzipanville: cannot open a window (is there a display?)\n");
        resetGame();
        return 1;
    }
    window.setBackgroundHandler([&app](bool background) {
        if (background) app.applicationDidEnterBackground();
        else app.applicationWillEnterForeground();
    });
    mz::setFrameGrabber([&window](mz::Backend::CaptureCallback cb) { window.captureNextFrame(std::move(cb)); });
    DesktopHost host;
    host.install();
    if (!app.applicationDidFinishLaunching()) {
        host.uninstall();
        resetGame();
        return 1;
    }
    mz::FrameStats stats;
    int code = mz::runLoop(director, window, options.stats ? &stats : nullptr);
    if (options.stats)
        std::printf("marzipanville: renderer %s, %s\n", window.rendererName().c_str(), stats.summary().c_str());
    host.uninstall();
    resetGame();
    return code;
}
