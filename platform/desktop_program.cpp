#include "platform/desktop_program.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/director/backend.h"
#include "engine/core/frame_stats.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/services/audio.h"
#include "engine/services/files.h"
#include "engine/director/screen_capture.h"
#include "engine/sdl/sdl_window.h"
#include "engine/services/services.h"
#include "frame/AppDelegate.h"
#include "frame/GameReset.h"
#include "platform/caption_overlay.h"
#include "platform/desktop_host.h"
#include "platform/log_file.h"
#include "platform/reminders.h"

namespace {
// The window's icon, from the asset tree: the one the desktop's menus show.
constexpr const char* kWindowIcon = "icons/marzipanville-64.png";
} // namespace

int runDesktop(const GameOptions& options) {
    auto& director = mz::Director::instance();
    // Every log line goes to the data directory's log, from the first one
    // on (what opening the sound device says comes before the data directory
    // is known); the terminal sees them only when asked for.
    LogFile logFile;
    mz::setLogSink([&logFile](std::string_view line) { logFile.write(line); }, logToStandardError(options));
    // The sink goes before the file it writes to, on every way out.
    struct SinkRemover {
        ~SinkRemover() { mz::setLogSink(nullptr); }
    } sinkRemover;
    sendAlsaLinesToLog();
    std::string error;
    if (!installGameServices(options, [&director] { return director.getTotalTime(); }, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        resetGame();
        return 2;
    }
    if (std::string why; !logFile.open(mz::files().getWritablePath() + kLogFileName, why))
        std::fprintf(stderr, "marzipanville: %s\n", why.c_str());
    AppDelegate& app = marzipanvilleStart();
    app.initGLContextAttrs();

    mz::SdlWindowBackend window;
    mz::WindowOptions w;
    w.title = kGameTitle;
    w.width = options.width;
    w.height = options.height;
    w.fullscreen = options.fullscreen;
    w.iconFile = mz::files().fullPathForFilename(kWindowIcon);
    if (!window.open(w)) {
        std::fprintf(stderr, "marzipanville: cannot open a window (is there a display?)\n");
        resetGame();
        return 1;
    }
    window.setBackgroundHandler([&app](bool background) {
        // The game stops its frame loop; the sound is the window's to hold,
        // as a phone holds it while the app is away.
        if (background) {
            app.applicationDidEnterBackground();
            mz::audio().pauseAll();
            mz::log("window: minimised, game and sound held");
        } else {
            mz::audio().resumeAll();
            app.applicationWillEnterForeground();
            mz::log("window: back, game and sound go on");
        }
    });
    mz::setFrameGrabber([&window](mz::Backend::CaptureCallback cb) { window.captureNextFrame(std::move(cb)); });
    DesktopHost host(options.ads);
    host.install();
    // Captions over the scene, under the host's card; C toggles them.
    CaptionOverlay captions;
    if (std::string why; !captions.load(why)) mz::log("captions: %s", why.c_str());
    captions.start(options.captions, textServiceError());
    // On unless the player turned them off.
    Reminders reminders;
    reminders.start(options.reminders, true);
    if (std::string why; reminders.enabled() && !reminders.load(why)) mz::log("reminders: %s", why.c_str());
    mz::audio().setObserver([&captions, &reminders](const mz::AudioEvent& e) {
        captions.onAudio(e);
        reminders.onAudio(e);
    });
    director.setOverlayDrawer([&host, &captions, &reminders](mz::DrawList& list, const mz::GLView& view) {
        reminders.update();
        captions.update();
        captions.draw(list, view);
        host.update();
        host.draw(list, view);
    });
    director.setInputFilter([&host, &captions](const mz::InputEvent& e) {
        // The card covers the game, and the caption key with it.
        if (host.interstitialShown()) return host.filter(e);
        return captions.filter(e) || host.filter(e);
    });
    if (!app.applicationDidFinishLaunching()) {
        host.uninstall();
        resetGame();
        return 1;
    }
    mz::FrameStats stats;
    int code = mz::runLoop(director, window, options.stats ? &stats : nullptr);
    if (options.stats)
        std::printf("marzipanville: renderer %s, %s\n", window.rendererName().c_str(), stats.summary().c_str());
    mz::audio().setObserver(nullptr);
    host.uninstall();
    resetGame();
    return code;
}
