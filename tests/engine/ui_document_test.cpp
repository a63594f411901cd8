// UI documents: the loaded tree, timelines stepped at the game's 1/30 s frame,
// and broken files that must load as an empty node with one log line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/render/texture_cache.h"
#include "engine/formats/ui_document.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

using test::EngineFixture;

// Checks the loading and playing of UI documents, read from the fixture folder, from strings built
// here, and from the format page and assets. A load gives a root node, a timeline and an error
// text; to play one, a test moves the root into the scene and runs the timeline on it as an
// action, so that frames(n) steps it. The timeline binds its tracks to nodes on its first step,
// hence the many frames(1) before a pose is checked. SetUp must install the file service and fill
// the texture cache before a document is loaded.
class UiDocumentTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Lines logged once are remembered beyond a single test; without this, a complaint already
        // made elsewhere would be swallowed and the line counts below would fail.
        resetLogOnce();
        Services s;
        s.files = std::make_shared<FileUtils>(MZ_SOURCE_DIR "/tests/fixtures/ui");
        installServices(std::move(s));
        // Pictures straight into the cache, so sprites get real sizes without decoding.
        panelPicture = picture("ui/panel.png", 200, 100);
        yesPicture = picture("ui/yes.png", 40, 20);
        // The return value can be dropped here, as the cache holds the picture. The 4 x 4 shade is
        // far from 960 x 640, so a stretched size cannot be mistaken for the picture's own.
        picture("ui/no.png", 40, 20);
        picture("ui/shade.png", 4, 4);
    }
    void TearDown() override {
        resetServices();
        EngineFixture::TearDown();
    }

    // Registers an opaque white picture under the name the documents use. The buffer needs four
    // bytes a pixel, so 200 x 100 takes 80000; the cast widens the product before it is multiplied
    // out.
    TexturePtr picture(const std::string& name, int w, int h) {
        return director().textureCache().addPixels(name, w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
    }

    // The fixture panel in the scene with its timeline running on the root.
    UiTimeline* loadPanel() {
        auto ui = UiDocument::load("panel.csb");
        // EXPECT and not ASSERT, since gtest's fatal checks return without a value and so need a
        // void function. After a failed load the test goes on with the empty node and timeline.
        EXPECT_TRUE(ui.ok()) << ui.error;
        // The scene owns the tree from here on; root is only borrowed and dangles once the node is
        // removed from the scene.
        root = scene->addChild(std::move(ui.root));
        // The node takes over the timeline, so the returned pointer is good only while the root
        // lives. The cast is needed because runAction does not return the derived type.
        return static_cast<UiTimeline*>(root->runAction(std::move(ui.timeline)));
    }
    // Gives null when the path leads nowhere, and the tests mostly dereference the result
    // directly, so a wrong path crashes rather than fails.
    Node* at(std::string_view path) const { return UiDocument::findChild(root, path); }

    Node* root = nullptr;
    TexturePtr panelPicture, yesPicture;
};

