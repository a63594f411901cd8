// The promotion downloader: both remote text formats, and whole runs against
// a promotion site on the loopback address (texts, rule numbers, pictures in
// the writable directory, the failure and error-count paths).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/Promotion.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "support/engine_fixture.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using mz::test::HttpRoute;

// Both paths start with a slash because they are also the request path. Code that joins them to a
// directory passes `path + 1`: an fs::path joined with an absolute path drops its left side, so
// the slash would lead out of the temporary directory.
constexpr const char* kExitPath = "/quillomatic_extra/universal/back_exit.xml";
constexpr const char* kRulesPath = "/quillomatic_extra/universal/start_universal_landscape.txt";

// A file that can't be opened gives a text naming its path instead of an empty string. A
// comparison with real content then fails and shows which file was absent, while an empty file
// still reads as "".
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return "<missing " + p.string() + ">";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is closed and its bytes are on disk when the statement ends. A
// server or reader may open the file straight after the call.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would never end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// ---------------------------------------------------------------------------
// Parsing: one table for both formats. Each row's result is rendered as one
// line, so a failure shows every field at once.

std::string cells(const auto& parts) {
    // The brackets keep empty parts visible and counted: four parts with only the first set give
    // "[a][][][]".
    std::string out;
    for (const auto& p : parts) out += "[" + p + "]";
    return out;
}

// "[-]" stands for a number that could not be read, which keeps it apart from a real 0, shown as
// "[0]".
std::string number(const std::optional<int>& n) { return n ? "[" + std::to_string(*n) + "]" : "[-]"; }

// Of the fields, only the ninth (index 8) is printed, because the rows with nine or more
// commas-separated fields check what ends up there.
std::string renderExit(const ExitPromotion& e) {
    return "ids=" + cells(e.ids) + " img=[" + e.imageUrl + "] f8=[" + e.fields[8] + "]";
}

// The two digits after "on=" are the ad flag and then the policy flag, so "on=10" is ad on, policy
// off. The three numbers follow in the order useCase, load, show.
std::string renderRules(const PromotionRules& r) {
    return std::string("on=") + (r.adOn ? "1" : "0") + (r.policyOn ? "1" : "0") + " n=" + number(r.useCase) +
           number(r.load) + number(r.show) + " apps=" + cells(r.appList) + " thumb=" + cells(r.thumbParts) +
           " link=" + cells(r.linkParts) + " promo=" + cells(r.promoParts);
}

enum class Format { Exit, Rules };

struct ParseCase {
    const char* name;
    Format format;
    std::string text;
    std::string expected;
};

// Nine fields cut at '|', counted from 0: two switches, three numbers, a comma list in field 5 and
// three name=value fields in 6 to 8.
const std::string kRules =
    "ad=on|policy=off|useCase=3|load=4|show=2|newApps=a.b,c.d,e.f,g.h|thumb=http://h/t.png|adApp=com.x|"
    "adImage=http://h/ad.png";
const std::string kRulesParsed =
    "on=10 n=[3][4][2] apps=[a.b][c.d][e.f][g.h] thumb=[thumb][][http://h/t.png] link=[adApp][][com.x] "
    "promo=[adImage][][http://h/ad.png]";
// The result when no switch, number or part could be read. Absent numbers must show as "[-]", not
// as zeros, so that the stored ones can be kept.
const std::string kNoRules = "on=00 n=[-][-][-] apps=[][][][] thumb=[][][] link=[][][] promo=[][][]";

