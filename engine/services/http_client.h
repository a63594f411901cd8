#pragma once
// GET requests over http and https, made on the client's own worker thread.
// Every completion reaches the game through the TaskQueue given at
// construction, so call-backs run on the engine thread, inside drain(). Each
// request holds a ticket of that queue while in flight (bounded by the total
// time-out), so a settled queue lands its completion on the next frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace mz {

class TaskQueue;
namespace detail {
class CurlWorker;
}

struct HttpResponse {
    std::string tag; // the request's tag, passed through untouched
    std::string url; // the address as requested (before any redirect)
    // Transport finished without error and the final status is 200..299.
    bool succeeded = false;
    // Status of the last response received; 0 when none arrived (no
    // connection, time-out before the headers, refused address).
    long status = 0;
    std::string body;  // empty whenever the request failed in transport
    std::string error; // empty when the transport finished; else why it did not
};

struct HttpRequest {
    std::string url; // http:// or https:// only; anything else fails at once
    std::string tag; // free text for the caller, copied into the response
    // Longest wait for the connection to open, in seconds (non-positive: 10 s).
    double connectTimeoutSeconds = 10.0;
    // Runs once on the engine thread, unless the client is destroyed first.
    std::function<void(const HttpResponse&)> onComplete;
};

// The User-Agent every request and download of the process sends: the
// application's name, set by the program at start-up. Empty (the default):
// no User-Agent header. Thread-safe; applies to transfers started after it.
void setUserAgent(std::string agent);
std::string userAgent();

class HttpClient {
public:
    static constexpr std::size_t kDefaultMaxBodyBytes = 4u << 20; // 4 MiB
    static constexpr double kDefaultTotalTimeoutSeconds = 30.0;

    // `queue` must outlive the client; it is where completions are posted.
    explicit HttpClient(TaskQueue& queue);
    // Stops the worker and drops every pending request: no call-back runs
    // afterwards, not even one already posted to the queue.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET of `request.url`. An empty or non-web address fails without
    // touching the network (status 0, error "unsupported address"); the
    // completion still arrives through the queue, never inside send().
    void send(HttpRequest request);

    // Largest body accepted, in bytes; a longer one fails the request and is
    // not kept. Applies to requests sent after the call.
    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }
    std::size_t maxBodyBytes() const { return maxBodyBytes_; }
    // Longest a whole request may take, redirects included, in seconds
    // (non-positive: 30 s). Applies to requests sent after the call.
    void setTotalTimeout(double seconds) { totalTimeoutSeconds_ = seconds; }
    double totalTimeout() const { return totalTimeoutSeconds_; }

    // Sees every completion (the runner's trace), on the engine thread, just
    // before the request's own call-back. Pass nullptr to remove.
    void setCompletionObserver(std::function<void(const std::string& url, long status)> observer) {
        observer_ = std::move(observer);
    }
    // Process-wide: sees every completion of every client, after the client's
    // own observer. The game makes its clients itself, so the runner hooks
    // in here. Engine thread only; pass nullptr to remove.
    static void setGlobalCompletionObserver(std::function<void(const std::string& url, long status)> observer);

private:
    struct Pending {
        std::string tag;
        std::function<void(const HttpResponse&)> onComplete;
    };
    // Engine thread: runs the observer and the request's call-back.
    void complete(std::uint64_t id, HttpResponse response);
    // Posts the completion of request `id`; safe from any thread.
    // `post` puts the task on the queue (tagged with the request's ticket).
    static void post(const std::function<void(std::function<void()>)>& post, HttpClient* self,
                     std::shared_ptr<const bool> alive, std::uint64_t id, HttpResponse response);

    TaskQueue& queue_;
    // Shared with every posted completion; cleared by the destructor (engine
    // thread), read only by completions running on the engine thread.
    std::shared_ptr<bool> alive_;
    std::size_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    double totalTimeoutSeconds_ = kDefaultTotalTimeoutSeconds;
    std::function<void(const std::string&, long)> observer_;
    // Call-backs stay on the engine thread; the worker only knows the id, so
    // nothing the game captured is ever copied or freed on the worker.
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::uint64_t nextId_ = 1;
    std::unique_ptr<detail::CurlWorker> worker_;
};

} // namespace mz
