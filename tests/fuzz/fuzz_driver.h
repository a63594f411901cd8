#pragma once
// Every parser of outside input has a fuzz entry. Built with -DMZ_FUZZ=ON
// (clang) the entry is driven by libFuzzer; otherwise the driver below runs
// it over the seed corpus and a fixed number of seeded mutations of it, so
// the suite exercises each parser on hostile bytes in every build.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A target may say, after the driver's last round, what its inputs never
// reached (null when all was reached); the driver fails the run on it.
extern "C" const char* mzFuzzShortfall() __attribute__((weak));
