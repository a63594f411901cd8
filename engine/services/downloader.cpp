/*
 * Fetches files to disk on a worker thread and reports the outcome on the engine thread. Each file
 * becomes a Job, which writes to a temporary file beside its destination, renames it when complete
 * and posts its news through a queue ticket; the report methods then call the observers and
 * call-backs. The worker side never uses the Downloader itself: it passes the raw owner pointer
 * along with a shared flag that the posted code tests first. Tickets are opened before the jobs
 * are submitted, the files' first and then the batch's.
 */
#include "engine/services/downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "engine/services/curl_worker.h"
#include "engine/core/task_queue.h"

namespace mz {

const char* downloadErrorName(DownloadError error) {
    switch (error) {
    case DownloadError::UnsupportedAddress: return "unsupported address";
    case DownloadError::Network: return "network";
    case DownloadError::HttpStatus: return "http status";
    case DownloadError::TooLarge: return "too large";
    case DownloadError::File: return "file";
    }
    return "unknown";
}

// Worker thread only.
struct Downloader::Batch {
    std::string id;
    // Counts down for failed files as well as for finished ones.
    std::size_t remaining = 0;
    bool failed = false;
    // Opened after its files' tickets, so a settled drain runs the batch
    // notice after every file's own call-backs.
    TaskQueue::Ticket ticket;
};

namespace {

// Progress is reported at most once per this many bytes, and at the end.
constexpr curl_off_t kProgressStepBytes = 64 * 1024;

// Makes twelve hex digits from the low 48 bits, lowest digit first: 0x1f gives "f10000000000". The
// generator is per thread and so needs no lock.
std::string randomSuffix() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s(12, '0');
    std::uint64_t v = rng();
    for (char& c : s) {
        c = kHex[v & 0xf];
        v >>= 4;
    }
    return s;
}

std::string errnoText(int err) { return std::strerror(err); }

} // namespace

// Owns the open descriptor and the temporary file until finish(), fail() or the destructor lets go
// of them. Messages to the engine carry copies of the task, because the job may be gone when they
// run.
class Downloader::Job final : public detail::CurlJob {
public:
    struct Limits {
        double connectTimeout;
        double totalTimeout;
        std::size_t maxBytes;
    };

    Job(DownloadTask task, Limits limits, std::shared_ptr<Batch> batch, TaskQueue::Ticket ticket, Downloader* owner,
        std::shared_ptr<const bool> alive)
        : task_(std::move(task)), limits_(limits), batch_(std::move(batch)), ticket_(std::move(ticket)), owner_(owner),
          alive_(std::move(alive)) {}

    // Also runs when the worker stops with this file unfinished.
    ~Job() override { discardTemp(); }

    bool start(CURL* easy) override {
        if (!detail::isWebAddress(task_.url)) {
            fail(DownloadError::UnsupportedAddress, "unsupported address");
            return false;
        }
        // Done before any option is set, so a destination that cannot be written costs no request.
        if (std::string why; !openTemp(why)) {
            fail(DownloadError::File, why);
            return false;
        }
        detail::setCommonOptions(easy, task_.url, limits_.connectTimeout, limits_.totalTimeout);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Job::onWrite);
        // curl keeps this raw pointer and the one to errorBuffer_; both stay valid because the
        // worker holds the job at one heap address until the handle is removed.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Job::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        // An error page is never written to the file.
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
        // Lets curl refuse by the announced size; onWrite() counts the bytes for replies that
        // announce none.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
        return true;
    }

    void finish(CURL* easy, CURLcode result) override {
        long status = 0;
        if (easy != nullptr) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK) {
            // A refused block and a failed disk write both come back from curl as a write error,
            // so the job's own flags are tested before the general codes.
            if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
                fail(DownloadError::TooLarge, "file larger than " + std::to_string(limits_.maxBytes) + " bytes");
            } else if (writeErrno_ != 0) {
                fail(DownloadError::File, "cannot write " + temp_.string() + ": " + errnoText(writeErrno_));
            } else if (result == CURLE_HTTP_RETURNED_ERROR) {
                fail(DownloadError::HttpStatus, "HTTP status " + std::to_string(status));
            } else {
                fail(DownloadError::Network,
                     errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : detail::curlErrorText(result));
            }
            return;
        }
        // The option set in start() fails codes from 400 up; this catches the rest, such as a 3xx
        // reply without a Location header, whose body must not replace the file.
        if (status < 200 || status > 299) {
            fail(DownloadError::HttpStatus, "HTTP status " + std::to_string(status));
            return;
        }
        const int fd = fd_;
        // Forgotten before the close, so that discardTemp() cannot close the number again once
        // another thread may have reused it. temp_ stays set, so a failure below still removes the
        // file.
        fd_ = -1;
        if (::close(fd) != 0) {
            fail(DownloadError::File, "cannot write " + temp_.string() + ": " + errnoText(errno));
            return;
        }
        // Same directory, so the rename is atomic: the final name goes from
        // the old file (or nothing) straight to the complete new one.
        std::error_code ec;
        std::filesystem::rename(temp_, task_.destinationPath, ec);
        if (ec) {
            fail(DownloadError::File, "cannot rename onto " + task_.destinationPath + ": " + ec.message());
            return;
        }
        temp_.clear();
        succeed();
    }

