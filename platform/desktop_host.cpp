#include "platform/desktop_host.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace fs = std::filesystem;

namespace {
// The message name of an envelope, without a JSON parser: the host side
// only needs to tell its few messages apart.
std::string messageName(const std::string& envelope) {
    // Compiled once, on first use. The group stops at the next quote, so
    // {"calling_method_name":"showAd"} gives showAd, with or without spaces around the colon.
    static const std::regex name("\"calling_method_name\"\\s*:\\s*\"([^\"]*)\"");
    std::smatch m;
    // Without a match the name is empty, which equals none of the names receive() tests for, so
    // such an envelope is ignored.
    return std::regex_search(envelope, m, name) ? m[1].str() : std::string();
}
} // namespace

// Store addresses ("market://...") have no handler on the desktop: the
// host says so. Every address still goes on to the service it stands before,
// which opens web pages and logs the rest.
class DesktopHost::StoreLinkOpener final : public mz::UrlOpener {
public:
    // Holds the host's notice by reference while the services hold this object, so it has to leave
    // the services before the host is destroyed.
    StoreLinkOpener(std::shared_ptr<mz::UrlOpener> next, HostNotice& notice) : next_(std::move(next)), notice_(notice) {}
    bool openURL(const std::string& url) override {
        // A malformed address brings up no notice; it has to be well formed and not a web address.
        if (mz::isWellFormedUrl(url) && !mz::isWebAddress(url)) notice_.show(kStoreNotice);
        return next_ && next_->openURL(url);
    }

private:
    std::shared_ptr<mz::UrlOpener> next_;
    HostNotice& notice_;
};

// Names just the last folder, to keep the notice short: "/home/a/Pictures/x.png" reads "Photo
// saved to Pictures: x.png".
std::string DesktopHost::savedNotice(const std::string& path) {
    const fs::path p(path);
    return "Photo saved to " + p.parent_path().filename().string() + ": " + p.filename().string();
}

std::string DesktopHost::notSavedNotice(const std::string& why) { return "The photo was not saved: " + why; }

// A caller that wants its own overlay drawer or input filter has to set it after this call, as
// runDesktop does, and then call update(), draw() and filter() from it.
void DesktopHost::install() {
    installed_ = true;
    watchStoreLinks();
    NDKHelper::setHostSender([this](const std::string& envelope) { receive(envelope); });
    auto& d = mz::Director::instance();
    d.setOverlayDrawer([this](mz::DrawList& list, const mz::GLView& view) {
        // Updating first means an interstitial that has just run out is closed before this frame
        // is drawn.
        update();
        draw(list, view);
    });
    d.setInputFilter([this](const mz::InputEvent& e) { return filter(e); });
}

void DesktopHost::uninstall() {
    // Makes a second call harmless: runDesktop uninstalls and the destructor does so again. It
    // also keeps a host that was never installed from clearing callbacks set by others.
    if (!installed_) return;
    installed_ = false;
    stopWatchingStoreLinks();
    NDKHelper::setHostSender(nullptr);
    auto& d = mz::Director::instance();
    // Clears whatever drawer and filter are set now, including ones put in place after install().
    d.setOverlayDrawer(nullptr);
    d.setInputFilter(nullptr);
}

void DesktopHost::watchStoreLinks() {
    // A filled urls_ marks that the opener is already in place. Wrapping again would save the
    // wrapper as if it were the original service.
    if (urls_) return;
    auto& services = mz::services();
    urls_ = services.urlOpener;
    services.urlOpener = std::make_shared<StoreLinkOpener>(urls_, notice_);
}

void DesktopHost::stopWatchingStoreLinks() {
    if (!urls_) return;
    // Putting the saved service back releases the services' hold on the wrapper, and with it the
    // reference to notice_.
    mz::services().urlOpener = std::move(urls_);
    urls_.reset();
}

// Multiplies before dividing, because integer division first would lose the fraction: 960 gives
// 48000 / 640 = 75, while 960 / 640 * 50 would give 50. Very small windows still get one pixel.
int DesktopHost::bannerHeightFor(int pixelHeight) { return std::max(1, pixelHeight * 50 / 640); }

