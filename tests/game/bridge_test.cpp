// The host bridge: dispatch of incoming envelopes to registered call-backs,
// the banner-height report, the registry, value conversion and the text
// handed to the host.
#include <gtest/gtest.h>
#include <jansson.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "bridge/NDKHelper.h"
#include "engine/core/log.h"
#include "engine/nodes/scene.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/view.h"
#include "frame/GameReset.h"
#include "support/engine_fixture.h"

namespace mz {
// Failure messages show values as JSON.
void PrintTo(const Value& v, std::ostream* os) {
    // An empty value has no JSON form (GetJsonFromObject returns null for it), so it gets its own
    // text instead of the "(not JSON)" used for a failed dump.
    if (v.isNone()) {
        *os << "(no value)";
        return;
    }
    NDKJsonPtr json = NDKHelper::GetJsonFromObject(v);
    // Without JSON_ENCODE_ANY Jansson dumps only arrays and objects and returns null for a bare
    // string, which is what most converted parameters in these tests are.
    char* text = json ? json_dumps(json.get(), JSON_COMPACT | JSON_ENCODE_ANY) : nullptr;
    *os << (text ? text : "(not JSON)");
    // json_dumps returns memory the caller must free; freeing null after a failed dump does
    // nothing.
    std::free(text);
}
} // namespace mz

namespace {

using mz::Value;

// What a recorder saw; lives outside the node so a test can read it after
// the node is gone.
struct Calls {
    // Counts runs rather than noting that one happened, so a message delivered twice shows up.
    int count = 0;
    mz::Node* target = nullptr;
    // Kept apart from the data because a null pointer and a pointer to an empty value would both
    // leave the field below empty.
    bool hadData = false;
    Value data;
};

// A layer that can be registered as a message target and writes what it receives into a shared
// record. The test and the node each hold the record, so destroying the node leaves the counts
// readable.
class Recorder : public mz::Layer {
public:
    explicit Recorder(std::shared_ptr<Calls> calls) : calls_(std::move(calls)) {}
    void onMessage(mz::Node* target, const Value* data) {
        ++calls_->count;
        calls_->target = target;
        calls_->hadData = data != nullptr;
        // Copies the value instead of keeping the pointer, so checks made some frames later do not
        // depend on how long the bridge holds the parameters.
        calls_->data = data ? *data : Value();
    }

private:
    std::shared_ptr<Calls> calls_;
};

// Builds the text a host would send. The parameters are spliced in as raw JSON, so a string must
// bring its own quotes: the name onCloseReturn with R"("x")" gives
// {"calling_method_name":"onCloseReturn","calling_method_params":"x"}. An empty second argument
// leaves the key out altogether, which differs from passing "null". The name is not escaped
// either.
std::string envelope(const std::string& name, const std::string& paramsJson = {}) {
    std::string text = R"({"calling_method_name":")" + name + "\"";
    if (!paramsJson.empty()) text += R"(,"calling_method_params":)" + paramsJson;
    return text + "}";
}

// Compared byte for byte with what the bridge sends after a banner report, so spacing matters.
const std::string kHideAd = R"({"calling_method_name":"hideAd"})";

// Runs the bridge against an in-memory settings store and a host that only collects the text sent
// to it. The selector list and the host sender are static in NDKHelper and would carry over
// between tests, so each test starts by setting them anew.
class BridgeTest : public mz::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        store = std::make_shared<mz::InMemorySettingsStore>();
        mz::Services s;
        s.settings = store;
        mz::installServices(std::move(s));
        // Launch values of the banner keys.
        store->setBool("scaleY", false);
        // Known starting values matter: several tests compare the whole store before and after to
        // prove that a message changed nothing.
        store->setInt("adData", 0);
        setWindowHeight(1080);
        NDKHelper::selectorList.clear();
        // The lambda captures the fixture, so it must not be called once the fixture is gone.
        // Tests that need another host replace it with their own.
        NDKHelper::setHostSender([this](const std::string& text) { sent.push_back(text); });
    }

    void TearDown() override { resetGame(); }

    // Gives the director a window of the wanted height. The width is 1.5 times the height, the
    // same shape as the 960 by 640 design size, so ExactFit scales both axes alike. The banner
    // report works with this pixel height, not with the 640 design units.
    void setWindowHeight(float pixels) {
        auto view = std::make_unique<mz::GLView>("test", mz::Size{pixels * 1.5f, pixels});
        view->setDesignResolutionSize(960, 640, mz::ResolutionPolicy::ExactFit);
        director().setOpenGLView(std::move(view));
    }

    // A recorder layer in the running scene, registered under `name`.
    Recorder* listen(const std::string& group, const std::string& name, std::shared_ptr<Calls> calls) {
        // The scene owns the recorder; the raw pointer returned is valid until the node is removed
        // or its scene is replaced.
        auto* r = scene->addChild(std::make_unique<Recorder>(std::move(calls)));
        NDKHelper::AddSelector(group, name, ndkSelector(&Recorder::onMessage), r);
        return r;
    }

    std::shared_ptr<mz::InMemorySettingsStore> store;
    std::vector<std::string> sent;
};

