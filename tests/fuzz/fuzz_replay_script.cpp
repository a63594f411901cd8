// Replay scripts as the headless runner reads them from a file: parsed
// whole, and every command described as an error line would show it.
#include <cmath>
#include <string>

#include "fuzz_driver.h"
#include "platform/replay_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ReplayScript script = parseReplayScript(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t total = script.error ? script.error->describe().size() : 0;
    for (const auto& command : script.commands) {
        // No command may take longer than the bound, or less than nothing.
        if (!std::isfinite(command.seconds) || command.seconds < 0 || command.seconds > kMaxScriptSeconds)
            __builtin_trap();
        total += describeScriptLine(command, "fuzz").size();
    }
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
