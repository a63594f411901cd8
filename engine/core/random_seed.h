#pragma once
// The engine's one seed for the randomness it makes itself (particle
// emission). Every consumer draws its own seed from a sequence derived from
// it, so a run started with the same seed replays exactly.
#include <cstdint>

namespace mz {

// The seed a process starts with.
constexpr uint32_t kDefaultEngineSeed = 20240601u;

// Sets the seed and restarts the sequence (the runner's --seed, tests).
void setEngineSeed(uint32_t seed);
uint32_t engineSeed();
// The next seed of the sequence: the n-th call after setEngineSeed always
// gives the same value for the same seed.
uint32_t nextEngineSeed();

} // namespace mz
