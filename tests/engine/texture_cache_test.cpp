// Pictures by name: loaded once, a visible placeholder for anything missing,
// broken or too large, each said once in the log; purging and dropping the
// unused ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <fstream>

#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace mz {
namespace {

class TextureCacheTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        resetLogOnce();
        Services s;
        s.images = std::make_shared<SdlImageDecoder>();
        installServices(std::move(s));
        cache().setResolver([this](const std::string& name) {
            auto p = dir.path() / name;
            return std::filesystem::exists(p) ? p.string() : std::string();
        });
        DecodedImage img{3, 2, std::vector<uint8_t>(3 * 2 * 4, 200)};
        std::string error;
        ASSERT_TRUE(images().writePng(img, (dir.path() / "good.png").string(), error)) << error;
        std::ofstream(dir.path() / "corrupt.png") << "\x89PNG\r\n\x1a\nthis is not the rest of a picture";
        // A valid header that claims 100000 x 100000 pixels, and nothing behind it.
        const unsigned char huge[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0};
        std::ofstream(dir.path() / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    }
    void TearDown() override {
        resetServices();
        EngineFixture::TearDown();
    }
    TextureCache& cache() { return director().textureCache(); }
    test::TempDir dir;
};

TEST_F(TextureCacheTest, LoadsOnceAndKeepsTheSizeOfThePicture) {
    TexturePtr a = cache().addImage("good.png");
    EXPECT_FALSE(a->isPlaceholder());
    EXPECT_EQ(a->size(), Size(3, 2));
    EXPECT_EQ(a->pixels()[0], 200);
    EXPECT_EQ(cache().addImage("good.png"), a);
}

TEST_F(TextureCacheTest, MissingBrokenAndOversizePicturesGiveThePlaceholderAndOneLogLine) {
    for (const char* name : {"missing.png", "corrupt.png", "huge.png"}) {
        SCOPED_TRACE(name);
        LogCapture logs;
        auto sprite = Sprite::create(name);
        Sprite::create(name);  // asked again: no second line
        EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
        EXPECT_EQ(sprite->getContentSize(), Size(64, 64));  // still a visible, touchable picture
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(name), std::string::npos);
    }
    LogCapture logs;
    cache().removeAllTextures();
    Sprite::create("huge.png");
    EXPECT_TRUE(logs.lines().empty());  // said once per run, even after a purge
}

TEST_F(TextureCacheTest, PurgeForgetsAllAndDroppingKeepsWhatNodesHold) {
    auto held = Sprite::create("good.png");
    cache().addImage("missing.png");
    TexturePtr other = cache().addImage("good.png");
    cache().removeAllTextures();
    EXPECT_EQ(cache().size(), 0u);
    EXPECT_EQ(held->getTexture(), other);  // the node keeps its picture
    TexturePtr reloaded = cache().addImage("good.png");
    EXPECT_NE(reloaded, other);
    other.reset();
    reloaded.reset();
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().size(), 0u);
    auto keep = Sprite::create("good.png");
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().size(), 1u);
}

// Counts the decodes it passes on to the real decoder.
class CountingDecoder : public SdlImageDecoder {
public:
    std::optional<DecodedImage> decodeFile(const std::string& path, std::string& error) override {
        ++decodes;
        return SdlImageDecoder::decodeFile(path, error);
    }
    std::atomic<int> decodes = 0;  // batches decode on worker threads
};

