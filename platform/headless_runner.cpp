#include "platform/headless_runner.h"

#include <cstdio>

int runHeadless(const GameOptions&) {
    std::fprintf(stderr, "marzipanville: the headless runner is not built yet\n");
    return 2;
}
