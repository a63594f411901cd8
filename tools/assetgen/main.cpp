// assetgen: draws, speaks, synthesises and writes every file named by the asset manifest.
//
//   assetgen --manifest tools/assetgen/manifest.txt --out assets
//            [--promo tools/assetgen/promo.txt --promo-out tests/promo-site]
//            [--only PREFIX] [--jobs N] [--no-sounds]
//
// Exit status: 0 when every file was written, 1 when some failed, 2 on a usage or manifest error.
#include "canvas.h"
#include "generators.h"
#include "manifest.h"
#include "parts.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

struct Options {
    std::string manifest;
    std::string out;
    std::string promo;
    std::string promoOut;
    std::string only;
    int jobs = 4;
    bool sounds = true;
};

// Returns the exit status for a usage error, so main can print and leave in one statement.
int usage(const char* why) {
    std::cerr << "assetgen: " << why << "\n"
              << "usage: assetgen --manifest FILE --out DIR [--promo FILE --promo-out DIR]\n"
                 "                [--only PREFIX] [--jobs N] [--no-sounds]\n";
    return 2;
}

// Folders that already exist are no error. The error_code overload keeps a failure from throwing,
// so it becomes a message for this one file.
bool ensureParent(const std::string& file, std::string& err) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    if (ec) err = "cannot create folder for " + file + ": " + ec.message();
    return !ec;
}

