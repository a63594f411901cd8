#pragma once
// What both programs share: their options and the services the game runs on.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The game's name where the desktop shows it (window title) and where the
// network sees it (user agent).
inline constexpr const char* kGameTitle = "Marzipanville";

namespace mz {
class FrameStats;
}

struct GameOptions {
    bool headless = false;
    std::string assetsDir;   // default: defaultAssetsDir()
    std::string dataDir;     // writable directory; default: the desktop convention (headless: a temp dir)
    std::string promoServer; // default: $MARZIPANVILLE_PROMO_SERVER
    std::string privacyUrl;  // default: $MARZIPANVILLE_PRIVACY_URL, else kDefaultPrivacyUrl
    std::string startScene;  // scene the start-up scene hands over to
    std::optional<uint32_t> seed;
    int width = 960, height = 640;  // window pixels
    bool fullscreen = false;
    bool ads = false;        // the desktop host shows its stand-in banner and interstitial
    bool captions = false;   // spoken lines shown as text (also remembered in the settings)
    // One-switch scanning: seconds between the focus's steps, 0 for off
    // (also remembered in the settings); none: as last chosen.
    std::optional<double> switchScan;
    // --reminders on|off: the teacher repeats her instruction to a child
    // who is stuck (remembered in the settings). None: as last chosen, first
    // on in the window and off in the runner.
    std::optional<bool> reminders;
    bool verbose = false;    // log lines to standard error too (also $MARZIPANVILLE_LOG=1)
    bool stats = false;      // window: frame-time percentiles printed at exit
    // Runner only.
    std::string script;      // file, or "-" for standard input
    std::string trace;       // file; default: standard output
    bool desktopHost = false; // --host desktop: the window's host answers (without drawing); default: scripted
    bool drawEveryFrame = false;
    bool speakers = false;   // play the sounds through the mixer, frames at real pace
    mz::FrameStats* frameStats = nullptr;  // benches: each frame's work is recorded here
    bool help = false;
    bool version = false;
};

// "marzipanville 0.1.0"
std::string gameVersion();
// Whether log lines go to standard error as well: --verbose or $MARZIPANVILLE_LOG=1.
bool logToStandardError(const GameOptions& options);
// The privacy page the policy window links to unless told another.
inline constexpr const char* kDefaultPrivacyUrl = "https://marzipanville.example/privacy";

// Parses argv; on a bad option returns the message to print (exit status 2).
std::optional<std::string> parseGameOptions(const std::vector<std::string>& args, GameOptions& out);
std::string gameUsage();

// Where the program looks for its asset tree when not told: the installed
// tree beside it (../share/marzipanville/assets from the program's folder),
// else the source tree it was built from. Never the working directory.
std::string defaultAssetsDir();
// Files every asset tree holds (the UI documents of the splash and the exit
// panel): a folder without them is refused.
inline constexpr const char* kAssetTreeMarkers[] = {"splashLandQuillomatic.csb", "exitMenu.csb"};

// Installs files, settings, audio, open-URL and picture services for the
// chosen program, and the game's start-up configuration. `gameClock` gives
// game seconds for the headless recorders.
[[nodiscard]] bool installGameServices(const GameOptions& options, std::function<double()> gameClock,
                                       std::string& error);

// Why no text service was installed (its font is missing), or empty.
const std::string& textServiceError();

// Removes the data directory made for a run that was given none (headless).
void removeTemporaryDataDir();
