#pragma once
// The include rules, written once as tables: a folder of ours includes only
// its own layer's folders and those below it (the include roots hold this in
// the build too), nothing is included through "../" (it would step around
// the roots), and a third-party library's header is included only by the
// target that links the library.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mz::includes {

// A library and who may include it. Product code owns by folder (a folder is
// a target); each test file is a target of its own, so tests own by file.
struct Library {
    std::string_view name;
    std::vector<std::string_view> headers;  // header names, or prefixes ending in '/' or '*'
    std::vector<std::string_view> owners;   // paths from the source root; a folder ends in '/'
};

// The libraries the project links.
std::span<const Library> libraries();

// A folder of ours and the folders it may include from (its own among them).
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> uses;
};
// From the bottom; tests and tools are not layers and may include anything of ours.
std::span<const Layer> layers();

// The header named by an include directive on `line`, and whether it was
// written in angle brackets. Nothing when the line is no include.
struct Directive {
    std::string header;
    bool angled = false;
};
std::optional<Directive> parseInclude(std::string_view line);

// What is wrong with `line` of the file at `path` (relative to the source
// root, '/' separated); empty when nothing is.
std::string checkLine(std::string_view path, std::string_view line);

struct Finding {
    std::string path;
    int line = 0;
    std::string message;
};
// Every finding in a file's text. Lines inside block comments are skipped.
std::vector<Finding> checkText(const std::string& path, std::string_view text);

} // namespace mz::includes
