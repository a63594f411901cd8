/*
 * Tests the include checker at two levels. checkLine() takes a file's path and one line of its
 * source, and returns a message that is empty when the include is allowed. checkText() takes a
 * whole file's text and returns one finding per offending line, with path and line number. The
 * first test runs a table of single lines; the second covers what needs several lines, namely
 * block comments and line counting.
 */
#include <gtest/gtest.h>

#include "include_rules.h"

namespace {

using mz::includes::checkLine;
using mz::includes::checkText;

// One row of the table. The path is only text handed to the checker, which judges the line by
// where that path lies.
struct LineCase {
    const char* path;
    const char* line;
    const char* expected;  // a piece of the message; "" when the line is fine
};

TEST(IncludeRules, JudgesEachLine) {
    // The same include can pass in one place and fail in another: <jansson.h> is fine in
    // bridge/JsonText.cpp and refused in scenes/MainMenu.cpp, where the quoted "jansson.h" passes.
    // Rows that expect "" guard against a rule that refuses too much.
    const LineCase cases[] = {
        // Up or across the layers.
        {"engine/director/director.cpp", "#include \"engine/sdl/mixer_audio.h\"", "may not use"},
        {"engine/services/audio.cpp", "#include \"engine/headless/recording_audio.h\"", "may not use"},
        {"engine/nodes/node.cpp", "#include \"engine/director/director.h\"", "may not use"},
        {"scenes/Splash.cpp", "#include \"engine/sdl/sdl_text.h\"", "may not use"},
        {"frame/SceneChain.cpp", "#include \"scenes/MainMenu.h\"", "may not use"},
        {"bridge/NDKHelper.cpp", "#include \"frame/Music.h\"", "may not use"},
        // Down the layers, within one, and from tests.
        {"engine/director/director.cpp", "#include \"engine/nodes/stage.h\"", ""},
        {"ads/mainAd.cpp", "#include \"frame/SceneFrame.h\"", ""},
        {"platform/desktop_program.cpp", "#include \"engine/sdl/sdl_window.h\"", ""},
        {"tests/game/pizza_test.cpp", "#include \"scenes/GamePlayScenePizzaMaking.h\"", ""},
        // Through ../, quoted or angled, at the start or inside.
        {"frame/SceneFrame.cpp", "#include \"../scenes/MainMenu.h\"", "through ../"},
        {"scenes/MainMenu.cpp", "  #  include <engine/../frame/Music.h>", "through ../"},
        {"tests/game/x_test.cpp", "#include \"../support/drain.h\"", "through ../"},
        // Third-party headers outside their owners.
        {"scenes/MainMenu.cpp", "#include <SDL2/SDL.h>", "SDL2"},
        {"scenes/MainMenu.cpp", "#include <SDL_mixer.h>", "SDL2"},
        {"scenes/MainMenu.cpp", "#include <jansson.h>", "jansson"},
        {"scenes/MainMenu.cpp", "#include <sqlite3.h>", "SQLite"},
        {"scenes/MainMenu.cpp", "#include <curl/curl.h>", "libcurl"},
        {"engine/render/texture.cpp", "#include <SDL.h>", "SDL2"},
        {"engine/formats/ui_document.cpp", "#include <plist/plist.h>", "libplist"},
        {"tests/game/pizza_test.cpp", "#include <jansson.h>", "jansson"},
        {"frame/Music.cpp", "#include <gtest/gtest.h>", "GoogleTest"},
        // Owners, by folder and by file; an owner's name is no prefix match.
        {"engine/sdl/sdl_window.h", "#include <SDL.h>", ""},
        {"engine/services/curl_worker.h", "#include <curl/curl.h>", ""},
        {"bridge/JsonText.cpp", "#include <jansson.h>", ""},
        {"tests/game/bridge_test.cpp", "#include <jansson.h>", ""},
        {"tests/game/bridge_test2.cpp", "#include <jansson.h>", "jansson"},
        // The standard library, POSIX, our own headers, quoted names and non-includes.
        {"scenes/MainMenu.cpp", "#include <string>", ""},
        {"engine/services/open_url.cpp", "#include <fcntl.h>", ""},
        {"scenes/MainMenu.cpp", "#include \"frame/SceneFrame.h\"", ""},
        {"scenes/MainMenu.cpp", "#include \"jansson.h\"", ""},
        {"scenes/MainMenu.cpp", "// #include <jansson.h>", ""},
        {"scenes/MainMenu.cpp", "#define X \"../y\"", ""},
    };
    for (const auto& c : cases) {
        const std::string message = checkLine(c.path, c.line);
        // Fine lines need a branch of their own: find("") succeeds in every string, so the search
        // below would accept any message for them.
        if (*c.expected == '\0') {
            EXPECT_EQ(message, "") << c.path << ": " << c.line;
        } else {
            // Matches only a piece, so the rest of the message can be reworded without touching
            // the table. The row is printed because the loop carries on after a failure.
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.path << ": " << c.line << " -> " << message;
        }
    }
}

TEST(IncludeRules, ReportsFileAndLineAndSkipsBlockComments) {
    const std::string text = "#include <string>\n"
                             "/* an old way:\n"
                             "#include <jansson.h>\n"
                             "*/\n"
                             "\n"
                             "#include <jansson.h>\n"
                             "#include \"../x.h\"";  // no newline at the end
    const auto found = checkText("scenes/Policy.cpp", text);
    // ASSERT, not EXPECT: with fewer findings the indexing below would run past the end.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, "scenes/Policy.cpp");
    EXPECT_EQ(found[0].line, 6);
    EXPECT_EQ(found[1].line, 7);
}

} // namespace
