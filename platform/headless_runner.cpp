#include "platform/headless_runner.h"

#include <chrono>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/services/audio.h"
#include "engine/core/frame_stats.h"
#include "engine/director/director.h"
#include "engine/services/downloader.h"
#include "engine/services/files.h"
#include "engine/headless/headless_backend.h"
#include "engine/services/http_client.h"
#include "engine/services/image_decoder.h"
#include "engine/core/log.h"
#include "engine/nodes/node.h"
#include "engine/services/open_url.h"
#include "engine/nodes/scene.h"
#include "engine/director/screen_capture.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "engine/render/view.h"
#include "frame/AppDelegate.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/StepTable.h"
#include "platform/caption_overlay.h"
#include "platform/key_play.h"
#include "platform/desktop_host.h"
#include "platform/log_file.h"
#include "platform/reminders.h"
#include "platform/replay_script.h"
#include "platform/scene_inspector.h"
#include "platform/scripted_host.h"
#include "platform/trace_writer.h"

namespace {

using Kind = ScriptCommand::Kind;

// A runner error goes to standard error and, so the trace explains its own
// end, into the trace as a log line.
void report(TraceWriter& trace, std::string message) {
    constexpr std::string_view prefix = "marzipanville: ";
    if (message.starts_with(prefix)) message.erase(0, prefix.size());
    std::fprintf(stderr, "marzipanville: %s\n", message.c_str());
    trace.log(message);
}

// How a command left the run: go on, or stop with an exit status.
struct Outcome {
    bool stop = false;
    int code = 0;
    static Outcome next() { return {}; }
    static Outcome exit(int code) { return {true, code}; }
};

// Whole frames that cover at least `seconds`. The slack keeps `wait 1` at 30
// frames although 30 steps of 1/30 s do not add up to exactly one second.
int framesFor(double seconds, double interval) {
    return static_cast<int>(std::ceil(seconds / interval - 1e-6));
}

class Runner {
public:
    Runner(const GameOptions& options, TraceWriter& trace, std::atomic<double>& now, Reminders& reminders)
        : options_(options), trace_(trace), now_(now), reminders_(reminders), host_(trace),
          backend_(options.width, options.height) {
        backend_.setDrawEveryFrame(options.drawEveryFrame);
    }

    // Starts the game as the window program does, then plays the script.
    Outcome play(const std::vector<ScriptCommand>& commands) {
        host_.install();
        if (options_.desktopHost) {
            // The window's host answers, as it would there; it draws nothing.
            desktop_.emplace(options_.ads, false);
            desktop_->watchStoreLinks();
            desktop_->notice().setObserver([this](const std::string& text) { trace_.notice(text); });
            host_.setAnswerer([this](const std::string& envelope) { desktop_->receive(envelope); });
            // As in the window: the card covers the game, keys and all;
            // otherwise the filters already set (play by keys) come first.
            filterBefore_ = director().inputFilter();
            director().setInputFilter([this](const mz::InputEvent& e) {
                if (desktop_->interstitialShown()) return desktop_->filter(e);
                return (filterBefore_ && filterBefore_(e)) || desktop_->filter(e);
            });
        }
        // The game's own photo capture grabs frames from this back end.
        mz::setFrameGrabber([this](mz::Backend::CaptureCallback cb) { backend_.captureNextFrame(std::move(cb)); });
        mz::setCaptureObserver([this](bool ok, const std::string& path) { trace_.capture(path, ok); });
        // Network completions keep frame time: see docs/replay-scripts.md.
        director().taskQueue().setSettled(true);
        // Without --draw only captures rasterise: the other frames need no
        // draw list and the pictures no pixels until one is captured.
        if (!options_.drawEveryFrame) {
            director().setDrawingWanted([this] { return backend_.drawsNextFrame(); });
            director().textureCache().setDecodeWhenNeeded(true);
        }
        AppDelegate& app = marzipanvilleStart();
        app.initGLContextAttrs();
        // The view has the runner's window size from the first scene on.
        director().setOpenGLView(std::make_unique<mz::GLView>(
            "thisGame", mz::Size{static_cast<float>(options_.width), static_cast<float>(options_.height)}));
        if (!app.applicationDidFinishLaunching()) return fail(1, "the game did not launch");
        for (const ScriptCommand& c : commands) {
            if (director().hasEnded()) break;
            Outcome o = execute(c);
            if (o.stop) return o;
        }
        return Outcome::exit(director().hasEnded() ? director().exitCode() : 0);
    }

