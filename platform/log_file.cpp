#include "platform/log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    return true;
}

void LogFile::rotate() {
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".1", ec);
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    size_ = 0;
}

void LogFile::write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    const long bytes = static_cast<long>(line.size()) + 1;
    if (size_ > 0 && size_ + bytes > kMaxBytes) rotate();
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += bytes;
}
