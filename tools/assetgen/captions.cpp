// The captions file: the words of every spoken sound, so that the game can show what the
// teacher says while she says it. Generated from the same manifest lines the sounds are
// spoken from, so text and sound cannot drift apart.
#include "generators.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace assetgen {

bool writeCaptions(const std::vector<Entry>& entries, const std::string& outPath, std::string& err) {
    std::vector<std::pair<std::string, std::string>> lines;  // path, words[ TAB instruction]
    for (const Entry& e : entries) {
        const auto text = spokenText(e);
        if (!text) continue;
        if (e.path.find('\t') != std::string::npos || text->find_first_of("\t\n") != std::string::npos) {
            err = "tab or line break in the caption of " + e.path;
            return false;
        }
        lines.emplace_back(e.path, e.instruction ? *text + "\tinstruction" : *text);
    }
    std::sort(lines.begin(), lines.end());
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        err = "cannot write " + outPath;
        return false;
    }
    out << "# The words of every spoken sound, generated from tools/assetgen/manifest.txt.\n"
           "# One line each: the sound's path, a tab, the words; an instruction adds a tab and \"instruction\".\n";
    for (const auto& [path, text] : lines) out << path << '\t' << text << '\n';
    out.close();
    if (!out) {
        err = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace assetgen