// Malformed text has a fixed result too, and the rows pin it down. A short app list fills from the
// front but puts its last entry in the last slot: "apps=a,b" gives [a][][][b], and a list without
// a comma gives [][][][x]. The rows of 50000 and 100000 separators check that excess pieces are
// dropped without trouble.
TEST(PromotionParsing, BothFormats) {
    // The exit rows follow from cutting at commas before looking at tags. In
    // "<ids>a,b,c,d</ids><img>u</img>" the fourth piece holds both the last id and the picture.
    // One more comma after </ids> moves the picture to the fifth piece, where it is not looked
    // for, and with two ids the second piece keeps its raw tags.
    const std::vector<ParseCase> table = {
        {"exit file with text around the tags", Format::Exit,
         "<?xml version=\"1.0\"?>\n<backExit>\n<ids>com.a.one,com.b.two,com.c.three,com.d.four</ids>\n"
         "<img>http://h/exit.png</img>\n</backExit>\n",
         "ids=[com.a.one][com.b.two][com.c.three][com.d.four] img=[http://h/exit.png] f8=[]"},
        {"exit file of tags only", Format::Exit, "<ids>a,b,c,d</ids><img>http://h/e.png</img>",
         "ids=[a][b][c][d] img=[http://h/e.png] f8=[]"},
        {"nine fields: the ninth is the rest", Format::Exit, "<ids>a,b,c,d</ids><img>u</img>,5,6,7,8,last",
         "ids=[a][b][c][d] img=[u] f8=[last]"},
        {"more than nine fields: the excess is ignored", Format::Exit,
         "<ids>a,b,c,d</ids><img>u</img>,5,6,7,8,last,x,y", "ids=[a][b][c][d] img=[u] f8=[last]"},
        {"only commas, many", Format::Exit, std::string(100000, ','), "ids=[][][][] img=[] f8=[]"},
        {"no tags", Format::Exit, "plain text", "ids=[plain text][][][] img=[] f8=[]"},
        {"empty exit file", Format::Exit, "", "ids=[][][][] img=[] f8=[]"},
        {"a comma after </ids> loses the picture", Format::Exit, "<ids>a,b,c,d</ids>,<img>u</img>",
         "ids=[a][b][c][d] img=[] f8=[]"},
        {"no </ids>: no fourth id", Format::Exit, "<ids>a,b,c,d<img>u</img>", "ids=[a][b][c][] img=[u] f8=[]"},
        {"repeated tags: last <ids>, first </ids>, last <img>, last piece before the last </img>", Format::Exit,
         "x<ids>y<ids>a,b,c,d</ids>e</ids><img>p<img>q</img>r</img>s", "ids=[a][b][c][d] img=[r] f8=[]"},
        {"two ids only", Format::Exit, "<ids>a,b</ids><img>u</img>", "ids=[a][b</ids><img>u</img>][][] img=[] f8=[]"},

        {"rules, nine fields", Format::Rules, kRules, kRulesParsed},
        {"rules, field 6 empty", Format::Rules,
         "ad=on|policy=off|useCase=3|load=4|show=2|newApps=a.b,c.d,e.f,g.h|thumb=|adApp=com.x|adImage=http://h/ad.png",
         "on=10 n=[3][4][2] apps=[a.b][c.d][e.f][g.h] thumb=[thumb][][] link=[adApp][][com.x] "
         "promo=[adImage][][http://h/ad.png]"},
        {"rules, more than nine fields: the excess is ignored", Format::Rules, kRules + "|x=1|y=2|z=http://h/z.png",
         kRulesParsed},
        {"rules, more than two '=' in fields 6 to 8: the value follows the last", Format::Rules,
         "a|b|1|2|3|x|thumb=a=b=http://h/t.png|l=1=2=3=x|p==", "on=00 n=[1][2][3] apps=[][][][x] thumb=[thumb][a]"
         "[http://h/t.png] link=[l][1][x] promo=[p][][]"},
        {"rules, more than three commas in field 5: the last entry follows the last comma", Format::Rules,
         "a|b|1|2|3|apps=a,b,c,d,e,f", "on=00 n=[1][2][3] apps=[a][b][c][f] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules, fewer commas in field 5", Format::Rules, "a|b|1|2|3|apps=a,b",
         "on=00 n=[1][2][3] apps=[a][][][b] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules, numbers that are not decimal ints", Format::Rules, "a|b|useCase=3x|load=|show=2147483648",
         "on=00 n=[-][-][-] apps=[][][][] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules, more numbers that are not", Format::Rules, "a|b|u=0x10|l=+-5|s=4 2",
         "on=00 n=[-][-][-] apps=[][][][] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules, numbers with sign, spaces and the int limits", Format::Rules,
         "a|b|useCase= 7 |load=+2147483647|show=-2147483648",
         "on=00 n=[7][2147483647][-2147483648] apps=[][][][] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules, fewer fields", Format::Rules, "ad=on|policy=on|useCase=1",
         "on=11 n=[1][-][-] apps=[][][][] thumb=[][][] link=[][][] promo=[][][]"},
        {"rules without names", Format::Rules, "on|on|3|4|5|a,b,c,d|t|l|p",
         "on=11 n=[3][4][5] apps=[a][b][c][d] thumb=[][][t] link=[][][l] promo=[][][p]"},
        {"'on' is matched exactly", Format::Rules, "ad=ON|policy= on", kNoRules},
        {"empty rules", Format::Rules, "", kNoRules},
        {"rules of only separators, many", Format::Rules, std::string(100000, '|'), kNoRules},
        {"rules with huge fields 5 and 6", Format::Rules,
         "a|b|1|2|3|" + std::string(50000, ',') + "|" + std::string(50000, '=') + "|l|p",
         "on=00 n=[1][2][3] apps=[][][][] thumb=[][][] link=[][][l] promo=[][][p]"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        const std::string got =
            c.format == Format::Exit ? renderExit(parseExitPromotion(c.text)) : renderRules(parsePromotionRules(c.text));
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the trace
        // above names the row.
        EXPECT_EQ(got, c.expected);
    }
}

// ---------------------------------------------------------------------------
// Runs against the loopback server, on the director's task queue.

class PromotionTest : public mz::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Promotion is one instance for the whole process. Its call-back count and its record of
        // started pictures would otherwise carry over from the test before and change which keys
        // an error clears.
        Promotion::resetForTests();
        auto fileUtils = std::make_shared<mz::FileUtils>(tmp.str());
        ASSERT_TRUE(fileUtils->setWritablePath((tmp.path() / "data").string()));
        // Read back from the service instead of built here, because the tests append file names to
        // it directly. It has to end in a separator, and it must match the stored picture paths
        // character for character.
        writable = fileUtils->getWritablePath();
        mz::Services s;
        s.files = fileUtils;
        // The fixture keeps its own pointer to the installed store, so a test can set a key before
        // a call and read what the downloader wrote after it.
        s.settings = store;
        mz::installServices(s);
        // As the first scene and the splash leave them at every start.
        writeLaunchValues(LaunchWriter::Policy);
        // The launch values come after the services are installed, so that they land in this
        // test's store. Later tests rely on them: a rejected number must leave useCase at 2 and
        // load at 5.
        writeLaunchValues(LaunchWriter::Splash);
        // The base address without a path; the two text paths are appended to it, so requests stay
        // on the loopback server.
        gameConfig().promoServer = server.url("");
    }

    void TearDown() override { resetGame(); }

    // Runs frames until `done` holds, or fails after `seconds` of wall time.
    [[nodiscard]] bool runUntil(const std::function<bool()>& done, double seconds = 20.0) {
        // Wall time, not frame time, since requests run in real time. The steady clock is not
        // moved by changes to the system clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // A frame runs before the condition is looked at, because results arrive through the
            // director's task queue. The condition is also checked once more after the frame that
            // passes the deadline.
            frames(1);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The pause leaves the processor to the server and the requests; without it the loop
            // would spin through frames while nothing can have arrived.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Runs frames for `seconds` of wall time, for checks that nothing arrives.
    void settle(double seconds = 0.4) { (void)runUntil([] { return false; }, seconds); }

    // The sample site with this server's address filled in, served from a
    // temporary copy. The pictures are the shipped ones; small ones of the
    // same layout are made when they are not there.
    void serveSampleSite() {
        const fs::path source = fs::path(MZ_SOURCE_DIR) / "tests/promo-site";
        const fs::path site = tmp.path() / "site";
        for (const char* path : {kExitPath, kRulesPath}) {
            // The template's picture addresses must name this server, whose address is known only
            // at run time, so the text is rewritten before it is served.
            const std::string text = replaceAll(readFile(source / (path + 1)), "{{BASE}}", server.url(""));
            writeFile(site / (path + 1), text);
        }
        mz::SdlImageDecoder decoder;
        const struct {
            const char* name;
            int width, height;
        } pictures[] = {{"exit.png", 400, 400}, {"thumbs.png", 300, 300}, {"ad.png", 600, 400}};
        for (const auto& p : pictures) {
            if (fs::exists(source / p.name)) {
                fs::copy_file(source / p.name, site / p.name);
                continue;
            }
            // Four bytes per pixel, all set to 200. The cast comes first so the product is
            // computed as size_t; the 400 by 400 picture takes 640000 bytes.
            mz::DecodedImage image{p.width, p.height, std::vector<uint8_t>(std::size_t(p.width) * p.height * 4, 200)};
            std::string error;
            // A failed ASSERT leaves only this helper, not the calling test. `siteDir` then stays
            // empty and no directory is served.
            ASSERT_TRUE(decoder.writePng(image, (site / p.name).string(), error)) << error;
        }
        // `sitePicture` reads from the same copy that the server sends, so stored files can be
        // compared byte for byte whether the pictures were copied or made here.
        siteDir = site;
        server.serveDirectory(site);
    }

    // An absent key reads as "<absent>", which differs from the "NULL" that the game stores for
    // "no text". A flag has no such mark: absent and false look alike.
    std::string str(const char* key) const { return store->getString(key, "<absent>"); }
    bool flag(const char* key) const { return store->getBool(key, false); }
    int num(const char* key) const { return store->getInt(key, -1); }
    std::string sitePicture(const char* name) const { return readFile(siteDir / name); }

    // Destroyed last: nothing here waits on the server.
    mz::test::LoopbackHttpServer server;
    mz::test::TempDir tmp;
    std::shared_ptr<mz::InMemorySettingsStore> store = std::make_shared<mz::InMemorySettingsStore>();
    std::string writable;
    fs::path siteDir;
};

