#include "engine/core/random_seed.h"

namespace mz {
namespace {
uint32_t seed_ = kDefaultEngineSeed;
uint64_t drawn_ = 0;

// Spreads neighbouring inputs far apart, so consecutive consumers do not get
// correlated generators.
uint64_t mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

void setEngineSeed(uint32_t seed) {
    seed_ = seed;
    drawn_ = 0;
}

uint32_t engineSeed() { return seed_; }

uint32_t nextEngineSeed() {
    uint64_t v = mix((static_cast<uint64_t>(seed_) << 32) ^ drawn_++);
    return static_cast<uint32_t>(v >> 32);
}

} // namespace mz
