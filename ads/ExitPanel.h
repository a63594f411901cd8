#pragma once
// The exit panel that both exit overlays slide in on the back key: the exit
// layer of the frame scenes and the main menu's more-games panel. It loads
// the plain panel ("exitMenu.csb") or the one with promoted apps
// ("exitMenuLand.csb"), cuts the promoted icons to a row for each showing,
// answers its buttons, opens store pages and holds the overlay's key
// listener. What a close does besides sliding the panel out (the banner, the
// scene's scale, the menu) differs between the overlays and stays theirs.
#include <array>
#include <functional>
#include <random>
#include <string>

#include "engine/core/math.h"
#include "engine/nodes/input.h"
#include "engine/render/texture.h"

namespace mz {
struct HttpResponse;
class Node;
class Sprite;
class UiTimeline;
} // namespace mz

// A store id the game may open: a plain package name.
bool isPlainPackageName(const std::string& id);

// Opens the store page of `id` if it is a plain package name; logs under
// `who` and opens nothing otherwise.
void openStorePage(const std::string& id, const char* who);

// This game's own store id, for rate-us.
inline constexpr const char* kThisGameStoreId = "com.quillomatic.Marzipanville";

// A picture the downloader stored under the path in setting `pathKey`:
// loaded afresh (the file may have been replaced since it was cached); none
// when the path is unset, not ours, or the file does not decode (logged under `who`).
mz::TexturePtr storedPicture(const char* pathKey, const char* who);

// A UI file on `owner` under `name`: centred on the design area (480, 320),
// global z-order 20, its timeline run on it and held at frame 0.
struct PlacedUi {
    mz::Node* root = nullptr;
    mz::UiTimeline* timeline = nullptr;
};
PlacedUi placeCentredUi(mz::Node* owner, const char* file, const char* name);

class ExitPanel {
public:
    enum class Button { No, Rate, App0, App1, Yes };

    // `owner` is the overlay; `nodeName` the name of the panel's root under
    // it; `who` names the overlay in log lines.
    ExitPanel(mz::Node* owner, const char* nodeName, const char* who) : owner_(owner), nodeName_(nodeName), who_(who) {}
    // The key listener calls back into this object.
    ExitPanel(const ExitPanel&) = delete;
    ExitPanel& operator=(const ExitPanel&) = delete;

    // The plain panel, in place of any panel loaded before.
    void loadPlain();
    // The panel with promoted apps: their store ids from the stored exit
    // promotion, the stored exit picture on both icons. Without the picture,
    // the plain panel.
    void loadPromoted(const std::string& storedPromotion);
    // The panel for the answer to the exit promotion request: the promoted
    // one from the stored exit promotion when the file came (status 200) and
    // its pictures were downloaded, the plain one otherwise.
    void loadForAnswer(const mz::HttpResponse* response, bool picturesDownloaded);

    bool exists() const { return box_ && timeline_; }
    bool hasPromotedApps() const { return apps_[0] != nullptr; }

    // A new row of promoted apps (0 or 1, equal odds) for this showing, the
    // icons cut to it (200 x 200 cells, row 1 below row 0). Nothing without them.
    void pickRow(std::mt19937& random);
    // "exitIn" or "exitOut", once.
    void play(const char* animation);

    // What the overlay does for each button; "yes" ends the game here.
    struct Answers {
        std::function<void()> no;
        std::function<void()> rate;
        std::function<void(const std::string& storeId)> app;
    };
    // The buttons under a touch at `world` (design space), each that lies
    // there in the order no, rate-us, the two apps, yes. Only a panel that
    // exists and is `shown` answers: the buttons of a hidden or sliding-out
    // panel must not, "yes" least of all.
    void answerTouch(mz::Vec2 world, bool shown, const Answers& answers) const;
    // One button as if touched.
    void press(Button button, const Answers& answers) const;
    // The store page of `id`, logged under the overlay's name when refused.
    void openStore(const std::string& id) const { openStorePage(id, who_); }

    // The overlay's back-key listener (fixed priority 3), registered once,
    // with the first panel.
    void listenForKeys(std::function<void(mz::KeyCode)> onKey);
    // Registers it again for an overlay whose listeners were all removed;
    // nothing before the first panel.
    void listenAgain();

    mz::Node* root() const { return root_; }
    mz::UiTimeline* timeline() const { return timeline_; }
    mz::Node* box() const { return box_; }
    // The button's node; none when this panel has no such button.
    mz::Node* button(Button b) const;
    const std::array<std::string, 4>& storeIds() const { return storeIds_; }
    int row() const { return row_; }
    // The store id behind an app button in the row shown.
    const std::string& appStoreId(int app) const;

private:
    void load(const char* file);

    mz::Node* owner_;
    const char* nodeName_;
    const char* who_;
    mz::Node* root_ = nullptr;
    mz::UiTimeline* timeline_ = nullptr;
    mz::Node* box_ = nullptr;
    mz::Node* yes_ = nullptr;
    mz::Node* no_ = nullptr;
    mz::Node* rate_ = nullptr;
    std::array<mz::Sprite*, 2> apps_{};
    std::array<std::string, 4> storeIds_;
    int row_ = 0;
    std::function<void(mz::KeyCode)> onKey_;
    bool listening_ = false;
};
