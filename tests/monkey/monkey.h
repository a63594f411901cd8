#pragma once
// The monkey: a seeded player that taps, drags, moves fingers, presses back
// and taps named nodes at random over every built scene of the chain, and
// now and then asks for the next or previous scene and checks that it comes
// (in the scenes that have back and next buttons).
// The exit panel's "yes" is never touched, so a run only ends when its
// events are spent or something goes wrong.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

struct MonkeyOptions {
    uint64_t events = 3000;
    uint32_t seed = 1;
    std::string assetsDir;          // the asset tree
    std::string dataDir;            // writable directory; a fresh temporary one when empty
    uint64_t navigateEvery = 400;   // events between asked-for scene changes
    double navigationDeadline = 20; // game seconds a scene change may take once asked for
    uint64_t reportEvery = 0;       // events between progress lines (0: none)
    std::function<void(const std::string&)> report;  // progress and failure lines
};

struct MonkeyResult {
    bool ok = false;
    std::string failure;           // why the run stopped, when not ok
    uint64_t events = 0;           // events played
    uint64_t sceneChanges = 0;     // scenes created after the first
    uint64_t navigations = 0;      // asked-for changes that came
    std::set<std::string> scenes;  // every scene class that ran
    long peakRssKb = 0;            // the process's peak resident memory at the end
};

MonkeyResult runMonkey(const MonkeyOptions& options);
