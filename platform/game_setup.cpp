/*
 * Turns the command line into GameOptions and builds the services the engine and game run on.
 * parseGameOptions() fills the options or returns a message; installGameServices() then checks the
 * asset tree, settles the data directory, installs files, settings, images, sound, links and text,
 * and copies the rest into the game's config. Two strings outlive that call: the reason text could
 * not be opened, read through textServiceError(), and the throwaway data folder, deleted by
 * removeTemporaryDataDir(). Scenes are registered before any scene name is looked up, and since
 * several functions here do so, the registration has to bear repeating.
 */
#include "platform/game_setup.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/services/audio.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/headless/recording_audio.h"
#include "engine/core/log.h"
#include "engine/services/open_url.h"
#include "engine/services/opening_audio.h"
#include "engine/core/random_seed.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_text.h"
#include "engine/director/director.h"
#include "engine/services/services.h"
#include "engine/services/settings_sqlite.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "platform/log_file.h"
#include "frame/SceneChain.h"
#include "scenes/GameScenes.h"

namespace fs = std::filesystem;

#ifndef MZ_VERSION
// Used when the build defines no version; gameVersion() then gives "marzipanville 0".
#define MZ_VERSION "0"
#endif

std::string gameVersion() { return std::string("marzipanville ") + MZ_VERSION; }

// The variable has to be exactly "1"; other values, such as "true", leave the terminal quiet.
bool logToStandardError(const GameOptions& options) {
    const char* env = std::getenv("MARZIPANVILLE_LOG");
    return options.verbose || (env && std::string(env) == "1");
}

std::string gameUsage() {
    installGameScenes();
    // The help text shows the paths worked out on this machine, not fixed examples.
    const std::string dataDir = mz::FileUtils::defaultWritablePath("", "Marzipanville");
    std::string scenes;
    // Scenes that cannot be created are left out, matching the names parseGameOptions() accepts
    // for --scene.
    for (const SceneLink& link : sceneChain())
        if (link.create) scenes += std::string("                      ") + link.name + "\n";
    return "usage: marzipanville [options]\n"
           "  --size WxH          window size in pixels (default 960x640)\n"
           "  --fullscreen        start fullscreen (default: a window)\n"
           "  --ads               show the stand-in banner and interstitial (default: none, as a\n"
           "                      phone with no ad to show)\n"
           "  --captions          show the spoken lines as text (default: as last chosen, first off)\n"
           "  --switch-scan [S]   one switch: the focus moves on by itself every S seconds\n"
           "                      (default 1.5; 0 switches it off; remembered), any key or\n"
           "                      click acts on it\n"
           "  --reminders on|off  the teacher repeats her instruction when the player is stuck\n"
           "                      (default: as last chosen, first on; the runner: first off)\n"
           "  --stats             print a line when the first frame is shown and frame-time\n"
           "                      percentiles at exit (window)\n"
           "  --data DIR          writable directory: settings, downloads, photos, log (default\n"
           "                      " + dataDir + ")\n"
           "                      settings kept in " + dataDir + mz::SqliteSettingsStore::kDefaultFileName + "\n"
           "                      log kept in " + dataDir + kLogFileName + " (and .1)\n"
           "  --assets DIR        the asset tree (default " + defaultAssetsDir() + ")\n"
           "  --promo-server URL  promotion server (default $MARZIPANVILLE_PROMO_SERVER, else none)\n"
           "  --privacy-url URL   privacy page of the policy window (default $MARZIPANVILLE_PRIVACY_URL,\n"
           "                      else " + std::string(kDefaultPrivacyUrl) + ")\n"
           "  --scene NAME        scene the start-up scene hands over to (default: the first one)\n"
           "  --seed N            seed of the game's random choices (default: the game's own)\n"
           "  --verbose           log lines to standard error too (or MARZIPANVILLE_LOG=1)\n"
           "  --headless          play without a window, driven by a script (below)\n"
           "  --version           print the version\n"
           "  --help              this text\n"
           "scenes:\n" + scenes +
           "keys in the window:\n"
           "  mouse               the finger: press, drag, release\n"
           "  Escape, Backspace   the phone's back key (the exit panel)\n"
           "  F11, Alt+Enter      fullscreen on and off\n"
           "  C                   captions on and off\n"
           "  Tab, Right, Down    play without a pointer: focus on the next thing to use\n"
           "  Shift+Tab, Left, Up focus on the previous one\n"
           "  Enter, Space        use it: tap it, carry it where it goes, stir (hold to go on)\n"
           "headless runner:\n"
           "  --script FILE       replay script, or - for standard input\n"
           "  --trace FILE        JSON Lines trace (default standard output)\n"
           "  --draw              rasterise every frame, not only for captures\n"
           "  --host scripted|desktop  who answers the game's host messages: the script\n"
           "                      (default) or the window's host, without drawing (--ads too)\n"
           "  --speakers          play the sounds through the sound device, in real time\n"
           "                      (SDL_AUDIODRIVER=disk records them to a file)\n";
}

