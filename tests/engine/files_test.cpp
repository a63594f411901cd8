/*
 * Checks both sides of FileUtils: finding resource files through a root and an ordered list of
 * search paths, and keeping written files inside one writable directory. The two fixtures each
 * hold a temporary directory and a FileUtils set up on it, and the tests put real files and links
 * there before asking for paths. The tests of the default writable directory depend on environment
 * variables instead, which ScopedEnv changes and puts back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/files.h"
#include "engine/core/log.h"
#include "support/test_support.h"

namespace mz {
namespace {
namespace fs = std::filesystem;

// Makes the parent directories first, since opening a stream does not create them. The stream is a
// temporary, so the file is written and closed by the time the function returns. Binary mode keeps
// the bytes as given.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// An asset tree where some names exist in several search paths, so the
// order decides which one wins.
class ResourceTest : public ::testing::Test {
protected:
    // Each file's text names the directory it lies in, so reading it tells which copy was found.
    void SetUp() override {
        writeFile(root() / "a.png", "root a");
        writeFile(root() / "sounds/a.png", "sounds a");
        writeFile(root() / "misc/b.png", "misc b");
        writeFile(root() / "sounds/b.png", "sounds b");
        writeFile(root() / "scenes/c.csb", "scenes c");
        writeFile(root() / "sounds/sounds/d.mp3", "nested d");
        // The order here is the order of the search. No file is written under Armatures, so the
        // lookups also pass a search path that does not exist on disk.
        for (const char* p : {"Armatures", "misc", "scenes", "sounds"}) files.addSearchPath(p);
    }
    fs::path root() const { return dir.path() / "assets"; }
    std::string at(const std::string& rel) const { return (root() / rel).string(); }

    // Has to stay above files, whose initializer asks it for the path; members are built in the
    // order they are declared.
    test::TempDir dir;
    FileUtils files{(dir.path() / "assets").string(), "org", "app"};
};

TEST_F(ResourceTest, ResolvesRootFirstThenSearchPathsInOrder) {
    // Lies beside the assets directory and not in it, so it can be found only through its absolute
    // path.
    const std::string outside = (dir.path() / "outside.txt").string();
    writeFile(outside, "x");
    const struct {
        std::string name, expected;
    } cases[] = {
        {"a.png", at("a.png")},                   // the root beats every search path
        {"b.png", at("misc/b.png")},              // misc was added before sounds
        {"c.csb", at("scenes/c.csb")},
        {"sounds/a.png", at("sounds/a.png")},     // a path under the root
        {"sounds/d.mp3", at("sounds/sounds/d.mp3")}, // root/sounds/d.mp3 is missing, sounds/ + name is not
        {outside, outside},                       // absolute and present: as is
        {(dir.path() / "nope.txt").string(), ""}, // absolute and missing
        {"missing.png", ""},
        {"sounds", ""},                           // a directory is no file
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(files.fullPathForFilename(c.name), c.expected) << c.name;
    EXPECT_TRUE(files.isFileExist("b.png"));
    EXPECT_FALSE(files.isFileExist("missing.png"));
}

TEST_F(ResourceTest, SearchPathsKeepOrderWithoutDuplicatesAndFollowTheRoot) {
    // With the slash added this is the same entry as the misc from SetUp, and an empty path is not
    // taken at all. The list stays at four and misc keeps its place.
    files.addSearchPath("misc/");
    files.addSearchPath("");
    EXPECT_EQ(files.searchPaths(), (std::vector<std::string>{"Armatures/", "misc/", "scenes/", "sounds/"}));

    // The new root holds b.png only under misc. Finding it there shows that search paths are kept
    // relative and applied to whichever root is set.
    writeFile(dir.path() / "other/misc/b.png", "other b");
    files.setResourceRoot((dir.path() / "other").string());
    EXPECT_EQ(files.resourceRoot(), (dir.path() / "other").string() + "/");
    EXPECT_EQ(files.fullPathForFilename("b.png"), (dir.path() / "other/misc/b.png").string());
}

TEST_F(ResourceTest, ReadsWholeFilesAsTextAndBytes) {
    // The length is given because the literal starts with a zero byte; without it the string would
    // come out empty.
    writeFile(root() / "misc/bin.dat", std::string("\x00\x01\xff z", 5));
    EXPECT_EQ(files.getStringFromFile("b.png"), "misc b");
    const auto data = files.getDataFromFile("bin.dat");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (std::vector<unsigned char>{0x00, 0x01, 0xff, ' ', 'z'}));
    // A missing file gives nullopt, which a caller can tell from a file that is there but empty.
    EXPECT_EQ(files.getStringFromFile("missing.png"), std::nullopt);
    EXPECT_EQ(files.getDataFromFile("missing.png"), std::nullopt);
}

// Sets or clears environment variables for one test, restoring them after.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is saved on the first call for a name only,
    // so setting it twice still brings back what was there before the test.
    void set(const char* name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is removed again and not left empty, as the two can mean
    // different things to the code that reads them.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // nullopt stands for a variable that was not set when it was first touched.
    std::map<std::string, std::optional<std::string>> saved_;
};

// An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME. An empty
// organisation drops its directory level and leaves no double slash.
TEST(WritableDirTest, DefaultFollowsTheXdgDataHome) {
    const struct {
        const char *xdg, *home, *org;
        std::string expected;
    } cases[] = {
        {"/x/data", "/home/u", "Org", "/x/data/Org/Game/"},
        {"/x/data/", "/home/u", "Org", "/x/data/Org/Game/"},
        {nullptr, "/home/u", "Org", "/home/u/.local/share/Org/Game/"},
        {"", "/home/u", "Org", "/home/u/.local/share/Org/Game/"},
        {"relative/data", "/home/u", "Org", "/home/u/.local/share/Org/Game/"}, // only absolute counts
        {"/x/data", "/home/u", "", "/x/data/Game/"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the variables are back to their old values before the next
        // row sets them.
        ScopedEnv env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(FileUtils::defaultWritablePath(c.org, "Game"), c.expected)
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " org=" << c.org;
    }
}

TEST(WritableDirTest, DefaultIsCreatedOnDemand) {
    test::TempDir dir;
    ScopedEnv env;
    env.set("XDG_DATA_HOME", dir.str().c_str());
    const FileUtils files(dir.str(), "Org", "Game");
    const fs::path expected = dir.path() / "Org/Game";
    EXPECT_FALSE(fs::exists(expected)); // nothing is made before it is needed
    // The call is const but makes the directories on disk, Org and Game both, when they are
    // missing.
    EXPECT_EQ(files.getWritablePath(), expected.string() + "/");
    EXPECT_TRUE(fs::is_directory(expected));
}

class WritableTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
    // default directory by mistake.
    void SetUp() override { ASSERT_TRUE(files.setWritablePath((dir.path() / "data").string())); }
    std::string data() const { return (dir.path() / "data").string() + "/"; }

    test::TempDir dir;
    FileUtils files{dir.str()};
};

TEST_F(WritableTest, SetPathIsAbsoluteAndEndsInSlash) {
    EXPECT_EQ(files.getWritablePath(), data());
    EXPECT_FALSE(files.setWritablePath(""));
    // The length of 3 keeps the zero byte inside the string. Cut off there, the path would be a
    // plain "a".
    EXPECT_FALSE(files.setWritablePath(std::string("a\0b", 3)));
    EXPECT_EQ(files.getWritablePath(), data()); // unchanged by the refusals
    // The step through x is taken out of the path, though nothing here creates x, and the slash at
    // the end is not doubled.
    ASSERT_TRUE(files.setWritablePath((dir.path() / "x/../data2/").string()));
    EXPECT_EQ(files.getWritablePath(), (dir.path() / "data2").string() + "/");
}

// The name is judged part by part: an empty part, a single dot or a double dot refuses it,
// wherever it stands. Backslashes and control characters such as a newline refuse it too.
TEST_F(WritableTest, WritablePathForAcceptsOnlyNamesThatStayInside) {
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"exitImage.png", true},
        {"promo/adImage.png", true},
        {"..hidden", true}, // dots inside a name are no parent step
        {"a..b.png", true},
        {"../x", false},
        {"/etc/passwd", false},
        {"a/../../b", false},
        {"a/..", false},
        {"..", false},
        {".", false},
        {"a/./b", false},
        {"a//b", false},
        {"dir/", false},
        {"", false},
        {"..\\x", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak", false},
    };
    for (const auto& c : cases) {
        // A fresh capture for each name, so a refusal logged for one cannot satisfy or spoil the
        // check of the next.
        LogCapture capture;
        const auto path = files.writablePathFor(c.name);
        if (c.accepted) {
            // promo does not exist in the directory, yet the name is accepted and simply added to
            // the path.
            EXPECT_EQ(path, data() + c.name) << c.name;
            EXPECT_TRUE(capture.lines().empty()) << c.name;
        } else {
            EXPECT_EQ(path, std::nullopt) << c.name;
            EXPECT_TRUE(capture.contains("files: refused the writable name")) << c.name;
        }
    }
}

TEST_F(WritableTest, LinksOutOfTheWritableDirAreRefused) {
    writeFile(dir.path() / "secret.txt", "s");
    (void)files.getWritablePath();
    // The links need the data directory to exist, which is why the writable path is asked for
    // first.
    fs::create_directory_symlink(dir.path(), dir.path() / "data/up");
    // The name itself is one that the test above accepts, so the refusal can come only from where
    // the link leads.
    fs::create_symlink(dir.path() / "secret.txt", dir.path() / "data/exitImage.png");
    fs::create_directory(dir.path() / "data/inner");
    fs::create_directory_symlink(dir.path() / "data/inner", dir.path() / "data/alias");

    LogCapture capture;
    EXPECT_EQ(files.writablePathFor("up/secret.txt"), std::nullopt);
    EXPECT_EQ(files.writablePathFor("exitImage.png"), std::nullopt);
    EXPECT_TRUE(capture.contains("leads outside"));
    // The result keeps the name of the link and does not replace it with the directory it points
    // to.
    EXPECT_EQ(files.writablePathFor("alias/x.png"), data() + "alias/x.png"); // a link that stays inside
}

// Takes whole paths and not names, so parent steps are allowed as long as the path ends up inside.
// From a, one step up is still the directory, a second one leaves it. The file need not exist.
TEST_F(WritableTest, InsideWritableDirChecksStoredPaths) {
    const struct {
        std::string path;
        bool inside;
    } cases[] = {
        {data() + "exitImage.png", true},
        {data() + "promo/a/../adImage.png", true},
        {data() + "not-yet/created.png", true},
        {data(), false},                                     // the directory itself
        {data() + "../secret.txt", false},
        {data() + "a/../../secret.txt", false},
        {(dir.path() / "data2/exitImage.png").string(), false}, // a sibling sharing the prefix
        {"/etc/passwd", false},
        {"exitImage.png", false}, // relative
        {"NULL", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(files.isInsideWritableDir(c.path), c.inside) << c.path;
}

} // namespace
} // namespace mz