TEST_F(UiDocumentTest, LoadsTheTreeAsWritten) {
    auto ui = UiDocument::load("panel.csb");
    ASSERT_TRUE(ui.ok()) << ui.error;
    ASSERT_TRUE(ui.root && ui.timeline);
    // This tree never enters the scene, so no frame steps its timeline and the values below are
    // those of the document, not of an animated pose. The result object keeps ownership
    // throughout.
    Node* r = ui.root.get();
    EXPECT_EQ(r->getName(), "panelRoot");
    EXPECT_STREQ(r->className(), "Node");
    EXPECT_EQ(r->getContentSize(), Size(960, 640));
    EXPECT_EQ(r->getAnchorPoint(), Vec2(0, 0));

    // Drawing order follows z: shade (-1), spinner (0), text (2).
    ASSERT_EQ(r->getChildrenCount(), 3u);
    EXPECT_EQ(r->getChildren()[0]->getName(), "shade");
    EXPECT_EQ(r->getChildren()[2]->getName(), "text");

    // The cast checks two things at once: null means either that the node is missing or that it is
    // not a Sprite.
    auto* text = dynamic_cast<Sprite*>(UiDocument::findChild(r, "text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getTexture(), panelPicture);
    EXPECT_EQ(text->getContentSize(), Size(200, 100));
    EXPECT_EQ(text->getPosition(), Vec2(480, 320));
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(text->getLocalZOrder(), 2);

    auto* shade = dynamic_cast<Sprite*>(UiDocument::findChild(r, "shade"));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getOpacity(), 0);
    EXPECT_EQ(shade->getContentSize(), Size(960, 640)) << "an explicit size stretches the picture";

    // Buttons are pictures the game hit-tests in their parent's space.
    auto* yes = dynamic_cast<UiButton*>(UiDocument::findChild(r, "text/yes"));
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->getTexture(), yesPicture);
    EXPECT_EQ(yes->getPressedPicture(), "ui/yes_down.png");
    // The box is 60 x 30 though the picture is 40 x 20: touch follows the node as laid out, not
    // the picture's pixels.
    EXPECT_EQ(yes->getBoundingBox(), Rect(120, 15, 60, 30));
    Node* no = UiDocument::findChild(r, "text/no");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->getBoundingBox(), Rect(50, 30, 80, 20));

    Node* badge = UiDocument::findChild(r, "text/badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->getRotation(), 15);

    // A sprite without a picture still has its size to touch.
    Node* spinner = UiDocument::findChild(r, "spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getBoundingBox(), Rect(884, 584, 32, 32));

    // An empty path means the starting node itself, which is how a track with an empty node name
    // animates the root.
    EXPECT_EQ(UiDocument::findChild(r, ""), r);
    EXPECT_EQ(UiDocument::findChild(r, "yes"), nullptr) << "paths go through direct children only";
    EXPECT_EQ(UiDocument::findChild(r, "text/maybe"), nullptr);
    EXPECT_EQ(UiDocument::findChild(nullptr, "text"), nullptr);

    EXPECT_EQ(ui.timeline->getFps(), 60);
    // Durations count timeline frames, so 60 frames at 60 fps last one second.
    EXPECT_EQ(ui.timeline->getDuration(), 60);
    EXPECT_TRUE(ui.timeline->hasAnimation("exitIn"));
    EXPECT_FALSE(ui.timeline->hasAnimation("exitin"));
}

TEST_F(UiDocumentTest, PausedAtFrameZeroHoldsTheHiddenPose) {
    UiTimeline* tl = loadPanel();
    tl->gotoFrameAndPause(0);
    // Remembered until the timeline's first step binds it to the root.
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, 320));
    // The first step binds the tracks and applies the remembered jump, moving the text from its
    // written y of 320 down to -300.
    frames(1);
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, -300));
    EXPECT_EQ(at("shade")->getOpacity(), 0);
    EXPECT_FALSE(at("text/badge")->isVisible());
    // The buttons lie off screen while hidden, where no touch reaches them.
    Node* yes = at("text/yes");
    // The point (0, height) is the button's top left corner and y grows upwards, so a top edge
    // below 0 puts the whole button under the screen.
    EXPECT_LT(yes->convertToWorldSpace({0, yes->getContentSize().height}).y, 0);
    frames(10);
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, -300));
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_EQ(tl->getCurrentFrame(), 0);

    // Once bound, a jump applies at once.
    tl->gotoFrameAndPause(30);
    // No frames() call comes between the jump and these checks, so the pose must be set inside
    // gotoFrameAndPause itself.
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, 320));
    EXPECT_EQ(at("shade")->getOpacity(), 200);
    EXPECT_TRUE(at("text/badge")->isVisible());
    tl->gotoFrameAndPause(1000);
    EXPECT_EQ(tl->getCurrentFrame(), 60) << "clamped to the duration";
}