// Names in list order, which the tests rely on twice: lookup takes the first match, and removal by
// index reorders the list.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : NDKHelper::selectorList) out.push_back(e.getName());
    return out;
}

// --- banner-height report -------------------------------------------------------

TEST_F(BridgeTest, BannerReportStoresHeightLogsAndHidesAdWithoutCallingTheSelector) {
    // Each case pairs a window height and a reported banner height with the stored number and the
    // exact log lines, in order.
    struct Case {
        float windowHeight;
        std::string bundleid;
        int stored;
        std::vector<std::string> lines;
    };
    // The logged scale is 1 minus banner height over window height: 100 on 1080 gives 1 - 0.092593
    // = 0.907407, and 7 on 768 gives 0.990885. The leading zeros of "007" are accepted. The last
    // case ends in 590 where exact arithmetic would round to 593, as a single-precision result
    // does.
    const std::vector<Case> cases = {
        {1080, "100", 100,
         {"ad size form java 100.000000", "device scene height 1080", "scale of scene 0.907407", "breaked here"}},
        {1080, "108", 108,
         {"ad size form java 108.000000", "device scene height 1080", "scale of scene 0.900000", "breaked here"}},
        {640, "0", 0, {"ad size form java 0.000000", "device scene height 640", "scale of scene 1.000000", "breaked here"}},
        {768, "007", 7,
         {"ad size form java 7.000000", "device scene height 768", "scale of scene 0.990885", "breaked here"}},
        // Taller than the screen: stored as reported, the scale shown as computed.
        {1080, "2000", 2000,
         {"ad size form java 2000.000000", "device scene height 1080", "scale of scene -0.851852", "breaked here"}},
        {1080, "100000", 100000,
         {"ad size form java 100000.000000", "device scene height 1080", "scale of scene -91.592590",
          "breaked here"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundleid);
        NDKHelper::selectorList.clear();
        sent.clear();
        store->setBool("scaleY", false);
        // Starts from -1 rather than 0, so the case that reports "0" proves that a zero was really
        // written.
        store->setInt("adData", -1);
        setWindowHeight(c.windowHeight);
        auto calls = std::make_shared<Calls>();
        listen("bannerSel", "returnFromBanner", calls);

        // Opened after the window and the recorder are set up, so the comparison below covers just
        // the lines the report itself causes.
        mz::LogCapture log;
        NDKHelper::receiveFromHost(envelope("returnFromBanner", R"({"bundleid":")" + c.bundleid + "\"}"));
        // Queued selector calls run during a frame, so frames must pass before a count of zero
        // means that the registered selector was passed over.
        frames(2);

        EXPECT_EQ(store->getInt("adData", -1), c.stored);
        EXPECT_TRUE(store->getBool("scaleY"));
        EXPECT_EQ(log.lines(), c.lines);
        EXPECT_EQ(sent, std::vector<std::string>{kHideAd});
        EXPECT_EQ(calls->count, 0);
    }
}

// The entry outlives its node, and its presence in the list is enough for the report to be
// accepted. With no entry of that name the same message is dropped, as
// MessagesNobodyAnswersChangeNothing shows.
TEST_F(BridgeTest, BannerReportCountsEvenAfterTheRequestingSceneIsGone) {
    // The menu asks for the banner and is replaced before the host answers.
    auto calls = std::make_shared<Calls>();
    listen("bannerSel", "returnFromBanner", calls)->removeFromParent();
    frames(1);
    NDKHelper::receiveFromHost(envelope("returnFromBanner", R"({"bundleid":"90"})"));
    frames(1);
    EXPECT_EQ(store->getInt("adData"), 90);
    EXPECT_TRUE(store->getBool("scaleY"));
    EXPECT_EQ(sent, std::vector<std::string>{kHideAd});
    EXPECT_EQ(calls->count, 0);
}

