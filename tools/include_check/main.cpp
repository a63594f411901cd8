// include_check SOURCE_ROOT [FOLDER...]: checks the C++ files under the
// folders (by default the whole tree) against the include rules and prints
// each finding as file:line. Exits 1 when there is any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "include_rules.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: include_check SOURCE_ROOT [FOLDER...]\n";
        return 2;
    }
    // Exit code 2 marks a run that could not start properly, apart from 1 for findings.
    const fs::path root = argv[1];
    std::vector<std::string> folders(argv + 2, argv + argc);
    if (folders.empty()) folders = {"engine", "bridge", "frame", "ads", "scenes", "platform", "tests", "tools/include_check"};

    std::vector<fs::path> files;
    for (const auto& folder : folders) {
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing, so a
        // missing folder ends in the message below.
        if (!fs::is_directory(root / folder, ec)) {
            std::cerr << "include_check: no folder " << (root / folder).string() << "\n";
            return 2;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp")) files.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order; sorting keeps the output the same between runs.
    std::sort(files.begin(), files.end());

    size_t count = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The rule tables hold paths from the root with forward slashes, so the path must be made
        // relative and generic before matching.
        const std::string relative = fs::relative(file, root).generic_string();
        // The text is a temporary that may be gone once the loop body runs; findings own their
        // strings, so they stay valid.
        for (const auto& f : mz::includes::checkText(relative, text.str())) {
            std::cerr << f.path << ":" << f.line << ": " << f.message << "\n";
            ++count;
        }
    }
    if (count) {
        std::cerr << "include_check: " << count << " bad include" << (count == 1 ? "" : "s") << "\n";
        return 1;
    }
    return 0;
}