TEST_F(PromotionTest, WholeRunStoresBothTextsTheNumbersAndThreePictures) {
    serveSampleSite();
    Promotion& promo = Promotion::instance();
    promo.callForLinks();
    // The complete flags are set at the batch ends, after the texts and numbers are stored, so
    // once all three hold the rest can be checked without more waiting.
    ASSERT_TRUE(runUntil([&] {
        return flag(keys::downloadExitImageComplete) && flag(keys::downloadAdImageComplete) &&
               flag(keys::downloadThumbImageComplete);
    }));

    EXPECT_EQ(str(keys::rulesExitMetaResponce), readFile(siteDir / (kExitPath + 1)));
    EXPECT_EQ(str(keys::rulesMetaResponce), readFile(siteDir / (kRulesPath + 1)));
    EXPECT_EQ(cells(promo.exitIds),
              "[com.example.cupcake_castle][com.example.tiny_train_yard][com.example.pancake_parade]"
              "[com.example.lemonade_stand]");
    EXPECT_EQ(promo.exitImageUrl, server.url("/exit.png"));
    EXPECT_EQ(num(keys::useCase), 3);
    EXPECT_EQ(num(keys::load), 4);
    EXPECT_EQ(num(keys::show), 2);
    // Part 2 is the value behind the last '=' of field 7; parts 0 and 1 hold the name and the
    // middle part.
    EXPECT_EQ(promo.linkParts[2], "com.example.cupcake_castle");

    EXPECT_EQ(str(keys::exitImagePath), writable + "exitImage.png");
    EXPECT_EQ(str(keys::adImagePath), writable + "adImage.png");
    EXPECT_EQ(str(keys::newImagePath), writable + "newImage.png");
    EXPECT_EQ(readFile(writable + "exitImage.png"), sitePicture("exit.png"));
    EXPECT_EQ(readFile(writable + "adImage.png"), sitePicture("ad.png"));
    EXPECT_EQ(readFile(writable + "newImage.png"), sitePicture("thumbs.png"));
    // Success leaves this flag true; it is a failure that clears it. Together with the complete
    // flags it holds back the next request below.
    EXPECT_TRUE(flag(keys::laodingImages));
    // A picture that trickles in is cut as a text is, not after two minutes.
    EXPECT_EQ(promo.downloader->totalTimeout(), mz::HttpClient::kDefaultTotalTimeoutSeconds);
    // Three files and three batch ends.
    EXPECT_EQ(promo.callbackCount, 6);
    for (const char* path : {kExitPath, kRulesPath, "/exit.png", "/ad.png", "/thumbs.png"})
        EXPECT_EQ(server.requestCount(path), 1) << path;

    // A new exit layer: both pictures complete and "laodingImages" holds.
    const int before = server.totalRequests();
    promo.callForLinks();
    // Proving that nothing was sent needs a fixed wait: the condition inside `settle` is never
    // true, so it always uses its full time.
    settle();
    EXPECT_EQ(server.totalRequests(), before);

    // Once the exit key is false again, its file is fetched anew, but its
    // picture is not: each picture starts once per process.
    store->setBool(keys::downloadExitImageComplete, false);
    promo.callForLinks();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(kExitPath) == 2; }));
    // The text has been requested but its answer may still be under way. Waiting on gives a second
    // picture request the chance to show up before the count is checked.
    settle();
    EXPECT_EQ(server.requestCount("/exit.png"), 1);
    EXPECT_EQ(server.requestCount(kRulesPath), 1);
    // No picture was started, so no batch end came to set the flag again.
    EXPECT_FALSE(flag(keys::downloadExitImageComplete));
}