// A refused height must neither overwrite the last good one nor clear the flag, yet the host is
// still told to hide the ad, just as after a good report.
TEST_F(BridgeTest, BadBannerHeightIsIgnoredButTheBannerStaysHidden) {
    // Stands for an earlier, accepted report; 50 appears in none of the bad inputs, so a change
    // would be noticed.
    store->setInt("adData", 50);
    store->setBool("scaleY", true);
    // The height must be a JSON string of plain ASCII digits, at most 100000, so "100001" is the
    // first value past the limit. The bare 100 matters most: conversion turns numbers into
    // strings, so the type has to be checked on the JSON itself, before that difference is lost.
    // Signs, spaces, fractions and non-Latin digits are refused too.
    const std::vector<std::string> bad = {
        R"("abc")", R"("-5")", R"("99999999999")", R"("")", "100", R"("12a")", R"(" 12")",
        R"("+12")", R"("100001")", R"("1.5")", "null", R"(["100"])", R"("١٢")",
    };
    auto calls = std::make_shared<Calls>();
    listen("bannerSel", "returnFromBanner", calls);
    for (const auto& value : bad) {
        SCOPED_TRACE(value);
        sent.clear();
        mz::LogCapture log;
        NDKHelper::receiveFromHost(envelope("returnFromBanner", R"({"bundleid":)" + value + "}"));
        frames(1);

        EXPECT_EQ(store->getInt("adData"), 50);
        EXPECT_TRUE(store->getBool("scaleY"));
        // One line per bad report, checked by two key words so that the rest of its wording may
        // change.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("bundleid"), std::string::npos);
        EXPECT_NE(log.lines()[0].find("ignored"), std::string::npos);
        EXPECT_EQ(sent, std::vector<std::string>{kHideAd});
        EXPECT_EQ(calls->count, 0);
    }
}

// Names must match exactly. The three messages miss the one registered entry by having another
// name, by letter case and by a trailing space; even the banner report, which the bridge handles
// itself, needs an entry under its name.
TEST_F(BridgeTest, MessagesNobodyAnswersChangeNothing) {
    auto calls = std::make_shared<Calls>();
    listen("AdSelectors", "onCloseReturn", calls);
    const auto before = store->values();
    mz::LogCapture log;
    NDKHelper::receiveFromHost(envelope("returnFromBanner", R"({"bundleid":"100"})"));
    NDKHelper::receiveFromHost(envelope("onclosereturn"));
    NDKHelper::receiveFromHost(envelope("onCloseReturn ", R"("x")"));
    frames(2);

    EXPECT_EQ(store->values(), before);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"host: message dropped: no handler for \"returnFromBanner\"",
                                                     "host: message dropped: no handler for \"onclosereturn\"",
                                                     "host: message dropped: no handler for \"onCloseReturn \""}));
    EXPECT_EQ(calls->count, 0);
}

// --- dispatch ---------------------------------------------------------------------

