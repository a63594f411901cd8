/*
 * Runs transfers on one thread that drives a single curl multi handle. submit() puts a job in a
 * locked queue and wakes the thread; run() takes the queue over, lets each job set up its handle,
 * moves the transfers along and calls finish() as they end. The user agent is shared between
 * threads under a lock of its own and is read when a transfer is set up.
 */
#include "engine/services/curl_worker.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/core/log.h"
#include "engine/services/http_client.h"

namespace mz {
namespace {
std::mutex agentMutex;
std::string agentText;
} // namespace

void setUserAgent(std::string agent) {
    std::lock_guard lock(agentMutex);
    agentText = std::move(agent);
}

std::string userAgent() {
    std::lock_guard lock(agentMutex);
    return agentText;
}
} // namespace mz

namespace mz::detail {
namespace {

void initCurlOnce() {
    // Kept for the life of the process: other threads may still hold handles
    // while static destructors run.
    static const bool ok = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!ok) {
        log("curl: global initialisation failed");
        std::abort();
    }
}

long toMilliseconds(double seconds, double fallbackSeconds) {
    // At least 1, because curl takes 0 for its default connect time-out and for no total time-out
    // at all; 0.0004 s would otherwise become 0.
    return std::max(1L, static_cast<long>(effectiveTimeout(seconds, fallbackSeconds) * 1000.0));
}

} // namespace

double effectiveTimeout(double seconds, double fallbackSeconds) {
    // Written as a negation so that NaN takes the fallback too.
    if (!(seconds > 0.0)) seconds = fallbackSeconds;
    // Capped so the conversion to milliseconds cannot overflow.
    return std::min(seconds, 86400.0);
}

CurlWorker::CurlWorker() {
    initCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) {
        log("curl: cannot create a multi handle");
        std::abort();
    }
    // Started last, because run() uses the multi handle at once.
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    stopping_.store(true);
    // Without this the join could wait out a poll of up to a second. The multi handle may go only
    // after the join, when the thread no longer uses it.
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
}

void CurlWorker::submit(std::unique_ptr<CurlJob> job) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(job));
    }
    // A wake-up that comes while the thread is not polling ends its next poll at once, so the job
    // is not left waiting.
    curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    std::map<CURL*, std::unique_ptr<CurlJob>> active;
    while (!stopping_.load()) {
        std::vector<std::unique_ptr<CurlJob>> incoming;
        {
            std::lock_guard lock(mutex_);
            // Swapped out so that jobs start with the lock free and submit() does not wait for
            // them.
            incoming.swap(pending_);
        }
        for (auto& job : incoming) {
            CURL* easy = curl_easy_init();
            if (easy == nullptr) {
                job->finish(nullptr, CURLE_OUT_OF_MEMORY);
                continue;
            }
            if (!job->start(easy)) {
                curl_easy_cleanup(easy);
                continue;
            }
            if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                job->finish(easy, CURLE_FAILED_INIT);
                curl_easy_cleanup(easy);
                continue;
            }
            active.emplace(easy, std::move(job));
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied now, because removing the handle invalidates the message.
            const CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi_, easy);
            auto it = active.find(easy);
            if (it != active.end()) {
                it->second->finish(easy, result);
                active.erase(it);
            }
            // Comes after finish(), which may still ask the handle for its status.
            curl_easy_cleanup(easy);
        }
        if (stopping_.load()) break;
        // Wakes for socket activity, curl's own timers, submit() or the destructor.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Drop everything unfinished: the jobs' destructors remove their files.
    for (auto& [easy, job] : active) {
        // Handles go before the jobs, since a job may have given curl pointers to itself.
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
    active.clear();
    std::lock_guard lock(mutex_);
    // Jobs are destroyed with the lock held here, so a job's destructor must not call submit().
    pending_.clear();
}

bool isWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            // Only the address is lowered, so the prefixes must be lower case; the cast keeps
            // bytes above 127 from reaching tolower() as negative values.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void setCommonOptions(CURL* easy, const std::string& url, double connectTimeoutSeconds,
                      double totalTimeoutSeconds) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // curl reads these numbers as long from a variable argument list, hence the L suffixes.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(connectTimeoutSeconds, 10.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMilliseconds(totalTimeoutSeconds, 30.0));
    // Copied by curl, so the agent may change while transfers run.
    const std::string agent = userAgent();
    if (!agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
}

std::string curlErrorText(CURLcode result) { return curl_easy_strerror(result); }

} // namespace mz::detail
