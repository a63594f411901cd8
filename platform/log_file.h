#pragma once
// The game's log, kept in the data directory whatever goes to the terminal:
// one line per log line, the file moved to NAME.1 once it would pass 1 MB,
// so a long session keeps the newest megabyte or two. Lines written before
// the file is opened (what starting the services says) wait and go first.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kLogFileName = "marzipanville.log";

class LogFile {
public:
    // Bytes a file may hold before it is rotated.
    static constexpr long kMaxBytes = 1024 * 1024;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens (appends to) `path`; false with the reason in `error`.
    [[nodiscard]] bool open(const std::string& path, std::string& error);
    // Safe from any thread: workers log too.
    void write(std::string_view line);
    // Lines kept for the file before it opens, at most.
    static constexpr size_t kMaxWaiting = 256;
    const std::string& path() const { return path_; }

private:
    void rotate();
    void append(std::string_view line);

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    long size_ = 0;
    std::vector<std::string> waiting_;
    bool opened_ = false;
};

// The sound library's own complaints (no sound card, an unknown device)
// become log lines instead of going straight to the terminal.
void sendAlsaLinesToLog();
