/*
 * Runs the downloader against a loopback HTTP server and a temporary directory, and checks both
 * what it reports and what it leaves on disk. Transfers go on in the background, but their
 * call-backs are posted to a task queue and run only when the test drains it. The fixture's
 * call-backs append to plain vectors, which the tests read between drains. A typical test sets up
 * routes, starts tasks, drains until the expected number of results is in, then drains a little
 * longer to catch anything that should not have followed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/downloader.h"
#include "engine/core/task_queue.h"
#include "support/drain.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using test::HttpRoute;
using test::LoopbackHttpServer;

// A file that can't be sized gives a marker text instead of throwing, so a comparison fails with a
// readable message.
std::string readFile(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) return "<missing>";
    std::string bytes(size, '\0');
    std::ifstream(p, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

void writeFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before a download starts.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every name in `dir`, sorted.
std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to compare equal to a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Temporary files in `dir`, or only those of destination `name`.
std::vector<fs::path> tempFiles(const fs::path& dir, const std::string& name = {}) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code, a directory that does not exist gives an empty range instead of an
    // exception. The failure case with a missing destination directory relies on this, as the
    // error call-back looks for temporaries there.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string file = e.path().filename().string();
        const auto at = file.find(".part-");
        // The text before the marker has to equal the destination name in full: "b.png.part-1"
        // belongs to "b.png", but "ab.png.part-1" does not.
        if (at != std::string::npos && (name.empty() || file.substr(0, at) == name)) found.push_back(e.path());
    }
    return found;
}

// Binary bytes of a given length, with zeros and every byte value.
std::string pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    // 131 is odd, so i * 131 modulo 256 takes each byte value once in every 256 positions, and the
    // seed shifts where the cycle starts. Seed 1 begins 1, 132, 7. Different seeds give different
    // contents, so swapped files would be noticed.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) & 0xff);
    return s;
}

// Holds copies of what the error call-back received, so it can be read after the call has
// returned.
struct Error {
    DownloadTask task;
    DownloadError error;
    std::string text;
};

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What a call-back sees on disk is already final: the file's
        // temporary is gone and, on success, the file is in place.
        downloader->onTaskSuccess = [this](const DownloadTask& t) {
            EXPECT_TRUE(tempsOf(t).empty()) << t.destinationPath;
            EXPECT_TRUE(fs::exists(t.destinationPath)) << t.destinationPath;
            successes.push_back(t);
        };
        downloader->onBatchSuccess = [this](const std::string& id) { batches.push_back(id); };
        downloader->onTaskError = [this](const DownloadTask& t, DownloadError e, const std::string& text) {
            EXPECT_TRUE(tempsOf(t).empty()) << t.destinationPath;
            errors.push_back({t, e, text});
        };
        downloader->onTaskProgress = [this](const DownloadTask& t, std::int64_t got, std::int64_t total) {
            progress.push_back({t.customId, got, total});
        };
        downloader->setCompletionObserver(
            [this](const std::string& url, const std::string& file, bool ok) { observed.push_back({url, file, ok}); });
    }

    // Temporaries are looked for beside the destination, under its own file name, so other
    // downloads still running in the same directory don't count.
    static std::vector<fs::path> tempsOf(const DownloadTask& t) {
        const fs::path p(t.destinationPath);
        return tempFiles(p.parent_path(), p.filename().string());
    }
    std::string dest(const std::string& name) const { return (dir.path() / name).string(); }
    // Each task ends in either a success or an error, so this is the number of tasks settled so
    // far, whatever their outcome.
    std::size_t finished() const { return successes.size() + errors.size(); }

    struct Progress {
        std::string id;
        std::int64_t received;
        std::int64_t total;
    };
    struct Observed {
        std::string url;
        std::string file;
        bool ok;
    };

    // Destroyed last: the downloader never waits on the server.
    LoopbackHttpServer server;
    test::TempDir dir;
    TaskQueue queue;
    // Declared after the queue it is given and the directory it writes to. Members are destroyed
    // in reverse order, so the downloader goes before both.
    std::unique_ptr<Downloader> downloader = std::make_unique<Downloader>(queue);
    std::vector<DownloadTask> successes;
    std::vector<std::string> batches;
    std::vector<Error> errors;
    std::vector<Progress> progress;
    std::vector<Observed> observed;
};

TEST_F(DownloaderTest, BatchOfThreeLandsUnderFinalNamesWithOneNotice) {
    const std::string a = pattern(10, 1), b = pattern(300 * 1024, 2), c;
    server.route("/a.png", HttpRoute(200, a));
    server.route("/b.png", HttpRoute(200, b));
    server.route("/c.png", HttpRoute(200, c)); // an empty file is still a file
    writeFile(dest("a.png"), "old picture"); // replaced whole

    downloader->createDownloadFileTasks({{server.url("/a.png"), dest("a.png"), "A"},
                                         {server.url("/b.png"), dest("b.png"), "B"},
                                         {server.url("/c.png"), dest("c.png"), "C"}},
                                        "exitLoader");
    // Stops on an error as well, since the batch notice would then never come and the test would
    // only run into its timeout.
    ASSERT_TRUE(test::drainUntil(queue, [&] { return !batches.empty() || !errors.empty(); }));
    test::drainFor(queue, 0.1); // nothing more may follow

    // The message is evaluated only when the check fails, so errors[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(errors.empty()) << errors[0].text;
    ASSERT_EQ(successes.size(), 3u);
    EXPECT_EQ(batches, std::vector<std::string>{"exitLoader"});
    for (const DownloadTask& t : successes) {
        EXPECT_EQ(t.batchId, "exitLoader");
        // The order in which the three files finish is not fixed, so each task is matched by its
        // own names: a destination ending in a.png must carry the address ending in /a.png.
        EXPECT_EQ(t.url, server.url("/" + fs::path(t.destinationPath).filename().string()));
    }
    EXPECT_EQ(readFile(dest("a.png")), a);
    EXPECT_EQ(readFile(dest("b.png")), b);
    EXPECT_EQ(readFile(dest("c.png")), c);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"a.png", "b.png", "c.png"}));

    ASSERT_EQ(observed.size(), 3u);
    for (const Observed& o : observed) EXPECT_TRUE(o.ok) << o.url;

    // The large file reports progress, rising, ending at its announced size.
    std::vector<Progress> forB;
    for (const Progress& p : progress) {
        if (p.id == "B") forB.push_back(p);
    }
    ASSERT_FALSE(forB.empty());
    // Strictly greater, so a repeated report of the same byte count fails too.
    for (std::size_t i = 1; i < forB.size(); ++i) EXPECT_GT(forB[i].received, forB[i - 1].received);
    EXPECT_EQ(forB.back().received, static_cast<std::int64_t>(b.size()));
    EXPECT_EQ(forB.back().total, static_cast<std::int64_t>(b.size()));
}

TEST_F(DownloaderTest, OneMissingFileFailsAloneAndWithholdsTheBatchNotice) {
    server.route("/a.png", HttpRoute(200, "AAA"));
    server.route("/c.png", HttpRoute(200, "CCC"));
    writeFile(dest("missing.png"), "previous download"); // must survive the failure

    downloader->createDownloadFileTasks({{server.url("/a.png"), dest("a.png"), "A"},
                                         {server.url("/missing.png"), dest("missing.png"), "M"},
                                         {server.url("/c.png"), dest("c.png"), "C"}},
                                        "promotionLoader");
    // Waits for all three to settle, because the failure of one must not stop the other two. No
    // route exists for missing.png, which the server answers with a 404.
    ASSERT_TRUE(test::drainUntil(queue, [&] { return finished() == 3; }));
    test::drainFor(queue, 0.1);

    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(successes.size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].task.customId, "M");
    EXPECT_EQ(errors[0].task.batchId, "promotionLoader");
    EXPECT_EQ(errors[0].error, DownloadError::HttpStatus);
    EXPECT_NE(errors[0].text.find("404"), std::string::npos) << errors[0].text;
    // The old file is still whole, so a failed download must not remove or truncate its
    // destination beforehand.
    EXPECT_EQ(readFile(dest("missing.png")), "previous download");
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"a.png", "c.png", "missing.png"}));
    EXPECT_EQ(std::count_if(observed.begin(), observed.end(), [](const Observed& o) { return !o.ok; }), 1);
}

TEST_F(DownloaderTest, StalledBodyNeverShowsUnderTheFinalName) {
    const std::string body = pattern(256 * 1024, 3);
    const std::size_t sent = 100 * 1024;
    // The server announces 256 KiB, sends the first 100 KiB and then holds the connection open
    // until it is released.
    server.route("/stall.png", HttpRoute(200, body).withStall(sent));

    downloader->createDownloadFileTask(server.url("/stall.png"), dest("stall.png"), "S");
    ASSERT_TRUE(server.waitForStall(20.0));
    // While the server holds, the received part sits under the temporary name only.
    fs::path temp;
    // The server having sent its part does not mean the downloader has written it, so the size is
    // polled. If the file can't be sized the call returns the largest value, which differs from
    // the sent count, and the wait goes on.
    ASSERT_TRUE(test::drainUntil(queue, [&] {
        auto found = tempFiles(dir.path());
        if (found.size() != 1) return false;
        temp = found[0];
        std::error_code ec;
        return fs::file_size(temp, ec) == sent;
    }));
    // A search from the end limited to position 0 matches only at the start, so this tests for a
    // prefix.
    EXPECT_EQ(temp.filename().string().rfind("stall.png.part-", 0), 0u) << temp;
    EXPECT_EQ(temp.parent_path(), dir.path());
    EXPECT_FALSE(fs::exists(dest("stall.png")));
    EXPECT_TRUE(successes.empty() && errors.empty());

    server.releaseStalls(); // the connection closes with the body unfinished
    ASSERT_TRUE(test::drainUntil(queue, [&] { return finished() == 1; }));
    ASSERT_EQ(errors.size(), 1u);
    // The status was 200, but a body shorter than announced still counts as a network failure, not
    // as a finished file.
    EXPECT_EQ(errors[0].error, DownloadError::Network);
    EXPECT_TRUE(errors[0].task.batchId.empty());
    EXPECT_TRUE(listing(dir.path()).empty());
}

TEST_F(DownloaderTest, FailuresLeaveNothingBehind) {
    server.route("/big.png", HttpRoute(200, std::string(4096, 'b')));
    server.route("/unannounced.png", HttpRoute(200, std::string(4096, 'u')).withoutContentLength());
    server.route("/away", HttpRoute::redirect("file:///etc/hosts"));
    // The limit applies to each file, and the 4096-byte bodies are well over it.
    downloader->setMaxFileBytes(1024);

    struct Case {
        std::string url;
        std::string destination;
        DownloadError error;
    };
    // One body announces its length and the other does not, so the limit has to hold while bytes
    // arrive as well as from the header. The redirect starts at an accepted address and fails only
    // when followed, hence Network and not UnsupportedAddress. The last case is also too large,
    // but the destination that can't be opened is what gets reported.
    const std::vector<Case> cases = {
        {"", dest("x.png"), DownloadError::UnsupportedAddress},
        {"file:///etc/hosts", dest("x.png"), DownloadError::UnsupportedAddress},
        {server.url("/big.png"), dest("x.png"), DownloadError::TooLarge},
        {server.url("/unannounced.png"), dest("x.png"), DownloadError::TooLarge},
        {server.url("/away"), dest("x.png"), DownloadError::Network},
        {server.url("/big.png"), dest("no-such-dir/x.png"), DownloadError::File},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url + " -> " + cases[i].destination);
        downloader->createDownloadFileTasks({{cases[i].url, cases[i].destination, "id"}}, "batch");
        // Errors pile up over the loop, so case i is finished when there are i + 1 of them, and
        // errors[i] is its own.
        ASSERT_TRUE(test::drainUntil(queue, [&] { return errors.size() == i + 1; }));
        EXPECT_EQ(errors[i].error, cases[i].error) << downloadErrorName(errors[i].error) << ": " << errors[i].text;
        EXPECT_FALSE(errors[i].text.empty());
        EXPECT_TRUE(listing(dir.path()).empty());
    }
    test::drainFor(queue, 0.1);
    EXPECT_TRUE(successes.empty());
    // Each case was a batch of one, so no batch notice may come from a batch whose only file
    // failed.
    EXPECT_TRUE(batches.empty());
}

TEST_F(DownloaderTest, DestroyedDownloaderRunsNoCallbackAndRemovesItsTempFile) {
    server.route("/done.png", HttpRoute(200, "done"));
    server.route("/stall.png", HttpRoute(200, pattern(64 * 1024, 4)).withStall(1024));
    int calls = 0;
    // These replace the fixture's recorders, so one counter catches a call of any kind made after
    // the downloader is gone.
    downloader->onTaskSuccess = [&](const DownloadTask&) { ++calls; };
    downloader->onBatchSuccess = [&](const std::string&) { ++calls; };
    downloader->onTaskError = [&](const DownloadTask&, DownloadError, const std::string&) { ++calls; };
    downloader->setCompletionObserver([&](const std::string&, const std::string&, bool) { ++calls; });

    // One finished with its call-backs posted but not drained ...
    downloader->createDownloadFileTasks({{server.url("/done.png"), dest("done.png"), "D"}}, "b");
    // Waits without draining. The finished download's call-backs have to be still in the queue
    // when the downloader is destroyed.
    ASSERT_TRUE(test::waitUntil([&] { return !queue.empty(); }));
    // ... and one cut off mid-body.
    downloader->createDownloadFileTask(server.url("/stall.png"), dest("stall.png"), "S");
    ASSERT_TRUE(server.waitForStall(20.0));
    // The server may have sent its bytes before the downloader has created the file, so this makes
    // sure there is a temporary to clean up.
    ASSERT_TRUE(test::waitUntil([&] { return !tempFiles(dir.path()).empty(); }));
    // The server is still holding the connection, so destruction has to cut the transfer off by
    // itself. The temporary must be gone by the time this returns, as the next check does not
    // wait.
    downloader.reset();

    EXPECT_TRUE(tempFiles(dir.path()).empty());
    EXPECT_FALSE(fs::exists(dest("stall.png")));
    // Now the call-backs posted earlier get their turn. They must notice that their downloader is
    // gone and do nothing.
    test::drainFor(queue, 0.3);
    EXPECT_EQ(calls, 0);
}

// Settled (the headless runner): the files of a batch land on the frame
// after it started, in the order they were started, and the batch notice
// after all of them, even when the first file is the last to arrive.
TEST_F(DownloaderTest, SettledBatchLandsInStartOrderWithTheNoticeLast) {
    queue.setSettled(true);
    LoopbackHttpServer fast;  // a second server, so the later file arrives first
    server.route("/slow.png", HttpRoute(200, pattern(100, 1)).withDelay(0.3));
    fast.route("/fast.png", HttpRoute(200, pattern(100, 2)));
    // Files and the batch notice go into one list, so their order relative to each other can be
    // checked.
    std::vector<std::string> order;
    downloader->onTaskSuccess = [&](const DownloadTask& t) { order.push_back(t.customId); };
    downloader->onBatchSuccess = [&](const std::string& id) { order.push_back(id); };
    queue.beginFrame();
    downloader->createDownloadFileTasks({{server.url("/slow.png"), dest("slow.png"), "slow"},
                                         {fast.url("/fast.png"), dest("fast.png"), "fast"}},
                                        "pair");
    queue.drain();
    // Nothing may land within the frame that started the batch, even if the fast file has already
    // arrived.
    EXPECT_TRUE(order.empty());
    queue.beginFrame();
    // There is no polling here: starting the next frame and draining once must be enough, so the
    // queue itself has to wait out the slow file's 0.3 s delay.
    queue.drain();
    EXPECT_EQ(order, (std::vector<std::string>{"slow", "fast", "pair"}));
    // With the batch delivered, no work is left open that a later frame would have to wait for.
    EXPECT_EQ(queue.openCount(), 0u);
}

} // namespace
} // namespace mz