private:
    bool openTemp(std::string& why) {
        const std::filesystem::path dest(task_.destinationPath);
        if (!dest.has_filename()) {
            why = "not a file name: " + task_.destinationPath;
            return false;
        }
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::filesystem::path candidate = dest;
            candidate.replace_filename(dest.filename().string() + ".part-" + randomSuffix());
            // O_EXCL refuses a name that exists, so two jobs cannot share a temporary file even
            // for one destination. Only that clash leads to another try; a missing directory, for
            // one, fails at once.
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                fd_ = fd;
                temp_ = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) {
                why = "cannot create " + candidate.string() + ": " + errnoText(errno);
                return false;
            }
        }
        why = "cannot find a free temporary name beside " + task_.destinationPath;
        return false;
    }

    // Can run more than once, from fail() and again from the destructor, so both members are reset
    // to their empty state.
    void discardTemp() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Job*>(user);
        const size_t n = size * count;
        // received_ never exceeds maxBytes, so the subtraction cannot wrap, and no sum can
        // overflow. With a limit of 100 and 90 received, a block of 20 is refused whole, since 20
        // > 10.
        if (n > self->limits_.maxBytes - self->received_) {
            self->tooLarge_ = true;
            return 0; // short count: curl fails the transfer
        }
        size_t done = 0;
        while (done < n) {
            // write() may take just part of the block, so the loop goes on from what is done; an
            // interrupted call is repeated.
            const ssize_t w = ::write(self->fd_, data + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                self->writeErrno_ = errno;
                return 0;
            }
            done += static_cast<size_t>(w);
        }
        self->received_ += n;
        return n;
    }

    static int onProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        auto* self = static_cast<Job*>(user);
        const bool atEnd = total > 0 && now == total;
        // curl may call again with unchanged numbers, which the first test drops. For 100000 bytes
        // seen at 40000, 70000 and 100000, the first is under the step, the second is reported,
        // and the third, just 30000 further, goes out because it is the end. Without an announced
        // size total is 0, and the last part can go unreported.
        if (now > self->lastProgress_ && (now - self->lastProgress_ >= kProgressStepBytes || atEnd)) {
            self->lastProgress_ = now;
            const std::int64_t received = now;
            const std::int64_t announced = total;
            self->toEngine([task = self->task_, received, announced](Downloader& d) {
                d.reportProgress(task, received, announced);
            });
        }
        return 0;
    }

    void succeed() {
        toEngine([task = task_](Downloader& d) { d.reportSuccess(task); });
        // For three files the counter goes 2, 1, 0, and the last one posts the notice. If any has
        // failed, the count still reaches 0 but nothing is posted.
        if (batch_ && --batch_->remaining == 0 && !batch_->failed) {
            batch_->ticket.post([owner = owner_, alive = alive_, id = batch_->id] {
                if (*alive) owner->reportBatch(id);
            });
        }
    }

    void fail(DownloadError error, std::string text) {
        // The partial file is gone before the engine hears of the failure.
        discardTemp();
        if (batch_) {
            batch_->failed = true;
            --batch_->remaining;
        }
        toEngine([task = task_, error, text = std::move(text)](Downloader& d) { d.reportError(task, error, text); });
    }

    // Any thread; `fn` runs on the engine thread if the downloader lives then.
    void toEngine(std::function<void(Downloader&)> fn) {
        // The flag is a plain bool, read when the message runs on the engine thread, so the
        // downloader must be destroyed on that thread too.
        ticket_.post([owner = owner_, alive = alive_, fn = std::move(fn)] {
            if (*alive) fn(*owner);
        });
    }

    DownloadTask task_;
    Limits limits_;
    std::shared_ptr<Batch> batch_;
    // The file is in flight until the job goes (after its last post).
    TaskQueue::Ticket ticket_;
    Downloader* owner_;
    std::shared_ptr<const bool> alive_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::size_t received_ = 0;
    curl_off_t lastProgress_ = 0;
    bool tooLarge_ = false;
    int writeErrno_ = 0;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

