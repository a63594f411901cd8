#pragma once
// A tiny HTTP/1.1 server for tests on 127.0.0.1 and an ephemeral port, one
// connection at a time on its own thread. Each response closes its connection.
// It stops after a bounded number of requests, and on destruction, which also
// cuts short any delay or stall in progress.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace mz::test {

struct HttpRoute {
    HttpRoute(int statusCode = 200, std::string bytes = {}) : status(statusCode), body(std::move(bytes)) {}
    // A redirect to `location` with an empty body.
    static HttpRoute redirect(std::string location, int statusCode = 302) {
        return HttpRoute(statusCode).withHeader("Location", std::move(location));
    }

    HttpRoute& withDelay(double seconds) {
        delaySeconds = seconds;
        return *this;
    }
    HttpRoute& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    HttpRoute& withStall(std::size_t afterBytes, double seconds = 10.0) {
        stallAfterBytes = afterBytes;
        stallSeconds = seconds;
        return *this;
    }
    HttpRoute& withoutContentLength() {
        sendContentLength = false;
        return *this;
    }

    int status;
    std::string body;
    // Wait before answering, in seconds.
    double delaySeconds = 0.0;
    // Extra response headers, e.g. {"Location", "/elsewhere"} for a redirect.
    std::vector<std::pair<std::string, std::string>> headers;
    // Send only this many bytes of the body, then hold the connection open
    // until releaseStalls(), `stallSeconds` or destruction, and close it with
    // the body unfinished.
    std::optional<std::size_t> stallAfterBytes;
    double stallSeconds = 10.0;
    // False: no Content-Length; the body ends when the connection closes.
    bool sendContentLength = true;
};

class LoopbackHttpServer {
public:
    // Listens at once; stops by itself after `maxRequests` requests.
    explicit LoopbackHttpServer(int maxRequests = 256);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Answers requests for `path` (no query; "/a/b.txt") with `route`.
    // Thread-safe; may be called while serving.
    void route(const std::string& path, HttpRoute route);
    // Paths without a route are looked up as files under `dir` ("/" and
    // directories mean their index.html); ".." is refused. Unknown paths get 404.
    void serveDirectory(const std::filesystem::path& dir);

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(std::string_view path) const;
    // Requests received for `path` (query ignored), answered or not.
    int requestCount(const std::string& path) const;
    int totalRequests() const;
    // The request line and headers of the last request, each line ending in CRLF.
    std::string lastRequestHead() const;

    // Ends every stall now and lets later ones end at once too.
    void releaseStalls();
    // Waits up to `seconds` until a stalling response has sent its first part.
    [[nodiscard]] bool waitForStall(double seconds);

private:
    struct Reply {
        HttpRoute route;
        std::string contentType;
    };
    void run(int maxRequests);
    void serve(int fd);
    Reply lookup(const std::string& path);
    // Waits until `seconds` pass or the server stops (or, for a stall, is
    // released). False when cut short by stopping.
    bool pause(double seconds, bool isStall);
    bool sendAll(int fd, std::string_view data);

    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool released_ = false;
    int stallsStarted_ = 0;
    std::map<std::string, HttpRoute> routes_;
    std::optional<std::filesystem::path> directory_;
    std::map<std::string, int> counts_;
    int total_ = 0;
    std::string lastHead_;
    std::thread thread_;
};

} // namespace mz::test
