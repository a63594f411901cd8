#pragma once
// The host stand-in of the desktop program: it answers the game's ad
// messages as a phone's ad layer would, draws a banner band at the top of
// the window while the banner shows, shows an interstitial card with a close
// button, and copies saved photos into the user's Pictures folder.
#include <ctime>
#include <optional>
#include <string>

#include "engine/nodes/draw_list.h"
#include "engine/director/input.h"
#include "engine/director/view.h"

class DesktopHost {
public:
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
    void draw(mz::DrawList& list, const mz::GLView& view) const;
    bool filter(const mz::InputEvent& event);

private:
    void reply(const std::string& name, const std::string& paramsJson);
    void savePhoto();
    mz::Rect closeButton(const mz::GLView& view) const;

    bool bannerShown_ = false;
    bool interstitialShown_ = false;
    bool closePressed_ = false;
};