    void uninstall() {
        if (desktop_) {
            director().setInputFilter(std::move(filterBefore_));
            host_.setAnswerer(nullptr);
            desktop_->stopWatchingStoreLinks();
        }
        host_.uninstall();
        director().setDrawingWanted(nullptr);
        mz::setFrameGrabber(nullptr);
        mz::setCaptureObserver(nullptr);
    }

    Outcome fail(int code, const std::string& message) {
        report(trace_, message);
        return Outcome::exit(code);
    }

private:
    static mz::Director& director() { return mz::Director::instance(); }

    // One frame, exactly as the loop runs it. False once the game has ended.
    bool frame() {
        mz::Director& d = director();
        const auto start = std::chrono::steady_clock::now();
        backend_.pollEvents(d);
        d.mainLoop(static_cast<float>(backend_.frameDelta(d.getAnimationInterval())));
        if (desktop_) desktop_->update();
        reminders_.update();
        backend_.present(d.drawList());
        if (options_.frameStats) {
            const std::chrono::duration<double> work = std::chrono::steady_clock::now() - start;
            options_.frameStats->add(work.count(), d.getAnimationInterval());
        }
        now_ = d.getTotalTime();
        if (options_.speakers) {
            // The sound device plays in real time; the frames keep up with it.
            paceFrom_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(d.getAnimationInterval()));
            std::this_thread::sleep_until(paceFrom_);
        }
        return !d.hasEnded();
    }

    Outcome ended() const { return Outcome::exit(director().exitCode()); }

    int frames(double seconds) const { return framesFor(seconds, director().getAnimationInterval()); }

    void touch(mz::TouchPhase phase, mz::Vec2 at) {
        backend_.queue(mz::TouchEvent{phase, kTouchId, at});
        touchAt_ = at;
    }

    // A script point in design coordinates; none for a node not in the scene.
    std::optional<mz::Vec2> locate(const ScriptPoint& p) const {
        if (!p.byName()) return p.at;
        mz::Node* node = findScriptNode(director().getRunningScene(), p.path);
        if (!node) return std::nullopt;
        return worldCentre(*node);
    }

    Outcome noNode(const ScriptCommand& c, const ScriptPoint& p) {
        return fail(2, describeScriptLine(c, "no node " + p.text + " in the running scene"));
    }

    bool reached(const std::string& scene) const {
        const mz::Scene* s = director().getRunningScene();
        return s && s->getName() == scene && !director().isInTransition();
    }

    Outcome execute(const ScriptCommand& c) {
        switch (c.kind) {
        case Kind::Wait:
            for (int i = frames(c.seconds); i > 0; --i)
                if (!frame()) return ended();
            return Outcome::next();
        case Kind::UntilScene: {
            const double start = director().getTotalTime();
            while (!reached(c.name)) {
                if (director().getTotalTime() - start >= c.seconds - 1e-6) {
                    const mz::Scene* s = director().getRunningScene();
                    char limit[32];
                    std::snprintf(limit, sizeof limit, "%g", c.seconds);
                    return fail(1, describeScriptLine(c, "scene " + c.name + " not reached within " + limit +
                                                             " s (running: " + (s ? s->getName() : "none") + ")"));
                }
                if (!frame()) return ended();
            }
            return Outcome::next();
        }
        case Kind::Tap:
        case Kind::Down:
        case Kind::Move: {
            auto at = locate(c.from);
            if (!at) return noNode(c, c.from);
            if (c.kind == Kind::Move) {
                touch(mz::TouchPhase::Moved, *at);
            } else {
                touch(mz::TouchPhase::Began, *at);
                if (c.kind == Kind::Tap) touch(mz::TouchPhase::Ended, *at);
            }
            return frame() ? Outcome::next() : ended();
        }
        case Kind::Up:
            touch(mz::TouchPhase::Ended, touchAt_);
            return frame() ? Outcome::next() : ended();
        case Kind::Drag: return drag(c);
        case Kind::Key: {
            const ScriptKey* key = findScriptKey(c.name);
            backend_.queue(mz::KeyEvent{key->code, true, 0, key->shift});
            backend_.queue(mz::KeyEvent{key->code, false, 0, key->shift});
            return frame() ? Outcome::next() : ended();
        }
        case Kind::Host:
        case Kind::HostRaw: host_.deliver(c.text); return Outcome::next();
        case Kind::Set: mz::settings().set(c.name, c.value); return Outcome::next();
        case Kind::Capture: return capture(c);
        case Kind::Dump: {
            const mz::Scene* scene = director().getRunningScene();
            trace_.dump(scene ? dumpNamedNodes(*scene, mz::files().resourceRoot()) : std::vector<DumpNode>{});
            return Outcome::next();
        }
        case Kind::Quit: return Outcome::exit(0);
        }
        return Outcome::next();
    }

