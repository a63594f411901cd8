// The asset tree, the manifest and the game's code agree: every asset name
// the code spells out is in the manifest and on disk, every frame of an
// animation family the code plays exists, and the tree holds nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every path below starts here, so the outcome does not depend on the directory the test runs in.
const fs::path kRoot = MZ_SOURCE_DIR;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error, so a scan over it simply finds nothing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The path is the first '|' field with its trailing spaces cut: "a/b.png  | image" gives
// "a/b.png". Leading spaces are kept and would make the path differ from the one on disk. A
// manifest that cannot be opened gives an empty set.
std::set<std::string> manifestPaths() {
    std::set<std::string> out;
    std::ifstream in(kRoot / "tools/assetgen/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Without a '|', find returns npos and substr takes the whole line, so a bare path counts
        // as an entry too.
        std::string path = line.substr(0, line.find('|'));
        while (!path.empty() && path.back() == ' ') path.pop_back();
        if (!path.empty()) out.insert(path);
    }
    return out;
}

std::set<std::string> treeFiles() {
    std::set<std::string> out;
    // Paths are taken relative to assets/ and written with forward slashes on every platform,
    // because they are compared as plain strings with the manifest's.
    for (const auto& e : fs::recursive_directory_iterator(kRoot / "assets"))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), kRoot / "assets").generic_string());
    return out;
}

