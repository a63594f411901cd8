/*
 * Appends log lines to a file of limited size, keeping early lines in memory until it is opened,
 * and turns the sound library's error messages into log lines. Both open and write take the mutex
 * and leave the writing to append, which rotates the file when needed. Neither append nor rotate
 * locks anything, so they must be called with the mutex held.
 */
#include "platform/log_file.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

bool LogFile::open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        error = "cannot write the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    size_ = ec ? 0 : static_cast<long>(bytes);
    opened_ = true;
    std::vector<std::string> waiting = std::move(waiting_);
    waiting_.clear();
    for (const std::string& line : waiting) append(line);
    return true;
}

void LogFile::rotate() {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    // After a failed rename the old file is still in place; "w" empties it, so the size limit
    // holds even then.
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    size_ = 0;
}

void LogFile::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!opened_) {
        // Once 256 lines wait, later ones are dropped and the earliest are kept.
        if (waiting_.size() < kMaxWaiting) waiting_.emplace_back(line);
        return;
    }
    append(line);
}

void LogFile::append(std::string_view line) {
    if (!file_) return;
    const long bytes = static_cast<long>(line.size()) + 1;
    // With 1,048,500 bytes held, an 80-character line needs 81 and would reach 1,048,581, past
    // 1,048,576, so rotation comes first. An empty file is never rotated: an overlong line goes
    // into it whole.
    if (size_ > 0 && size_ + bytes > kMaxBytes) rotate();
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += bytes;
}

namespace {
// The sound library's error handler: printf-like, with where it was raised.
extern "C" __attribute__((format(printf, 5, 6))) void alsaLine(const char* file, int line, const char* function,
                                                              int err, const char* format, ...) {
    // Longer messages are cut to 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (err != 0)
        mz::log("alsa: %s:%d (%s) %s: %s", file ? file : "?", line, function ? function : "?", text, std::strerror(err));
    else
        mz::log("alsa: %s:%d (%s) %s", file ? file : "?", line, function ? function : "?", text);
}
} // namespace

void sendAlsaLinesToLog() {
    // The same library the sound back end loads later, kept loaded so the
    // handler stays in place. Without it there is nothing to quiet.
    static void* library = dlopen("libasound.so.2", RTLD_NOW);
    if (!library) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(alsaLine);
}