    // Down at the start; the moves spread over the drag's frames, the last
    // one at the end point; up in the frame of the last move. A drag of no
    // length is down, moves and up within one frame, like a tap.
    Outcome drag(const ScriptCommand& c) {
        auto from = locate(c.from);
        if (!from) return noNode(c, c.from);
        auto to = locate(c.to);
        if (!to) return noNode(c, c.to);
        const long long span = frames(c.seconds);
        const long long moves = c.steps > 0 ? c.steps : std::max(span, 1LL);
        touch(mz::TouchPhase::Began, *from);
        long long k = 1;
        for (long long f = 0; f <= span; ++f) {
            // Move k belongs to frame ceil(k * span / moves).
            for (; k <= moves && k * span <= f * moves; ++k) {
                float u = static_cast<float>(k) / static_cast<float>(moves);
                touch(mz::TouchPhase::Moved, *from + (*to - *from) * u);
            }
            if (f == span) touch(mz::TouchPhase::Ended, *to);
            if (!frame()) return ended();
        }
        return Outcome::next();
    }

    Outcome capture(const ScriptCommand& c) {
        std::string path = c.name;
        if (!path.starts_with('/')) {
            auto inside = mz::files().writablePathFor(c.name);
            if (!inside) return fail(2, describeScriptLine(c, "'" + c.name + "' is no file name inside the data directory"));
            path = *inside;
        }
        struct Result {
            bool done = false, ok = false;
        };
        // Scripts name shots in folders of their own; make them.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        auto result = std::make_shared<Result>();
        // As the player sees it: captions included.
        backend_.captureShownNextFrame([result, path](std::optional<mz::DecodedImage> pixels) {
            result->done = true;
            std::string error = "no pixels";
            result->ok = pixels && mz::images().writePng(*pixels, path, error);
            if (!result->ok) mz::log("capture: cannot write %s: %s", path.c_str(), error.c_str());
        });
        bool running = frame();
        trace_.capture(path, result->done && result->ok);
        return running ? Outcome::next() : ended();
    }

    static constexpr int kTouchId = 1;

    const GameOptions& options_;
    TraceWriter& trace_;
    std::atomic<double>& now_;
    Reminders& reminders_;
    ScriptedHost host_;
    std::optional<DesktopHost> desktop_;
    mz::Director::InputFilter filterBefore_;
    mz::HeadlessBackend backend_;
    mz::Vec2 touchAt_;
    std::chrono::steady_clock::time_point paceFrom_ = std::chrono::steady_clock::now();
};

std::optional<std::string> readScript(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "--headless wants --script FILE (or - for standard input)";
        return std::nullopt;
    }
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read the script '" + path + "'";
            return std::nullopt;
        }
        text << in.rdbuf();
    }
    return text.str();
}

// Everything the game reports, into the trace.
void wireObservers(TraceWriter& trace, LogFile& logFile, CaptionOverlay& captions, Reminders& reminders, KeyPlay& keys,
                   bool logToStderr) {
    StepTable::setObserver([&trace](const StepFired& s) { trace.step(s.step, s.scene, s.how); });
    mz::Director::instance().setSceneObserver([&trace](mz::Scene* scene, const char* phase) {
        trace.scene(scene->getName().empty() ? scene->className() : scene->getName(), phase);
    });
    mz::audio().setObserver([&trace, &captions, &reminders](const mz::AudioEvent& e) {
        trace.audio(e);
        captions.onAudio(e);
        reminders.onAudio(e);
    });
    reminders.setObserver([&trace](const std::string& path) { trace.reminder(path); });
    captions.setObserver([&trace](const std::string& text, bool shown) { trace.caption(text, shown); });
    keys.setObserver([&trace](const std::string& node, const std::string& scene) {
        trace.event("focus", JsonFields().string("node", node).string("scene", scene));
    });
    keys.setActivationObserver([&trace](const std::string& node, const std::string& scene, const char* how) {
        trace.event("activate", JsonFields().string("node", node).string("scene", scene).string("how", how));
    });
    mz::Director::instance().setOverlayDrawer([&captions, &keys](mz::DrawList& list, const mz::GLView& view) {
        keys.update();
        keys.draw(list, view);
        captions.update();
        captions.draw(list, view);
    });
    // After a filter a test has set, if any.
    mz::Director::instance().setInputFilter(
        [&keys, before = mz::Director::instance().inputFilter()](const mz::InputEvent& e) {
            return (before && before(e)) || keys.filter(e);
        });
    mz::settings().setWriteObserver(
        [&trace](const std::string& key, const mz::SettingValue& value) { trace.setting(key, value); });
    if (auto* urls = dynamic_cast<mz::RecordingUrlOpener*>(mz::services().urlOpener.get()))
        urls->setObserver([&trace](const std::string& url) { trace.url(url); });
    mz::setLogSink(
        [&trace, &logFile](std::string_view line) {
            logFile.write(line);
            trace.log(line);
        },
        logToStderr);
    mz::HttpClient::setGlobalCompletionObserver([&trace](const std::string& url, long status) { trace.http(url, status); });
    mz::Downloader::setGlobalCompletionObserver(
        [&trace](const std::string& url, const std::string& file, bool ok) { trace.download(url, file, ok); });
}