// Every string literal in the game's sources.
std::vector<std::pair<std::string, std::string>> gameLiterals() {
    std::vector<std::pair<std::string, std::string>> out;
    // Group 1 is the text between the quotes. The class excludes backslashes and line ends, so a
    // literal holding an escape is not matched as a whole, and no match runs over a line end.
    static const std::regex literal("\"([^\"\\\\\\n]*)\"");
    for (const char* dir : {"frame", "scenes", "ads", "bridge"}) {
        if (!fs::exists(kRoot / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
            if (!e.is_regular_file()) continue;
            std::string text = slurp(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                out.emplace_back((*it)[1].str(), e.path().filename().string());
        }
    }
    return out;
}

// The whole string must match, so text that merely contains a file name is refused. "sounds/a.mp3"
// passes; "step%d.png" does not, since '%' is outside the class, and neither does an animation
// prefix without an extension.
bool isAssetName(const std::string& s) {
    static const std::regex asset("^[A-Za-z0-9_ ./-]+\\.(png|mp3|plist|csb|fsh)$");
    // Files the game writes itself live in the writable directory.
    static const std::set<std::string> written = {"exitImage.png", "adImage.png", "newImage.png",
                                                  "GalleryImageName.png"};
    return std::regex_match(s, asset) && !written.count(s);
}

TEST(AssetManifest, TreeHoldsExactlyTheManifest) {
    const auto manifest = manifestPaths();
    const auto tree = treeFiles();
    // If the manifest and the tree both came back empty, the two loops below would pass without
    // comparing anything.
    ASSERT_FALSE(manifest.empty());
    for (const auto& m : manifest) EXPECT_TRUE(tree.count(m)) << "in the manifest, not in assets/: " << m;
    for (const auto& t : tree) EXPECT_TRUE(manifest.count(t)) << "in assets/, not in the manifest: " << t;
}

TEST(AssetManifest, EveryNameTheGameSpellsOutIsThere) {
    const auto manifest = manifestPaths();
    int checked = 0;
    for (const auto& [name, file] : gameLiterals()) {
        if (!isAssetName(name)) continue;
        ++checked;
        EXPECT_TRUE(manifest.count(name)) << file << " names " << name << ", which the manifest lacks";
    }
    // A floor on the names seen: should the source folders move or the literal pattern stop
    // matching, the loop would check nothing and still pass.
    EXPECT_GT(checked, 10);
}

// Frame names are put together at run time, so the literal scan cannot see them. This test reads
// the calls themselves and rebuilds the names. Only calls whose count, prefix and direction are
// written as literals match; a call that passes a variable for one of these is passed over. The
// pattern's whitespace may include line ends, so a call split over several lines is still found.
TEST(AssetManifest, FrameFamiliesPlayedByTheGameExist) {
    // playAnimation(node, count, "prefix", delay, repeats, reversed): forwards
    // it shows prefix1 .. prefix(count-1), reversed prefix(count-1) .. prefix0.
    static const std::regex call(
        "playAnimation\\s*\\(\\s*[^,]+,\\s*(\\d+)\\s*,\\s*\"([^\"]+)\"\\s*,[^,]+,[^,]+,\\s*(true|false)\\s*\\)");
    const auto manifest = manifestPaths();
    for (const char* dir : {"scenes", "frame"}) {
        if (!fs::exists(kRoot / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
            std::string text = slurp(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const int count = std::stoi((*it)[1].str());
                const std::string prefix = (*it)[2].str();
                const bool reversed = (*it)[3].str() == "true";
                // With count 4 and prefix "cut", forwards needs cut1.png to cut3.png, while
                // reversed needs cut0.png as well.
                for (int i = reversed ? 0 : 1; i < count; ++i) {
                    const std::string name = prefix + std::to_string(i) + ".png";
                    EXPECT_TRUE(manifest.count(name)) << e.path().filename() << " plays " << name;
                }
            }
        }
    }
}

// The words the manifest says each spoken sound speaks: "say: TEXT", or the
// spoken end of the recipes that end in words.
std::map<std::string, std::string> spokenLines() {
    std::map<std::string, std::string> out;
    std::ifstream in(kRoot / "tools/assetgen/manifest.txt");
    auto trim = [](std::string t) {
        while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '|');) f.push_back(trim(part));
        // A usable line has at least path, kind and recipe. The fields are trimmed first, so the
        // padding that aligns the manifest's columns does not affect the comparison.
        if (f.size() < 3 || f[1] != "sound") continue;
        if (f[2].rfind("say:", 0) == 0) out[f[0]] = trim(f[2].substr(4));
        // The space ending each recipe matters: the field is already trimmed, so a bare "fx:
        // cheer" fails the prefix test and gets no words, while "fx: cheer Well done" yields "Well
        // done".
        for (const char* recipe : {"fx: cheer ", "fx: jingle "})
            if (f[2].rfind(recipe, 0) == 0) out[f[0]] = trim(f[2].substr(std::strlen(recipe)));
    }
    return out;
}

// The captions file's words by path; `marked` gets the paths of the lines
// marked as instructions.
std::map<std::string, std::string> captionsFile(std::set<std::string>* marked = nullptr) {
    std::map<std::string, std::string> out;
    std::ifstream in(kRoot / "assets/captions.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const auto mark = line.find('\t', tab + 1);
        // The words end at the second tab or, without one, at the end of the line. For
        // "a.mp3<tab>Hi<tab>instruction" the tabs are at 5 and 8, so two characters are taken from
        // 6: "Hi".
        out[line.substr(0, tab)] = line.substr(tab + 1, mark == std::string::npos ? std::string::npos : mark - tab - 1);
        if (mark != std::string::npos && line.substr(mark + 1) == "instruction" && marked)
            marked->insert(line.substr(0, tab));
    }
    return out;
}

// The manifest's sounds marked "instruction" in their sixth field.
std::set<std::string> markedInstructions() {
    std::set<std::string> out;
    std::ifstream in(kRoot / "tools/assetgen/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
        // The field is not trimmed here, so the word is searched for within it. The count must be
        // exactly six: a line with a further '|' field is not taken as marked.
        if (f.size() == 6 && f[5].find("instruction") != std::string::npos) {
            std::string path = f[0];
            while (!path.empty() && path.back() == ' ') path.pop_back();
            out.insert(path);
        }
    }
    return out;
}

// The lines the teacher may say again are the manifest's instructions, and
// each kitchen's start line is one of them.
TEST(AssetManifest, TheCaptionsMarkTheManifestsInstructions) {
    std::set<std::string> marked;
    // Called only to fill the set; the returned captions are not needed here.
    captionsFile(&marked);
    EXPECT_EQ(marked, markedInstructions());
    // The comparison above would also hold for two empty sets, so a few known lines pin down what
    // must be marked and, below, what must not be.
    for (const char* start : {"sounds/3rd-scene-cutting/speaking/start.mp3", "sounds/6th-scene-fruits-cutting/speaking/start.mp3",
                              "sounds/8th-meat-machine/speaking/start.mp3", "sounds/11th-meat-machine/speaking/start.mp3",
                              "sounds/13th-mix-tomatoo/speaking/start.mp3", "sounds/16th-scene-eat/speaking/start.mp3"})
        EXPECT_TRUE(marked.contains(start)) << start;
    for (const char* praise : {"sounds/3rd-scene-cutting/speaking/onion.mp3", "sounds/7th-mayonnaise/speaking/end.mp3"})
        EXPECT_FALSE(marked.contains(praise)) << praise;
}

TEST(AssetManifest, EverySpokenSoundHasItsWordsAsCaption) {
    const auto spoken = spokenLines();
    const auto captions = captionsFile();
    ASSERT_GT(spoken.size(), 20u);
    // Compares paths and words in both directions: a missing caption, a surplus one or a single
    // differing character fails.
    EXPECT_EQ(captions, spoken);
    // Every sound the game plays from a speaking folder is among them.
    int checked = 0;
    // The comparison above covers only sounds whose recipe contains words. This loop starts from
    // the game's code instead, so it also catches a speaking clip whose manifest line gives no
    // words.
    for (const auto& [name, file] : gameLiterals()) {
        if (!isAssetName(name) || name.find("speaking") == std::string::npos || !name.ends_with(".mp3")) continue;
        ++checked;
        EXPECT_TRUE(captions.count(name)) << file << " plays " << name << ", which has no caption";
    }
    EXPECT_GT(checked, 2);
}

} // namespace
