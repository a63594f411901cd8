// The asset manifest: one line per generated file, fields separated by '|':
//   path | kind | size | look | role [| mark]
// The one mark is "instruction": a spoken line that tells the player what to do now (a
// stage's start line), which the game may say again to a player who is stuck.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind { Picture, Sound, Particle, Ui, Shader, Captions };

struct Entry {
    std::string path;  // relative to the output root, as the game names it
    Kind kind = Kind::Picture;
    std::string size;  // "WxH", "say: ...", "fx: ..." or "-"
    std::string look;
    std::string role;
    bool instruction = false;  // marked "instruction"
    int line = 0;      // line number in the manifest, for messages
    int width = 0;     // pictures only
    int height = 0;
};

struct Manifest {
    std::vector<Entry> entries;
    std::vector<std::string> errors;  // empty when the file parsed cleanly
};

// Reads and validates a manifest file: five fields per line (a sixth, "instruction", only on
// "say:" sounds), a known kind, a WxH size for pictures, "say:" or "fx:" for sounds, no
// duplicate paths.
[[nodiscard]] Manifest readManifest(const std::string& file);

[[nodiscard]] std::optional<Kind> kindFromName(const std::string& name);
[[nodiscard]] const char* kindName(Kind k);

}  // namespace assetgen
