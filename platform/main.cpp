// marzipanville: the game in a window, or with --headless the replay runner.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop_program.h"
#include "platform/game_setup.h"
#include "platform/headless_runner.h"

// Bad arguments end the run with status 2 before either mode starts. Version is tested before
// help, so with both set only the version is printed; otherwise the status is the chosen mode's
// own.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    GameOptions options;
    if (auto error = parseGameOptions(args, options)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 2;
    }
    if (options.version) {
        std::printf("%s\n", gameVersion().c_str());
        return 0;
    }
    if (options.help) {
        std::fputs(gameUsage().c_str(), stdout);
        return 0;
    }
    return options.headless ? runHeadless(options) : runDesktop(options);
}
