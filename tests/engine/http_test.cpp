/*
 * Runs HttpClient against a server on the loopback address and checks what its completions report.
 * A request goes out through send(), its result is posted to the TaskQueue, and the callback runs
 * when the test drains that queue, so a test that does not drain sees no result. The fixture holds
 * server, queue and client in that order, and some tests destroy the client early to see that its
 * callbacks stop. The last two switch the queue to settled mode, where draining itself waits for
 * requests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "engine/core/task_queue.h"
#include "support/drain.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace mz {
namespace {

using test::HttpRoute;
using test::LoopbackHttpServer;

class HttpClientTest : public ::testing::Test {
protected:
    // Sends one GET and drains until its completion arrives.
    HttpResponse get(const std::string& url, const std::string& tag = "t") {
        std::optional<HttpResponse> got;
        client->send({url, tag, 4.0, [&](const HttpResponse& r) { got = r; }});
        // If nothing arrives the failure names the address, and an empty response is returned so
        // that the caller's checks can go on.
        EXPECT_TRUE(test::drainUntil(queue, [&] { return got.has_value(); })) << url;
        return got.value_or(HttpResponse{});
    }

    // The server outlives the client: destroying the client never waits on it.
    LoopbackHttpServer server;
    // Declared before the client, which is built on it and so has to be destroyed first.
    TaskQueue queue;
    // Held by pointer so that a test can destroy the client while requests are still open.
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(queue);
};

TEST_F(HttpClientTest, StatusBodyAndRedirects) {
    server.route("/ok", HttpRoute(200, "hello marzipan"));
    server.route("/missing", HttpRoute(404, "no such page"));
    server.route("/moved", HttpRoute::redirect("/ok"));
    // Points back to itself, so only the client's own limit on redirects ends it.
    server.route("/loop", HttpRoute::redirect("/loop"));
    server.route("/to-file", HttpRoute::redirect("file:///etc/hosts"));

    struct Case {
        const char* path;
        bool succeeded;
        long status;
        const char* body;
        bool transportError;
    };
    const Case cases[] = {
        {"/ok", true, 200, "hello marzipan", false},
        {"/missing", false, 404, "no such page", false},
        {"/moved", true, 200, "hello marzipan", false},
        // More than 5 redirects, and a redirect away from http(s): refused, nothing read.
        {"/loop", false, 302, "", true},
        {"/to-file", false, 302, "", true},
    };
    std::vector<std::pair<std::string, long>> observed;
    // Told of each finished request, failed ones included, with the address as it was requested
    // and the final status.
    client->setCompletionObserver([&](const std::string& url, long status) { observed.emplace_back(url, status); });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse r = get(server.url(c.path), std::string("tag") + c.path);
        EXPECT_EQ(r.succeeded, c.succeeded);
        // A refused redirect still reports 302, the status of the last answer that did arrive,
        // though the request as a whole failed.
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.url, server.url(c.path)); // as requested, not where it ended
        EXPECT_EQ(r.tag, std::string("tag") + c.path);
        EXPECT_EQ(r.succeeded, r.error.empty()) << r.error;
        if (c.transportError) {
            // Searching from position 0 matches only at the start of the text. The error has to
            // tell why the transfer stopped and not just repeat the status.
            EXPECT_EQ(r.error.rfind("HTTP status", 0), std::string::npos) << r.error;
        }
        ASSERT_FALSE(observed.empty());
        // Looking at the last entry works only because the observer has run by the time get()
        // returns.
        EXPECT_EQ(observed.back(), std::make_pair(server.url(c.path), c.status));
    }
    // One entry for each request sent; the redirects followed on the way add none.
    EXPECT_EQ(observed.size(), std::size(cases));
    // Asked for once directly and once by way of /moved.
    EXPECT_EQ(server.requestCount("/ok"), 2);
    EXPECT_EQ(server.requestCount("/loop"), 6); // the first request and 5 redirects
}

// Even a request refused at once reports through the queue, so a caller gets its answer the same
// way in each case. An address without a scheme is refused too and not completed with http.
TEST_F(HttpClientTest, UnsupportedAddressesFailThroughTheQueue) {
    const std::string port = std::to_string(server.port());
    const std::vector<std::string> urls = {"",         "ftp://127.0.0.1:" + port + "/ok", "file:///etc/hosts",
                                           "http://", "gopher://127.0.0.1:" + port + "/", "127.0.0.1:" + port + "/ok"};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        std::optional<HttpResponse> got;
        client->send({url, "bad", 4.0, [&](const HttpResponse& r) { got = r; }});
        EXPECT_FALSE(got.has_value()) << "completion must not run inside send()";
        ASSERT_TRUE(test::drainUntil(queue, [&] { return got.has_value(); }));
        EXPECT_FALSE(got->succeeded);
        EXPECT_EQ(got->status, 0);
        EXPECT_EQ(got->error, "unsupported address");
        EXPECT_EQ(got->tag, "bad");
    }
    // The addresses with the server's own port got no further than the client.
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(HttpClientTest, NoConnectionOrSlowServerFailsWithStatusZero) {
    // A port with nobody listening: the old server is gone before the request.
    std::string closedUrl;
    {
        // Gives a port that was in use a moment ago and is closed when the block ends, so
        // connecting to it fails.
        LoopbackHttpServer gone;
        closedUrl = gone.url("/ok");
    }
    server.route("/slow", HttpRoute(200, "late").withDelay(10.0));
    // Far below the 10 seconds the slow route waits, so the client gives up first.
    client->setTotalTimeout(0.3);

    for (const std::string& url : {closedUrl, server.url("/slow")}) {
        SCOPED_TRACE(url);
        const HttpResponse r = get(url);
        EXPECT_FALSE(r.succeeded);
        // With no answer received there is no status to report, which 0 stands for.
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(r.error.empty());
    }
}

TEST_F(HttpClientTest, BodyCapHoldsWithAndWithoutAnnouncedLength) {
    constexpr std::size_t kCap = 64 * 1024;
    client->setMaxBodyBytes(kCap);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "Content-Length" : "until close");
        // Three sizes around the cap of 65,536 bytes: exactly at it, one byte over, and 8 << 20 =
        // 8,388,608, which is 128 times as much.
        for (auto [path, size] : {std::pair{"/exact", kCap}, {"/over", kCap + 1}, {"/huge", std::size_t{8} << 20}}) {
            HttpRoute r(200, std::string(size, 'x'));
            // Without an announced length the client learns the size only as the bytes come in, so
            // the cap has to hold during the transfer as well.
            r.sendContentLength = announced;
            server.route(path, r);
        }

        // The cap itself is still allowed; the first byte past it is what fails.
        const HttpResponse atCap = get(server.url("/exact"));
        EXPECT_TRUE(atCap.succeeded) << atCap.error;
        EXPECT_EQ(atCap.body.size(), kCap);

        for (const char* path : {"/over", "/huge"}) {
            const HttpResponse r = get(server.url(path));
            EXPECT_FALSE(r.succeeded) << path;
            // What was read before the cap was passed is not handed over as a partial body.
            EXPECT_TRUE(r.body.empty()) << path;
            EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
        }
    }
}

TEST_F(HttpClientTest, ServerServesADirectoryBehindItsRoutes) {
    test::TempDir site;
    std::filesystem::create_directories(site.path() / "promo");
    std::ofstream(site.path() / "index.html") << "<p>home</p>";
    std::ofstream(site.path() / "promo" / "rules.txt") << "a=on|b=off";
    server.serveDirectory(site.path());
    // The same path as the file written above, with other text, so the body shows which of the two
    // answered.
    server.route("/promo/rules.txt", HttpRoute(200, "routed wins"));

    EXPECT_EQ(get(server.url("/")).body, "<p>home</p>");
    // The query takes no part in finding the route, nor in the request count checked at the end.
    EXPECT_EQ(get(server.url("/promo/rules.txt?v=2")).body, "routed wins");
    server.route("/promo/rules.txt", HttpRoute(503)); // routes can change while serving
    EXPECT_EQ(get(server.url("/promo/rules.txt")).status, 503);
    EXPECT_EQ(get(server.url("/promo/none.txt")).status, 404);
    EXPECT_EQ(server.requestCount("/promo/rules.txt"), 2);
}

TEST_F(HttpClientTest, DestroyedClientRunsNoCallbackEver) {
    server.route("/ok", HttpRoute(200, "fast"));
    server.route("/slow", HttpRoute(200, "late").withDelay(10.0));
    int callbacks = 0;
    int observed = 0;
    client->setCompletionObserver([&](const std::string&, long) { ++observed; });
    auto count = [&](const HttpResponse&) { ++callbacks; };

    // One completion already posted but not drained ...
    client->send({server.url("/ok"), "posted", 4.0, count});
    // Waits for the completion to reach the queue without draining, so that it is still there when
    // the client goes.
    ASSERT_TRUE(test::waitUntil([&] { return !queue.empty(); }));
    // ... one refused at once, and one still waiting on the server.
    client->send({"", "refused", 4.0, count});
    client->send({server.url("/slow"), "pending", 4.0, count});
    // At this point one completion is posted, one is refused and one is still on its way. None of
    // them may run later, as their callbacks may refer to things that are gone.
    client.reset();

    // Draining for a while, and not just once, gives a completion posted late the chance to show
    // itself.
    test::drainFor(queue, 0.3);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(observed, 0);
}

TEST_F(HttpClientTest, CallbackThatDestroysTheClientStopsTheRest) {
    int callbacks = 0;
    for (int i = 0; i < 3; ++i) {
        // The client is destroyed from inside one of its own callbacks, while two more completions
        // wait in the same drain. Those two have to notice it and do nothing.
        client->send({"", "refused", 4.0, [&](const HttpResponse&) {
                          ++callbacks;
                          client.reset();
                      }});
    }
    queue.drain();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(client, nullptr);
}

// The application names itself; the engine sends no name of its own.
TEST_F(HttpClientTest, UserAgentIsTheApplicationsOrNone) {
    server.route("/ok", HttpRoute(200, "fine"));
    // The name is shared by the whole process, so it is put back at the end for the tests that
    // follow.
    const std::string before = userAgent();
    for (const char* agent : {"", "Bakery/2.1"}) {
        setUserAgent(agent);
        EXPECT_TRUE(get(server.url("/ok")).succeeded);
        const std::string head = server.lastRequestHead();
        // An empty name has to leave the header out altogether, not send it with nothing after the
        // colon.
        if (*agent == '\0') EXPECT_EQ(head.find("User-Agent:"), std::string::npos) << head;
        else EXPECT_NE(head.find(std::string("User-Agent: ") + agent + "\r\n"), std::string::npos) << head;
    }
    setUserAgent(before);
}

// Settled (the headless runner): a frame's drain waits for the requests
// started before the frame, however slow, runs their completions in the order
// the requests started, and holds back those of requests started during the
// frame, however fast, until the next frame.
TEST_F(HttpClientTest, SettledQueueLandsCompletionsOnTheNextFrameInStartOrder) {
    queue.setSettled(true);
    // Two servers, so the fast answer arrives while the slow one still waits.
    LoopbackHttpServer other;
    server.route("/slow", HttpRoute(200, "slow").withDelay(0.3));
    other.route("/fast", HttpRoute(200, "fast"));
    std::vector<std::string> done;
    auto send = [&](const char* path) {
        // Picks the server by path, so a request for the slow route cannot hold up the fast one.
        const std::string url = std::string(path) == "/slow" ? server.url(path) : other.url(path);
        client->send({url, path, 4.0, [&done](const HttpResponse& r) { done.push_back(r.body); }});
    };
    // Both requests start after this call, so they belong to this frame and its drain may not
    // deliver them.
    queue.beginFrame();
    send("/slow");
    send("/fast");
    queue.drain();  // the frame they started in
    EXPECT_TRUE(done.empty());
    queue.beginFrame();
    send("/fast");  // started in this frame: not before the next
    // The count covers both fast requests, so at 2 the one from this frame has reached the server.
    ASSERT_TRUE(test::waitUntil([&] { return other.requestCount("/fast") == 2; }));
    // Leaves time for that answer to come back. Its absence below is then due to the frame rule
    // and not to a slow reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.drain();
    // The fast answer came first, but its request started second, so it is delivered second.
    EXPECT_EQ(done, (std::vector<std::string>{"slow", "fast"}));
    queue.beginFrame();
    queue.drain();
    EXPECT_EQ(done, (std::vector<std::string>{"slow", "fast", "fast"}));
    // No request is left that a later drain would wait for.
    EXPECT_EQ(queue.openCount(), 0u);
}

// A request that never answers holds a settled frame only until its own
// time-out, and then fails as it would anyway.
TEST_F(HttpClientTest, SettledQueueWaitsNoLongerThanTheRequestsTimeOut) {
    queue.setSettled(true);
    server.route("/hang", HttpRoute(200, "late").withDelay(30));
    // The route answers after 30 seconds and the client gives up after 0.3, so a drain that waited
    // for the server would be plain to see.
    client->setTotalTimeout(0.3);
    std::optional<HttpResponse> got;
    queue.beginFrame();
    client->send({server.url("/hang"), "t", 4.0, [&](const HttpResponse& r) { got = r; }});
    // Beginning a second frame makes the request one that started before it, which is what lets
    // the drain wait for its end.
    queue.beginFrame();
    queue.drain();
    // There is no waiting loop here: the single drain must have held until the time-out and then
    // run the completion.
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->succeeded);
    EXPECT_EQ(got->status, 0);
}

} // namespace
} // namespace mz