TEST_F(BridgeTest, ParamsReachTheSelectorConvertedAtTheNextActionUpdate) {
    // Pairs raw parameter JSON with what the selector should be given; the flag says whether it
    // gets a pointer or null.
    struct Case {
        std::string params; // JSON; empty for none
        bool hadData;
        Value data;
    };
    // Numbers and booleans arrive as strings, with true as "1" and false as "0", and a null member
    // is dropped from its dictionary. Parameters of null count as none, so the selector gets a
    // null pointer, while {} still delivers a pointer to an empty dictionary.
    const std::vector<Case> cases = {
        {R"([1,"a",true])", true, Value::array({"1", "a", "1"})},
        {R"("closed")", true, Value("closed")},
        {"", false, Value()},
        {"null", false, Value()},
        {R"({"reward":2.5,"ok":false,"gone":null})", true, Value::dictionary({{"reward", "2.5"}, {"ok", "0"}})},
        {"{}", true, Value::dictionary()},
        {"42", true, Value("42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        NDKHelper::selectorList.clear();
        auto calls = std::make_shared<Calls>();
        Recorder* r = listen("AdSelectors", "onCloseReturn", calls);

        NDKHelper::receiveFromHost(envelope("onCloseReturn", c.params));
        // Receiving a message only queues the call. A handler therefore never runs inside
        // receiveFromHost, and callers may go on using their nodes until the next frame.
        EXPECT_EQ(calls->count, 0) << "ran before the action update";
        frames(1);
        ASSERT_EQ(calls->count, 1);
        EXPECT_EQ(calls->target, r);
        EXPECT_EQ(calls->hadData, c.hadData);
        EXPECT_EQ(calls->data, c.data);
        // Further frames would expose a queued call that was not removed after running.
        frames(2);
        EXPECT_EQ(calls->count, 1) << "ran twice";
    }
}

// The lookup goes by name in order of registration and ignores the group, so the second entry is
// never reached. Both messages are queued before a single frame, and neither may replace the
// other: the count must be 2.
TEST_F(BridgeTest, FirstMatchingEntryWinsAndEachMessageRunsOnce) {
    auto first = std::make_shared<Calls>();
    auto second = std::make_shared<Calls>();
    listen("AdSelectors", "onCloseReturn", first);
    listen("other", "onCloseReturn", second);
    NDKHelper::receiveFromHost(envelope("onCloseReturn"));
    NDKHelper::receiveFromHost(envelope("onCloseReturn"));
    frames(1);
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(second->count, 0);
}

// Covers three ways for a target to vanish: after its call was queued, before the message came,
// and together with its scene. In each the call must be dropped without touching the dead node.
TEST_F(BridgeTest, TargetGoneBeforeItsCallIsDroppedSafely) {
    // Removed after the call was queued.
    auto queued = std::make_shared<Calls>();
    Recorder* r = listen("AdSelectors", "onCloseReturn", queued);
    NDKHelper::receiveFromHost(envelope("onCloseReturn", R"({"a":"b"})"));
    r->removeFromParent();
    frames(3);
    EXPECT_EQ(queued->count, 0);

    // Destroyed before the message came; the entry stays but is never touched.
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    // The entry reads as null once its node is destroyed instead of keeping a dangling pointer,
    // which is what lets the bridge recognise a dead target.
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), nullptr);
    NDKHelper::receiveFromHost(envelope("onCloseReturn", R"({"a":"b"})"));
    frames(2);
    EXPECT_EQ(queued->count, 0);

    // Its whole scene replaced, as when the player moves on.
    auto inOldScene = std::make_shared<Calls>();
    NDKHelper::selectorList.clear();
    listen("AdSelectors", "onCloseReturn", inOldScene);
    NDKHelper::receiveFromHost(envelope("onCloseReturn"));
    // The call is still pending when the swap is requested, with no transition time. The second
    // message, sent after the old scene has gone, then meets an entry whose target is dead.
    director().replaceScene(mz::Scene::create(), 0);
    frames(3);
    NDKHelper::receiveFromHost(envelope("onCloseReturn"));
    frames(2);
    EXPECT_EQ(inOldScene->count, 0);
}

// Handlers in the game may replace their own registrations while they run, so the bridge must not
// depend on the list entry staying alive during the call.
TEST_F(BridgeTest, SelectorMayRemoveItsOwnGroupAndRegisterAgain) {
    int runs = 0;
    auto* layer = scene->addChild(mz::Layer::create());
    // A selector may be any callable taking the target and the data; ndkSelector, used by listen,
    // is not the only way to make one.
    NDKHelper::AddSelector("AdSelectors", "onCloseReturn",
                           [&runs, layer](mz::Node* target, const Value* data) {
                               ++runs;
                               EXPECT_EQ(target, layer);
                               // This destroys the entry that led to the running lambda. The
                               // captures and the data used afterwards stay valid only if the
                               // queued call holds its own copies.
                               NDKHelper::RemoveSelectorsInGroup("AdSelectors");
                               // Still readable after its own entry is gone.
                               EXPECT_EQ(data->asString(), "bye");
                               NDKHelper::AddSelector("AdSelectors", "returnFromAD", nullptr, layer);
                           },
                           layer);
    NDKHelper::receiveFromHost(envelope("onCloseReturn", R"("bye")"));
    frames(1);
    EXPECT_EQ(runs, 1);
    // The entry added during the call must survive it, so the removal may not be repeated or
    // delayed until the handler returns.
    EXPECT_EQ(names(), std::vector<std::string>{"returnFromAD"});
    // An entry with no selector answers without effect.
    NDKHelper::receiveFromHost(envelope("returnFromAD"));
    frames(1);
    EXPECT_EQ(runs, 1);
}

// --- registry -----------------------------------------------------------------------

TEST_F(BridgeTest, RemovingAGroupLeavesEveryOtherEntry) {
    // The two entries to remove stand on either side of the one to keep, so both the shifting of
    // positions and the end of the list are exercised.
    auto calls = std::make_shared<Calls>();
    listen("AdSelectors", "returnFromAD", calls);
    Recorder* banner = listen("bannerSel", "returnFromBanner", calls);
    listen("AdSelectors", "onCloseReturn", calls);

    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    const auto& left = NDKHelper::selectorList[0];
    EXPECT_EQ(left.getName(), "returnFromBanner");
    EXPECT_EQ(left.getGroup(), "bannerSel");
    EXPECT_EQ(left.getTarget(), banner);

    NDKHelper::receiveFromHost(envelope("onCloseReturn"));
    NDKHelper::receiveFromHost(envelope("returnFromAD"));
    frames(1);
    EXPECT_EQ(calls->count, 0);

    // Removing a group that has no entries is harmless.
    NDKHelper::RemoveSelectorsInGroup("nothing");
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    EXPECT_TRUE(NDKHelper::selectorList.empty());
}

