/*
 * Checks the path of an address from openURL to a started program, one stage at a time. The
 * recording opener is asked what it stored and what it told its observer. The desktop opener gets
 * a lambda in place of the real spawn, so its choice of addresses shows without starting anything.
 * The last test runs spawnDetached itself, with a shell script that writes down its arguments.
 * Refusals are checked both as a false result and as a log line, so each LogCapture is set up
 * before the calls whose lines it has to hold.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/open_url.h"
#include "support/test_support.h"

namespace mz {
namespace {

TEST(RecordingUrlOpenerTest, KeepsEveryAddressInOrderAndTellsTheObserver) {
    RecordingUrlOpener opener;
    std::vector<std::string> observed;
    opener.setObserver([&](const std::string& url) { observed.push_back(url); });
    LogCapture capture;
    EXPECT_TRUE(opener.openURL("market://search?q=pub:Quillomatic"));
    EXPECT_TRUE(opener.openURL("https://example.com/a"));
    EXPECT_FALSE(opener.openURL("market://details?id=has space")); // recorded, but refused
    EXPECT_TRUE(opener.openURL("market://search?q=pub:Quillomatic"));
    const std::vector<std::string> expected = {"market://search?q=pub:Quillomatic", "https://example.com/a",
                                               "market://details?id=has space",
                                               "market://search?q=pub:Quillomatic"};
    EXPECT_EQ(opener.urls(), expected);
    EXPECT_EQ(observed, expected);
    EXPECT_TRUE(capture.contains("open-url: refused the malformed address"));
    opener.clear();
    EXPECT_TRUE(opener.urls().empty());
}

TEST(DesktopUrlOpenerTest, HandsOnlyWebAddressesToXdgOpenAsOneArgument) {
    enum Outcome { Spawned, NoHandler, Malformed };
    const struct {
        std::string url;
        Outcome outcome;
    } cases[] = {
        {"https://example.com/path?a=1&b=2;echo$(id)", Spawned},
        {"http://example.com", Spawned},
        {"HTTPS://EXAMPLE.COM/", Spawned},
        {"market://details?id=com.quillomatic.Marzipanville", NoHandler},
        {"market://search?q=pub:Quillomatic", NoHandler},
        {"file:///etc/passwd", NoHandler},
        {"javascript:alert(1)", NoHandler},
        {"ftp://example.com/", NoHandler},
        {"http://", NoHandler},     // no host
        {"http:example.com", NoHandler},
        {"https://a b", Malformed},
        {"https://a\nb", Malformed},
        {"https://a\tb", Malformed},
        {"https://a\x7f", Malformed},
        {std::string("https://a\0b", 11), Malformed},
        {"-https://example.com", Malformed}, // no scheme, and never an option to the opener
        {"no scheme", Malformed},
        {"", Malformed},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> spawned;
        DesktopUrlOpener opener([&](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return true;
        });
        LogCapture capture;
        const bool opened = opener.openURL(c.url);
        EXPECT_EQ(opened, c.outcome == Spawned) << c.url;
        if (c.outcome == Spawned) {
            // The nested list checks two things at once: there was one spawn, and the address,
            // with its & and ; and $(id), stayed a single argument.
            EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{{"xdg-open", c.url}})) << c.url;
        } else {
            EXPECT_TRUE(spawned.empty()) << c.url;
        }
        if (c.outcome == NoHandler) {
            EXPECT_TRUE(capture.contains("open-url: no handler for " + c.url)) << c.url;
        }
        if (c.outcome == Malformed) {
            EXPECT_TRUE(capture.contains("open-url: refused the malformed address")) << c.url;
        }
    }
}

TEST(DesktopUrlOpenerTest, AFailedStartIsReported) {
    DesktopUrlOpener opener([](const std::vector<std::string>&) { return false; });
    EXPECT_FALSE(opener.openURL("https://example.com"));
}

// The real spawn, with a harmless program instead of the opener.
TEST(SpawnDetachedTest, PassesEachArgumentUnchangedWithoutAShell) {
    test::TempDir dir;
    const std::string out = (dir.path() / "args").string();
    const std::string url = "https://x.test/?a=1&b=2;touch '" + (dir.path() / "pwned").string() + "' $(id) `id`";
    // After sh -c and the script, the next argument becomes $0 (the output file) and the one after
    // it $1 (the address), so $# is 1. Writing to a .tmp file and renaming it keeps the loop below
    // from reading half a result.
    ASSERT_TRUE(spawnDetached({"sh", "-c", "printf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                               out, url}));
    std::string text;
    // A true result means started, not finished, so the file is polled: 1000 tries 10 ms apart,
    // about ten seconds at most.
    for (int i = 0; i < 1000 && text.empty(); ++i) {
        std::ifstream in(out);
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
        if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(text, "1\n" + url + "\n");
    // Had a shell read the address as code, the touch after its semicolon would have made this
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));

    LogCapture capture;
    EXPECT_FALSE(spawnDetached({"mz-no-such-program-anywhere"}));
    EXPECT_TRUE(capture.contains("open-url: could not start mz-no-such-program-anywhere"));
    EXPECT_FALSE(spawnDetached({}));
}

} // namespace
} // namespace mz