// Each engine frame lasts 1/30 s and so moves this 60 fps timeline on by two frames. The first
// step after play only shows time 0, so frame 30 is reached on the sixteenth step, not the
// fifteenth.
TEST_F(UiDocumentTest, PlayedOnceEndsOnItsLastFrameAndCallsBack) {
    UiTimeline* tl = loadPanel();
    int calls = 0;
    tl->setLastFrameCallFunc([&] { ++calls; });
    tl->play("exitIn", false);
    frames(1);  // time 0: frame 0
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, -300));
    frames(7);  // 60 fps on a 30 fps clock: frame 14
    EXPECT_EQ(tl->getCurrentFrame(), 14);
    // The text travels 620 units, from -300 to 320, in 30 frames; at frame 14 that is about
    // -10.67, compared with a tolerance for float rounding.
    EXPECT_NEAR(at("text")->getPositionY(), -300 + 620 * 14 / 30.0f, 1e-3);
    // Opacity goes from 0 to 200 in 30 frames: 200 * 14 / 30 is 93.33, held as the whole number
    // 93.
    EXPECT_EQ(at("shade")->getOpacity(), 93);
    EXPECT_TRUE(at("text/badge")->isVisible());
    EXPECT_EQ(at("text/yes")->getScaleX(), 1) << "a step key holds until the next key";
    // Fourteen steps past time 0 make frame 28, two short of the end, so the animation must still
    // be playing and the callback silent.
    frames(7);
    EXPECT_TRUE(tl->isPlaying());
    EXPECT_EQ(calls, 0);
    frames(1);  // 0.5 s after time 0: frame 30
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tl->getCurrentFrame(), 30);
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, 320));
    EXPECT_EQ(at("shade")->getOpacity(), 200);
    EXPECT_EQ(at("text/yes")->getScaleX(), 2);
    // Frames after the end must neither call back again nor disturb the final pose.
    frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, 320));
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u) << "the timeline stays with its root";
}

TEST_F(UiDocumentTest, LoopingGoesRoundWithoutCallingBack) {
    UiTimeline* tl = loadPanel();
    int calls = 0;
    tl->setLastFrameCallFunc([&] { ++calls; });
    tl->play("spin", true);
    // One step for time 0 and fifteen more reach frame 30. The end frame is shown as itself, at
    // 360 degrees, before the loop wraps.
    frames(1 + 15);
    EXPECT_FLOAT_EQ(at("spinner")->getRotation(), 360);
    frames(5);  // frame 40 wraps to 10
    EXPECT_EQ(tl->getCurrentFrame(), 10);
    // A turn of 360 degrees takes 30 frames, so frame 10 stands at 120.
    EXPECT_FLOAT_EQ(at("spinner")->getRotation(), 120);
    frames(300);
    EXPECT_TRUE(tl->isPlaying());
    EXPECT_EQ(calls, 0);
    EXPECT_GE(tl->getCurrentFrame(), 0);
    EXPECT_LE(tl->getCurrentFrame(), 30);
    tl->gotoFrameAndPause(0);
    EXPECT_FALSE(tl->isPlaying());
    frames(3);
    EXPECT_EQ(at("spinner")->getRotation(), 0);
}

TEST_F(UiDocumentTest, CallBackMayPlayOnOrRemoveTheRoot) {
    UiTimeline* tl = loadPanel();
    int calls = 0;
    // The function replaces itself while it runs and then still uses its capture of tl, so the
    // timeline has to keep the running function alive until it returns.
    tl->setLastFrameCallFunc([&] {
        if (++calls == 1) {
            // The root owns the timeline that is making this call, so the timeline must get
            // through its own removal. Afterwards both root and tl dangle and may not be used.
            tl->setLastFrameCallFunc([&] { root->removeFromParent(); });
            tl->play("exitOut", false);
        }
    });
    tl->play("exitIn", false);
    // Ends exitIn exactly, on its sixteenth step. The callback starts exitOut within that step, so
    // the timeline still reports that it is playing.
    frames(1 + 15);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(tl->isPlaying());
    frames(1);  // exitOut's time 0
    EXPECT_EQ(at("text")->getPosition(), Vec2(480, 320));
    frames(15);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Steps the scene on with the root gone, to catch anything that still reaches for the removed
    // node or its timeline.
    frames(3);
}

