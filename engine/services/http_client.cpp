/*
 * Runs HTTP requests on a curl worker and brings their outcomes back through a TaskQueue. send
 * files the tag and call-back in pending_ under a fresh id and gives the worker an HttpJob, which
 * gathers the body and, in finish, posts a task that calls complete. complete takes the entry out
 * of pending_, then runs the observers and last the request's call-back. The alive flag is shared
 * with the posted tasks, so those that run after the client's destruction do nothing.
 */
#include "engine/services/http_client.h"

#include "engine/services/curl_worker.h"
#include "engine/core/task_queue.h"

namespace mz {
namespace {

// Worker thread: hands a finished response to the engine thread.
using PostResponse = std::function<void(HttpResponse)>;

std::string tooLargeText(std::size_t cap) {
    return "body larger than " + std::to_string(cap) + " bytes";
}

// Holds the state of one transfer. curl keeps raw pointers to this object and its error buffer, so
// it must stay in place until the transfer is over.
class HttpJob final : public detail::CurlJob {
public:
    HttpJob(std::string url, double connectTimeout, double totalTimeout, std::size_t maxBody,
            PostResponse post)
        : url_(std::move(url)), connectTimeout_(connectTimeout), totalTimeout_(totalTimeout),
          maxBody_(maxBody), post_(std::move(post)) {}

    bool start(CURL* easy) override {
        detail::setCommonOptions(easy, url_, connectTimeout_, totalTimeout_);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpJob::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
        // Refuses early when the server announces a longer body; onWrite
        // still enforces the cap for bodies of unknown length.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
        return true;
    }

    void finish(CURL* easy, CURLcode result) override {
        HttpResponse response;
        response.url = url_;
        // Without a handle there is no status to read, and the response keeps its default.
        if (easy != nullptr) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (result == CURLE_OK) {
            response.succeeded = response.status >= 200 && response.status <= 299;
            if (!response.succeeded) response.error = "HTTP status " + std::to_string(response.status);
            // The body is handed over for a non-2xx answer too, so the caller can read an error
            // page; after a failed transfer the partial body is left out.
            response.body = std::move(body_);
        } else if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = tooLargeText(maxBody_);
        } else {
            response.error = errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : detail::curlErrorText(result);
        }
        post_(std::move(response));
    }

private:
    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<HttpJob*>(user);
        const size_t n = size * count;
        // body_ never grows past maxBody_, so the subtraction cannot wrap. With a cap of 100 and
        // 90 bytes held, a chunk of 10 fits and one of 11 fails.
        if (n > self->maxBody_ - self->body_.size()) {
            self->tooLarge_ = true;
            return 0; // short count: curl fails the transfer
        }
        self->body_.append(data, n);
        return n;
    }

    std::string url_;
    double connectTimeout_;
    double totalTimeout_;
    std::size_t maxBody_;
    PostResponse post_;
    std::string body_;
    bool tooLarge_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

} // namespace

// The worker (a thread and the network library) starts with the first request.
HttpClient::HttpClient(TaskQueue& queue) : queue_(queue), alive_(std::make_shared<bool>(true)) {}

HttpClient::~HttpClient() {
    *alive_ = false;
    // The flag is cleared first, so a completion posted while the worker is being torn down finds
    // it false.
    worker_.reset();
}

void HttpClient::post(const std::function<void(std::function<void()>)>& post, HttpClient* self,
                      std::shared_ptr<const bool> alive, std::uint64_t id, HttpResponse response) {
    // The flag is a plain bool, so the client must be destroyed on the thread that runs these
    // tasks. It is tested before self is touched.
    post([self, alive = std::move(alive), id, response = std::move(response)]() mutable {
        if (*alive) self->complete(id, std::move(response));
    });
}

namespace {
std::function<void(const std::string&, long)>& globalObserver() {
    // A function-local static is built on first use, so a call during static initialisation is
    // fine.
    static std::function<void(const std::string&, long)> observer;
    return observer;
}
} // namespace

void HttpClient::setGlobalCompletionObserver(std::function<void(const std::string& url, long status)> observer) {
    globalObserver() = std::move(observer);
}

void HttpClient::complete(std::uint64_t id, HttpResponse response) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // The entry leaves the map before any call-back runs, since a call-back may call send and
    // change pending_, or destroy the client.
    Pending pending = std::move(it->second);
    pending_.erase(it);
    response.tag = std::move(pending.tag);

    // This local copy keeps the flag readable after an observer has destroyed the client; in that
    // case the request's own call-back is skipped.
    const std::shared_ptr<const bool> alive = alive_;
    if (observer_) {
        // A copy: the observer may replace itself or destroy the client.
        auto observer = observer_;
        observer(response.url, response.status);
        if (!*alive) return;
    }
    if (auto observer = globalObserver()) {
        observer(response.url, response.status);
        if (!*alive) return;
    }
    if (pending.onComplete) pending.onComplete(response);
}

void HttpClient::send(HttpRequest request) {
    const std::uint64_t id = nextId_++;
    // Filed before anything is posted, so complete can find the id.
    pending_.emplace(id, Pending{std::move(request.tag), std::move(request.onComplete)});
    if (!detail::isWebAddress(request.url)) {
        HttpResponse response;
        response.url = std::move(request.url);
        response.error = "unsupported address";
        // The refusal goes through the queue and complete like other outcomes, so observers see it
        // too.
        post([this](std::function<void()> task) { queue_.post(std::move(task)); }, this, alive_, id,
             std::move(response));
        return;
    }
    // The ticket lives as long as the job: the request is in flight until
    // its completion is posted or the job is dropped.
    auto ticket = std::make_shared<TaskQueue::Ticket>(
        queue_.open(detail::effectiveTimeout(totalTimeoutSeconds_, kDefaultTotalTimeoutSeconds)));
    // std::function must be copyable, so the ticket is held by shared_ptr and copies share the one
    // ticket.
    PostResponse deliver = [ticket, self = this, alive = std::shared_ptr<const bool>(alive_),
                            id](HttpResponse response) {
        post([&ticket](std::function<void()> task) { ticket->post(std::move(task)); }, self, alive, id,
             std::move(response));
    };
    if (!worker_) worker_ = std::make_unique<detail::CurlWorker>();
    worker_->submit(std::make_unique<HttpJob>(std::move(request.url), request.connectTimeoutSeconds,
                                              totalTimeoutSeconds_, maxBodyBytes_, std::move(deliver)));
}

} // namespace mz
