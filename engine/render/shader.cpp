/*
 * Loads a fragment shader's source text and keeps uniform values by name for others to read;
 * nothing is compiled here, and a file that cannot be opened leaves the source empty, which
 * valid() reports.
 */
#include "engine/render/shader.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace mz {

std::shared_ptr<ShaderProgram> ShaderProgram::createWithFragmentFile(const std::string& file) {
    auto p = std::make_shared<ShaderProgram>();
    p->file_ = file;
    // Without a file service the name is opened as it stands.
    std::string path = services().files ? services().files->fullPathForFilename(file) : file;
    std::ifstream in(path);
    if (path.empty() || !in) {
        logOnce("shader: missing fragment shader " + file);
        return p;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    p->source_ = ss.str();
    return p;
}

float ShaderProgram::uniformFloat(const std::string& name) const {
    auto it = floats_.find(name);
    // NaN marks unset because 0 is a proper value; test it with isnan, as it never equals itself.
    return it == floats_.end() ? std::numeric_limits<float>::quiet_NaN() : it->second;
}

Vec2 ShaderProgram::uniformVec2(const std::string& name) const {
    auto it = vec2s_.find(name);
    float nan = std::numeric_limits<float>::quiet_NaN();
    return it == vec2s_.end() ? Vec2{nan, nan} : it->second;
}

} // namespace mz
