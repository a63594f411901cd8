#pragma once
// Downloads files over http and https on the downloader's own worker thread.
// A file is written under a temporary name beside its destination
// ("<name>.part-<random>") and renamed onto the destination only when it is
// complete and the server answered 2xx, so the final name never shows a
// half-written file; after a failure the temporary file is gone and an
// existing destination is left as it was. Call-backs run on the engine thread
// through the TaskQueue given at construction; each file holds a ticket of
// that queue while in flight (bounded by the total time-out), and a batch one
// more, so a settled queue runs the batch notice after its files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/task_queue.h"

namespace mz {

namespace detail {
class CurlWorker;
}

// One file to fetch.
struct DownloadUnit {
    std::string url;             // http:// or https:// only
    std::string destinationPath; // file to create or replace; its directory must exist
    std::string customId;        // free text, handed back in the call-backs
};

// A file being fetched, as the call-backs see it.
struct DownloadTask {
    std::string url;
    std::string destinationPath;
    std::string customId;
    std::string batchId; // empty for a file started on its own
};

enum class DownloadError {
    UnsupportedAddress, // empty or not http/https; no request was made
    Network,            // connection, time-out, protocol or redirect failure
    HttpStatus,         // the server answered, but not with 2xx
    TooLarge,           // longer than the size cap
    File,               // the temporary file could not be written or renamed
};

const char* downloadErrorName(DownloadError error);

class Downloader {
public:
    static constexpr std::size_t kDefaultMaxFileBytes = 16u << 20; // 16 MiB
    static constexpr double kDefaultConnectTimeoutSeconds = 10.0;
    static constexpr double kDefaultTotalTimeoutSeconds = 120.0;

    // `queue` must outlive the downloader; it is where call-backs are posted.
    explicit Downloader(TaskQueue& queue);
    // Stops the worker and drops every unfinished file: no call-back runs
    // afterwards, not even one already posted, and the temporary files of
    // dropped files are removed.
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Starts every unit of the batch at once. Each file reports success or
    // error on its own; when every file of the batch has succeeded, the batch
    // notice follows the last file's success. An empty batch gets its notice
    // at once. The time-outs and the size cap in force now apply.
    void createDownloadFileTasks(std::vector<DownloadUnit> units, std::string batchId);
    // One file outside any batch: success or error, no batch notice.
    void createDownloadFileTask(std::string url, std::string destinationPath, std::string customId);

    // Longest wait for a connection to open, in seconds (non-positive: 10 s).
    void setConnectionTimeout(double seconds) { connectTimeoutSeconds_ = seconds; }
    double connectionTimeout() const { return connectTimeoutSeconds_; }
    // Longest one file may take, in seconds (non-positive: 120 s).
    void setTotalTimeout(double seconds) { totalTimeoutSeconds_ = seconds; }
    double totalTimeout() const { return totalTimeoutSeconds_; }
    // Largest file accepted, in bytes; a longer one fails with TooLarge.
    void setMaxFileBytes(std::size_t bytes) { maxFileBytes_ = bytes; }
    std::size_t maxFileBytes() const { return maxFileBytes_; }

    // Call-backs, all on the engine thread. Set them before starting files.
    // A file is complete under its final name.
    std::function<void(const DownloadTask&)> onTaskSuccess;
    // Every file of a batch succeeded.
    std::function<void(const std::string& batchId)> onBatchSuccess;
    // Bytes received so far and the announced total (0 when unknown). Sent
    // now and then while a file arrives, not for every chunk.
    std::function<void(const DownloadTask&, std::int64_t bytesReceived, std::int64_t totalBytes)>
        onTaskProgress;
    // A file failed; `text` says why in words (HTTP status, curl's reason).
    std::function<void(const DownloadTask&, DownloadError error, const std::string& text)> onTaskError;

    // Sees every finished file (the runner's trace), just before its own
    // call-back; `file` is the destination path. Pass nullptr to remove.
    void setCompletionObserver(
        std::function<void(const std::string& url, const std::string& file, bool ok)> observer) {
        observer_ = std::move(observer);
    }
    // Process-wide: sees every finished file of every downloader, after the
    // downloader's own observer. The game makes its downloaders itself, so
    // the runner hooks in here. Engine thread only; pass nullptr to remove.
    static void setGlobalCompletionObserver(
        std::function<void(const std::string& url, const std::string& file, bool ok)> observer);

private:
    struct Batch;
    class Job;
    void submit(DownloadTask task, std::shared_ptr<Batch> batch, TaskQueue::Ticket ticket);
    TaskQueue::Ticket openTicket();
    // Engine thread, while the downloader lives.
    // False when an observer destroyed the downloader.
    bool notifyObservers(const DownloadTask& task, bool ok);
    void reportSuccess(const DownloadTask& task);
    void reportError(const DownloadTask& task, DownloadError error, const std::string& text);
    void reportProgress(const DownloadTask& task, std::int64_t received, std::int64_t total);
    void reportBatch(const std::string& batchId);

    TaskQueue& queue_;
    // Shared with every posted call-back; cleared by the destructor.
    std::shared_ptr<bool> alive_;
    double connectTimeoutSeconds_ = kDefaultConnectTimeoutSeconds;
    double totalTimeoutSeconds_ = kDefaultTotalTimeoutSeconds;
    std::size_t maxFileBytes_ = kDefaultMaxFileBytes;
    std::function<void(const std::string&, const std::string&, bool)> observer_;
    std::unique_ptr<detail::CurlWorker> worker_;
};

} // namespace mz