TEST_F(PromotionTest, NoServerFailsThroughTheQueue) {
    gameConfig().promoServer.clear();
    Promotion::instance().callForLinks();
    EXPECT_TRUE(flag(keys::laodingImages)) << "the failure must not run inside callForLinks";
    // The failure is queued as a task, so it takes a frame to arrive. A caller can therefore
    // finish its own work after `callForLinks` before any key changes.
    ASSERT_TRUE(runUntil([&] { return !flag(keys::laodingImages); }));
    settle();
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
    EXPECT_EQ(str(keys::rulesMetaResponce), "NULL");
    EXPECT_EQ(server.totalRequests(), 0);
}

// The second round shows that a failure does not block later requests: each call to `callForLinks`
// adds one request per file, so both counts equal the round number.
TEST_F(PromotionTest, ErrorStatusesClearLoadingImagesAndAskAgain) {
    // Nothing served: 404 for the exit file. A 2xx other than 200 fails too.
    server.route(kRulesPath, HttpRoute(202, "ad=on|policy=on|useCase=9|load=9|show=9"));
    Promotion& promo = Promotion::instance();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // The first round's failure cleared the flag. It must be true again, or the wait for it to
        // fall would end at once and prove nothing.
        store->setBool(keys::laodingImages, true);
        promo.callForLinks();
        // Both requests must have reached the server before the flag is watched, since either
        // failure can clear it. The `settle` further down then lets the other failure arrive
        // before the keys are read.
        ASSERT_TRUE(runUntil([&] {
            return server.requestCount(kExitPath) == round && server.requestCount(kRulesPath) == round;
        }));
        ASSERT_TRUE(runUntil([&] { return !flag(keys::laodingImages); }));
        settle();
        EXPECT_FALSE(flag(keys::laodingImages));
        EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
        EXPECT_EQ(str(keys::rulesMetaResponce), "NULL");
        // Still the launch value and not 9: the body sent with status 202 is never read as rules.
        EXPECT_EQ(num(keys::useCase), 2);
    }
}