// Removal fills the gap with the last entry instead of shifting the rest, so order is not
// preserved: taking index 1 from a, b, c, d gives a, d, c. Taking the last index simply shortens
// the list.
TEST_F(BridgeTest, RemoveAtIndexMovesTheLastIntoThePlace) {
    auto* layer = scene->addChild(mz::Layer::create());
    for (const char* n : {"a", "b", "c", "d"}) NDKHelper::AddSelector("g", n, nullptr, layer);
    NDKHelper::RemoveAtIndex(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "d", "c"}));
    NDKHelper::RemoveAtIndex(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "d"}));
    // With two entries left, index 2 is one past the end and must be ignored. The next call passes
    // the largest size_t, which would wrap to 0 in a bounds test that adds one to the index.
    NDKHelper::RemoveAtIndex(2);
    NDKHelper::RemoveAtIndex(static_cast<size_t>(-1));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "d"}));
}

// --- outgoing ------------------------------------------------------------------------

TEST_F(BridgeTest, OutgoingTextIsCompactAsciiWithParamsOnlyWhenGiven) {
    struct Case {
        std::string name;
        const Value* params;
        std::string text;
    };
    const Value banner = Value::dictionary({{"bundleid", "loadADMob"}});
    // A pointer to an empty value must give the same text as a null pointer: no parameters key at
    // all.
    const Value none;
    const Value accents = Value::dictionary({{"title", "Crème brûlée 🍕"}, {"a", Value::array({"x", "y"})}});
    // A string JSON cannot carry is left out, like no value.
    const Value notUtf8 = Value::dictionary({{"ok", "yes"}, {"bad", "\xff\xfe"}, {"empty", Value()}});
    const std::vector<Case> cases = {
        {"hideAd", nullptr, kHideAd},
        {"loadAdMobBanner", &banner,
         R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
        {"savePhoto", &none, R"({"calling_method_name":"savePhoto"})"},
        {"savePhoto", &accents,
         R"({"calling_method_name":"savePhoto","calling_method_params":{"a":["x","y"],"title":"Cr\u00E8me br\u00FBl\u00E9e \uD83C\uDF55"}})"},
        {"showAd", &notUtf8, R"({"calling_method_name":"showAd","calling_method_params":{"ok":"yes"}})"},
        {"naïve", nullptr, R"({"calling_method_name":"na\u00EFve"})"},
    };
    // The flag is true for outgoing text. The observer must see exactly the bytes the host gets,
    // once per message.
    std::vector<std::pair<bool, std::string>> traced;
    NDKHelper::setTraceObserver([&](bool out, const std::string& t) { traced.emplace_back(out, t); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        traced.clear();
        SendMessageWithParams(c.name, c.params);
        EXPECT_EQ(sent, std::vector<std::string>{c.text});
        EXPECT_EQ(traced, (std::vector<std::pair<bool, std::string>>{{true, c.text}}));
    }
}

// The two refusals happen at different points: an empty name stops the message before the trace, a
// missing host only after it. Neither writes a log line.
TEST_F(BridgeTest, NothingGoesOutForAnEmptyNameOrWithoutAHost) {
    std::vector<std::string> traced;
    NDKHelper::setTraceObserver([&](bool, const std::string& t) { traced.push_back(t); });
    mz::LogCapture log;
    SendMessageWithParams("", Value::dictionary({{"bundleid", "loadADMob"}}));
    SendMessageWithParams("");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(traced.empty());

    // No host present: dropped without a word; the trace still shows it.
    NDKHelper::setHostSender(nullptr);
    SendMessageWithParams("showAd");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(traced, std::vector<std::string>{R"({"calling_method_name":"showAd"})"});
    EXPECT_TRUE(log.lines().empty());
}

// The sender is entered again while its first call is still running, so the bridge may hold no
// half-finished state when it calls the host.
TEST_F(BridgeTest, HostAnsweringAtOnceIsHandledInOrder) {
    // Like the desktop host: the banner request is answered inside the call.
    std::vector<std::pair<bool, std::string>> traced;
    NDKHelper::setTraceObserver([&](bool out, const std::string& t) { traced.emplace_back(out, t); });
    const std::string answer = envelope("returnFromBanner", R"({"bundleid":"54"})");
    NDKHelper::setHostSender([&](const std::string& text) {
        sent.push_back(text);
        // Answering just the banner request is essential. The answer makes the bridge send hideAd
        // through this same sender, and replying to that as well would recurse without end.
        if (text.find("loadAdMobBanner") != std::string::npos) NDKHelper::receiveFromHost(answer);
    });
    auto calls = std::make_shared<Calls>();
    listen("bannerSel", "returnFromBanner", calls);
    const std::string request =
        R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})";

    SendMessageWithParams("loadAdMobBanner", Value::dictionary({{"bundleid", "loadADMob"}}));
    // No frame has run yet: unlike a selector call, the height is stored inside receiveFromHost.
    // The trace order below also requires each text to be traced before it is passed on or acted
    // upon.
    EXPECT_EQ(store->getInt("adData"), 54);
    EXPECT_EQ(sent, (std::vector<std::string>{request, kHideAd}));
    EXPECT_EQ(traced, (std::vector<std::pair<bool, std::string>>{{true, request}, {false, answer}, {true, kHideAd}}));
}