namespace {
// The first line `xdg-user-dir PICTURES` prints, if the tool runs and
// answers with an absolute path. A fixed command, no shell.
std::optional<std::string> askXdgUserDir() {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the started tool; the copy made onto its standard
    // output below does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to writable characters, so the words are arrays and not string literals.
    char tool[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {tool, which, nullptr};
    pid_t pid = -1;
    // posix_spawnp looks the tool up in PATH and returns the error number itself, so success is 0
    // and errno is not consulted.
    const int spawned = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to be closed before reading; while it stayed open, read() would
    // wait for an end of file that never comes.
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        char buf[512];
        ssize_t n;
        // Ends at end of file, at an error other than an interrupted call, or once 4096 bytes are
        // in. The last read may overshoot: from 4095 bytes it can add up to 512 more.
        while (text.size() < 4096 && ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
            if (n > 0) text.append(buf, static_cast<size_t>(n));
    }
    // Closed before waiting, so a tool that still has output fails to write instead of blocking on
    // a full pipe while this process waits for it.
    close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // Collects the child even when its answer will not be used, so no zombie stays behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // Without a newline find() gives npos and the whole text is kept.
    text = text.substr(0, text.find('\n'));
    if (text.empty() || text[0] != '/') return std::nullopt;
    return text;
}

// An absolute $HOME wins, then the user's entry in the password database, then /tmp, so the
// callers get a folder in every case.
std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// The first copy carries no number: "Marzipanville 2024-05-01 10-20-30.png", then "Marzipanville
// 2024-05-01 10-20-30 (2).png" for copy 2.
std::string photoName(std::time_t when, int copy) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    std::string name = std::string("Marzipanville ") + stamp;
    if (copy > 1) name += " (" + std::to_string(copy) + ")";
    return name + ".png";
}

// Puts the finished temporary file at `to` unless something is there
// already: a hard link never replaces, and where the file system has none,
// a rename that refuses to replace.
bool placeWithoutReplacing(const std::string& temp, const std::string& to, int& error) {
    // The link gives the finished file its second name in one step, so a reader never meets a
    // half-written photo under the final name. Removing the temporary name leaves the data in
    // place.
    if (link(temp.c_str(), to.c_str()) == 0) {
        unlink(temp.c_str());
        return true;
    }
    error = errno;
    // A taken name is reported at once, so that keepPhoto() can try the next number; the rename
    // would fail for the same reason.
    if (error == EEXIST) return false;
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    return false;
}
} // namespace

std::string DesktopHost::picturesDir() {
    const std::string home = homeDir();
    // The tool answers the home folder itself when no pictures folder is set.
    auto same = [](std::string a, std::string b) {
        while (a.size() > 1 && a.back() == '/') a.pop_back();
        while (b.size() > 1 && b.back() == '/') b.pop_back();
        return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
    };
    if (auto dir = askXdgUserDir(); dir && !same(*dir, home)) return *dir;
    return home + "/Pictures";
}

std::optional<std::string> DesktopHost::keepPhoto(const std::string& from, const std::string& dir, std::time_t when,
                                                  std::string* why) {
    auto failed = [why](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        mz::log("desktop host: no photo to save at %s", from.c_str());
        return failed("the camera took no photo");
    }
    // The extra parentheses stop the compiler from reading this as a function declaration. The
    // whole photo is in memory before anything is created in the target folder.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, mkstemp() fails next and gives
    // the reason.
    fs::create_directories(dir, ec);
    // The temporary file lives in the target folder because neither a link nor a rename can cross
    // file systems.
    std::string temp = dir + "/.Marzipanville-XXXXXX";
    // mkstemp() writes the chosen letters over the X's, so from here on temp holds the real name.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        // Copied before logging, which may change errno.
        const int error = errno;
        mz::log("desktop host: cannot save the photo in %s: %s", dir.c_str(), std::strerror(error));
        return failed("cannot write to " + dir + " (" + std::strerror(error) + ")");
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        // An interrupted write is repeated from the same offset; a short one goes on from where it
        // stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // The data is flushed to disk before the file gets its final name. A short write skips the
    // flush.
    const bool complete = written == bytes.size() && fsync(fd) == 0;
    const int writeError = errno;
    // mkstemp() creates the file readable by its owner alone; this opens reading to other users.
    fchmod(fd, 0644);
    // close() stands first in the condition so that it runs even when the write has failed.
    if (close(fd) != 0 || !complete) {
        mz::log("desktop host: cannot save the photo in %s: %s", dir.c_str(), std::strerror(writeError));
        unlink(temp.c_str());
        return failed("cannot write to " + dir + " (" + std::strerror(writeError) + ")");
    }
    // Two photos in one second: the second finds the plain name taken, gets EEXIST, and is placed
    // as " (2)". The same temporary file serves each attempt.
    for (int copy = 1; copy <= 1000; ++copy) {
        const std::string to = dir + "/" + photoName(when, copy);
        int error = 0;
        if (placeWithoutReplacing(temp, to, error)) {
            mz::log("desktop host: photo saved to %s", to.c_str());
            return to;
        }
        // Trouble other than a taken name would not go away with another number, so the search
        // stops.
        if (error != EEXIST) {
            mz::log("desktop host: cannot save the photo to %s: %s", to.c_str(), std::strerror(error));
            unlink(temp.c_str());
            return failed("cannot write to " + dir + " (" + std::strerror(error) + ")");
        }
    }
    unlink(temp.c_str());
    return failed("too many photos of the same second in " + dir);
}