TEST_F(TextureCacheTest, APurgeKeepsThePixelsUntilTheFileChanges) {
    auto counting = std::make_shared<CountingDecoder>();
    Services s;
    s.images = counting;
    installServices(std::move(s));

    TexturePtr first = cache().addImage("good.png");
    cache().removeAllTextures();
    TexturePtr again = cache().addImage("good.png");
    EXPECT_NE(again, first);  // a new texture, as a purge wants
    EXPECT_EQ(again->pixels(), first->pixels());
    EXPECT_EQ(counting->decodes, 1);

    // A picture written anew under the same name (the next photo) is read again.
    DecodedImage bigger{5, 4, std::vector<uint8_t>(5 * 4 * 4, 90)};
    std::string error;
    ASSERT_TRUE(images().writePng(bigger, (dir.path() / "good.png").string(), error)) << error;
    cache().removeAllTextures();
    TexturePtr fresh = cache().addImage("good.png");
    EXPECT_EQ(counting->decodes, 2);
    EXPECT_EQ(fresh->size(), Size(5, 4));
    EXPECT_EQ(fresh->pixels()[0], 90);
}

// The next photo can have the same size and, on a coarse clock, the same
// time as the last one; the scene that shows it asks for the file anew.
TEST_F(TextureCacheTest, RemovingAPictureForgetsItsPixelsThoughTheFileLooksUnchanged) {
    const auto path = dir.path() / "good.png";
    EXPECT_EQ(cache().addImage("good.png")->pixels()[0], 200);
    const auto size = std::filesystem::file_size(path);
    const auto time = std::filesystem::last_write_time(path);
    DecodedImage next{3, 2, std::vector<uint8_t>(3 * 2 * 4, 50)};
    std::string error;
    ASSERT_TRUE(images().writePng(next, path.string(), error)) << error;
    std::filesystem::last_write_time(path, time);
    ASSERT_EQ(std::filesystem::file_size(path), size);

    cache().removeAllTextures();
    EXPECT_EQ(cache().addImage("good.png")->pixels()[0], 200);  // a purge keeps what it cannot tell apart
    cache().removeTextureForKey("good.png");
    EXPECT_EQ(cache().addImage("good.png")->pixels()[0], 50);
}