TEST_F(UiDocumentTest, UnknownAnimationAndMissingNodesAreLoggedOnce) {
    const char* doc = R"({"version": 1, "fps": 30, "root": {"name": "r", "type": "node",
        "children": [{"name": "a", "type": "node"}]},
        "timeline": {"duration": 10, "animations": [{"name": "go", "start": 0, "end": 10}],
          "tracks": [
            {"node": "gone/away", "property": "position", "keys": [{"frame": 0, "value": [1, 1]}]},
            {"node": "a", "property": "position", "keys": [{"frame": 0, "value": [0, 0]}, {"frame": 10, "value": [100, 0]}]}]}})";
    LogCapture log;
    auto ui = UiDocument::loadFromString(doc, "inline.csb");
    ASSERT_TRUE(ui.ok()) << ui.error;
    root = scene->addChild(std::move(ui.root));
    auto* tl = static_cast<UiTimeline*>(root->runAction(std::move(ui.timeline)));
    // An unknown name is logged at once by play, while a missing node is found only when the first
    // step binds the tracks. That fixes the order of the two lines checked at the end.
    tl->play("nope", false);
    tl->play("nope", true);
    frames(1);
    EXPECT_FALSE(tl->isPlaying());
    tl->play("go", false);
    // At 30 fps one step is one timeline frame: time 0, then five steps to frame 5 of 10, half of
    // the way to x = 100.
    frames(1 + 5);
    EXPECT_FLOAT_EQ(at("a")->getPositionX(), 50) << "the good track still plays";
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "ui: inline.csb has no animation \"nope\"");
    EXPECT_EQ(log.lines()[1], "ui: inline.csb: timeline skips missing node \"gone/away\"");
}

TEST_F(UiDocumentTest, EasesShapeTheWayBetweenKeys) {
    struct Case {
        const char* ease;
        float atMiddle;  // of the way from 0 to 100, half-way between the keys
    };
    // The expected values are the curves at t = 0.5: in is t squared, 0.25; out is its mirror,
    // 0.75; cubicIn is t cubed, 0.125. A step stays at the first key's value until the next key.
    const Case cases[] = {{"linear", 50}, {"step", 0}, {"in", 25}, {"out", 75}, {"inOut", 50}, {"cubicIn", 12.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ease);
        std::string doc = R"({"version": 1, "fps": 30, "root": {"type": "node"}, "timeline": {"duration": 10,
            "animations": [{"name": "go", "start": 0, "end": 10}],
            "tracks": [{"node": "", "property": "rotation", "keys": [
              {"frame": 0, "value": 0, "ease": ")" + std::string(c.ease) + R"("}, {"frame": 10, "value": 100}]}]}})";
        auto ui = UiDocument::loadFromString(doc, "ease.csb");
        ASSERT_TRUE(ui.ok()) << ui.error;
        Node* n = scene->addChild(std::move(ui.root));
        auto* tl = static_cast<UiTimeline*>(n->runAction(std::move(ui.timeline)));
        tl->play("go", false);
        frames(1 + 5);
        EXPECT_NEAR(n->getRotation(), c.atMiddle, 1e-3);
        // Every ease, step included, must arrive at exactly 100 on the last key's frame.
        frames(5);
        EXPECT_FLOAT_EQ(n->getRotation(), 100);
    }
}