// --- incoming text ---------------------------------------------------------------------

TEST_F(BridgeTest, UnparsableTextWritesTheErrorLineAndOneLogLine) {
    // Pairs a text with the line on which the parser should report its error.
    struct Case {
        std::string text;
        int line;
    };
    const std::vector<Case> cases = {
        {"{not json", 1},
        {"", 1},
        {"{\"calling_method_name\":\"onCloseReturn\",\n\n  oops}", 3},
        {R"({"calling_method_name":"onCloseReturn"} trailing)", 1},
        {"{\"calling_method_name\":\"onClose\xff\"}", 1},
        // A bare value is not an envelope.
        {R"("onCloseReturn")", 1},
        {"42", 1},
        {"null", 1},
    };
    auto calls = std::make_shared<Calls>();
    listen("AdSelectors", "onCloseReturn", calls);
    const auto before = store->values();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        mz::LogCapture log;
        // Standard error is captured as well as the log, because the first of the two lines
        // expected there does not go through the log. The capture must be closed by
        // GetCapturedStderr before the next round opens another.
        testing::internal::CaptureStderr();
        NDKHelper::receiveFromHost(c.text);
        const std::string err = testing::internal::GetCapturedStderr();
        frames(1);
        // The host's line first, then the game's log line (also on standard error).
        EXPECT_TRUE(std::regex_match(err, std::regex("error: on line " + std::to_string(c.line) + ": [^\n]+\n" +
                                                     "host: message is not JSON \\(line " + std::to_string(c.line) +
                                                     ": [^\n]+\\)\n")))
            << err;
        // The parser's own wording is matched loosely above and left out here, so the test pins
        // the bridge's text and the line number but not the library's phrases.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].rfind("host: message is not JSON", 0), 0u);
    }
    EXPECT_EQ(calls->count, 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(store->values(), before);
}

// These texts parse as JSON but fail a later check: first that the top level is an object, then
// that the name is a string, and last that a handler has that name. Each stage has its own log
// line.
TEST_F(BridgeTest, EnvelopesWithoutAUsableNameAreDroppedWithALogLine) {
    auto calls = std::make_shared<Calls>();
    listen("AdSelectors", "onCloseReturn", calls);
    // Both handlers are registered so that a message wrongly let through would show up in the
    // counts, the store or the sent texts.
    listen("bannerSel", "returnFromBanner", calls);
    const auto before = store->values();
    const std::string notObject = "host: message dropped: not a JSON object";
    const std::string noName = "host: message dropped: its method name is missing or not a string";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"[]", notObject},
        {R"(["onCloseReturn"])", notObject},
        {"{}", noName},
        {R"({"calling_method_name":5})", noName},
        {R"({"calling_method_name":null,"calling_method_params":"x"})", noName},
        {R"({"calling_method_name":["onCloseReturn"]})", noName},
        {R"({"calling_method_params":{"bundleid":"100"}})", noName},
        // Outside bytes stay on one line: control characters are escaped.
        {"{\"calling_method_name\":\"x\\u001b[2J\\r\"}", "host: message dropped: no handler for \"x\\x1b[2J\\x0d\""},
    };
    for (const auto& [t, line] : texts) {
        SCOPED_TRACE(t);
        mz::LogCapture log;
        NDKHelper::receiveFromHost(t);
        frames(1);
        EXPECT_EQ(log.lines(), std::vector<std::string>{line});
    }
    EXPECT_EQ(calls->count, 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(store->values(), before);
}