// Nothing of this run may reach the next one in the same process (tests).
void unwireObservers(mz::Director::InputFilter before) {
    StepTable::setObserver(nullptr);
    mz::HttpClient::setGlobalCompletionObserver(nullptr);
    mz::Downloader::setGlobalCompletionObserver(nullptr);
    mz::setLogSink(nullptr);
    if (mz::Director::alive()) {
        mz::Director::instance().setSceneObserver(nullptr);
        mz::Director::instance().setOverlayDrawer(nullptr);
        mz::Director::instance().setInputFilter(std::move(before));
    }
    auto& s = mz::services();
    if (s.audio) s.audio->setObserver(nullptr);
    if (s.settings) s.settings->setWriteObserver(nullptr);
    if (auto* urls = dynamic_cast<mz::RecordingUrlOpener*>(s.urlOpener.get())) urls->setObserver(nullptr);
}

} // namespace

int runHeadless(const GameOptions& options) {
    // Trace time: written by the engine thread after each frame, read by
    // whichever thread logs.
    std::atomic<double> now{0.0};
    std::string error;
    auto trace = TraceWriter::open(options.trace, [&now] { return now.load(); }, error);
    if (!trace) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Before the game starts: nothing to tear down.
    auto stop = [&](int code, const std::string& message) {
        report(*trace, message);
        trace->exit(code);
        return code;
    };

    auto text = readScript(options.script, error);
    if (!text) return stop(2, error);
    ReplayScript script = parseReplayScript(*text);
    if (script.error) return stop(2, script.error->describe());

    // The same logs every run, even a second one in one process.
    mz::resetLogOnce();
    // Connected before the services start, so what opening the settings
    // store says (a damaged or locked file) is in the trace too.
    const bool traceIsFile = !options.trace.empty() && options.trace != "-";
    mz::setLogSink([&trace](std::string_view line) { trace->log(line); }, traceIsFile && logToStandardError(options));
    mz::Director& director = mz::Director::instance();
    if (!installGameServices(options, [&director] { return director.getTotalTime(); }, error)) {
        mz::setLogSink(nullptr);
        resetGame();
        return stop(2, error);
    }
    // The log: always in the trace and the data directory's file; on the
    // terminal only when asked for (and never into a trace on standard output).
    LogFile logFile;
    if (std::string why; !logFile.open(mz::files().getWritablePath() + kLogFileName, why)) report(*trace, why);
    CaptionOverlay captions;
    Reminders reminders;
    KeyPlay keys;
    const mz::Director::InputFilter filterBefore = director.inputFilter();
    wireObservers(*trace, logFile, captions, reminders, keys, traceIsFile && logToStandardError(options));
    if (std::string why; !captions.load(why)) mz::log("captions: %s", why.c_str());
    captions.start(options.captions, textServiceError());
    // Off unless asked for: a replay plays the game as it is.
    reminders.start(options.reminders, false);
    if (std::string why; reminders.enabled() && !reminders.load(why)) mz::log("reminders: %s", why.c_str());
    keys.start(options.switchScan);

    Outcome outcome;
    {
        Runner runner(options, *trace, now, reminders);
        outcome = runner.play(script.commands);
        // The last event is the exit: nothing the teardown does is traced.
        runner.uninstall();
        unwireObservers(filterBefore);
        trace->exit(outcome.code);
        trace.reset();
    }
    resetGame();
    removeTemporaryDataDir();
    return outcome.code;
}
