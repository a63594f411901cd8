// The asset tree, the manifest and the game's code agree: every asset name
// the code spells out is in the manifest and on disk, every frame of an
// animation family the code plays exists, and the tree holds nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = MZ_SOURCE_DIR;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> manifestPaths() {
    std::set<std::string> out;
    std::ifstream in(kRoot / "tools/assetgen/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string path = line.substr(0, line.find('|'));
        while (!path.empty() && path.back() == ' ') path.pop_back();
        if (!path.empty()) out.insert(path);
    }
    return out;
}

std::set<std::string> treeFiles() {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(kRoot / "assets"))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), kRoot / "assets").generic_string());
    return out;
}

// Every string literal in the game's sources.
std::vector<std::pair<std::string, std::string>> gameLiterals() {
    std::vector<std::pair<std::string, std::string>> out;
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
    EXPECT_GT(checked, 10);
}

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
                for (int i = reversed ? 0 : 1; i < count; ++i) {
                    const std::string name = prefix + std::to_string(i) + ".png";
                    EXPECT_TRUE(manifest.count(name)) << e.path().filename() << " plays " << name;
                }
            }
        }
    }
}

} // namespace