// The worker (a thread and the network library) starts with the first download.
Downloader::Downloader(TaskQueue& queue) : queue_(queue), alive_(std::make_shared<bool>(true)) {}

Downloader::~Downloader() {
    *alive_ = false;
    // Joins the thread, which drops unfinished jobs and their partial files. Messages still queued
    // find the flag already cleared.
    worker_.reset();
}

void Downloader::createDownloadFileTasks(std::vector<DownloadUnit> units, std::string batchId) {
    if (units.empty()) {
        // Posted rather than called, so that the notice for an empty batch also arrives through
        // the queue.
        queue_.post([this, alive = std::shared_ptr<const bool>(alive_), id = std::move(batchId)] {
            if (*alive) reportBatch(id);
        });
        return;
    }
    auto batch = std::make_shared<Batch>();
    batch->id = batchId;
    // Set in full before the first submit: the worker may finish one file while the loop below
    // still hands over the others.
    batch->remaining = units.size();
    std::vector<DownloadTask> tasks;
    for (auto& unit : units)
        tasks.push_back({std::move(unit.url), std::move(unit.destinationPath), std::move(unit.customId), batchId});
    // Every file's ticket before the batch's, and the batch's before any file can finish.
    std::vector<TaskQueue::Ticket> tickets;
    for (std::size_t i = 0; i < tasks.size(); ++i) tickets.push_back(openTicket());
    batch->ticket = openTicket();
    for (std::size_t i = 0; i < tasks.size(); ++i) submit(std::move(tasks[i]), batch, std::move(tickets[i]));
}

void Downloader::createDownloadFileTask(std::string url, std::string destinationPath, std::string customId) {
    submit(DownloadTask{std::move(url), std::move(destinationPath), std::move(customId), {}}, nullptr, openTicket());
}

TaskQueue::Ticket Downloader::openTicket() {
    return queue_.open(detail::effectiveTimeout(totalTimeoutSeconds_, kDefaultTotalTimeoutSeconds));
}

void Downloader::submit(DownloadTask task, std::shared_ptr<Batch> batch, TaskQueue::Ticket ticket) {
    // A copy, so later changes to the settings affect only downloads not yet submitted.
    const Job::Limits limits{connectTimeoutSeconds_, totalTimeoutSeconds_, maxFileBytes_};
    if (!worker_) worker_ = std::make_unique<detail::CurlWorker>();
    worker_->submit(std::make_unique<Job>(std::move(task), limits, std::move(batch), std::move(ticket), this, alive_));
}

namespace {
using FileObserver = std::function<void(const std::string&, const std::string&, bool)>;
FileObserver& globalObserver() {
    static FileObserver observer;
    return observer;
}
} // namespace

void Downloader::setGlobalCompletionObserver(FileObserver observer) { globalObserver() = std::move(observer); }

// Both observers see the file before its call-back; either may destroy the
// downloader, which drops the rest.
bool Downloader::notifyObservers(const DownloadTask& task, bool ok) {
    // Held locally, because the member goes away if an observer destroys the downloader.
    const std::shared_ptr<const bool> alive = alive_;
    if (auto observer = observer_) {
        observer(task.url, task.destinationPath, ok);
        if (!*alive) return false;
    }
    if (auto observer = globalObserver()) {
        observer(task.url, task.destinationPath, ok);
        if (!*alive) return false;
    }
    return true;
}

void Downloader::reportSuccess(const DownloadTask& task) {
    // False means this object no longer exists, so no member may be touched after it.
    if (!notifyObservers(task, true)) return;
    // Copies throughout: a call-back may replace itself or destroy the downloader.
    if (auto callback = onTaskSuccess) callback(task);
}

void Downloader::reportError(const DownloadTask& task, DownloadError error, const std::string& text) {
    if (!notifyObservers(task, false)) return;
    if (auto callback = onTaskError) callback(task, error, text);
}

void Downloader::reportProgress(const DownloadTask& task, std::int64_t received, std::int64_t total) {
    if (auto callback = onTaskProgress) callback(task, received, total);
}

void Downloader::reportBatch(const std::string& batchId) {
    if (auto callback = onBatchSuccess) callback(batchId);
}

} // namespace mz
