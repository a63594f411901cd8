/*
 * Turns a particle definition file into a ParticleDefinition. loadParticleDefinition reads the
 * bytes and passes them to parseParticleDefinition, which lets libplist build a tree and copies
 * the values out key by key over the defaults already in the struct. Numbers pass through
 * numberOf, which settles type, finiteness and range in one place. A failure returns nothing and
 * puts the reason in error.
 */
#include "engine/nodes/particle_plist.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace mz {
namespace {

// Values this large are nonsense in a 960 x 640 world; clamping keeps the
// simulation and the renderer finite whatever a file says.
constexpr double kValueLimit = 1e6;

// plist_t is a plain void pointer, so the owner is a unique_ptr to void with this deleter. Freeing
// the root frees the whole tree; nodes looked up in it are borrowed and must not be freed.
struct PlistFree {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Nothing is returned for a null node, so the result of a failed key lookup can be passed straight
// in.
std::optional<double> numberOf(plist_t node) {
    if (!node) return std::nullopt;
    double v = 0;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL:
        plist_get_real_val(node, &v);
        break;
    case PLIST_UINT: {
        // Negative integers come back as their two's complement.
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // A stored -1 arrives as 2^64 - 1 and the signed cast turns it back into -1.
        v = static_cast<double>(static_cast<int64_t>(u));
        break;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        v = b ? 1 : 0;
        break;
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        if (!s || len == 0 || len > 64) return std::nullopt;
        std::string text(s, static_cast<size_t>(len));
        char* end = nullptr;
        // The whole text has to be a number, with trailing white space allowed: "12 " gives 12,
        // while "12px" is refused.
        v = std::strtod(text.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
        if (!end || end == text.c_str() || *end != '\0') return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    // strtod accepts "nan" and "inf" and overflows to infinity, so this test is needed for text as
    // well as for stored reals. A finite 1e9 is kept but lowered to 1e6.
    if (!std::isfinite(v)) return std::nullopt;
    return std::clamp(v, -kValueLimit, kValueLimit);
}

// Looks up keys in a dictionary it borrows, so it must not outlive the tree. The read overloads
// leave out untouched when there is no usable number, which is how defaults survive missing keys.
class Reader {
public:
    explicit Reader(plist_t dict) : dict_(dict) {}
    std::optional<double> number(const char* key) const { return numberOf(plist_dict_get_item(dict_, key)); }
    void read(const char* key, float& out) const {
        if (auto v = number(key)) out = static_cast<float>(*v);
    }
    void read(const char* key, int& out) const {
        // Rounds to the nearest whole number, 2.6 to 3. The clamp in numberOf keeps the result
        // well inside the range of int.
        if (auto v = number(key)) out = static_cast<int>(std::lround(*v));
    }
    // <prefix>Red, Green, Blue, Alpha.
    void readColor(const std::string& prefix, Color4F& out) const {
        read((prefix + "Red").c_str(), out.r);
        read((prefix + "Green").c_str(), out.g);
        read((prefix + "Blue").c_str(), out.b);
        read((prefix + "Alpha").c_str(), out.a);
    }
    std::string string(const char* key) const {
        plist_t node = plist_dict_get_item(dict_, key);
        if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        return s ? std::string(s, static_cast<size_t>(len)) : std::string{};
    }

private:
    plist_t dict_;
};

} // namespace

std::optional<ParticleDefinition> parseParticleDefinition(std::string_view data, std::string& error) {
    if (data.empty()) {
        error = "empty file";
        return std::nullopt;
    }
    if (data.size() > kMaxParticleFileBytes) {
        error = "file too large";
        return std::nullopt;
    }
    plist_t raw = nullptr;
    // The size check above makes the narrowing to 32 bits lossless. If parsing fails, raw is null
    // and root stays empty.
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        error = "not a property list";
        return std::nullopt;
    }
    if (plist_get_node_type(root.get()) != PLIST_DICT) {
        error = "not a dictionary";
        return std::nullopt;
    }
    Reader in(root.get());
    // The one key that must be present. The test comes before rounding, so 0.6 is refused although
    // it would round to 1.
    auto total = in.number("maxParticles");
    if (!total || *total < 1) {
        error = "maxParticles missing or below 1";
        return std::nullopt;
    }

    ParticleDefinition def;
    ParticleSettings& s = def.settings;
    // Rounds first and then caps, so 1.5 gives 2 and a huge count gives kMaxParticles.
    s.totalParticles = static_cast<int>(std::min<double>(std::lround(*total), ParticleSystem::kMaxParticles));
    in.read("duration", s.duration);
    in.read("emissionRate", s.emissionRate);
    int mode = 0;
    in.read("emitterType", mode);
    // Values other than 1, and a missing key, select gravity mode; positionType below falls back
    // to Free in the same way.
    s.mode = mode == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    int position = 0;
    in.read("positionType", position);
    s.positionType = position == 1   ? ParticlePositionType::Relative
                     : position == 2 ? ParticlePositionType::Grouped
                                     : ParticlePositionType::Free;

    in.read("particleLifespan", s.life);
    in.read("particleLifespanVariance", s.lifeVar);
    in.read("angle", s.angle);
    in.read("angleVariance", s.angleVar);
    in.read("sourcePositionVariancex", s.posVar.x);
    in.read("sourcePositionVariancey", s.posVar.y);
    // The source position goes to the definition and not into the settings. ParticleSystem::create
    // places the node there, while emit adds settings.sourcePosition to each particle, so filling
    // in both would shift the particles twice.
    in.read("sourcePositionx", def.position.x);
    in.read("sourcePositiony", def.position.y);

    in.read("gravityx", s.gravity.x);
    in.read("gravityy", s.gravity.y);
    in.read("speed", s.speed);
    in.read("speedVariance", s.speedVar);
    in.read("radialAcceleration", s.radialAccel);
    in.read("radialAccelVariance", s.radialAccelVar);
    in.read("tangentialAcceleration", s.tangentialAccel);
    in.read("tangentialAccelVariance", s.tangentialAccelVar);

    // The editors' radii run from the outer one in to the inner one.
    in.read("maxRadius", s.startRadius);
    in.read("maxRadiusVariance", s.startRadiusVar);
    in.read("minRadius", s.endRadius);
    in.read("minRadiusVariance", s.endRadiusVar);
    in.read("rotatePerSecond", s.rotatePerSecond);
    in.read("rotatePerSecondVariance", s.rotatePerSecondVar);

    in.read("startParticleSize", s.startSize);
    in.read("startParticleSizeVariance", s.startSizeVar);
    in.read("finishParticleSize", s.endSize);
    in.read("finishParticleSizeVariance", s.endSizeVar);
    in.readColor("startColor", s.startColor);
    in.readColor("startColorVariance", s.startColorVar);
    in.readColor("finishColor", s.endColor);
    in.readColor("finishColorVariance", s.endColorVar);
    in.read("rotationStart", s.startSpin);
    in.read("rotationStartVariance", s.startSpinVar);
    in.read("rotationEnd", s.endSpin);
    in.read("rotationEndVariance", s.endSpinVar);
    in.read("blendFuncSource", s.blendSrc);
    in.read("blendFuncDestination", s.blendDst);

    def.textureFile = in.string("textureFileName");
    return def;
}

// Opens in binary mode because a property list may be binary and its bytes must arrive unchanged.
// An empty file passes through here and is refused by the parser.
std::optional<ParticleDefinition> loadParticleDefinition(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size < 0) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<uint64_t>(size) > kMaxParticleFileBytes) {
        error = "file too large";
        return std::nullopt;
    }
    std::string data(static_cast<size_t>(size), '\0');
    file.seekg(0);
    // A short read sets the stream's fail state, so a file that shrank after it was measured is
    // reported and not parsed half full.
    if (!file.read(data.data(), size)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return parseParticleDefinition(data, error);
}

} // namespace mz