// The format page's example and every document the game ships must load
// cleanly, with every track finding its node.
TEST_F(UiDocumentTest, ExampleAndShippedDocumentsLoad) {
    std::vector<std::pair<std::string, std::string>> docs;
    std::ifstream page(MZ_SOURCE_DIR "/docs/ui-document-format.md");
    std::stringstream pageText;
    pageText << page.rdbuf();
    const std::string md = pageText.str();
    // The search for the code block starts at this heading, so other JSON snippets earlier on the
    // page are passed over.
    const size_t example = md.find("## A complete example");
    ASSERT_NE(example, std::string::npos);
    const size_t begin = md.find("```json\n", example);
    // The 8 is the length of the opening fence with its line break. If no fence was found, begin +
    // 8 wraps round to 7, which find accepts; the check below then fails before begin is used to
    // cut the text.
    const size_t end = md.find("```", begin + 8);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    docs.emplace_back("format page example", md.substr(begin + 8, end - begin - 8));

    std::error_code ec;
    // With an error code passed, an absent assets folder gives an empty walk instead of an
    // exception, leaving only the page's example to check.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MZ_SOURCE_DIR "/assets", ec)) {
        if (entry.path().extension() != ".csb") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        docs.emplace_back(entry.path().string(), content.str());
    }
    for (const auto& [name, text] : docs) {
        SCOPED_TRACE(name);
        LogCapture log;
        auto ui = UiDocument::loadFromString(text, name);
        EXPECT_TRUE(ui.ok()) << ui.error;
        Node* r = scene->addChild(std::move(ui.root));
        r->runAction(std::move(ui.timeline));
        // Tracks look up their nodes on the first step; without this frame the check for skipped
        // nodes could not fail.
        frames(1);
        EXPECT_FALSE(log.contains("timeline skips"));
        r->removeFromParent();
    }
}

// Wraps one innermost node in depth parents, so the tree has depth + 1 levels: nested(63) is 64
// deep and just allowed, nested(64) is one too many.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"type": "node", "children": [)";
    s += R"({"type": "node"})";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"version": 1, "fps": 60, "root": )" + s + "}";
}

// The root counts as a node too: wide(999) holds exactly 1000 and loads, wide(1000) holds 1001 and
// is refused.
std::string wide(int count) {
    std::string s = R"({"version": 1, "fps": 60, "root": {"type": "node", "children": [)";
    for (int i = 0; i < count; ++i) s += std::string(i ? "," : "") + R"({"type": "node"})";
    return s + "]}}";
}

// A root whose timeline has `tracks` opacity tracks of `keys` keys each,
// for nodes by name (whether or not they exist); written tight, as the
// limits on tracks and keys lie near the one on bytes.
std::string animated(int tracks, int keys) {
    std::string s = R"({"version":1,"fps":60,"root":{"type":"node"},"timeline":{"duration":100000,"tracks":[)";
    for (int i = 0; i < tracks; ++i) {
        s += std::string(i ? "," : "") + R"({"node":"n)" + std::to_string(i) + R"(","property":"opacity","keys":[)";
        // Frames count up from 0, as the keys of a track must increase. Keys are limited in total,
        // not by track: 100 tracks of 101 make 10100, over the 10000 allowed, yet come to roughly
        // 236000 bytes, under the 262144 of the file limit, so the key limit is the one tested.
        for (int k = 0; k < keys; ++k) s += std::string(k ? "," : "") + R"({"frame":)" + std::to_string(k) + R"(,"value":1})";
        s += "]}";
    }
    return s + "]}}";
}

