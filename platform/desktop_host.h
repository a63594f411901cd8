#pragma once
// The host stand-in of the desktop program. By default it is a phone with no
// ad to show: the banner request goes unanswered (as when an ad network has
// nothing to fill it with), no band is drawn, and an interstitial asked for
// is reported closed on the next frame, so the loading screen ends there
// rather than running its bar to the end. With ads on
// (--ads) it answers the game's ad messages as a phone's ad layer would:
// a banner height and a band at the top of the picture while the banner
// shows, and an interstitial card whose close button works at once and
// which closes by itself after kInterstitialSeconds. Either way it copies
// saved photos into the user's Pictures folder.
#include <ctime>
#include <optional>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/nodes/input.h"
#include "engine/render/view.h"

class DesktopHost {
public:
    // `keepsPhotos` false: saved photos stay in the data directory (the
    // runner plays against this host without touching the user's folders).
    explicit DesktopHost(bool ads = false, bool keepsPhotos = true) : ads_(ads), keepsPhotos_(keepsPhotos) {}
    // Game seconds an interstitial stays before it closes by itself.
    static constexpr double kInterstitialSeconds = 5.0;

    // Installs itself as the bridge's host and as the director's overlay and
    // input filter.
    void install();
    void uninstall();

    // Banner height in window pixels for a window `pixelHeight` tall.
    static int bannerHeightFor(int pixelHeight);
    bool bannerShown() const { return bannerShown_; }
    bool interstitialShown() const { return interstitialShown_; }
    // Where saved photos go: what `xdg-user-dir PICTURES` says when that
    // tool is there, else $HOME/Pictures.
    static std::string picturesDir();
    // Copies the photo file `from` into `dir` (made if missing) as
    // "Marzipanville <date> <time>.png", local time, with " (2)", " (3)" ...
    // added rather than replacing an earlier photo. Written under a temporary
    // name and linked into place whole. The new path, or none (logged).
    static std::optional<std::string> keepPhoto(const std::string& from, const std::string& dir, std::time_t when);

    void receive(const std::string& envelope);
    // Once a frame: closes an interstitial that has had its time.
    void update();
    void draw(mz::DrawList& list, const mz::GLView& view) const;
    bool filter(const mz::InputEvent& event);

private:
    void reply(const std::string& name, const std::string& paramsJson);
    void savePhoto();
    void closeInterstitial();
    mz::Rect closeButton(const mz::GLView& view) const;

    bool bannerShown_ = false;
    bool interstitialShown_ = false;
    bool closePressed_ = false;
    bool ads_;
    bool keepsPhotos_;
    double interstitialSince_ = 0;  // game seconds
};