void DesktopHost::reply(const std::string& name, const std::string& paramsJson) {
    // Both parts are pasted in unescaped, so paramsJson has to be valid JSON already.
    // reply("onCloseReturn", "") builds {"calling_method_name":"onCloseReturn"}.
    std::string envelope = "{\"calling_method_name\":\"" + name + "\"";
    if (!paramsJson.empty()) envelope += ",\"calling_method_params\":" + paramsJson;
    envelope += "}";
    // A phone's host answers later, on the engine thread: the next frame.
    mz::Director::instance().taskQueue().post([envelope] { NDKHelper::receiveFromHost(envelope); });
}

void DesktopHost::receive(const std::string& envelope) {
    const std::string name = messageName(envelope);
    if (name == "savePhoto") {
        savePhoto();
        return;
    }
    // Photos were dealt with above, so they are saved with or without ads.
    if (!ads_) {
        // A phone whose ad network has nothing to fill: no banner height, no
        // card, and an interstitial reported closed at once, so the loading
        // screen ends instead of waiting for its bar.
        if (name == "loadAdMobInterstitial") reply("onCloseReturn", "");
        return;
    }
    if (name == "loadAdMobBanner") {
        int pixels = static_cast<int>(mz::Director::instance().getOpenGLView()->getFrameSize().height);
        // The height travels as a string: a window 640 pixels tall answers {"bundleid":"50"}.
        reply("returnFromBanner", "{\"bundleid\":\"" + std::to_string(bannerHeightFor(pixels)) + "\"}");
    } else if (name == "showAd") {
        bannerShown_ = true;
    } else if (name == "hideAd") {
        bannerShown_ = false;
    } else if (name == "loadAdMobInterstitial") {
        interstitialShown_ = true;
        // Forgets an earlier press, so a release that belongs to it cannot close the new card.
        closePressed_ = false;
        interstitialSince_ = mz::Director::instance().getTotalTime();
    }
}

// The timer, the close button and the back key all end here. Clearing interstitialShown_ keeps
// them from answering twice for one card.
void DesktopHost::closeInterstitial() {
    interstitialShown_ = false;
    closePressed_ = false;
    reply("onCloseReturn", "");
}

void DesktopHost::update() {
    notice_.update();
    // The small allowance covers rounding: a difference of 4.9999999999 counts as five seconds
    // instead of costing another frame.
    if (interstitialShown_ &&
        mz::Director::instance().getTotalTime() - interstitialSince_ >= kInterstitialSeconds - 1e-9)
        closeInterstitial();
}

void DesktopHost::savePhoto() {
    std::string why;
    const std::string data = mz::files().getWritablePath();
    // The folder name is appended without a separator, so the writable path has to end in one.
    const std::string dir = keepsPhotos_ ? picturesDir() : data + "Pictures";
    const auto saved = keepPhoto(data + "GalleryImageName.png", dir, std::time(nullptr), &why);
    notice_.show(saved ? savedNotice(*saved) : notSavedNotice(why));
}

// draw() and filter() both ask here, so the picture and the touch area agree. The button sits in
// the card's top right corner: at 960x640 the side is 57.6, the left edge 816 - 57.6 = 758.4 and
// the top 76.8.
mz::Rect DesktopHost::closeButton(const mz::GLView& view) const {
    mz::Size px = view.getFrameSize();
    float side = px.height * 0.09f;
    return {px.width * 0.85f - side, px.height * 0.12f, side, side};  // window pixels, y down
}

namespace {
// A quad without a texture, so the vertex colour alone fills it. Corners run bottom left, bottom
// right, top right, top left, with y down.
void box(mz::DrawList& list, float x, float y, float w, float h, mz::Color4B c) {
    mz::Vertex q[4] = {{x, y + h, c, 0, 0}, {x + w, y + h, c, 0, 0}, {x + w, y, c, 0, 0}, {x, y, c, 0, 0}};
    list.addQuad(nullptr, mz::BlendMode::Normal, q);
}
} // namespace