// Checks the limits of 32 levels and 65536 bytes. Both must hold before the parameters are
// converted, since converting deep nesting by recursion could exhaust the stack.
TEST_F(BridgeTest, DeepOrHugeMessagesAreDroppedWithALogLineBeforeTheyReachAnything) {
    auto calls = std::make_shared<Calls>();
    listen("AdSelectors", "onCloseReturn", calls);
    listen("bannerSel", "returnFromBanner", calls);
    std::vector<std::pair<bool, std::string>> traced;
    NDKHelper::setTraceObserver([&](bool outgoing, const std::string& text) { traced.emplace_back(outgoing, text); });
    // Gives closed, empty arrays inside one another: nested(2) is [[]].
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string deep = "host: message dropped: nested deeper than 32 levels";
    // About 50 MB of padding around an otherwise valid banner report, so acting on it despite its
    // size would change the stored height.
    const std::string huge = envelope("returnFromBanner", R"({"bundleid":"100","pad":")" + std::string(50 << 20, 'x') + "\"}");
    // The envelope's own object counts as a level, so nested(33) inside it reaches 34. The third
    // text has no envelope at all, which shows that depth is judged before the check for an
    // object.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {envelope("onCloseReturn", nested(2000)), deep},
        {envelope("onCloseReturn", nested(33)), deep},
        {std::string(5000, '[') + std::string(5000, ']'), deep},
        // Unclosed is as deep as closed.
        {envelope("onCloseReturn", std::string(10000, '{')), deep},
        {huge, "host: message dropped: " + std::to_string(huge.size()) + " bytes, more than 65536"},
    };
    const auto before = store->values();
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        traced.clear();
        mz::LogCapture log;
        NDKHelper::receiveFromHost(text);
        frames(1);
        EXPECT_EQ(log.lines(), std::vector<std::string>{line});
        // Too big to copy into the trace; the deep one is small enough to show.
        EXPECT_EQ(traced.size(), text.size() > 65536 ? 0u : 1u);
    }
    EXPECT_EQ(calls->count, 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(store->values(), before);

    // At the bound, and with brackets inside strings, the message still arrives.
    NDKHelper::receiveFromHost(envelope("onCloseReturn", "[" + nested(30) + ",\"" + std::string(100, '[') + "\\\"\"]"));
    // The message just received is exactly 32 levels deep: the envelope, the outer array and 30
    // nested ones. Its string holds 100 more brackets and an escaped quote, so a depth count that
    // looked inside strings, or ended one at the escaped quote, would go wrong.
    frames(1);
    ASSERT_EQ(calls->count, 1);
    EXPECT_TRUE(calls->data.isArray());
}

// Mutates two valid messages 3000 times and then checks what they could reach. Some mutated texts
// are still valid and get delivered, so the test limits the effects instead of expecting none.
TEST_F(BridgeTest, ArbitraryBytesNeverCrashAndLeaveTheBridgeWorking) {
    auto calls = std::make_shared<Calls>();
    Recorder* recorder = listen("AdSelectors", "onCloseReturn", calls);
    listen("bannerSel", "returnFromBanner", calls);
    const std::vector<std::string> seeds = {
        envelope("onCloseReturn", R"({"a":[1,2.5e300,{"b":null}],"c":"\u00e9\ud83c\udf55"})"),
        envelope("returnFromBanner", R"({"bundleid":"100"})"),
    };
    // A fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 rng(7);
    // Keeps the parser's many error lines out of the test output; the text itself is thrown away
    // after the loop.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3000; ++i) {
        std::string text = seeds[static_cast<size_t>(i) % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        // Stops once an erase has emptied the text, because the position is a remainder by its
        // size.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text[at] = static_cast<char>(rng() % 256); break;
            case 1: text.erase(at, 1 + rng() % 8); break;
            default: text.insert(at, 1, static_cast<char>(rng() % 256)); break;
            }
        }
        NDKHelper::receiveFromHost(text);
        // Frames run only now and then, so calls pile up and are then run together.
        if (i % 100 == 0) frames(1);
    }
    testing::internal::GetCapturedStderr();
    // Runs the calls still queued from the last inputs; otherwise they would be added to the count
    // of the final message.
    frames(1);

    // Whatever got through reached only what it may: the two entries stand,
    // a banner report writes only the banner keys and asks only to hide the ad.
    EXPECT_EQ(names(), (std::vector<std::string>{"onCloseReturn", "returnFromBanner"}));
    // These are the two keys SetUp wrote, so any third key means that a mutated message reached
    // the settings.
    for (const auto& [key, value] : store->values()) EXPECT_TRUE(key == "scaleY" || key == "adData") << key;
    for (const auto& text : sent) EXPECT_EQ(text, kHideAd);
    // And the next well-formed message is delivered as ever, once.
    const int before = calls->count;
    // The count is compared with its earlier value because mutated messages may already have
    // raised it.
    NDKHelper::receiveFromHost(envelope("onCloseReturn", R"({"ok":"yes"})"));
    frames(1);
    EXPECT_EQ(calls->count, before + 1);
    EXPECT_EQ(calls->target, recorder);
    ASSERT_TRUE(calls->hadData);
    EXPECT_EQ(calls->data, Value::dictionary({{"ok", "yes"}}));
}