// One counter runs over successes and errors alike, and an error's place in it decides which keys
// it clears. The steps therefore build on each other and cannot be reordered.
TEST_F(PromotionTest, DownloadErrorsAreCountedWithTheSuccessesBefore) {
    auto exitText = [&](const char* picture) {
        return "<ids>a,b,c,d</ids><img>" + server.url(picture) + "</img>";
    };
    // An empty argument leaves the field without a value, so that picture is not requested. Each
    // step below can then make exactly one picture fail.
    auto rulesText = [&](const char* thumb, const char* promo) {
        return "ad=on|policy=on|useCase=3|load=4|show=2|apps=a,b,c,d|thumb=" + std::string(thumb) +
               "|adApp=x|adImage=" + promo;
    };
    // Error 1 (exit picture missing): the exit keys go.
    server.route(kExitPath, HttpRoute(200, exitText("/missing-exit.png")));
    store->setBool(keys::downloadAdImageComplete, true); // rules not asked for
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return Promotion::instance().callbackCount == 1; }));
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
    EXPECT_FALSE(flag(keys::downloadExitImageComplete));
    // The path is stored although no file arrived. A stored path alone does not mean there is a
    // picture; the complete flag does.
    EXPECT_EQ(str(keys::exitImagePath), writable + "exitImage.png");
    EXPECT_EQ(server.requestCount(kRulesPath), 0);

    // Error 2 (thumb missing): the promotion keys go, the exit keys stay.
    const std::string rules2 = rulesText(server.url("/missing-thumb.png").c_str(), "");
    server.route(kRulesPath, HttpRoute(200, rules2));
    store->setBool(keys::downloadExitImageComplete, true); // exit file not asked for
    store->setString(keys::rulesExitMetaResponce, "kept");
    // With both complete flags set and this one true, `callForLinks` would ask for nothing, so it
    // is cleared to get the rules requested.
    store->setBool(keys::laodingImages, false);
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return Promotion::instance().callbackCount == 2; }));
    EXPECT_EQ(str(keys::rulesMetaResponce), "NULL");
    EXPECT_FALSE(flag(keys::downloadAdImageComplete));
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "kept");
    EXPECT_TRUE(flag(keys::downloadExitImageComplete));

    // Error 3 (promotion picture missing): nothing changes.
    const std::string rules3 = rulesText("", server.url("/missing-ad.png").c_str());
    server.route(kRulesPath, HttpRoute(200, rules3));
    // The exit and thumb pictures have each had their one start in this process, so the third
    // error has to come from the promotion picture.
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return Promotion::instance().callbackCount == 3; }));
    settle();
    EXPECT_EQ(str(keys::rulesMetaResponce), rules3);
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "kept");
    EXPECT_TRUE(flag(keys::downloadExitImageComplete));
    EXPECT_EQ(server.requestCount(kExitPath), 1);

    // A fresh process whose exit picture arrived (file + batch = 2): its
    // first error is the third call-back and changes nothing.
    Promotion::resetForTests();
    serveSampleSite();
    // Only the exit route is replaced. The rules route from error 3 still answers ahead of the
    // served directory, so the rules go on naming the missing picture that causes the error below.
    server.route(kExitPath, HttpRoute(200, exitText("/exit.png")));
    store->setBool(keys::downloadExitImageComplete, false);
    // The rules are held back until the exit picture is complete. Otherwise their error could come
    // first, count as number 1 and clear the exit keys.
    store->setBool(keys::downloadAdImageComplete, true);
    store->setBool(keys::laodingImages, true);
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return flag(keys::downloadExitImageComplete); }));
    EXPECT_EQ(Promotion::instance().callbackCount, 2);
    store->setBool(keys::downloadAdImageComplete, false);
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return Promotion::instance().callbackCount == 3; }));
    EXPECT_EQ(str(keys::rulesMetaResponce), rules3);
    EXPECT_TRUE(flag(keys::downloadExitImageComplete));
    // The exit text survives because the error was number 3; as number 1 it would have been set to
    // "NULL".
    EXPECT_EQ(str(keys::rulesExitMetaResponce), exitText("/exit.png"));
}