// The manifest line sets the canvas size and its path picks the painter, which draws on a canvas
// that lives for this call alone. A line without a painter fails here and does not stop the other
// files.
bool drawPicture(const Entry& e, const PainterMap& painters, const std::string& outPath, std::string& err) {
    const auto it = painters.find(e.path);
    if (it == painters.end()) {
        err = "no painter";
        return false;
    }
    Canvas canvas(e.width, e.height);
    it->second(canvas);
    if (!canvas.writePng(outPath)) {
        err = "cannot write PNG";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and advances i past it. At the end of the line it gives an
        // empty string, which the checks after the loop catch for the required options; for --jobs
        // it becomes 0 and is clamped to 1.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest") opt.manifest = value();
        else if (a == "--out") opt.out = value();
        else if (a == "--promo") opt.promo = value();
        else if (a == "--promo-out") opt.promoOut = value();
        else if (a == "--only") opt.only = value();
        else if (a == "--jobs") opt.jobs = std::clamp(std::atoi(value().c_str()), 1, 4);
        else if (a == "--no-sounds") opt.sounds = false;
        else return usage(("unknown option " + a).c_str());
    }
    if (opt.manifest.empty() || opt.out.empty()) return usage("--manifest and --out are required");
    // The two are compared for emptiness, so giving both or neither passes and giving just one is
    // refused.
    if (opt.promo.empty() != opt.promoOut.empty()) return usage("--promo and --promo-out go together");

    PainterMap painters;
    addSharedPictures(painters);
    addMenuPictures(painters);
    addPizzaPictures(painters);
    addSaladPictures(painters);
    addNuggetPictures(painters);
    addRollPictures(painters);
    addFinalePictures(painters);
    PainterMap promoPainters;
    addPromoPictures(promoPainters);

    // The entry is a copy because the manifest it came from is gone once load returns. The painter
    // map is only pointed to, so both maps must outlive the jobs.
    struct Job {
        Entry entry;
        std::string outPath;
        const PainterMap* painters;
    };
    // Must not grow once soundJobs is being filled, since that list holds pointers to these
    // elements.
    std::vector<Job> jobs;
    std::vector<Entry> allEntries;  // of the asset manifest, whatever --only picks
    bool manifestOk = true;
    // Loads a manifest; returns the set of paths it names.
    auto load = [&](const std::string& file, const std::string& root, const PainterMap& map) {
        std::set<std::string> named;
        Manifest m = readManifest(file);
        for (const auto& e : m.errors) std::cerr << e << "\n";
        if (!m.errors.empty()) manifestOk = false;
        for (auto& e : m.entries) {
            named.insert(e.path);
            // The name is recorded before this prefix test, so a run with --only still compares
            // the generators with the full manifest. With --only particles/ the line for
            // particles/candy_0.plist stays and bgEffect.plist is passed over.
            if (!opt.only.empty() && e.path.rfind(opt.only, 0) != 0) continue;
            jobs.push_back({e, (fs::path(root) / e.path).string(), &map});
        }
        return named;
    };
    const auto assetNames = load(opt.manifest, opt.out, painters);
    // Captions need the spoken lines that --only leaves out. Errors of this second reading are not
    // printed, as load has already printed them for the same file.
    allEntries = readManifest(opt.manifest).entries;
    const auto promoNames = opt.promo.empty() ? std::set<std::string>{} : load(opt.promo, opt.promoOut, promoPainters);
    // Comes after both manifests are loaded, so the errors of both are shown, and before the first
    // file is written.
    if (!manifestOk) return 2;

    // Every generator must be backed by a manifest line, so nothing unnamed can reach the tree.
    int failures = 0;
    // An orphan counts as a failure and makes the exit status 1, but the files that do have lines
    // are still written.
    auto orphan = [&](const std::set<std::string>& named, const std::string& what, const std::string& path) {
        if (!named.count(path)) {
            std::cerr << "assetgen: " << what << " '" << path << "' has no manifest line\n";
            ++failures;
        }
    };
    for (const auto& [path, painter] : painters) orphan(assetNames, "painter", path);
    if (!opt.promo.empty())
        for (const auto& [path, painter] : promoPainters) orphan(promoNames, "promotion painter", path);
    for (const auto& path : particlePaths()) orphan(assetNames, "particle definition", path);
    for (const auto& path : uiPaths()) orphan(assetNames, "UI document", path);

    std::mutex logMutex;
    std::atomic<int> failed{0};
    // Called from main and from the sound threads. The lock keeps each message in one piece; a
    // success returns before taking it.
    auto report = [&](const Job& j, bool ok, const std::string& err) {
        if (ok) return;
        std::lock_guard<std::mutex> lock(logMutex);
        std::cerr << "assetgen: " << j.entry.path << " (manifest line " << j.entry.line << "): " << err << "\n";
        ++failed;
    };

    std::vector<const Job*> soundJobs;
    int pictures = 0, others = 0;
    for (const Job& j : jobs) {
        std::string err;
        if (!ensureParent(j.outPath, err)) {
            report(j, false, err);
            continue;
        }
        switch (j.entry.kind) {
            case Kind::Picture:
                // report takes err by reference, so it sees the text the generator puts there
                // while the arguments are being evaluated. Passing it by value could copy it while
                // still empty.
                report(j, drawPicture(j.entry, *j.painters, j.outPath, err), err);
                // Counts attempts, so a failed picture is in this total as well as among the
                // failures.
                ++pictures;
                break;
            case Kind::Particle:
                report(j, writeParticle(j.entry.path, j.outPath, err), err);
                ++others;
                break;
            case Kind::Shader:
                report(j, writeShader(j.entry.path, j.outPath, err), err);
                ++others;
                break;
            case Kind::Ui:
                report(j, writeUiDocument(j.entry.path, j.outPath, err), err);
                ++others;
                break;
            case Kind::Sound:
                // Sounds are only queued here and made after the loop by the threads; --no-sounds
                // drops them without a failure.
                if (opt.sounds) soundJobs.push_back(&j);
                break;
            case Kind::Captions:
                report(j, writeCaptions(allEntries, j.outPath, err), err);
                ++others;
                break;
        }
    }

    // Sounds run external encoders; at most opt.jobs of them at a time.
    const fs::path scratch = fs::temp_directory_path() / ("assetgen-" + std::to_string(::getpid()));
    // The next queue position to hand out, shared by the threads. Each increment is atomic, so no
    // two threads get the same sound.
    std::atomic<std::size_t> next{0};
    // Each thread has its own numbered folder, so scratch files of sounds made at the same time
    // cannot collide.
    auto worker = [&](int id) {
        const fs::path dir = scratch / std::to_string(id);
        fs::create_directories(dir);
        // With 3 sounds and 2 threads, positions 0, 1 and 2 are worked on, and then 3 and 4 end
        // the two loops.
        for (std::size_t k = next++; k < soundJobs.size(); k = next++) {
            const Job& j = *soundJobs[k];
            std::string err;
            // Starts each sound with an empty folder, so nothing left by the previous one can end
            // up in it.
            for (const auto& f : fs::directory_iterator(dir)) fs::remove_all(f.path());
            report(j, makeSound(j.entry, j.outPath, dir.string(), err), err);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < opt.jobs; ++t) threads.emplace_back(worker, t);
    // All threads must be done before their scratch folders are removed and the failure count is
    // read.
    for (auto& t : threads) t.join();
    std::error_code ec;
    // Failing to tidy up is ignored and does not change the exit status.
    fs::remove_all(scratch, ec);

    // Joins the two counts: orphans found before the work, and files that failed during it.
    failures += failed.load();
    std::cout << "assetgen: " << pictures << " pictures, " << soundJobs.size() << " sounds, " << others
              << " other files; " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
