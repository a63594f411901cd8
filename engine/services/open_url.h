#pragma once
// The open-URL service: hands an address to whatever the platform opens it
// with. Engine thread only. Implementations: DesktopUrlOpener (a browser
// through xdg-open) and RecordingUrlOpener (the headless runner and tests).
#include <functional>
#include <string>
#include <vector>

namespace mz {

// A well-formed address: a scheme ("https", "market", ...) followed by ':' and
// at least one more character, and no space, control character or DEL.
bool isWellFormedUrl(const std::string& url);
// An http or https address (any letter case of the scheme) with a host: what
// a desktop's browser opens.
bool isWebAddress(const std::string& url);

class UrlOpener {
public:
    virtual ~UrlOpener();
    // True when the address was handed on. A malformed one is refused with a
    // log line.
    [[nodiscard]] virtual bool openURL(const std::string& url) = 0;
};

// Starts a program detached, with `argv` as its arguments (argv[0] is the
// program, looked up on PATH), without a shell. True when it started.
using SpawnFunction = std::function<bool(const std::vector<std::string>& argv)>;

// posix_spawnp, with the child reaped in the background when it ends.
bool spawnDetached(const std::vector<std::string>& argv);

// Opens http and https addresses (any letter case of the scheme) by running
// `xdg-open <url>`, the address as one argument. Other schemes, such as the
// store's "market://..." links, have no handler on the desktop: they are
// logged as "open-url: no handler for <url>" and give false.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(SpawnFunction spawn = spawnDetached) : spawn_(std::move(spawn)) {}
    [[nodiscard]] bool openURL(const std::string& url) override;

private:
    SpawnFunction spawn_;
};

// Opens nothing: keeps every address it is given, in order, well-formed or
// not, and tells the observer of each. True for a well-formed address.
class RecordingUrlOpener final : public UrlOpener {
public:
    using Observer = std::function<void(const std::string& url)>;

    [[nodiscard]] bool openURL(const std::string& url) override;
    const std::vector<std::string>& urls() const { return urls_; }
    void clear() { urls_.clear(); }
    // Replaces the observer; nullptr removes it.
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::vector<std::string> urls_;
    Observer observer_;
};

} // namespace mz