TEST_F(PromotionTest, OnlyBatchEndsCompleteAPicture) {
    // Each finished file reports its source address as its custom id; a
    // picture is complete only when its batch reports its identifier.
    Promotion& promo = Promotion::instance();
    // The call-back takes the source address, the stored path and the custom id, and is called
    // here directly without a download. Even a path ending in the right file name must not
    // complete a picture.
    for (const char* name : {"exitImage.png", "adImage.png", "newImage.png"})
        promo.successCallback("http://h/" + std::string(name), writable + name, "http://h/" + std::string(name));
    EXPECT_FALSE(flag(keys::downloadExitImageComplete));
    EXPECT_FALSE(flag(keys::downloadAdImageComplete));
    EXPECT_FALSE(flag(keys::downloadThumbImageComplete));
    // A batch end carries neither address nor path, only its identifier, and completes just the
    // picture that belongs to it.
    promo.successCallback({}, {}, "thumbLoader");
    EXPECT_TRUE(flag(keys::downloadThumbImageComplete));
    EXPECT_FALSE(flag(keys::downloadExitImageComplete));
    EXPECT_FALSE(flag(keys::downloadAdImageComplete));
    // Three files and one batch end: every success call-back counts, including those that set no
    // flag.
    EXPECT_EQ(promo.callbackCount, 4);
}

TEST_F(PromotionTest, OnlyWebPictureAddressesAreFetched) {
    serveSampleSite();
    const std::string rules = "ad=on|policy=on|useCase=3|load=8|show=9|apps=a,b,c,d|thumb=|adApp=x|adImage=ftp://" +
                              server.url("/ad.png").substr(7);
    server.route(kRulesPath, HttpRoute(200, rules));
    // The file exists on disk, so it is the scheme that must stop the fetch, not a missing file.
    server.route(kExitPath, HttpRoute(200, "<ids>a,b,c,d</ids><img>file://" + (siteDir / "exit.png").string() + "</img>"));
    mz::LogCapture log;
    Promotion& promo = Promotion::instance();
    promo.callForLinks();
    // The exit picture counts as having no address, which fails as an error.
    ASSERT_TRUE(runUntil([&] { return promo.callbackCount == 1 && num(keys::useCase) == 3; }));
    settle();

    EXPECT_TRUE(log.contains("skipping picture address \"ftp://"));
    EXPECT_TRUE(log.contains("skipping picture address \"file://"));
    for (const char* file : {"exitImage.png", "adImage.png", "newImage.png"})
        EXPECT_FALSE(fs::exists(writable + file)) << file;
    // Just the two texts. Neither picture address led to a request.
    EXPECT_EQ(server.totalRequests(), 2);
    // Field 6 empty and field 8 skipped: no thumb, no promotion picture, yet
    // the rules and their numbers are stored.
    EXPECT_EQ(str(keys::rulesMetaResponce), rules);
    EXPECT_EQ(num(keys::load), 8);
    EXPECT_EQ(num(keys::show), 9);
    // A skipped or empty address never starts a download, so its path stays at the launch value.
    EXPECT_EQ(str(keys::adImagePath), "NULL");
    EXPECT_EQ(str(keys::newImagePath), "NULL");
    EXPECT_FALSE(promo.isPromoDownloadStarted);
    EXPECT_FALSE(promo.isThumbDownloadStarted);
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
    EXPECT_FALSE(flag(keys::downloadExitImageComplete));
}