TEST_F(UiDocumentTest, BadFilesGiveAnEmptyNodeAndOneClearLine) {
    // Ends in a comma, so each case adds at least one more member and the closing brace.
    const std::string head = R"({"version": 1, "fps": 60, )";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason is only a part of the expected message. Messages name a node by its path, with
    // "root" standing in for a root without a name. In the case past 256 KiB the padding is
    // trailing spaces, which JSON allows, so nothing but the size can refuse it.
    const Case cases[] = {
        {"not JSON", "{\"version\": 1,", "not JSON (line 1"},
        {"not an object", "[1, 2]", "document must be an object"},
        {"missing root", head + R"("timeline": {"duration": 0}})", "missing root"},
        {"wrong version", R"({"version": 2, "fps": 60, "root": {"type": "node"}})", "unsupported version"},
        {"position of wrong type", head + R"("root": {"name": "r", "type": "node", "position": "left"}})",
         "r: position must be [x, y]"},
        {"position of three numbers", head + R"("root": {"type": "node", "position": [1, 2, 3]}})", "position must be [x, y]"},
        {"unknown node type", head + R"("root": {"type": "node", "children": [{"name": "b", "type": "label"}]}})",
         "root/b: unknown type \"label\""},
        {"missing type", head + R"("root": {"name": "r"}})", "r: missing type"},
        {"misspelt key", head + R"("root": {"type": "node", "postion": [1, 2]}})", "unknown key \"postion\""},
        {"huge size", head + R"("root": {"type": "sprite", "size": [200000, 10]}})", "size out of range"},
        {"a sprite ten and a half screens wide", head + R"("root": {"type": "sprite", "size": [10001, 10]}})",
         "size out of range"},
        {"a scale beyond a hundredfold", head + R"("root": {"type": "node", "scale": [1, 101]}})",
         "scale out of range"},
        {"overflowing number", head + R"("root": {"type": "node", "rotation": 1e400}})", "not JSON"},
        {"opacity past 255", head + R"("root": {"type": "node", "opacity": 300}})", "opacity out of range"},
        {"slash in a name", head + R"("root": {"type": "node", "name": "a/b"}})", "must not contain '/'"},
        {"too deep", nested(64), "tree deeper than 64"},
        {"too many nodes", wide(1000), "more than 1000 nodes"},
        {"too many tracks", animated(1001, 1), "too many tracks"},
        {"too many keys", animated(100, 101), "more than 10000 keys"},
        {"a file past 256 KiB", wide(200) + std::string(256 << 10, ' '), "file larger than 256 KiB"},
        {"keys out of order", head + R"("root": {"type": "node"}, "timeline": {"duration": 9, "tracks": [{"node": "",
            "property": "opacity", "keys": [{"frame": 5, "value": 1}, {"frame": 5, "value": 2}]}]}})",
         "frames must increase"},
        {"animation past the end", head + R"("root": {"type": "node"}, "timeline": {"duration": 9,
            "animations": [{"name": "in", "start": 0, "end": 10}]}})", "end out of range"},
        {"unknown ease", head + R"("root": {"type": "node"}, "timeline": {"duration": 9, "tracks": [{"node": "",
            "property": "opacity", "keys": [{"frame": 0, "value": 1, "ease": "wobble"}]}]}})", "unknown ease"},
        {"empty", "", "not JSON"},
        {"bad after a picture", head + R"("root": {"type": "node", "children": [
            {"type": "sprite", "picture": "ui/never.png"}, {"type": "node", "z": 0.5}]}})", "z must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto ui = UiDocument::loadFromString(c.text, "bad.csb");
        EXPECT_FALSE(ui.ok());
        EXPECT_NE(ui.error.find(c.reason), std::string::npos) << ui.error;
        ASSERT_TRUE(ui.root && ui.timeline);
        EXPECT_STREQ(ui.root->className(), "Node");
        EXPECT_EQ(ui.root->getChildrenCount(), 0u);
        // Exactly one line also means that a document refused late, after a sprite was read, adds
        // no complaint about that sprite's missing picture.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "ui: cannot load bad.csb: " + ui.error);
        // Lets the next case log its line even if it reads the same as one already said; several
        // cases fail for the same reason.
        resetLogOnce();
    }
    // Just inside the limits still loads.
    EXPECT_TRUE(UiDocument::loadFromString(nested(63), "deep.csb").ok());
    EXPECT_TRUE(UiDocument::loadFromString(wide(999), "wide.csb").ok());
    EXPECT_TRUE(UiDocument::loadFromString(animated(999, 2), "busy.csb").ok());
    // Exactly 10000 keys, the largest total allowed.
    EXPECT_TRUE(UiDocument::loadFromString(animated(100, 100), "keys.csb").ok());
}