// Stops at the first mistake and returns its message; options read before it stay set in out. When
// an option is repeated, the later value replaces the earlier one.
std::optional<std::string> parseGameOptions(const std::vector<std::string>& args, GameOptions& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value, so the loop does not read it again as an option. With nothing
        // left it returns false and v stays empty, which is why the messages can show ''.
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") out.help = true;
        else if (a == "--version") out.version = true;
        else if (a == "--ads") out.ads = true;
        else if (a == "--captions") out.captions = true;
        else if (a == "--verbose") out.verbose = true;
        else if (a == "--headless") out.headless = true;
        else if (a == "--fullscreen") out.fullscreen = true;
        else if (a == "--draw") out.drawEveryFrame = true;
        else if (a == "--speakers") out.speakers = true;
        else if (a == "--stats") out.stats = true;
        else if (a == "--switch-scan") {
            // The seconds may be left out.
            out.switchScan = 1.5;
            // A following argument that starts with "--" is the next option: "--switch-scan --ads"
            // keeps 1.5 seconds. "-1" has a single dash, so it is read as the seconds and refused
            // below.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                v = args[++i];
                char* end = nullptr;
                const double s = std::strtod(v.c_str(), &end);
                // The range is written as what is allowed and then negated, so "nan" is refused
                // too, since it fails each comparison. "0.2" and "2s" are refused; "0" passes and
                // means off.
                if (v.empty() || *end != '\0' || !(s == 0 || (s >= 0.3 && s <= 60)))
                    return "marzipanville: --switch-scan wants seconds, 0.3 to 60 (0: off), got '" + v + "'";
                out.switchScan = s;
            }
        }
        else if (a == "--size") {
            int w = 0, h = 0;
            char extra = 0;
            // The extra character catches trailing text: "960x640" fills two fields and passes,
            // "960x640p" fills three and is refused.
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 16384 ||
                h > 16384)
                return "marzipanville: --size wants WxH (64..16384 each), got '" + v + "'";
            out.width = w;
            out.height = h;
        } else if (a == "--reminders" || a == "--host") {
            const bool ok = value(v);
            if (a == "--reminders") {
                if (!ok || (v != "on" && v != "off")) return "marzipanville: --reminders wants on or off, got '" + v + "'";
                out.reminders = v == "on";
            } else {
                if (!ok || (v != "scripted" && v != "desktop"))
                    return "marzipanville: --host wants scripted or desktop, got '" + v + "'";
                out.desktopHost = v == "desktop";
            }
        } else if (a == "--seed") {
            // The order matters: digits only and at most ten of them, so std::stoull neither
            // throws nor takes a sign. 9999999999 still fits 64 bits and then fails the
            // comparison, as 4294967296 does.
            if (!value(v) || v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 10 ||
                std::stoull(v) > 0xffffffffull)
                return "marzipanville: --seed wants a number 0..4294967295, got '" + v + "'";
            out.seed = static_cast<uint32_t>(std::stoull(v));
        } else if (a == "--data" || a == "--assets" || a == "--promo-server" || a == "--privacy-url" || a == "--scene" || a == "--script" ||
                   a == "--trace") {
            // An empty value is refused because later code reads an empty string as "not given"
            // and falls back to a default.
            if (!value(v) || v.empty()) return "marzipanville: " + a + " wants a value";
            if (a == "--data") out.dataDir = v;
            else if (a == "--assets") out.assetsDir = v;
            else if (a == "--promo-server") out.promoServer = v;
            else if (a == "--privacy-url") out.privacyUrl = v;
            else if (a == "--scene") out.startScene = v;
            else if (a == "--script") out.script = v;
            else out.trace = v;
        } else {
            return "marzipanville: unknown option '" + a + "' (see --help)";
        }
    }
    // Registered before the lookup below, which would otherwise find no scenes. The check waits
    // until the loop is over and so sees the last --scene given.
    installGameScenes();
    if (!out.startScene.empty() && (!findScene(out.startScene) || !findScene(out.startScene)->create))
        return "marzipanville: no scene named '" + out.startScene + "'";
    return std::nullopt;
}