TEST_F(PromotionTest, RuleNumbersThatAreNotNumbersKeepTheStoredOnes) {
    // Each number stands alone: "lots" has no digits and 99999999999 is beyond the int limit of
    // 2147483647, yet show=3 is still stored.
    const std::string rules = "ad=on|policy=on|useCase=lots|load=99999999999|show=3";
    server.route(kRulesPath, HttpRoute(200, rules));
    mz::LogCapture log;
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return str(keys::rulesMetaResponce) == rules; }));
    EXPECT_EQ(num(keys::useCase), 2);
    EXPECT_EQ(num(keys::load), 5);
    EXPECT_EQ(num(keys::show), 3);
    EXPECT_TRUE(log.contains("\"useCase\" keeps its value"));
    EXPECT_TRUE(log.contains("\"load\" keeps its value"));
}

// The rows sit on the edges: load accepts 0 and rejects -1, show accepts 60 and rejects 61, and
// useCase accepts 3 but neither 0 nor 7. A rejected number leaves its neighbours and the rules
// text to be stored as usual.
TEST_F(PromotionTest, RuleNumbersOutsideTheirRangeKeepTheStoredOnes) {
    struct Case {
        const char* rules;
        int useCase, load, show;
        const char* line;  // a fragment of the line expected, or null
    };
    const Case cases[] = {
        {"ad=on|policy=on|useCase=2|load=2147483647|show=2147483647", 2, 5, 1, "\"load\" keeps its value"},
        {"ad=on|policy=on|useCase=2|load=-1|show=61", 2, 5, 1, "\"show\" keeps its value"},
        {"ad=on|policy=on|useCase=2|load=0|show=60", 2, 0, 60, nullptr},
        // A use case the loading screen does not know would keep it up for good.
        {"ad=on|policy=on|useCase=0|load=3|show=2", 2, 3, 2, "is outside 1 to 3; \"useCase\" keeps its value"},
        {"ad=on|policy=on|useCase=7|load=3|show=2", 2, 3, 2, "is outside 1 to 3; \"useCase\" keeps its value"},
        {"ad=on|policy=on|useCase=-1|load=3|show=2", 2, 3, 2, "is outside 1 to 3; \"useCase\" keeps its value"},
        {"ad=on|policy=on|useCase=3|load=3|show=2", 3, 3, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        // A new instance for every row, with the launch values written again, so that a number
        // accepted in one row does not pass for a kept one in the next.
        Promotion::resetForTests();
        writeLaunchValues(LaunchWriter::Policy);
        server.route(kRulesPath, HttpRoute(200, c.rules));
        mz::LogCapture log;
        Promotion::instance().callForLinks();
        ASSERT_TRUE(runUntil([&] { return str(keys::rulesMetaResponce) == c.rules; }));
        EXPECT_EQ(num(keys::useCase), c.useCase);
        EXPECT_EQ(num(keys::load), c.load);
        EXPECT_EQ(num(keys::show), c.show);
        // A row without a fragment must log no rejection at all, which shows that its numbers were
        // stored because they were valid.
        if (c.line) EXPECT_TRUE(log.contains(c.line));
        else EXPECT_FALSE(log.contains("keeps its value"));
        store->setString(keys::rulesMetaResponce, "NULL");
    }
}

// Every failed request and download says so once, with outside bytes escaped.
TEST_F(PromotionTest, FailedRequestsAndDownloadsLogWhy) {
    // 3 MiB, 3145728 bytes, which is more than a picture download accepts.
    const std::string big(3u << 20, 'x');
    server.route("/big.png", HttpRoute(200, big));
    server.route(kExitPath, HttpRoute(500, "no"));
    server.route(kRulesPath, HttpRoute(200, "ad=on|policy=on|useCase=3|load=4|show=2|apps=a|thumb=" +
                                                server.url("/big.png") + "|adApp=x|adImage=\x1b[31m\x07"));
    mz::LogCapture log;
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return Promotion::instance().callbackCount >= 1; }));
    settle();
    EXPECT_TRUE(log.contains("request for \"" + server.url(kExitPath) + "\" failed: HTTP status 500")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("(too large:")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("\\x1b[31m\\x07")) << testing::PrintToString(log.lines());
    // The bytes are compared as unsigned because a plain char may be signed, and then bytes from
    // 0x80 up would be negative and fail the test although they are no control characters.
    for (const auto& line : log.lines())
        for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
    // A download that is cut off for its size must not leave a partial file under the picture's
    // name.
    EXPECT_FALSE(fs::exists(writable + "newImage.png"));

    // No server at all: one line, not silence.
    Promotion::resetForTests();
    gameConfig().promoServer.clear();
    // A second capture that starts empty, so lines from the first half of the test cannot satisfy
    // the check below.
    mz::LogCapture quiet;
    store->setBool(keys::downloadExitImageComplete, true);
    Promotion::instance().callForLinks();
    ASSERT_TRUE(runUntil([&] { return quiet.contains("no promotion server"); }));
}

