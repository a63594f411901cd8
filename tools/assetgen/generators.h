// The non-picture generators: sounds, particle definitions, the shader and UI documents.
#pragma once

#include "manifest.h"

#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// Runs a program with its arguments (no shell), output discarded; the last lines of its
// error output are appended to err on failure. Returns true on exit status 0.
[[nodiscard]] bool runProgram(const std::vector<std::string>& argv, std::string& err);

// Makes one MP3 from a "say:" or "fx:" line. tmpDir is a private scratch directory.
[[nodiscard]] bool makeSound(const Entry& e, const std::string& outPath, const std::string& tmpDir, std::string& err);

// The words a sound speaks: a "say:" line's text, or the spoken end of the recipes that
// end in words (cheer, jingle); none for a sound that says nothing.
[[nodiscard]] std::optional<std::string> spokenText(const Entry& e);

// The captions file: "sound path<TAB>words" for every spoken sound of the manifest,
// sorted by path, after a comment header.
[[nodiscard]] bool writeCaptions(const std::vector<Entry>& entries, const std::string& outPath, std::string& err);

// Particle definitions by manifest path; writes an XML property list.
[[nodiscard]] bool hasParticle(const std::string& path);
[[nodiscard]] std::vector<std::string> particlePaths();
[[nodiscard]] bool writeParticle(const std::string& path, const std::string& outPath, std::string& err);

// "Shaders/Blur.fsh".
[[nodiscard]] bool writeShader(const std::string& path, const std::string& outPath, std::string& err);

// UI-editor documents (".csb").
[[nodiscard]] bool hasUiDocument(const std::string& path);
[[nodiscard]] std::vector<std::string> uiPaths();
[[nodiscard]] bool writeUiDocument(const std::string& path, const std::string& outPath, std::string& err);

}  // namespace assetgen
