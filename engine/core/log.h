#pragma once
// The engine's one debug log stream. Every warning and every game log line goes
// through here, so tests can capture it and the runner can trace it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mz {

// Receives each finished line, without its trailing newline.
using LogSink = std::function<void(std::string_view line)>;

// printf-style; writes to standard error unless a sink is installed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(std::string_view line);

// Installs a sink that sees every line (in addition to standard error unless
// `alsoStderr` is false). Returns the previous sink. Pass nullptr to restore.
LogSink setLogSink(LogSink sink, bool alsoStderr = true);

// Logs `line` only the first time this exact text is seen (missing assets).
void logOnce(const std::string& line);
void resetLogOnce();

// `s` with control characters and backslashes written as \xNN, so text
// from outside (a download name, an address) cannot break a log line.
std::string printable(const std::string& s);

// Collects log lines for a test while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace mz
