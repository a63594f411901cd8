// The hand-made documents of the asset tree, read with the engine's own loaders: each UI
// document has the nodes and animations the game looks up, keeps its touchable nodes off
// screen in the hidden pose (frame 0) and brings each on screen at some frame, and names only
// pictures that exist; each particle definition loads and has its picture beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/files.h"
#include "engine/nodes/node.h"
#include "engine/nodes/particle_plist.h"
#include "engine/services/services.h"
#include "engine/render/texture_cache.h"
#include "engine/formats/ui_document.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(MZ_SOURCE_DIR) / "assets";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Picture names a document uses.
std::vector<std::string> picturesNamedIn(const std::string& text) {
    static const std::regex picture(R"re("(picture|pressedPicture|disabledPicture)"\s*:\s*"([^"]+)")re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2].str());
    return out;
}

// Width and height from a PNG's header, or 0 x 0 when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    const std::string head = readFile(p).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    return {be32(16), be32(20)};
}

struct UiCase {
    const char* file;
    std::vector<std::string> nodes;       // looked up by the game, paths below the root
    std::vector<std::string> animations;  // played by the game
    std::vector<std::string> touchable;   // tested against touches whether shown or not
};

const std::vector<UiCase> kUiCases = {
    {"exitMenu.csb", {"text", "text/yes", "text/no"}, {"exitIn", "exitOut"}, {"text/yes", "text/no"}},
    {"exitMenuLand.csb",
     {"text", "text/yes", "text/no", "text/rateus", "text/exitAd_0", "text/exitAd_1"},
     {"exitIn", "exitOut"},
     {"text/yes", "text/no", "text/rateus", "text/exitAd_0", "text/exitAd_1"}},
    {"mainAd.csb",
     {"ad", "ad/cross", "newImg", "newImg/newAppImages", "privacyBtn", "modal", "modal/cross", "modal/link", "modal/btnOk"},
     {"adIncoming", "adOutGoing", "policyInComing", "policyOutGoing"},
     {"ad/cross", "modal/cross", "modal/link", "modal/btnOk"}},
    {"splashLandQuillomatic.csb", {}, {"timeLineSN"}, {}},
};

class AssetUiDocuments : public test::EngineFixture, public ::testing::WithParamInterface<UiCase> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Services s;
        s.files = std::make_shared<FileUtils>(kAssets.string());
        installServices(std::move(s));
    }
    void TearDown() override {
        resetServices();
        EngineFixture::TearDown();
    }
    // Puts the document's pictures into the texture cache at their real sizes, so sprites get
    // their true content sizes without decoding.
    void cachePictures(const char* file) {
        for (const auto& name : picturesNamedIn(readFile(kAssets / file))) {
            const auto [w, h] = pngSize(kAssets / name);
            if (w > 0 && h > 0) director().textureCache().addPixels(name, w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
        }
    }
};

void PrintTo(const UiCase& c, std::ostream* os) { *os << c.file; }

// The node's box in design coordinates, from its parent's space.
Rect worldBox(const Node* n) {
    const Rect b = n->getBoundingBox();
    const Node* parent = n->getParent();
    if (!parent) return b;
    const Vec2 lo = parent->convertToWorldSpace(b.origin);
    const Vec2 hi = parent->convertToWorldSpace({b.maxX(), b.maxY()});
    return Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
}

bool overlapsScreen(const Rect& r) { return r.maxX() > 0 && r.minX() < 960 && r.maxY() > 0 && r.minY() < 640; }
bool insideScreen(const Rect& r) { return r.minX() >= 0 && r.maxX() <= 960 && r.minY() >= 0 && r.maxY() <= 640; }

TEST_P(AssetUiDocuments, HasTheNodesAndAnimationsTheGameUses) {
    const UiCase& c = GetParam();
    auto ui = UiDocument::load(c.file);
    ASSERT_TRUE(ui.ok()) << ui.error;
    for (const auto& path : c.nodes) EXPECT_NE(UiDocument::findChild(ui.root.get(), path), nullptr) << path;
    for (const auto& name : c.animations) EXPECT_TRUE(ui.timeline->hasAnimation(name)) << name;
}

TEST_P(AssetUiDocuments, HiddenPoseKeepsTouchableNodesOffScreenAndEachComesIntoView) {
    const UiCase& c = GetParam();
    cachePictures(c.file);
    auto ui = UiDocument::load(c.file);
    ASSERT_TRUE(ui.ok()) << ui.error;
    // Placed as the game places panel roots.
    Node* root = scene->addChild(std::move(ui.root));
    root->setPosition(480, 320);
    root->setAnchorPoint({0.5f, 0.5f});
    UiTimeline* timeline = ui.timeline.get();
    timeline->startWithTarget(root);
    timeline->gotoFrameAndPause(0);
    for (const auto& path : c.touchable) {
        const Node* n = UiDocument::findChild(root, path);
        ASSERT_NE(n, nullptr) << path;
        EXPECT_GT(n->getBoundingBox().size.width, 0) << path << " has no area to touch";
        EXPECT_FALSE(overlapsScreen(worldBox(n))) << path << " is on screen while hidden";
    }
    for (const auto& path : c.touchable) {
        bool seen = false;
        for (int f = 0; f <= timeline->getDuration() && !seen; ++f) {
            timeline->gotoFrameAndPause(f);
            seen = insideScreen(worldBox(UiDocument::findChild(root, path)));
        }
        EXPECT_TRUE(seen) << path << " never comes fully on screen";
    }
}

TEST_P(AssetUiDocuments, NamesOnlyPicturesOfTheTree) {
    const auto names = picturesNamedIn(readFile(kAssets / GetParam().file));
    EXPECT_FALSE(names.empty());
    for (const auto& name : names) {
        const auto [w, h] = pngSize(kAssets / name);
        EXPECT_GT(w, 0) << name << " is not a picture of the tree";
    }
}

INSTANTIATE_TEST_SUITE_P(Tree, AssetUiDocuments, ::testing::ValuesIn(kUiCases), [](const auto& param) {
    std::string name = param.param.file;
    return name.substr(0, name.find('.'));
});

TEST(AssetParticles, EveryDefinitionLoadsWithItsPictureBesideIt) {
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        if (entry.path().extension() != ".plist") continue;
        ++count;
        std::string error;
        const auto def = loadParticleDefinition(entry.path().string(), error);
        ASSERT_TRUE(def) << entry.path() << ": " << error;
        EXPECT_GT(def->settings.totalParticles, 0) << entry.path();
        ASSERT_FALSE(def->textureFile.empty()) << entry.path();
        EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / def->textureFile)) << entry.path();
    }
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace mz
