// CPU time of a scene waiting in the window at 30 frames a second, beside a
// bare SDL loop that draws into the window's own pixels at the same rate,
// in one run. The scene runs through the window back end as the game does
// (on a software rasteriser: drawing into the window surface, only the
// changed parts sent).
//
//   window_idle_bench [--scene NAME] [--seconds S] [--warmup S] [--tap X Y] [--rounds N] [--phases]
//
// Defaults: MainMenu, 10 s measured after 6 s. --tap touches the scene at
// design point X, Y (origin bottom left) a second into the warm-up: the
// main menu's privacy window closed with its OK button (480 203), as a
// player who has seen it finds the menu. --rounds measures the loop and
// the scene in turns N times and gives the middle ratio too: on a shared
// machine one pair can be off by a third. --phases adds what a frame's
// parts cost on the main thread (CPU time), for both: where the rest of
// the difference lies. Needs a display (xvfb-run).
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_game.h"
#include "engine/sdl/sdl_window.h"
#include "frame/SceneChain.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// CPU time of a frame's named parts on the calling thread, over the frames
// measured (those after the warm-up).
class Phases {
public:
    explicit Phases(bool on) : on_(on) {}
    // Starts a frame; `counted` says whether it falls in the measured part.
    void frame(bool counted) {
        counted_ = on_ && counted;
        if (counted_) ++frames_;
        last_ = counted_ ? threadCpuSeconds() : 0;
    }
    // Ends the part `name` begun where the last one ended.
    void mark(const char* name) {
        if (!counted_) return;
        const double now = threadCpuSeconds();
        auto at = std::find_if(parts_.begin(), parts_.end(), [&](const auto& p) { return p.first == name; });
        if (at == parts_.end()) at = parts_.insert(parts_.end(), {name, 0.0});
        at->second += now - last_;
        last_ = now;
    }
    void print(const char* who) const {
        if (!on_ || frames_ == 0) return;
        std::printf("  %s, a frame:", who);
        for (const auto& [name, seconds] : parts_) std::printf(" %s %.0f us;", name.c_str(), seconds / frames_ * 1e6);
        std::printf(" (%d frames)\n", frames_);
    }

private:
    bool on_, counted_ = false;
    int frames_ = 0;
    double last_ = 0;
    std::vector<std::pair<std::string, double>> parts_;
};

// Calls `frame` 30 times a second for `warmup` then `seconds`, telling it
// whether it falls in the measured part; the share of a core used over
// that part.
template <class Frame>
double coreShare(double warmup, double seconds, Frame frame) {
    const auto step = std::chrono::microseconds(33333);
    auto next = Clock::now();
    bool measured = false;
    auto run = [&](double s) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
        while (Clock::now() < end) {
            frame(measured);
            next += step;
            std::this_thread::sleep_until(next);
        }
    };
    run(warmup);
    measured = true;
    const double before = cpuSeconds();
    const auto start = Clock::now();
    run(seconds);
    return (cpuSeconds() - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The peer: every frame, SDL's software renderer on the window's own
// pixels clears them, copies one opaque window-sized picture over them
// and sends them.
double bareLoop(double warmup, double seconds, bool phases) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640, 0);
    if (!w) return -1;
    SDL_Surface* s = SDL_GetWindowSurface(w);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    SDL_Texture* t = r ? SDL_CreateTexture(r, s->format->format, SDL_TEXTUREACCESS_STATIC, 960, 640) : nullptr;
    if (!t) return -1;
    std::vector<uint32_t> picture(960 * 640);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    SDL_UpdateTexture(t, nullptr, picture.data(), 960 * 4);
    Phases parts(phases);
    const double share = coreShare(warmup, seconds, [&](bool measured) {
        parts.frame(measured);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        parts.mark("events");
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderFlush(r);
        parts.mark("draw");
        SDL_UpdateWindowSurface(w);
        parts.mark("send");
    });
    parts.print("bare loop");
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    return share;
}

double sceneInWindow(const std::string& scene, double warmup, double seconds,
                     const std::optional<mz::Vec2>& tap, bool phases) {
    bench::GameServices services("window-idle");
    mz::Director& director = bench::GameServices::freshDirector();
    mz::SdlWindowBackend window;
    mz::WindowOptions options;
    options.title = "bench";
    if (!window.open(options)) return -1;
    window.pollEvents(director);
    director.runWithScene(createScene(scene));
    std::printf("%s in the window: %s\n", scene.c_str(), window.rendererName().c_str());
    int frame = 0;
    Phases parts(phases);
    const double share = coreShare(warmup, seconds, [&](bool measured) {
        parts.frame(measured);
        window.pollEvents(director);
        parts.mark("events");
        if (tap && (frame == 30 || frame == 31))
            director.queueInput(mz::TouchEvent{frame == 30 ? mz::TouchPhase::Began : mz::TouchPhase::Ended, 1, *tap});
        ++frame;
        director.mainLoop(bench::kFrame);
        parts.mark("update");
        window.present(director.drawList());
        parts.mark("draw and send");
    });
    parts.print(scene.c_str());
    mz::Director::destroyInstance();
    return share;
}

} // namespace

int main(int argc, char** argv) {
    std::string scene = "MainMenu";
    double seconds = 10, warmup = 6;
    std::optional<mz::Vec2> tap;
    int rounds = 1;
    bool phases = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc) scene = argv[++i];
        else if (a == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc) warmup = std::stod(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::stoi(argv[++i]));
        else if (a == "--phases") phases = true;
        else if (a == "--tap" && i + 2 < argc) {
            const float x = std::stof(argv[i + 1]), y = std::stof(argv[i + 2]);
            tap = mz::Vec2{x, y};
            i += 2;
        }
        else {
            std::fprintf(stderr, "usage: window_idle_bench [--scene NAME] [--seconds S] [--warmup S] [--tap X Y] [--rounds N] [--phases]\n");
            return 2;
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double bare = bareLoop(2, seconds, phases);
        const double game = sceneInWindow(scene, warmup, seconds, tap, phases);
        if (bare <= 0 || game < 0) {
            std::fprintf(stderr, "no window\n");
            return 1;
        }
        std::printf("bare loop into the window's pixels: %.1f %% of a core\n", bare * 100);
        std::printf("%s waiting: %.1f %% of a core, %.2fx the bare loop\n", scene.c_str(), game * 100, game / bare);
        ratios.push_back(game / bare);
    }
    if (rounds > 1) {
        std::sort(ratios.begin(), ratios.end());
        std::printf("%s over %d rounds: %.2f-%.2fx, middle %.2fx\n", scene.c_str(), rounds, ratios.front(), ratios.back(),
                    ratios[ratios.size() / 2]);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
