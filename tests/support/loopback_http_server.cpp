/*
 * The constructor opens the socket and starts one thread in run(), which accepts a connection,
 * hands it to serve() and closes it before taking the next. serve() reads the request head, counts
 * it, gets a Reply from lookup() and writes it through sendAll(). The test's threads and the
 * server thread share routes, counters and flags under mutex_, while changed_ wakes those waiting
 * on stopping_, released_ or stallsStarted_. Stopping takes two signals: the flag for the waits
 * and loops inside a request, and a byte in a pipe for the poll between requests.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace mz::test {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds on one connection, so a confused client cannot hold the server.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Covers the whole request head, so a client sending one byte at a time does not extend it.
constexpr auto kReadLimit = std::chrono::seconds(5);
constexpr auto kWriteLimit = std::chrono::seconds(10);
// Longest single poll on a client's socket. The wake pipe is not part of those polls, so the loops
// look at stopping_ between them.
constexpr int kPollStepMs = 50;

// perror reads errno, so this has to follow the failing call directly.
[[noreturn]] void fatal(const char* what) {
    std::perror(what);
    std::abort();
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

std::string contentTypeFor(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".html") return "text/html";
    if (ext == ".xml") return "text/xml";
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

// "/a?x=1" gives "/a"; with neither character the search returns npos and substr keeps the whole
// target.
std::string stripQuery(const std::string& target) { return target.substr(0, target.find_first_of("?#")); }

} // namespace

LoopbackHttpServer::LoopbackHttpServer(int maxRequests) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) fatal("loopback server: socket");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads the choice back for url().
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fatal("loopback server: bind");
    if (::listen(listenFd_, 16) != 0) fatal("loopback server: listen");
    socklen_t len = sizeof addr;
    if (::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) fatal("loopback server: getsockname");
    port_ = ntohs(addr.sin_port);
    int pipeFds[2];
    // Non-blocking, so the destructor's write cannot hang.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) fatal("loopback server: pipe");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Started last, because run() uses the listening socket and the pipe at once.
    thread_ = std::thread([this, maxRequests] { run(maxRequests); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // Set under the mutex, or a pause() between its check and its sleep could miss the
        // notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    const char byte = 1;
    // run() polls without a timeout and would not notice the flag alone. If it has already ended
    // after maxRequests, the byte just stays in the pipe.
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
    // Joined before the descriptors are closed, since the thread may still be using them.
    thread_.join();
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void LoopbackHttpServer::route(const std::string& path, HttpRoute route) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier route for the path. A response already under way keeps the copy that
    // lookup() made.
    routes_[path] = std::move(route);
}

void LoopbackHttpServer::serveDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(mutex_);
    directory_ = dir;
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int LoopbackHttpServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

std::string LoopbackHttpServer::lastRequestHead() const {
    std::lock_guard lock(mutex_);
    return lastHead_;
}

int LoopbackHttpServer::totalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void LoopbackHttpServer::releaseStalls() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

bool LoopbackHttpServer::waitForStall(double seconds) {
    std::unique_lock lock(mutex_);
    // stallsStarted_ only grows, so a stall from before this call satisfies it at once, and a
    // second call does not wait for a second stall.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stallsStarted_ > 0; });
}

// releaseStalls() also wakes a plain delay, but the predicate ignores released_ there and the wait
// goes on.
bool LoopbackHttpServer::pause(double seconds, bool isStall) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return stopping_ || (isStall && released_); });
    return !stopping_;
}

void LoopbackHttpServer::run(int maxRequests) {
    // Counts connections, not requests: a client that leaves before finishing its head uses one
    // up, though totalRequests() stays the same. Interrupted polls and failed accepts use none.
    for (int served = 0; served < maxRequests;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return; // woken to stop
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        ::close(fd);
        ++served;
    }
}

bool LoopbackHttpServer::sendAll(int fd, std::string_view data) {
    const auto deadline = Clock::now() + kWriteLimit;
    while (!data.empty()) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
        }
        if (Clock::now() > deadline) return false;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        // Without MSG_NOSIGNAL, writing to a client that has closed would raise SIGPIPE and by
        // default end the test process.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false; // the client went away
        }
        // send() may take only part of the data; the loop goes on with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

LoopbackHttpServer::Reply LoopbackHttpServer::lookup(const std::string& path) {
    std::optional<std::filesystem::path> dir;
    {
        std::lock_guard lock(mutex_);
        // Routes win over files. The route is copied while the lock is held, so a later route()
        // call cannot change this response.
        if (auto it = routes_.find(path); it != routes_.end()) return {it->second, "text/plain"};
        dir = directory_;
    }
    Reply notFound{HttpRoute(404, "not found\n"), "text/plain"};
    if (!dir || path.empty() || path[0] != '/') return notFound;
    std::filesystem::path relative(path.substr(1));
    for (const auto& part : relative) {
        // Compared part by part, so a name such as "a..b.txt" still passes.
        if (part == "..") return notFound;
    }
    std::filesystem::path file = *dir / relative;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) file /= "index.html";
    const auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    // ec now holds the result of file_size, which replaced that of is_directory. A missing file,
    // or a directory without index.html, ends here.
    if (ec || !in) return notFound;
    HttpRoute found(200, std::string(size, '\0'));
    // A file that shrank after file_size gives 404, not a partial body; an empty file gives 200
    // with no body.
    if (!in.read(found.body.data(), static_cast<std::streamsize>(size))) return notFound;
    return {std::move(found), contentTypeFor(file)};
}

void LoopbackHttpServer::serve(int fd) {
    // Read the request head; a body, if any, is ignored.
    std::string head;
    const auto deadline = Clock::now() + kReadLimit;
    while (head.find("\r\n\r\n") == std::string::npos) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        // Checked before each read, so the head can pass the limit by up to one buffer: 16384 +
        // 4096 bytes at most.
        if (head.size() > kMaxHeadBytes || Clock::now() > deadline) return;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, kPollStepMs);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }

    // "GET /path?query HTTP/1.1"
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    // For "GET /a.txt?x=1 HTTP/1.1" the spaces are at 3 and 14, which leaves "/a.txt". Without a
    // second space the path is empty, which is counted under "" and answered with 400. The method
    // is not looked at.
    const std::string path = sp2 == std::string::npos ? std::string() : stripQuery(line.substr(sp1 + 1, sp2 - sp1 - 1));
    {
        std::lock_guard lock(mutex_);
        // Counted before any delay or stall, so a test can see the request while its answer is
        // held back.
        ++counts_[path];
        ++total_;
        lastHead_ = head.substr(0, head.find("\r\n\r\n") + 2);
    }

    Reply reply = path.empty() ? Reply{HttpRoute(400, "bad request\n"), "text/plain"} : lookup(path);
    const HttpRoute& r = reply.route;
    if (r.delaySeconds > 0.0 && !pause(r.delaySeconds, false)) return;

    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonPhrase(r.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    // Gives the full size even for a stall: with a 100-byte body stalled after 30, the client is
    // told 100 and can tell that the body was cut short.
    if (r.sendContentLength) out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";

    if (r.stallAfterBytes) {
        out.append(r.body, 0, std::min(*r.stallAfterBytes, r.body.size()));
        if (!sendAll(fd, out)) return;
        {
            std::lock_guard lock(mutex_);
            // Raised only after sendAll() succeeds, so waitForStall() cannot return true before
            // the first part has been handed to the socket.
            ++stallsStarted_;
        }
        changed_.notify_all();
        pause(r.stallSeconds, true);
        return; // closed with the body unfinished
    }
    out += r.body;
    sendAll(fd, out);
}

} // namespace mz::test