TEST_F(UiDocumentTest, MissingFileLoadsEmptyAndKeepsWorking) {
    LogCapture log;
    auto ui = UiDocument::load("exitMenu_missing.csb");
    EXPECT_EQ(ui.error, "file not found");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "ui: cannot load exitMenu_missing.csb: file not found");
    // The game's calls on the empty result go on without a crash.
    Node* r = scene->addChild(std::move(ui.root));
    auto* tl = static_cast<UiTimeline*>(r->runAction(std::move(ui.timeline)));
    // Even an empty result has a root and a timeline that can be run, so callers need no null
    // checks before these calls.
    tl->gotoFrameAndPause(0);
    tl->play("exitIn", false);
    frames(3);
    EXPECT_EQ(UiDocument::findChild(r, "text"), nullptr);
    EXPECT_FALSE(tl->isPlaying());
    EXPECT_TRUE(log.contains("has no animation \"exitIn\""));
    // Asked for again by the next scene: not logged again.
    const size_t before = log.lines().size();
    (void)UiDocument::load("exitMenu_missing.csb");
    // Compared with the count just before, since the unknown animation has added a line of its own
    // by now.
    EXPECT_EQ(log.lines().size(), before);
}

TEST_F(UiDocumentTest, DamagedCopiesOfAGoodFileNeverCrash) {
    auto good = files().getStringFromFile("panel.csb");
    ASSERT_TRUE(good.has_value());
    const unsigned seed = 20240611;  // fixed: the same damage every run
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The generator's sequence is fixed by the C++ standard, and plain remainders are used instead
    // of library distributions, whose results may differ between platforms.
    std::mt19937 rng(seed);
    // Hundreds of expected complaints; keep them off the test's output.
    LogSink previous = setLogSink([](std::string_view) {}, false);
    // Mostly characters that JSON itself uses, so that many edits leave text that is nearly valid
    // and gets deep into the loader. The last two are a control character and a byte that never
    // occurs in UTF-8.
    const char bytes[] = "{}[]\",:0123456789.-eE truefalsnul\\/\x01\xff";
    for (int round = 0; round < 1000; ++round) {
        std::string text = *good;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The remainder needs a text that is not empty: four edits remove at most 32 bytes,
            // far fewer than the file holds.
            size_t pos = rng() % text.size();
            switch (rng() % 3) {
            // The array ends in the literal's terminating zero; the - 1 keeps it from being
            // picked.
            case 0: text[pos] = bytes[rng() % (sizeof bytes - 1)]; break;
            case 1: text.erase(pos, 1 + rng() % 8); break;
            default: text.insert(pos, 1, bytes[rng() % (sizeof bytes - 1)]); break;
            }
        }
        auto ui = UiDocument::loadFromString(text, "damaged.csb");
        // Whether the load succeeded is left open, as some damage still gives a valid document.
        // What must hold either way is a root and a timeline to run.
        ASSERT_TRUE(ui.root && ui.timeline);
        Node* r = scene->addChild(std::move(ui.root));
        auto* tl = static_cast<UiTimeline*>(r->runAction(std::move(ui.timeline)));
        tl->play("exitIn", true);
        // The first step binds the tracks, the second moves time on, so damaged keys are also
        // evaluated between frames.
        frames(2);
        r->removeFromParent();
    }
    frames(1);
    setLogSink(std::move(previous));
}

} // namespace
} // namespace mz
