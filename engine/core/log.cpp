/*
 * Sends lines to standard error, an installed sink or both. log formats and logOnce drops repeats,
 * then both hand over to logLine. One mutex guards the shared sink, flag and seen lines, and it is
 * released before a line goes out.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

namespace mz {
namespace {
struct LogState {
    std::mutex mutex;
    LogSink sink;
    bool alsoStderr = true;
    std::unordered_set<std::string> seen;
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void logLine(std::string_view line) {
    LogSink sink;
    bool toStderr = true;
    {
        // The sink is copied here and called after unlocking, so it may log or change sinks itself
        // without a deadlock.
        std::lock_guard lock(state().mutex);
        sink = state().sink;
        // With no sink, standard error is used whatever the flag says, so lines are not lost.
        toStderr = state().alsoStderr || !sink;
    }
    if (toStderr) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    if (sink) sink(line);
}

void log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length it wanted: for 2000 characters, only the 1023 that fit are
    // kept.
    std::string_view line(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    logLine(line);
}

LogSink setLogSink(LogSink sink, bool alsoStderr) {
    std::lock_guard lock(state().mutex);
    LogSink previous = std::move(state().sink);
    state().sink = std::move(sink);
    state().alsoStderr = alsoStderr;
    return previous;
}

void logOnce(const std::string& line) {
    {
        // The scope ends before logLine, which takes the same mutex.
        std::lock_guard lock(state().mutex);
        if (!state().seen.insert(line).second) return;
    }
    logLine(line);
}

void resetLogOnce() {
    std::lock_guard lock(state().mutex);
    state().seen.clear();
}

std::string printable(const std::string& s) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        // Escaping the backslash too keeps a typed \x0a distinct from a real newline.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

// Nested captures must end in reverse order, or a dead one's sink is put back.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace mz
