// The text service and the text node: a font found or a clear error, the
// same text drawn to the same pixels, lines wrapped at the width asked for,
// and a node with no text service that draws nothing and says so once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/nodes/label.h"
#include "engine/sdl/sdl_text.h"
#include "engine/services/services.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

TEST(TextRasterizer, MissingFontIsAClearError) {
    SdlTextRasterizer text;
    std::string error;
    EXPECT_FALSE(text.open("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(text.rasterize("Hello", {}, error));
    EXPECT_EQ(error, "no font");
    // Not a font at all.
    EXPECT_FALSE(text.open(std::string(MZ_SOURCE_DIR) + "/README.md", error));
    EXPECT_NE(error.find("cannot read the font"), std::string::npos) << error;
}

TEST(TextRasterizer, SameTextSamePixelsAndWrapsAtTheWidth) {
    SdlTextRasterizer text;
    std::string error;
    ASSERT_TRUE(text.open("", error)) << error;
    const TextStyle style{34, 0, {255, 255, 255, 255}, true};
    auto a = text.rasterize("Let's cut the vegetables!", style, error);
    auto b = text.rasterize("Let's cut the vegetables!", style, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->rgba, b->rgba);
    EXPECT_GT(a->width, 300);
    EXPECT_GT(a->height, 30);
    EXPECT_LT(a->height, 60);
    // Some pixels are ink, some are clear.
    int ink = 0, clear = 0;
    for (size_t i = 3; i < a->rgba.size(); i += 4) {
        if (a->rgba[i] > 200) ++ink;
        else if (a->rgba[i] == 0) ++clear;
    }
    EXPECT_GT(ink, 500);
    EXPECT_GT(clear, 500);

    TextStyle narrow = style;
    narrow.wrapWidth = 200;
    auto wrapped = text.rasterize("Let's cut the vegetables!", narrow, error);
    ASSERT_TRUE(wrapped) << error;
    EXPECT_LE(wrapped->width, 200);
    EXPECT_GE(wrapped->height, 2 * a->height - 10);
    // A short text within the width stays as wide as itself.
    auto word = text.rasterize("Onion!", narrow, error);
    ASSERT_TRUE(word);
    EXPECT_LT(word->width, 150);
    EXPECT_FALSE(text.rasterize("", style, error));
}

TEST(TextRasterizer, TextTooLongOrTooLargeToDrawIsRefused) {
    SdlTextRasterizer text;
    std::string error;
    ASSERT_TRUE(text.open("", error)) << error;
    const TextStyle caption{34, 820, {255, 255, 255, 255}, true};
    EXPECT_FALSE(text.rasterize(std::string(200000, 'a'), caption, error));
    EXPECT_EQ(error, "text too long: 200000 bytes, more than 4096");
    // Within the length, but one unbreakable word in a large font.
    EXPECT_FALSE(text.rasterize(std::string(4000, 'w'), {200, 820, {255, 255, 255, 255}, true}, error));
    EXPECT_EQ(error.rfind("text too large to draw: ", 0), 0u) << error;
    // A caption's longest word is still drawn, broken at the width.
    const auto word = text.rasterize(std::string(400, 'w'), caption, error);
    ASSERT_TRUE(word) << error;
    EXPECT_EQ(word->width, 820);
    EXPECT_GT(word->height, 300);
}

class LabelTest : public test::EngineFixture {};

TEST_F(LabelTest, DrawsItsTextLikeAPicture) {
    auto text = std::make_shared<SdlTextRasterizer>();
    std::string error;
    ASSERT_TRUE(text->open("", error)) << error;
    Services s;
    s.text = text;
    installServices(s);
    auto label = Label::create("Salt!", {40, 0, {255, 255, 255, 255}, true});
    EXPECT_TRUE(label->hasText());
    EXPECT_GT(label->getContentSize().width, 40);
    EXPECT_EQ(label->getTexture()->width(), static_cast<int>(label->getContentSize().width));
    label->setPosition({480, 320});
    scene->addChild(std::move(label));
    frames(1);
    bool textured = false;
    for (const auto& b : director().drawList().batches()) textured |= b.texture && b.texture->width() > 40;
    EXPECT_TRUE(textured);
    resetServices();
}

TEST_F(LabelTest, WithoutATextServiceItDrawsNothingAndSaysSoOnce) {
    resetServices();
    resetLogOnce();
    LogCapture log;
    auto a = Label::create("Salt!", {});
    auto b = Label::create("Pepper!", {});
    EXPECT_FALSE(a->hasText());
    EXPECT_EQ(a->getContentSize().width, 0);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("text: cannot draw text: no text service"));
}

} // namespace
} // namespace mz
