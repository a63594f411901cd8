/*
 * Finds asset files for reading and decides where writable files may go. A read goes from a name
 * through fullPathForFilename, which tries the resource root and then the search paths, and on to
 * readWhole. A name for writing goes through writablePathFor, which checks its text, creates the
 * writable directory if needed and then tests the resolved path against it. Directory strings are
 * kept ending in '/', so the rest of the code joins paths by plain appending.
 */
#include "engine/services/files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace mz {
namespace fs = std::filesystem;

namespace {

// An empty string becomes "/", the file system root, so callers for whom empty means "none" test
// for it first.
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Absolute and free of "." and "..", ending in '/'.
std::string absoluteDir(const std::string& dir) {
    std::error_code ec;
    // Normalising below works on the text alone and follows no links: with /opt as current
    // directory, "assets/../data" becomes "/opt/data/".
    fs::path p = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) p = dir;
    return withSlash(p.lexically_normal().string());
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}


// Looks at the text only; links are left to isInsideWritableDir. "saves/a.json" passes, "a//b" and
// "../a" do not.
bool isPlainRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // Unsigned matters: as signed char, the bytes of non-ASCII UTF-8 names would be negative and
    // fall below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    size_t start = 0;
    // The <= gives a trailing slash its empty last part: for "a/" start reaches 2, the size, and
    // the name is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Path components without empty ones, so "/a/b/" and "/a/b" compare equal.
std::vector<std::string> components(const fs::path& p) {
    std::vector<std::string> out;
    for (const auto& part : p) {
        std::string s = part.string();
        // "/data/mz/" iterates as "/", "data", "mz" and ""; only "data" and "mz" are kept.
        if (!s.empty() && s != "/") out.push_back(std::move(s));
    }
    return out;
}

template <class Bytes>
std::optional<Bytes> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("files: cannot open %s", path.c_str());
        return std::nullopt;
    }
    Bytes data;
    char chunk[1 << 16];
    // The last read usually comes up short and sets the fail bit, yet its bytes count, so they are
    // appended before the stream is tested. An empty file gives an empty value, not nullopt.
    do {
        in.read(chunk, sizeof chunk);
        data.insert(data.end(), chunk, chunk + in.gcount());
    } while (in);
    // Reaching the end also stops the loop; bad() singles out a real read error, and the part
    // already read is then dropped.
    if (in.bad()) {
        log("files: cannot read %s", path.c_str());
        return std::nullopt;
    }
    return data;
}

} // namespace

FileUtils::FileUtils(const std::string& resourceRoot, const std::string& org, const std::string& app)
    : root_(absoluteDir(resourceRoot)), writable_(defaultWritablePath(org, app)) {}

// Relative search paths are joined to root_ at look-up, so they follow the new root.
void FileUtils::setResourceRoot(const std::string& root) { root_ = absoluteDir(root); }

void FileUtils::addSearchPath(const std::string& path) {
    if (path.empty()) return; // the root is always searched first
    // The slash goes on before comparing, so "sounds" and "sounds/" are one entry.
    std::string dir = withSlash(path);
    for (const auto& existing : searchPaths_)
        if (existing == dir) return;
    searchPaths_.push_back(std::move(dir));
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // A std::string can hold a NUL, but the system call would stop there and test a shorter name.
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    if (std::string candidate = root_ + name; isRegularFile(candidate)) return candidate;
    for (const auto& dir : searchPaths_) {
        // With root "/opt/game/" and search path "sounds/", "a.ogg" is tried here as
        // "/opt/game/sounds/a.ogg".
        std::string candidate = (dir.front() == '/' ? dir : root_ + dir) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::string>(path);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::vector<unsigned char>>(path);
}

std::string FileUtils::getWritablePath() const {
    std::error_code ec;
    if (!fs::is_directory(writable_, ec)) {
        fs::create_directories(writable_, ec);
        // The path is still returned after a failure, so the caller notices only when its own file
        // operation fails.
        if (ec) logOnce("files: cannot create the writable directory " + writable_ + ": " + ec.message());
    }
    return writable_;
}

bool FileUtils::setWritablePath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    writable_ = absoluteDir(path);
    return true;
}

std::optional<std::string> FileUtils::writablePathFor(const std::string& name) const {
    // Checked before getWritablePath, so a refused name creates no directory.
    if (!isPlainRelativeName(name)) {
        log("files: refused the writable name \"%s\"", printable(name).c_str());
        return std::nullopt;
    }
    std::string full = getWritablePath() + name;
    if (!isInsideWritableDir(full)) {
        log("files: refused the writable name \"%s\": it leads outside %s", printable(name).c_str(),
            writable_.c_str());
        return std::nullopt;
    }
    return full;
}

bool FileUtils::isInsideWritableDir(const std::string& path) const {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
    // Canonical on both sides: resolves "..", and links wherever they exist,
    // the way the kernel would when the file is opened.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(writable_, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const auto b = components(base);
    const auto t = components(target);
    if (t.size() <= b.size()) return false;
    // Whole components are compared: with base /data/mz, /data/mz2/a is refused although its text
    // begins the same.
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] != t[i]) return false;
    return true;
}

std::string FileUtils::defaultWritablePath(const std::string& org, const std::string& app) {
    std::string base;
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
            home = h;
        } else {
            passwd pw{};
            passwd* found = nullptr;
            char buffer[4096];
            // pw_dir points into buffer, so it is copied into home before buffer goes out of
            // scope.
            if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
                home = found->pw_dir;
        }
        if (home.empty()) {
            std::error_code ec;
            home = fs::temp_directory_path(ec).string();
            if (ec || home.empty()) home = "/tmp";
            logOnce("files: no home directory; keeping data under " + home);
        }
        base = withSlash(home) + ".local/share";
    }
    // With HOME=/home/u, no XDG_DATA_HOME, an empty org and app "mz", the result is
    // "/home/u/.local/share/mz/".
    std::string path = withSlash(base);
    if (!org.empty()) path += withSlash(org);
    path += withSlash(app);
    return path;
}

} // namespace mz
