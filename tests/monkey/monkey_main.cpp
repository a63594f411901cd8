// A long monkey run from the command line (tools/monkey.sh): monkey EVENTS
// SEED [ASSETS]. Prints progress and memory every 10,000 events; exit status
// 0 when the game kept navigating to the end, 1 with the reason otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monkey/monkey.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s EVENTS SEED [ASSETS]\n", argv[0]);
        return 2;
    }
    MonkeyOptions options;
    options.events = std::strtoull(argv[1], nullptr, 10);
    options.seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    options.assetsDir = argc > 3 ? argv[3] : MZ_SOURCE_DIR "/assets";
    options.reportEvery = 10000;
    options.report = [](const std::string& line) { std::printf("%s\n", line.c_str()); std::fflush(stdout); };
    std::printf("monkey: %llu events, seed %u\n", static_cast<unsigned long long>(options.events), options.seed);
    const MonkeyResult r = runMonkey(options);
    std::string scenes;
    for (const auto& s : r.scenes) scenes += (scenes.empty() ? "" : ", ") + s;
    std::printf("monkey: %s after %llu events; %llu scene changes, %llu asked for; scenes: %s; peak rss %ld MB\n",
                r.ok ? "done" : "FAILED", static_cast<unsigned long long>(r.events),
                static_cast<unsigned long long>(r.sceneChanges), static_cast<unsigned long long>(r.navigations),
                scenes.c_str(), r.peakRssKb / 1024);
    if (!r.ok) std::printf("monkey: %s\n", r.failure.c_str());
    return r.ok ? 0 : 1;
}