void DesktopHost::draw(mz::DrawList& list, const mz::GLView& view) {
    mz::Size px = view.getFrameSize();
    if (bannerShown_) {
        // The same formula that answered the banner request, so the band is as tall as the game
        // was told.
        float h = static_cast<float>(bannerHeightFor(static_cast<int>(px.height)));
        box(list, 0, 0, px.width, h, {40, 90, 200, 255});
        box(list, px.width * 0.3f, h * 0.25f, px.width * 0.4f, h * 0.5f, {250, 220, 80, 255});
    }
    if (interstitialShown_) {
        box(list, 0, 0, px.width, px.height, {0, 0, 0, 170});
        box(list, px.width * 0.15f, px.height * 0.12f, px.width * 0.7f, px.height * 0.76f, {250, 250, 245, 255});
        box(list, px.width * 0.25f, px.height * 0.3f, px.width * 0.5f, px.height * 0.4f, {255, 170, 60, 255});
        mz::Rect c = closeButton(view);
        box(list, c.origin.x, c.origin.y, c.size.width, c.size.height, {200, 40, 40, 255});
        // A white cross on the close button.
        const mz::Vec2 mid = c.center();
        // Half lengths: a stroke is 64% of the button's side long and 12% thick.
        const float arm = c.size.width * 0.32f, half = c.size.width * 0.06f;
        // 1 gives the stroke falling to the right, -1 the rising one. The factor 0.7071 is one
        // over the square root of two, and across is along's direction turned by a right angle.
        for (float dir : {1.0f, -1.0f}) {
            mz::Vec2 along{arm * 0.7071f, dir * arm * 0.7071f};
            mz::Vec2 across{-dir * half * 0.7071f, half * 0.7071f};
            mz::Color4B white{255, 255, 255, 255};
            mz::Vec2 p0 = mid - along - across, p1 = mid + along - across, p2 = mid + along + across, p3 = mid - along + across;
            mz::Vertex q[4] = {{p0.x, p0.y, white, 0, 0}, {p1.x, p1.y, white, 0, 0}, {p2.x, p2.y, white, 0, 0},
                               {p3.x, p3.y, white, 0, 0}};
            list.addQuad(nullptr, mz::BlendMode::Normal, q);
        }
        // A play mark on the advert.
        const mz::Vec2 ad{px.width * 0.5f, px.height * 0.5f};
        const float r = px.height * 0.09f;
        mz::Color4B light{255, 250, 235, 255};
        mz::Vertex tri[3] = {{ad.x - r * 0.6f, ad.y - r, light, 0, 0}, {ad.x + r, ad.y, light, 0, 0},
                             {ad.x - r * 0.6f, ad.y + r, light, 0, 0}};
        const int idx[3] = {0, 1, 2};
        list.addTriangles(nullptr, mz::BlendMode::Normal, tri, 3, idx, 3);
    }
    // Over everything, the card too.
    notice_.draw(list, view);
}

bool DesktopHost::filter(const mz::InputEvent& event) {
    if (!interstitialShown_) return notice_.filter(event);
    if (const auto* k = std::get_if<mz::KeyEvent>(&event)) {
        // The back key closes the card, as on a phone.
        if (k->key == mz::KeyCode::Back && !k->pressed) closeInterstitial();
    } else if (const auto* t = std::get_if<mz::TouchEvent>(&event)) {
        const mz::GLView& view = *mz::Director::instance().getOpenGLView();
        // Back to window pixels (y down) to test the close button.
        mz::Size px = view.getFrameSize();
        mz::Size design = view.getDesignResolutionSize();
        // Touches come in design units with y up. With a 960x640 design in a 1920x1280 window,
        // (790, 540) becomes (1580, 200), which lies on the close button.
        mz::Vec2 p{t->location.x * px.width / design.width, px.height - t->location.y * px.height / design.height};
        bool inside = closeButton(view).containsPoint(p);
        // The press and the release both have to fall on the button; sliding off before letting go
        // leaves the card up.
        if (t->phase == mz::TouchPhase::Began) closePressed_ = inside;
        if (t->phase == mz::TouchPhase::Ended && closePressed_ && inside) closeInterstitial();
    }
    return true;  // the card covers the game
}
