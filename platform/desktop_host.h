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
// saved photos into the user's Pictures folder, and answers on screen with
// its notices: where the photo went (or why it did not), and that store
// pages, which have no handler here, open on a phone or tablet.
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/nodes/input.h"
#include "engine/render/view.h"
#include "engine/services/open_url.h"
#include "platform/host_notice.h"

class DesktopHost {
public:
    // `keepsPhotos` false: saved photos go to the data directory's Pictures
    // folder (the runner plays against this host without touching the
    // user's folders).
    explicit DesktopHost(bool ads = false, bool keepsPhotos = true) : ads_(ads), keepsPhotos_(keepsPhotos) {}
    ~DesktopHost() {
        uninstall();
        stopWatchingStoreLinks();
    }
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;
    // Game seconds an interstitial stays before it closes by itself.
    static constexpr double kInterstitialSeconds = 5.0;

    // What the notices say.
    static constexpr const char* kStoreNotice = "Store pages open on a phone or tablet";
    static std::string savedNotice(const std::string& path);
    static std::string notSavedNotice(const std::string& why);

    // Installs itself as the bridge's host and as the director's overlay and
    // input filter, and puts itself before the open-URL service to tell store
    // links apart.
    void install();
    void uninstall();
    // Only the part before the open-URL service (install does it too).
    void watchStoreLinks();
    void stopWatchingStoreLinks();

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
    // name and linked into place whole. The new path, or none (logged, and
    // the reason in `why` when given).
    static std::optional<std::string> keepPhoto(const std::string& from, const std::string& dir, std::time_t when,
                                                std::string* why = nullptr);

    void receive(const std::string& envelope);
    // Once a frame: closes an interstitial that has had its time.
    void update();
    void draw(mz::DrawList& list, const mz::GLView& view);
    bool filter(const mz::InputEvent& event);
    HostNotice& notice() { return notice_; }

private:
    class StoreLinkOpener;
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
    bool installed_ = false;
    HostNotice notice_;
    std::shared_ptr<mz::UrlOpener> urls_;  // the service as it was before install()
};
