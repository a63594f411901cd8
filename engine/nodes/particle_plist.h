#pragma once
// Particle definition files: property lists (XML or binary) with the key
// names particle editors write. This is the only place libplist is used.
#include <optional>
#include <string>
#include <string_view>

#include "engine/nodes/particle_system.h"

namespace mz {

struct ParticleDefinition {
    ParticleSettings settings;
    // Where the editor put the emitter; it becomes the node's position.
    Vec2 position;
    // As written in the file; empty when none is named.
    std::string textureFile;
};

// Files larger than this are refused unread (embedded pictures are not used).
inline constexpr size_t kMaxParticleFileBytes = 8u << 20;

// Reads a definition from the bytes of a file. Numbers may be stored as
// reals, integers, booleans or strings; keys that are absent, unreadable or
// not finite keep their defaults. Nothing, and a reason, when the data is not
// a property list dictionary or names no particles.
std::optional<ParticleDefinition> parseParticleDefinition(std::string_view data, std::string& error);

// The same from a file at `path` (already resolved).
std::optional<ParticleDefinition> loadParticleDefinition(const std::string& path, std::string& error);

} // namespace mz
