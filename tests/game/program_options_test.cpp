// What the programs say about themselves and where their log goes: the
// options with their defaults, the version, and the log file that rotates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/desktop_program.h"
#include "platform/game_setup.h"
#include "platform/log_file.h"
#include "support/test_support.h"

namespace {

// Each part is looked up on its own, so the help may be reordered or reworded around them, but a
// changed default size, data file name or key list has to be changed here too.
TEST(ProgramOptions, HelpNamesDefaultsDataDirScenesAndKeys) {
    const std::string help = gameUsage();
    for (const char* part : {"--ads", "--captions", "--fullscreen", "--verbose", "--version", "(default 960x640)",
                             "/Marzipanville/settings.sqlite", "/Marzipanville/marzipanville.log",
                             "GamePlayScenePizzaMaking", "Escape, Backspace", "F11, Alt+Enter"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// The parser hands back an error or nothing, so ASSERT_FALSE means the arguments were accepted. An
// empty argument list is valid and leaves these flags off.
TEST(ProgramOptions, NewFlagsParseAndStayOffByDefault) {
    GameOptions plain;
    ASSERT_FALSE(parseGameOptions({}, plain));
    EXPECT_FALSE(plain.ads);
    EXPECT_FALSE(plain.captions);
    EXPECT_FALSE(plain.verbose);
    GameOptions all;
    ASSERT_FALSE(parseGameOptions({"--ads", "--captions", "--verbose", "--version"}, all));
    EXPECT_TRUE(all.ads && all.captions && all.verbose && all.version);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with check; the size check below then demands that something follows the space.
    EXPECT_EQ(gameVersion().rfind("marzipanville ", 0), 0u);
    EXPECT_GT(gameVersion().size(), std::string("marzipanville ").size());
}

TEST(ProgramOptions, RemindersAndHostTakeOnlyTheirWords) {
    GameOptions plain;
    ASSERT_FALSE(parseGameOptions({}, plain));
    EXPECT_FALSE(plain.reminders.has_value());
    EXPECT_FALSE(plain.desktopHost);
    GameOptions set;
    ASSERT_FALSE(parseGameOptions({"--reminders", "off", "--host", "desktop"}, set));
    // The field is an optional, and an empty one does not equal false, so this tells "off" apart
    // from the option never having been given.
    EXPECT_EQ(set.reminders, false);
    EXPECT_TRUE(set.desktopHost);
    // Parsing into the same object again must overwrite both earlier choices: "scripted" has to
    // set desktopHost back to false, not merely leave it alone.
    ASSERT_FALSE(parseGameOptions({"--reminders", "on", "--host", "scripted"}, set));
    EXPECT_EQ(set.reminders, true);
    EXPECT_FALSE(set.desktopHost);
    // Each option is tried with its word left out and with a word it does not know. The error must
    // name the option at fault.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--reminders"}, {"--reminders", "yes"}, {"--host"}, {"--host", "phone"}}) {
        GameOptions o;
        const auto error = parseGameOptions(bad, o);
        ASSERT_TRUE(error) << bad[0];
        EXPECT_NE(error->find(bad[0]), std::string::npos) << *error;
    }
    const std::string help = gameUsage();
    EXPECT_NE(help.find("--reminders on|off"), std::string::npos);
    EXPECT_NE(help.find("--host scripted|desktop"), std::string::npos);
}

TEST(ProgramOptions, SwitchScanTakesSecondsOrItsDefault) {
    struct Case {
        std::vector<std::string> args;
        std::optional<double> seconds;
    };
    // The value is optional, so the parser has to look at the next argument: "--ads" is left to be
    // parsed as an option and the scan keeps 1.5, while "2.5" is taken as the seconds. Zero is
    // accepted as a value of its own, distinct from the empty optional of a run without the flag.
    for (const Case& c : std::vector<Case>{{{}, std::nullopt},
                                           {{"--switch-scan"}, 1.5},
                                           {{"--switch-scan", "--ads"}, 1.5},
                                           {{"--switch-scan", "2.5"}, 2.5},
                                           {{"--switch-scan", "0"}, 0.0}}) {
        GameOptions o;
        ASSERT_FALSE(parseGameOptions(c.args, o));
        EXPECT_EQ(o.switchScan, c.seconds) << (c.args.empty() ? "" : c.args.back());
    }
    // A word, a number too small, one too large, trailing letters and a negative number are all
    // refused. "0.1" fails although "0" passes, so zero is a special case and not the low end of a
    // range.
    for (const char* bad : {"fast", "0.1", "61", "1.5s", "-2"}) {
        GameOptions o;
        const auto error = parseGameOptions({"--switch-scan", bad}, o);
        ASSERT_TRUE(error) << bad;
        EXPECT_NE(error->find("--switch-scan"), std::string::npos) << *error;
    }
    const std::string help = gameUsage();
    for (const char* part : {"--switch-scan [S]", "Tab, Right, Down", "Shift+Tab, Left, Up", "Enter, Space"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST(ProgramOptions, VerboseOrTheEnvironmentSendsLogsToTheTerminal) {
    // The variable may be inherited from the shell that runs the tests, so it is cleared before
    // the default is checked.
    unsetenv("MARZIPANVILLE_LOG");
    GameOptions o;
    EXPECT_FALSE(logToStandardError(o));
    setenv("MARZIPANVILLE_LOG", "1", 1);
    EXPECT_TRUE(logToStandardError(o));
    setenv("MARZIPANVILLE_LOG", "0", 1);
    EXPECT_FALSE(logToStandardError(o));
    // Cleared again so that verbose alone must give the result below, and so that later tests in
    // this process do not see the variable.
    unsetenv("MARZIPANVILLE_LOG");
    o.verbose = true;
    EXPECT_TRUE(logToStandardError(o));
}

TEST(ProgramOptions, AFolderThatIsNoAssetTreeIsRefusedWithOneLine) {
    mz::test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "empty");
    std::filesystem::create_directory(dir.path() / "data");
    struct Case {
        std::string folder, says;
    } cases[] = {
        {dir.str() + "/empty", "is not the game's asset tree (it has no splashLandQuillomatic.csb)"},
        // A part of the tree, the mistake one makes most easily.
        {MZ_SOURCE_DIR "/assets/mainMenu", "is not the game's asset tree"},
        {dir.str() + "/missing", "no asset tree at"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        o.assetsDir = c.folder;
        o.dataDir = dir.str() + "/data";
        // GoogleTest allows one stderr capture at a time, so each pass must fetch its text before
        // the next begins.
        testing::internal::CaptureStderr();
        const int code = runDesktop(o);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.folder;
        EXPECT_NE(said.find("'" + c.folder + "'"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // Exactly one newline means the message is a single, finished line with nothing else
        // logged around it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST(LogFileTest, AppendsAndRotatesAtOneMegabyte) {
    mz::test::TempDir dir;
    const std::string path = dir.str() + "/marzipanville.log";
    {
        // The unnamed stream closes at the end of the statement, so the 12 bytes are on disk
        // before the log opens the same path.
        std::ofstream(path) << "from before\n";
    }
    LogFile log;
    std::string error;
    ASSERT_TRUE(log.open(path, error)) << error;
    const std::string line(999, 'x');  // 1000 bytes with its newline
    // These lines come to 1,100,000 bytes, enough to pass the limit once but not twice. A second
    // turn that replaced the \".1\" file would break the sum checked below.
    for (int i = 0; i < 1100; ++i) log.write(line);
    log.write("newest");
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::exists(path + ".1"));
    EXPECT_LE(fs::file_size(path + ".1"), static_cast<uintmax_t>(LogFile::kMaxBytes));
    EXPECT_LE(fs::file_size(path), static_cast<uintmax_t>(LogFile::kMaxBytes));
    // Nothing lost across the turn: the old file plus the new one hold every line.
    EXPECT_EQ(fs::file_size(path + ".1") + fs::file_size(path), 12u + 1100u * 1000u + 7u);
    // The line written before open() must head the rotated file, which shows that opening appended
    // to the existing log instead of truncating it.
    std::ifstream in(path + ".1");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "from before");
}

TEST(LogFileTest, UnwritablePlaceIsAClearError) {
    LogFile log;
    std::string error;
    // The parent folder is absent, so the test relies on open() reporting that and not creating
    // the folder.
    EXPECT_FALSE(log.open("/nonexistent-dir/marzipanville.log", error));
    EXPECT_NE(error.find("/nonexistent-dir/marzipanville.log"), std::string::npos);
    log.write("goes nowhere, no crash");
}

} // namespace