// Both bodies exceed the limit of 65536 bytes, at over 1048576 and over 100000. They are otherwise
// well formed, so it is their size alone that gets them refused.
TEST_F(PromotionTest, TextsTooLargeToStoreOnEverySceneAreRefused) {
    // Within the client's general cap, far beyond any promotion text.
    const std::string rules = "ad=on|policy=on|useCase=3|load=4|show=2|apps=" + std::string(1u << 20, 'a');
    server.route(kRulesPath, HttpRoute(200, rules));
    server.route(kExitPath, HttpRoute(200, "<ids>a,b,c,d</ids><img>" + std::string(100000, 'x') + "</img>"));
    mz::LogCapture log;
    Promotion::instance().callForLinks();
    // The two failures can come in either order, so each has its own wait. EXPECT lets the second
    // be checked even when the first times out.
    for (const char* path : {kRulesPath, kExitPath})
        EXPECT_TRUE(runUntil([&] {
            return log.contains("request for \"" + server.url(path) + "\" failed: body larger than 65536 bytes");
        })) << path << testing::PrintToString(log.lines());
    settle();
    EXPECT_EQ(str(keys::rulesMetaResponce), "NULL");
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
    // A refused text must not be read in part: useCase=3 stands near its start, well within the
    // limit.
    EXPECT_NE(num(keys::useCase), 3);
}

TEST_F(PromotionTest, DroppedClientCallsNothingBack) {
    // useCase=1 differs from the launch value 2, so the last check can tell stored rules from
    // untouched ones.
    const std::string rules = "ad=on|policy=on|useCase=1|load=4|show=4";
    server.route(kExitPath, HttpRoute(200, "<ids>a,b,c,d</ids><img></img>").withDelay(0.3));
    server.route(kRulesPath, HttpRoute(200, rules).withDelay(0.3));
    Promotion& promo = Promotion::instance();
    promo.callForLinks();
    // Dropped while both answers are still held back by their 0.3 s delay, so they are under way
    // but not delivered.
    promo.dropHttpClient();
    // A full second, well over the 0.3 s delay, so a late answer would have time to show itself.
    settle(1.0);
    EXPECT_EQ(str(keys::rulesExitMetaResponce), "NULL");
    EXPECT_EQ(str(keys::rulesMetaResponce), "NULL");
    // Not even the failure path ran: it would have cleared this flag.
    EXPECT_TRUE(flag(keys::laodingImages));
    EXPECT_EQ(promo.callbackCount, 0);

    // The next exit layer asks with a new client.
    promo.callForLinks();
    ASSERT_TRUE(runUntil([&] { return str(keys::rulesMetaResponce) == rules; }));
    EXPECT_EQ(num(keys::useCase), 1);
}

} // namespace
