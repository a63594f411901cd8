#pragma once
// A shader program from a fragment-shader file with named float uniforms.
// Renderers that cannot run custom shaders draw the node as usual; the
// program and its uniforms stay inspectable.
#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace mz {

class ShaderProgram {
public:
    // Reads the source through `resolve` (game name to full path). A missing
    // file logs once and gives a program with no source.
    static std::shared_ptr<ShaderProgram> createWithFragmentFile(const std::string& file);
    const std::string& fragmentSource() const { return source_; }
    const std::string& file() const { return file_; }
    bool valid() const { return !source_.empty(); }

    void setUniformFloat(const std::string& name, float v) { floats_[name] = v; }
    void setUniformVec2(const std::string& name, Vec2 v) { vec2s_[name] = v; }
    // NaN when unset.
    float uniformFloat(const std::string& name) const;
    Vec2 uniformVec2(const std::string& name) const;

private:
    std::string file_, source_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vec2> vec2s_;
};

} // namespace mz
