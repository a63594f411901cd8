// Particle definition files (property lists).
#include <string>

#include "engine/core/log.h"
#include "engine/nodes/particle_plist.h"
#include "fuzz_driver.h"

// Hands the bytes to the parser and ignores whether it accepts them; only a crash or sanitizer
// report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto def = mz::parseParticleDefinition(std::string_view(reinterpret_cast<const char*>(data), size), error);
    return def ? 0 : 0;
}
