/*
 * Checks the include directives of C++ source text against two static tables, one of layers and
 * one of libraries. Text is split into lines, and each line outside a tracked block comment is
 * parsed for a directive. A path through ../ is refused first; then a quoted name is judged by the
 * layers of the two files, and an angled name by the library whose header pattern it matches. An
 * empty message means the line passed, and other messages become findings with their line number.
 */
#include "include_rules.h"

#include <array>

namespace mz::includes {
namespace {

// A trailing '*' is dropped before the prefix test, while a trailing '/' stays part of it: "SDL_*"
// takes SDL_image.h, and "X11/" takes X11/Xlib.h but not X11.h. Other patterns must equal the
// whole header name.
bool matchesHeader(std::string_view header, std::string_view pattern) {
    if (pattern.ends_with('/') || pattern.ends_with('*')) {
        std::string_view prefix = pattern.ends_with('*') ? pattern.substr(0, pattern.size() - 1) : pattern;
        return header.starts_with(prefix);
    }
    return header == pattern;
}

// The closing slash makes an owner a folder covering everything beneath it; without one, the owner
// names exactly one file.
bool ownedBy(std::string_view path, std::string_view owner) {
    return owner.ends_with('/') ? path.starts_with(owner) : path == owner;
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string joined(const std::vector<std::string_view>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, so three owners read "a, b and c" and
        // a single owner stands alone.
        if (i) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

} // namespace

std::span<const Library> libraries() {
    // Static storage keeps the returned span valid after the call. The array's size is written
    // out, so a new row needs the count raised too.
    static const std::array<Library, 10> table{{
        {"SDL2", {"SDL.h", "SDL_*", "SDL2/"},
         {"engine/sdl/", "engine/headless/", "tests/engine/window_test.cpp", "tests/assets/asset_levels_test.cpp",
          "tests/bench/grid_bench.cpp", "tests/bench/particles_bench.cpp", "tests/bench/sprites_bench.cpp",
          "tests/bench/window_idle_bench.cpp", "tests/bench/bare_sdl.cpp"}},
        // The window suite's stand-in user talks to the X server itself.
        {"libpng", {"png.h"}, {"engine/sdl/", "tests/window/x_input.cpp"}},
        {"X11", {"X11/"}, {"engine/sdl/", "tests/window/x_input.cpp"}},
        {"libcurl", {"curl/"}, {"engine/services/"}},
        {"SQLite", {"sqlite3.h"},
         {"engine/services/", "tests/engine/settings_test.cpp", "tests/fuzz/fuzz_settings_rows.cpp"}},
        {"libplist", {"plist/"}, {"engine/nodes/"}},
        {"jansson", {"jansson.h"},
         {"bridge/", "engine/formats/", "tests/replays/", "tests/game/bridge_test.cpp", "tests/game/runner_test.cpp",
          "tests/game/playthrough_test.cpp", "tests/game/keys_test.cpp",
          "tests/game/trace_json.h"}},
        {"JNI", {"jni.h"}, {"platform/", "tests/jvm/"}},
        {"GoogleTest", {"gtest/", "gmock/"}, {"tests/"}},
        {"Google Benchmark", {"benchmark/"}, {"tests/bench/"}},
    }};
    return table;
}

std::span<const Layer> layers() {
    using V = std::vector<std::string_view>;
    // These lists are initialized in order on the first call, each copying an earlier one, so a
    // list must stay below the one it extends. Names carry no closing slash because checkLine
    // compares them for equality with a layer's folder.
    static const V core{"engine/core"};
    static const V services = [] { V v = core; v.push_back("engine/services"); return v; }();
    static const V render = [] { V v = services; v.push_back("engine/render"); return v; }();
    static const V nodes = [] { V v = render; v.push_back("engine/nodes"); return v; }();
    static const V actions = [] { V v = nodes; v.push_back("engine/actions"); return v; }();
    static const V formats = [] { V v = actions; v.push_back("engine/formats"); return v; }();
    static const V engine = [] { V v = formats; v.push_back("engine/director"); return v; }();
    static const V sdl = [] { V v = engine; v.push_back("engine/sdl"); return v; }();
    static const V headless = [] { V v = sdl; v.push_back("engine/headless"); return v; }();
    // Branches off from engine rather than headless, so bridge, frame, ads and scenes do not gain
    // engine/sdl or engine/headless; platform adds both back.
    static const V bridge = [] { V v = engine; v.push_back("bridge"); return v; }();
    static const V base = [] { V v = bridge; v.insert(v.end(), {"frame", "ads"}); return v; }();
    static const V scenes = [] { V v = base; v.push_back("scenes"); return v; }();
    static const V platform = [] { V v = scenes; v.insert(v.end(), {"engine/sdl", "engine/headless", "platform"}); return v; }();
    static const std::vector<Layer> table{
        {"engine/core", core},     {"engine/services", services}, {"engine/render", render},
        {"engine/nodes", nodes},   {"engine/actions", actions},   {"engine/formats", formats},
        {"engine/director", engine}, {"engine/sdl", sdl},         {"engine/headless", headless},
        {"bridge", bridge},        {"frame", base},               {"ads", base},
        {"scenes", scenes},        {"platform", platform},
    };
    return table;
}

namespace {

// The layer a path of ours lies in (a source path or an include's name).
const Layer* layerOf(std::string_view path) {
    for (const Layer& layer : layers())
        if (path.starts_with(layer.folder) && path.size() > layer.folder.size() && path[layer.folder.size()] == '/')
            return &layer;
    return nullptr;
}

} // namespace

std::optional<Directive> parseInclude(std::string_view line) {
    line = trimLeft(line);
    if (!line.starts_with('#')) return std::nullopt;
    line = trimLeft(line.substr(1));
    if (!line.starts_with("include")) return std::nullopt;
    // Skips the seven letters of "include". What follows must open a name, so #include_next and an
    // include of a macro yield nothing.
    line = trimLeft(line.substr(7));
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const bool angled = line.front() == '<';
    // The search starts at 1 to pass the opening mark. For "a.h" in quotes the closing one is at
    // 4, and the name is the 3 characters from 1.
    const size_t end = line.find(angled ? '>' : '"', 1);
    if (end == std::string_view::npos) return std::nullopt;
    return Directive{std::string(line.substr(1, end - 1)), angled};
}

std::string checkLine(std::string_view path, std::string_view line) {
    const auto inc = parseInclude(line);
    if (!inc) return {};
    const std::string& h = inc->header;
    if (h.starts_with("../") || h.find("/../") != std::string::npos)
        return "includes \"" + h + "\" through ../; name it from its layer's root";
    if (!inc->angled) {
        const Layer* from = layerOf(path);
        const Layer* to = layerOf(h);
        // Files outside the layers, such as tests, and names without a layer folder, such as a
        // neighbour's bare file name, pass here.
        if (!from || !to) return {};
        // For example, engine/render lists core, services and itself, so a header from
        // engine/nodes falls through to the message.
        for (auto folder : from->uses)
            if (folder == to->folder) return {};
        return "includes \"" + h + "\" from " + std::string(to->folder) + "/, which " + std::string(from->folder) +
               "/ may not use (docs/layers.md)";
    }
    // The first library with a matching pattern decides the result. An angled header that matches
    // none, such as <vector>, passes.
    for (const Library& lib : libraries()) {
        bool named = false;
        for (auto pattern : lib.headers) named = named || matchesHeader(h, pattern);
        if (!named) continue;
        for (auto owner : lib.owners)
            if (ownedBy(path, owner)) return {};
        return "includes <" + h + ">, a header of " + std::string(lib.name) + ", which only " + joined(lib.owners) +
               " may include";
    }
    return {};
}

std::vector<Finding> checkText(const std::string& path, std::string_view text) {
    std::vector<Finding> found;
    bool inComment = false;
    int number = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The view is advanced past the newline, or emptied on a last line without one. Text
        // ending in a newline therefore yields no extra empty line.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++number;
        // Only whole-line block comments matter: an include cannot follow code.
        const size_t open = line.find("/*");
        const size_t close = line.find("*/");
        if (inComment) {
            // The closing line is skipped as well; checking resumes on the line after it.
            if (close != std::string_view::npos) inComment = false;
            continue;
        }
        if (open != std::string_view::npos && close == std::string_view::npos && trimLeft(line).starts_with("/*")) {
            inComment = true;
            continue;
        }
        std::string message = checkLine(path, line);
        if (!message.empty()) found.push_back({path, number, std::move(message)});
    }
    return found;
}

} // namespace mz::includes
