// Whole replays headless, the way a player's run goes: game time against
// wall time, with and without drawing every frame, and resident memory after
// 1, 5, 10 and 20 runs in one process (it should stay flat), measured after
// the allocator has handed back what it holds free.
//
//   playthrough_bench [--script FILE] [--scene NAME] [--loops N] [--draw]
//
// Defaults: tests/replays/playthrough.txt from the start-up scene, 20 loops.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/headless/headless_backend.h"
#include "engine/render/draw_list.h"
#include "platform/headless_runner.h"

namespace {

double residentMegabytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The game time of the trace's last event.
double lastGameTime(const std::string& trace) {
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const auto at = last.find("\"t\":");
    return at == std::string::npos ? 0 : std::stod(last.substr(at + 4));
}

// The floor of drawing a frame: clearing it and copying one opaque
// window-sized picture, `frames` times, in seconds. Two pictures take
// turns, so that every frame is drawn anew (the back end draws again only
// what changed).
double drawingFloor(int frames) {
    mz::DrawList lists[2];
    const mz::Color4B white{255, 255, 255, 255}, black{0, 0, 0, 255};
    const mz::Vertex corners[4] = {{0, 640, white, 0, 1}, {960, 640, white, 1, 1}, {960, 0, white, 1, 0}, {0, 0, white, 0, 0}};
    mz::Vertex dark[4];
    std::copy(std::begin(corners), std::end(corners), dark);
    for (auto& v : dark) v.color = black;
    for (mz::DrawList& list : lists) {
        std::vector<uint8_t> px(static_cast<size_t>(960) * 640 * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(i * 7 + (&list - lists));
        list.addQuad(nullptr, mz::BlendMode::Normal, dark);  // the clear
        list.addQuad(std::make_shared<mz::Texture>(960, 640, std::move(px)), mz::BlendMode::Normal, corners);
    }
    mz::HeadlessBackend backend{960, 640};
    backend.setDrawEveryFrame(true);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) backend.present(lists[i % 2]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string script = MZ_SOURCE_DIR "/tests/replays/playthrough.txt", scene;
    int loops = 20;
    bool draw = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc) script = argv[++i];
        else if (a == "--scene" && i + 1 < argc) scene = argv[++i];
        else if (a == "--loops" && i + 1 < argc) loops = std::max(1, std::stoi(argv[++i]));
        else if (a == "--draw") draw = true;
        else {
            std::fprintf(stderr, "usage: playthrough_bench [--script FILE] [--scene NAME] [--loops N] [--draw]\n");
            return 2;
        }
    }
    if (!std::filesystem::exists(script)) {
        std::fprintf(stderr, "playthrough_bench: no script %s\n", script.c_str());
        return 2;
    }
    const auto work = std::filesystem::temp_directory_path() / ("mz-playthrough-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::printf("script %s%s, %d runs\n", script.c_str(), draw ? " with --draw" : "", loops);
    std::printf("%6s %10s %10s %8s %10s\n", "run", "game s", "wall s", "x real", "RSS MB");
    double firstRss = 0, lastWall = 0, lastGame = 0;
    for (int run = 1; run <= loops; ++run) {
        GameOptions options;
        options.headless = true;
        options.assetsDir = MZ_SOURCE_DIR "/assets";
        options.dataDir = (work / ("data-" + std::to_string(run))).string();
        options.script = script;
        options.trace = (work / "trace.jsonl").string();
        options.startScene = scene;
        options.seed = 1;
        options.drawEveryFrame = draw;
        const auto start = std::chrono::steady_clock::now();
        const int code = runHeadless(options);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (code != 0) {
            std::fprintf(stderr, "playthrough_bench: run %d ended with status %d\n", run, code);
            return 1;
        }
        // Freed memory the allocator still holds is handed back first, so the
        // figure is what the process keeps alive, not the allocator's caches.
        malloc_trim(0);
        const double game = lastGameTime(options.trace), rss = residentMegabytes();
        if (run == 1) firstRss = rss;
        lastWall = wall.count();
        lastGame = game;
        if (run == 1 || run == 5 || run == 10 || run == 20 || run == loops)
            std::printf("%6d %10.1f %10.2f %8.0f %10.1f\n", run, game, wall.count(), game / wall.count(), rss);
    }
    std::printf("peak resident %.1f MB; after the last run %+.1f %% of the first\n", peakMegabytes(),
                firstRss > 0 ? (residentMegabytes() / firstRss - 1) * 100 : 0.0);
    if (draw && lastGame > 0) {
        const double floor = drawingFloor(static_cast<int>(lastGame * 30));
        std::printf("floor (clear and one opaque window-sized copy a frame): %.2f s, %.0fx real time; the last run "
                    "took %.1fx the floor\n",
                    floor, lastGame / floor, lastWall / floor);
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