// A scene's pictures decode on worker threads while it is made: sizes at
// once, pixels and the lines about broken ones by the batch's end, in the
// order asked for.
TEST_F(TextureCacheTest, PicturesOfABatchAreWholeWhenItEnds) {
    auto counting = std::make_shared<CountingDecoder>();
    Services s;
    s.images = counting;
    installServices(std::move(s));
    std::string error;
    for (int i = 0; i < 8; ++i) {
        DecodedImage img{10 + i, 5, std::vector<uint8_t>(static_cast<size_t>(10 + i) * 5 * 4, static_cast<uint8_t>(i))};
        ASSERT_TRUE(images().writePng(img, (dir.path() / ("p" + std::to_string(i) + ".png")).string(), error));
    }
    {  // a whole header, then the pixels cut off
        std::ifstream in(dir.path() / "p7.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir.path() / "cut.png", std::ios::binary) << bytes.substr(0, 45);
    }

    LogCapture logs;
    std::vector<TexturePtr> pictures;
    TexturePtr cut, refused;
    {
        TextureCache::DecodeBatch batch(cache());
        for (int i = 0; i < 8; ++i) pictures.push_back(cache().addImage("p" + std::to_string(i) + ".png"));
        cut = cache().addImage("cut.png");
        refused = cache().addImage("corrupt.png");
        EXPECT_TRUE(refused->isPlaceholder());  // no header: refused at once, as outside a batch
        EXPECT_EQ(logs.lines().size(), 1u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(pictures[i]->size(), Size(10 + i, 5));
        EXPECT_EQ(cut->size(), Size(17, 5));
        EXPECT_EQ(pictures[3]->pixels()[0], 3);  // needed early: waits for its own
        cache().removeAllTextures();             // a purge meanwhile keeps what is decoding
    }
    EXPECT_EQ(cache().decodingCount(), 0u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(pictures[i]->isDecoding());
        EXPECT_FALSE(pictures[i]->isPlaceholder());
        EXPECT_EQ(pictures[i]->pixels(), std::vector<uint8_t>(static_cast<size_t>(10 + i) * 5 * 4, static_cast<uint8_t>(i)));
    }
    // Broken behind its header: the placeholder's checker board at the size
    // the scene laid out, and its line.
    EXPECT_TRUE(cut->isPlaceholder());
    ASSERT_EQ(cut->pixels().size(), 17u * 5 * 4);
    EXPECT_EQ(cut->pixels()[1], 0);  // magenta
    ASSERT_EQ(logs.lines().size(), 2u);
    EXPECT_NE(logs.lines()[1].find("cannot load cut.png"), std::string::npos) << logs.lines()[1];
    // Their pixels stayed below the textures.
    const int decoded = counting->decodes;
    EXPECT_EQ(cache().addImage("p0.png")->pixels(), pictures[0]->pixels());
    EXPECT_EQ(counting->decodes, decoded);
}

TEST(PixelCacheTest, StaysWithinItsBudgetDroppingTheLeastRecentFirst) {
    test::TempDir dir;
    PixelCache cache(3 * 400);  // room for three 10 x 10 pictures
    auto pixels = [] { return CachedPixels{10, 10, std::make_shared<const std::vector<uint8_t>>(400, 1)}; };
    for (const char* name : {"a", "b", "c"}) {
        std::ofstream(dir.path() / name) << name;
        cache.put((dir.path() / name).string(), pixels());
    }
    ASSERT_TRUE(cache.find((dir.path() / "a").string()));  // a is now the most recent
    std::ofstream(dir.path() / "d") << "d";
    cache.put((dir.path() / "d").string(), pixels());
    EXPECT_LE(cache.bytes(), cache.budget());
    EXPECT_TRUE(cache.find((dir.path() / "a").string()));
    EXPECT_FALSE(cache.find((dir.path() / "b").string()));
    EXPECT_TRUE(cache.find((dir.path() / "d").string()));
    // A picture larger than the whole budget is not kept.
    cache.put((dir.path() / "a").string(), CachedPixels{40, 40, std::make_shared<const std::vector<uint8_t>>(6400, 1)});
    EXPECT_FALSE(cache.find((dir.path() / "a").string()));
    EXPECT_LE(cache.bytes(), cache.budget());
}

// Pictures whose content is not what they claim: each is refused with the
// placeholder and a line naming why, before its pixels cost anything.
TEST_F(TextureCacheTest, PicturesThatLieAboutTheirFormatOrSizeAreRefused) {
    const std::filesystem::path fixtures = MZ_SOURCE_DIR "/tests/fixtures/pictures";
    // A 4200 x 8 JPEG with a fake 16 x 16 frame header hidden in a comment,
    // reached only by reading a fill byte as a segment length.
    std::filesystem::copy_file(fixtures / "fake_frame_header.jpg", dir.path() / "fake.jpg");
    std::filesystem::copy_file(fixtures / "fake_frame_header.jpg", dir.path() / "fake_as.png");
    std::filesystem::copy_file(fixtures / "small.jpg", dir.path() / "photo_as.png");
    std::filesystem::copy_file(dir.path() / "good.png", dir.path() / "good_as.jpg");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"fake.jpg", "4200 x 8 out of range"},
        {"fake_as.png", "named as PNG but holds JPEG"},
        {"photo_as.png", "named as PNG but holds JPEG"},
        {"good_as.jpg", "named as JPEG but holds PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        EXPECT_TRUE(cache().addImage(c.name)->isPlaceholder());
        ASSERT_EQ(logs.lines().size(), 1u);
        EXPECT_NE(logs.lines()[0].find(c.reason), std::string::npos) << logs.lines()[0];
    }
    // An honest JPEG still loads.
    std::filesystem::copy_file(fixtures / "small.jpg", dir.path() / "small.jpeg");
    TexturePtr small = cache().addImage("small.jpeg");
    EXPECT_FALSE(small->isPlaceholder());
    EXPECT_EQ(small->size(), Size(16, 16));
}

} // namespace
} // namespace mz