// --- conversion --------------------------------------------------------------------------

TEST(BridgeConversion, JsonToEngineValues) {
    struct Case {
        const char* json;
        Value expected;
    };
    // Integers keep every digit: 9007199254740993 is 2^53 + 1, which a double cannot hold, so they
    // must not pass through one. Reals get six significant digits, so 3.14159265 becomes 3.14159
    // and 1234567.0 becomes 1.23457e+06. The way a number is written decides: 10000000.0 is a real
    // and turns into 1e+07. Nulls vanish from arrays and dictionaries, so later array elements
    // move up.
    const std::vector<Case> cases = {
        {"12", Value("12")},
        {"-7", Value("-7")},
        {"0", Value("0")},
        {"9007199254740993", Value("9007199254740993")},
        {"2.5", Value("2.5")},
        {"1e7", Value("1e+07")},
        {"10000000.0", Value("1e+07")},
        {"0.1", Value("0.1")},
        {"3.14159265", Value("3.14159")},
        {"123456.0", Value("123456")},
        {"1234567.0", Value("1.23457e+06")},
        {"-0.0001", Value("-0.0001")},
        {"1e-05", Value("1e-05")},
        {"true", Value("1")},
        {"false", Value("0")},
        {"null", Value()},
        {R"("")", Value("")},
        {R"("\u00e9\n")", Value("\xc3\xa9\n")},
        {"[]", Value::array()},
        {R"([1,null,"a",[false]])", Value::array({"1", "a", Value::array({"0"})})},
        {R"({"a":{"b":[true]},"n":null,"x":1.5})",
         Value::dictionary({{"a", Value::dictionary({{"b", Value::array({"1"})}})}, {"x", "1.5"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        json_error_t error;
        // JSON_DECODE_ANY is needed for the bare numbers, strings and literals, which Jansson
        // otherwise refuses at the top level.
        json_t* json = json_loads(c.json, JSON_DECODE_ANY, &error);
        ASSERT_NE(json, nullptr) << error.text;
        EXPECT_EQ(NDKHelper::GetObjectFromJson(json), c.expected);
        // json_loads hands over a reference that the test must release; the conversion has only
        // borrowed it.
        json_decref(json);
    }
    // A null pointer, as when an envelope has no parameters, converts to the same empty value as a
    // JSON null.
    EXPECT_TRUE(NDKHelper::GetObjectFromJson(nullptr).isNone());
}

// The round trip is not exact: empty values are left out of arrays and dictionaries on the way to
// JSON, so the result is compared with a separate expected value and not with the input.
TEST(BridgeConversion, EngineValuesToJsonAndBack) {
    const Value v = Value::dictionary({
        {"list", Value::array({"a", Value(), Value::dictionary({{"k", "v"}})})},
        {"none", Value()},
        {"text", "t\"\\/"},
    });
    NDKJsonPtr json = NDKHelper::GetJsonFromObject(v);
    ASSERT_TRUE(json);
    char* text = json_dumps(json.get(), JSON_COMPACT);
    // Quotes and backslashes are escaped, but the slash stays as it is.
    EXPECT_STREQ(text, R"({"list":["a",{"k":"v"}],"text":"t\"\\/"})");
    std::free(text);
    EXPECT_EQ(NDKHelper::GetObjectFromJson(json.get()),
              Value::dictionary({{"list", Value::array({"a", Value::dictionary({{"k", "v"}})})}, {"text", "t\"\\/"}}));
    // An empty value on its own gives a null pointer rather than a JSON null, so callers must test
    // the result before using it.
    EXPECT_FALSE(NDKHelper::GetJsonFromObject(Value()));
}

} // namespace
