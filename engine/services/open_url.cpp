/*
 * Checks the form of an address and hands web ones to a browser in a child process. The desktop
 * opener refuses malformed text, then any scheme but http and https, and passes what is left to
 * its spawn function as a single argument, so no shell command line is built from it. The
 * recording opener starts nothing but applies the same check of form to its result.
 */
#include "engine/services/open_url.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace mz {
namespace {

bool isAsciiAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the scheme ends (the ':'), or npos when there is no valid scheme.
size_t schemeEnd(const std::string& url) {
    if (url.empty() || !isAsciiAlpha(static_cast<unsigned char>(url[0]))) return std::string::npos;
    for (size_t i = 1; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == ':') return i;
        // A character no scheme may hold ends the search, so "a/b:c" has no scheme although a
        // colon follows.
        if (!isAsciiAlpha(c) && !std::isdigit(c) && c != '+' && c != '-' && c != '.') return std::string::npos;
    }
    return std::string::npos;
}

bool refuseMalformed(const std::string& url) {
    if (isWellFormedUrl(url)) return false;
    log("open-url: refused the malformed address \"%s\"", printable(url).c_str());
    return true;
}

} // namespace

bool isWellFormedUrl(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const size_t end = schemeEnd(url);
    // Something must follow the colon: "tel:" gives end 3 and size 4, and 3 + 1 < 4 is false.
    return end != std::string::npos && end + 1 < url.size();
}

bool isWebAddress(const std::string& url) {
    const size_t end = schemeEnd(url);
    if (end == std::string::npos) return false;
    std::string scheme = url.substr(0, end);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    // "http://" and a host after it.
    return url.compare(end, 3, "://") == 0 && url.size() > end + 3;
}

UrlOpener::~UrlOpener() = default;

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // These pointers borrow the strings of argv, which outlive the spawn call; the null after them
    // ends the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child starts with no blocked signals and reads nothing of ours.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    const int err = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        log("open-url: could not start %s: %s", argv[0].c_str(), std::strerror(err));
        return false;
    }
    // The opener may run as long as the browser it became; wait for it off
    // the engine thread so it leaves no zombie.
    try {
        std::thread([pid] {
            int status = 0;
            // Only a wait interrupted by a signal is tried again.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // The program is already running, so this still counts as started.
        logOnce("open-url: no thread to wait for the opener; it stays a zombie until exit");
    }
    return true;
}

bool DesktopUrlOpener::openURL(const std::string& url) {
    // Checked first, so the address logged below holds no line break or other ASCII control
    // character.
    if (refuseMalformed(url)) return false;
    if (!isWebAddress(url)) {
        log("open-url: no handler for %s", url.c_str());
        return false;
    }
    return spawn_ && spawn_({"xdg-open", url});
}

bool RecordingUrlOpener::openURL(const std::string& url) {
    // Recorded before the check, so the observer already finds the address in urls().
    urls_.push_back(url);
    if (observer_) observer_(url);
    return !refuseMalformed(url);
}

} // namespace mz
