#pragma once
// File resolution: the resource root with its search paths (read-only assets),
// and the writable directory (settings, downloads, the captured photo).
//
// Read-only queries are safe from any thread as long as no setter runs at the
// same time; the setters belong to start-up on the engine thread.
#include <optional>
#include <string>
#include <vector>

namespace mz {

class FileUtils {
public:
    // `resourceRoot`: the assets directory given at start-up; a relative root is
    // made absolute against the current directory. `org` and `app` name the
    // default writable directory (see defaultWritablePath); `org` may be empty.
    explicit FileUtils(const std::string& resourceRoot, const std::string& org = {},
                       const std::string& app = "mz");

    // --- Resources -------------------------------------------------------

    // Absolute, ending in '/'.
    const std::string& resourceRoot() const { return root_; }
    void setResourceRoot(const std::string& root);

    // Appends a directory relative to the root ("sounds"); an absolute one is
    // used as is. Adding one already present does nothing. The root itself is
    // always searched first and needs no entry.
    void addSearchPath(const std::string& path);
    // The added paths in search order, each ending in '/'.
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The full path of a regular file: an absolute `name` is returned as is if
    // it exists; otherwise the first existing of root/name, then
    // root/<searchPath>/name for each search path in order. Empty if none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    // The whole file, resolved as above; none when it is missing or unreadable
    // (an unreadable file is logged).
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name) const;

    // --- Writable directory ---------------------------------------------

    // Absolute, ending in '/'; created (with its parents) on each call if
    // missing, and a failure to create it is logged.
    std::string getWritablePath() const;
    // Replaces the writable directory (the runner's --data). A relative path is
    // made absolute. False, and nothing changes, for an empty path or one with
    // a NUL byte.
    [[nodiscard]] bool setWritablePath(const std::string& path);

    // The full path of `name` inside the writable directory. `name` is a plain
    // file name or a relative path of plain components: no absolute path, no
    // "." or ".." component, no empty component, no backslash, no control
    // character. It must also not reach outside through a symbolic link.
    // Otherwise none, with a log line. Creates the writable directory.
    std::optional<std::string> writablePathFor(const std::string& name) const;
    // True when `path` (typically read back from the settings store) is an
    // absolute path strictly inside the writable directory, after resolving
    // "..", and symbolic links as far as they exist.
    bool isInsideWritableDir(const std::string& path) const;

    // Where the desktop keeps per-user game data:
    // $XDG_DATA_HOME/<org>/<app>/, else $HOME/.local/share/<org>/<app>/ (the
    // home from the password database when HOME is unset). An empty `org` is
    // left out. Ends in '/'; nothing is created.
    static std::string defaultWritablePath(const std::string& org, const std::string& app);

private:
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

} // namespace mz
