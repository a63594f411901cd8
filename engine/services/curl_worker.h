#pragma once
// Internal to the HTTP client and the downloader: one worker thread driving a
// libcurl multi handle. Jobs are handed over from any thread; everything a job
// does runs on the worker thread. Not part of the game-facing API.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace mz::detail {

// One transfer. Owned by the worker from submit() on; destroyed on the worker
// thread after finish(), or, when the worker stops first, without finish():
// the destructor must then clean up on its own (close and remove files).
class CurlJob {
public:
    virtual ~CurlJob() = default;
    // Sets the options of `easy`. False means the job ended already (it has
    // reported its own failure) and no transfer is made.
    virtual bool start(CURL* easy) = 0;
    // The transfer is over. `easy` is null when no handle could be made.
    virtual void finish(CURL* easy, CURLcode result) = 0;
};

class CurlWorker {
public:
    CurlWorker();
    // Stops the thread at once, dropping queued and running jobs unfinished.
    ~CurlWorker();
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // Thread-safe.
    void submit(std::unique_ptr<CurlJob> job);

private:
    void run();

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CurlJob>> pending_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// True for an address that starts with "http://" or "https://" (any case) and
// names something after it; the only addresses the engine fetches.
bool isWebAddress(std::string_view url);

// Applies the options every transfer shares: http and https only, also for
// redirects (at most 5 followed), no signals, the given connect and total
// time-outs in seconds.
void setCommonOptions(CURL* easy, const std::string& url, double connectTimeoutSeconds,
                      double totalTimeoutSeconds);

// A time-out as curl gets it, in seconds: non-positive means `fallbackSeconds`,
// and at most a day.
double effectiveTimeout(double seconds, double fallbackSeconds);

// Text for a CURLcode.
std::string curlErrorText(CURLcode result);

} // namespace mz::detail
