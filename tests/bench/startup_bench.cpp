// Start-up and whole-run figures of the program as a process, each beside
// its peer measured in the same run, runs of the two taken in turn:
//
//   headless   `marzipanville --headless` with a script of `quit`, against a
//              bare program that starts SDL with the dummy video and sound
//              drivers and quits (bare_sdl headless)
//   playthrough  tests/replays/playthrough.txt headless as a process, against
//              decoding every picture of the asset tree once on one thread
//              with the game's own decoder; its peak resident memory
//   window     exec to the first frame in the window (`--stats` says when),
//              and resident memory 4 s in, against a bare SDL window drawing
//              into its own pixels (bare_sdl window); needs a display
//
//   startup_bench [--runs N] [--only headless|playthrough|window]
//
// Medians of N runs (default 15; 5 for the playthrough).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/sdl_image_decoder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Run {
    double seconds = 0;     // to the exit, or to the first frame
    double peakMB = 0;      // the child's peak resident memory
    double residentMB = 0;  // window runs: resident 4 s in
    bool ok = false;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

pid_t spawn(const std::vector<std::string>& args, int* out) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (out) {
        if (pipe(pipeFds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

double peakOf(const rusage& ru) { return static_cast<double>(ru.ru_maxrss) / 1024.0; }

// Exec to exit.
Run timedRun(const std::vector<std::string>& args) {
    Run r;
    const auto start = Clock::now();
    const pid_t pid = spawn(args, nullptr);
    if (pid < 0) return r;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakMB = peakOf(ru);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double residentMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Exec to the first line saying "shown", then resident memory 4 s after
// the start, then closed.
Run windowRun(const std::vector<std::string>& args) {
    Run r;
    const auto start = Clock::now();
    int out = -1;
    const pid_t pid = spawn(args, &out);
    if (pid < 0) return r;
    std::string text;
    char buf[256];
    ssize_t n;
    while (text.find("shown") == std::string::npos && (n = read(out, buf, sizeof buf)) > 0) text.append(buf, n);
    if (text.find("shown") != std::string::npos) {
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.ok = true;
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(4));
    r.residentMB = residentMB(pid);
    kill(pid, SIGTERM);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    close(out);
    r.peakMB = peakOf(ru);
    return r;
}

double lastGameTime(const std::string& trace) {
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const auto at = last.find("\"t\":");
    return at == std::string::npos ? 0 : std::atof(last.c_str() + at + 4);
}

// Every picture of the asset tree decoded once, one after another.
double decodeAllOnce(const std::vector<std::string>& pictures) {
    mz::SdlImageDecoder decoder;
    const auto start = Clock::now();
    for (const auto& p : pictures) {
        std::string error;
        if (!decoder.decodeFile(p, error)) std::fprintf(stderr, "startup_bench: %s: %s\n", p.c_str(), error.c_str());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void row(const char* what, double ours, double peer, const char* unit, const char* goal) {
    std::printf("%-44s %9.1f %s %9.1f %s %7.2fx   %s\n", what, ours, unit, peer, unit, peer > 0 ? ours / peer : 0.0, goal);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--only headless|playthrough|window]\n");
            return 2;
        }
    }
    const std::string game = MZ_GAME_PROGRAM, bare = MZ_BARE_PROGRAM, assets = MZ_SOURCE_DIR "/assets";
    const fs::path work = fs::temp_directory_path() / ("mz-startup-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string trace = (work / "trace.jsonl").string();
    std::ofstream(work / "quit.txt") << "quit\n";
    std::printf("%-44s %12s %12s %8s   %s\n", "", "ours", "peer", "ratio", "goal");

    if (only.empty() || only == "headless") {
        std::vector<double> ours, peer;
        for (int i = 0; i <= runs; ++i) {
            fs::remove(trace);  // a new file each run, as a first run writes it
            Run a = timedRun({game, "--headless", "--assets", assets, "--script", (work / "quit.txt").string(), "--trace", trace});
            Run b = timedRun({bare, "headless"});
            if (!a.ok || !b.ok) {
                std::fprintf(stderr, "startup_bench: a headless run failed\n");
                return 1;
            }
            if (i > 0) {  // the first pair warms the file cache
                ours.push_back(a.seconds * 1000);
                peer.push_back(b.seconds * 1000);
            }
        }
        row("headless: start and quit", median(ours), median(peer), "ms", "<= 1.5x");
    }

    if (only.empty() || only == "playthrough") {
        std::vector<std::string> pictures;
        for (const auto& e : fs::recursive_directory_iterator(assets)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".png" || ext == ".jpg")) pictures.push_back(e.path().string());
        }
        std::sort(pictures.begin(), pictures.end());
        std::vector<double> ours, bound, peaks;
        double game_s = 0;
        const int n = std::max(1, runs / 3);
        for (int i = 0; i <= n; ++i) {
            fs::remove(trace);
            Run a = timedRun({game, "--headless", "--assets", assets, "--script",
                              MZ_SOURCE_DIR "/tests/replays/playthrough.txt", "--trace", trace, "--seed", "1"});
            if (!a.ok) {
                std::fprintf(stderr, "startup_bench: the playthrough failed\n");
                return 1;
            }
            const double b = decodeAllOnce(pictures);
            if (i == 0) continue;
            game_s = lastGameTime(trace);
            ours.push_back(a.seconds * 1000);
            bound.push_back(b * 1000);
            peaks.push_back(a.peakMB);
        }
        char what[96];
        std::snprintf(what, sizeof what, "playthrough (%zu pictures decoded once)", pictures.size());
        row(what, median(ours), median(bound), "ms", "<= 2x");
        std::printf("%-44s %9.0fx real time (%.1f s of play)            >= 2,000x\n", "playthrough speed",
                    game_s / (median(ours) / 1000), game_s);
        std::printf("%-44s %9.1f MB                            < 64 MB\n", "playthrough peak resident", median(peaks));
    }

    if ((only.empty() || only == "window") && std::getenv("DISPLAY")) {
        const std::string data = (work / "data").string();
        std::vector<double> ours, peer, oursMB, peerMB;
        for (int i = 0; i <= runs; ++i) {
            Run a = windowRun({game, "--assets", assets, "--data", data, "--stats"});
            Run b = windowRun({bare, "window"});
            if (!a.ok || !b.ok) {
                std::fprintf(stderr, "startup_bench: a window run showed no frame\n");
                return 1;
            }
            if (i == 0) continue;  // the first start writes the settings store
            ours.push_back(a.seconds * 1000);
            peer.push_back(b.seconds * 1000);
            oursMB.push_back(a.residentMB);
            peerMB.push_back(b.residentMB);
        }
        row("window: exec to first frame", median(ours), median(peer), "ms", "<= 1.15x");
        row("window: resident 4 s in", median(oursMB), median(peerMB), "MB", "< 40 MB");
    } else if (only == "window") {
        std::fprintf(stderr, "startup_bench: no display for the window case\n");
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