namespace {
// Set for a throwaway replay folder alone. removeTemporaryDataDir() deletes the whole tree it
// names, so a folder the player chose must not be stored here.
std::string temporaryDataDir;
// Cleared at each installation and handed to the text service to fill when it cannot open.
std::string textError;

// The folder of the running program; none when the system does not say.
std::optional<fs::path> programDir() {
    std::error_code ec;
    // On Linux this link leads to the running program's file, whatever the working directory or
    // the way it was started.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return std::nullopt;
    return self.parent_path();
}
} // namespace

std::string defaultAssetsDir() {
    // Installed: beside the program. Built: the source tree it was built from.
    std::vector<fs::path> candidates;
    // For /usr/bin/marzipanville this is /usr/bin/../share/marzipanville/assets, which comes back
    // as /usr/share/marzipanville/assets when it exists.
    if (auto dir = programDir()) candidates.push_back(*dir / ".." / "share" / "marzipanville" / "assets");
    candidates.emplace_back(MZ_SOURCE_ASSETS);
    for (const fs::path& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
    }
    // No candidate is a folder, so the first is returned for the help text and the error message
    // to name. The list is never empty, as the source tree is added in every case.
    return candidates.front().lexically_normal().string();
}

namespace {

// A scene's pictures are a few dozen buffers of up to 2.4 MB, freed at the
// next scene change. The allocator's default moves large blocks into its
// heap after the first such free, where freed pictures stay resident; a
// fixed threshold gives each picture its own mapping, handed back when it
// goes, so the program's memory follows the pictures it holds.
void keepLargeBlocksSeparate() {
#ifdef __GLIBC__
    // Setting the threshold by hand also turns off glibc's own adjusting of it. Blocks under
    // 262144 bytes still come from the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace

// On failure the reason is in error and the services have not been installed yet, though a data
// folder may already have been made. gameClock is used by the recording player alone, to time
// sounds in game seconds.
bool installGameServices(const GameOptions& options, std::function<double()> gameClock, std::string& error) {
    keepLargeBlocksSeparate();
    std::string assets = options.assetsDir.empty() ? defaultAssetsDir() : options.assetsDir;
    if (!fs::is_directory(assets)) {
        error = "marzipanville: no asset tree at '" + assets + "'";
        return false;
    }
    // An empty or wrong folder would open a black window that logs what it
    // cannot load; the documents the first scenes open tell the tree apart.
    for (const char* known : kAssetTreeMarkers) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(assets) / known, ec)) {
            error = "marzipanville: '" + assets + "' is not the game's asset tree (it has no " + known + ")";
            return false;
        }
    }
    auto files = std::make_shared<mz::FileUtils>(assets, "", kGameTitle);
    std::string data = options.dataDir;
    // Just a headless run without --data gets a throwaway folder; a window without --data uses the
    // default directory of mz::FileUtils.
    const bool throwaway = data.empty() && options.headless;
    if (throwaway) {
        // A replay starts from an empty store unless told otherwise.
        data = (fs::temp_directory_path() / ("marzipanville-run-" + std::to_string(::getpid()))).string();
        // Noted before the folder is made, so that cleaning up also covers a failure further down.
        temporaryDataDir = data;
    }
    if (!data.empty()) {
        std::error_code ec;
        // The error is not looked at, because setWritablePath() decides whether the folder can be
        // used.
        fs::create_directories(data, ec);
        if (!files->setWritablePath(data)) {
            error = "marzipanville: cannot use '" + data + "' as the data directory";
            return false;
        }
    }

    // Waits until the data directory is settled, as that is the folder it clears.
    mz::SdlImageDecoder::removeStaleTemporaries(files->getWritablePath());
    mz::Services s;
    s.files = files;
    // A replay's own store goes with its temporary folder: nothing to sync.
    s.settings = mz::SqliteSettingsStore::inWritableDir(
        *files, mz::SqliteSettingsStore::kDefaultFileName,
        throwaway ? mz::SqliteSettingsStore::Writes::Unsynced : mz::SqliteSettingsStore::Writes::Synced);
    s.images = std::make_shared<mz::SdlImageDecoder>();
    // Copies the shared pointer, so the file service lives as long as any player or cache that
    // keeps this function.
    auto resolve = [files](const std::string& name) { return files->fullPathForFilename(name); };
    // Headless runs record the addresses the game opens instead of starting a browser. --speakers
    // changes the sound alone, from recorded to really played.
    if (options.headless && !options.speakers) {
        s.audio = std::make_shared<mz::RecordingAudioPlayer>(resolve, gameClock);
        s.urlOpener = std::make_shared<mz::RecordingUrlOpener>();
    } else if (options.headless) {
        s.audio = std::make_shared<mz::MixerAudioPlayer>(resolve);
        s.urlOpener = std::make_shared<mz::RecordingUrlOpener>();
    } else {
        // The window opens the sound device beside its own start (runDesktop).
        s.audio = std::make_shared<mz::OpeningAudioPlayer>([resolve] { return std::make_unique<mz::MixerAudioPlayer>(resolve); });
        s.urlOpener = std::make_shared<mz::DesktopUrlOpener>();
    }
    // The same rasteriser headless and in the window: captures show the window's pixels.
    auto text = std::make_shared<mz::SdlTextRasterizer>();
    textError.clear();
    // A font of the player's own choice, else the default one.
    const char* font = std::getenv("MARZIPANVILLE_FONT");
    // A missing font does not stop the game: the text service stays unset, and runDesktop hands
    // the reason to the captions.
    if (text->open(font ? font : "", textError)) s.text = text;
    // s is moved from here, so each service has to be in place before this line.
    mz::installServices(std::move(s));
    mz::setUserAgent(kGameTitle);
    mz::Director::instance().textureCache().setResolver(resolve);

    GameConfig& config = gameConfig();
    // The option wins over the environment variable. With neither, the address stays empty, which
    // means no promotion server.
    config.promoServer = options.promoServer;
    if (config.promoServer.empty()) {
        if (const char* env = std::getenv("MARZIPANVILLE_PROMO_SERVER")) config.promoServer = env;
    }
    config.privacyPolicyUrl = options.privacyUrl;
    if (config.privacyPolicyUrl.empty()) {
        const char* env = std::getenv("MARZIPANVILLE_PRIVACY_URL");
        // A variable that is set but empty counts as not set, so the default page is used.
        config.privacyPolicyUrl = env && *env ? env : kDefaultPrivacyUrl;
    }
    // Without --seed the config keeps the seed it has. Either way the engine is seeded from
    // config.seed, so the two agree.
    if (options.seed) config.seed = *options.seed;
    mz::setEngineSeed(config.seed);
    installGameScenes();
    // Follows the registration above, since it picks from the registered scenes; an empty name
    // stands for the first one.
    setStartScene(options.startScene);
    return true;
}

// Refers to the file's own string, so the text changes with the next installGameServices().
const std::string& textServiceError() { return textError; }

// Does nothing unless a throwaway folder was noted, and forgets the name afterwards, so a second
// call is harmless. A failed removal is passed over without an exception.
void removeTemporaryDataDir() {
    if (temporaryDataDir.empty()) return;
    std::error_code ec;
    fs::remove_all(temporaryDataDir, ec);
    temporaryDataDir.clear();
}
