// Screen capture writes what was drawn, replaces the old file, and answers
// on the engine thread at the next frame.
#include <gtest/gtest.h>

#include "engine/services/files.h"
#include "engine/headless/headless_backend.h"
#include "engine/director/screen_capture.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/nodes/sprite.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace mz {
namespace {

class CaptureTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Services s;
        s.files = std::make_shared<FileUtils>(dir.str());
        ASSERT_TRUE(s.files->setWritablePath(dir.str()));
        s.images = std::make_shared<SdlImageDecoder>();
        installServices(std::move(s));
        setFrameGrabber([this](Backend::CaptureCallback cb) { backend.captureNextFrame(std::move(cb)); });
    }
    void TearDown() override {
        setFrameGrabber(nullptr);
        resetServices();
        EngineFixture::TearDown();
    }
    void frame() {
        frames(1);
        backend.present(director().drawList());
    }
    test::TempDir dir;
    HeadlessBackend backend{96, 64};
};

TEST_F(CaptureTest, NextDrawnFrameLandsAsPngAndAnswersNextFrame) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(4, 4, std::move(px)));
    s->setAnchorPoint({0, 0});
    s->setScale(240, 160);  // the whole design area white
    scene->addChild(std::move(s));

    for (int round = 0; round < 2; ++round) {
        int calls = 0;
        bool ok = false;
        std::string path;
        captureScreen([&](bool success, const std::string& p) { ++calls; ok = success; path = p; }, "shot.png");
        frame();  // drawn and grabbed; the answer waits for the next frame
        EXPECT_EQ(calls, 0);
        frame();
        ASSERT_EQ(calls, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(path, dir.str() + "/shot.png");
        std::string error;
        auto img = images().decodeFile(path, error);
        ASSERT_TRUE(img) << error;
        EXPECT_EQ(img->width, 96);
        EXPECT_EQ(img->rgba[0], 255);
        EXPECT_EQ(img->rgba[(63 * 96 + 95) * 4 + 1], 255);
    }
    // Replaced in place: no temporary files left beside it.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST_F(CaptureTest, NameReachingOutsideTheWritableDirFails) {
    bool answered = false, ok = true;
    captureScreen([&](bool success, const std::string&) { answered = true; ok = success; }, "../escape.png");
    frame();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ok);
}

// The host's overlay (a desktop banner) shows in the window but is not part
// of the game's picture: a capture leaves it out, as a phone's ad views are.
TEST_F(CaptureTest, HostOverlayIsLeftOutOfTheCapture) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    auto s = Sprite::createWithTexture(std::make_shared<Texture>(4, 4, std::move(px)));
    s->setAnchorPoint({0, 0});
    s->setScale(240, 160);
    scene->addChild(std::move(s));
    // A red band over the top quarter, with no texture, as the banner is.
    director().setOverlayDrawer([](DrawList& list, const GLView&) {
        const Color4B red{255, 0, 0, 255};
        const Vertex q[4] = {{0, 16, red, 0, 0}, {96, 16, red, 0, 0}, {96, 0, red, 0, 0}, {0, 0, red, 0, 0}};
        list.addQuad(nullptr, BlendMode::Normal, q);
    });
    std::string path;
    captureScreen([&](bool, const std::string& p) { path = p; }, "shot.png");
    frame();
    frame();
    ASSERT_FALSE(path.empty());
    std::string error;
    auto img = images().decodeFile(path, error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->rgba[(2 * 96 + 10) * 4 + 1], 255) << "white under the band, no red";
    // The window's frame still has it.
    ASSERT_TRUE(director().drawList().hasOverlay());
    EXPECT_FALSE(director().drawList().withoutOverlay().hasOverlay());
    EXPECT_EQ(director().drawList().withoutOverlay().batches().size() + 1, director().drawList().batches().size());
    // A shot of what the player sees (a script's capture) has the overlay.
    std::optional<DecodedImage> shown;
    backend.captureShownNextFrame([&](std::optional<DecodedImage> p) { shown = std::move(p); });
    frame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->rgba[(2 * 96 + 10) * 4 + 0], 255);
    EXPECT_EQ(shown->rgba[(2 * 96 + 10) * 4 + 1], 0) << "the red band is in the shot as shown";
    director().setOverlayDrawer(nullptr);
}

} // namespace
} // namespace mz
