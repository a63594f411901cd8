// Particle definitions, written as XML property lists with the usual emitter keys.
//
// Colours are 0..1 floats; blend functions are GL enums (770 source alpha, 771 one minus source
// alpha, 1 one). textureFileName is a picture in the same folder as the definition.
#include "generators.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assetgen {

namespace {

// Holds either a colour or the variance of one, channel by channel.
struct Rgba {
    double r, g, b, a;
};

// One definition, field by field as writeParticle puts it out. The defaults describe a plain white
// particle that halves in size and fades out within a second, so a definition sets just what
// differs.
struct Emitter {
    std::string texture;
    int maxParticles = 100;
    double duration = -1;  // seconds; -1 emits until stopped
    int emitterType = 0;   // 0 gravity, 1 radius
    // Degrees. A variance is the spread to either side of its value, here and in the other pairs:
    // 90 with variance 35 covers 55 to 125.
    double angle = 90, angleVariance = 0;
    double speed = 0, speedVariance = 0;
    double gravityx = 0, gravityy = 0;
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    double particleLifespan = 1, particleLifespanVariance = 0;
    double startParticleSize = 32, startParticleSizeVariance = 0;
    double finishParticleSize = 16, finishParticleSizeVariance = 0;
    Rgba startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Rgba finishColor{1, 1, 1, 0}, finishColorVariance{0, 0, 0, 0};
    double sourcePositionx = 0, sourcePositiony = 0;
    double sourcePositionVariancex = 0, sourcePositionVariancey = 0;
    double rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    // Source alpha with one adds light to what lies behind, which suits sparkles; a definition
    // that needs ordinary transparency sets the destination to 771.
    int blendFuncSource = 770, blendFuncDestination = 1;
    // These and the rotation per second belong to the radius type; speed, gravity and the
    // accelerations belong to the gravity type.
    double maxRadius = 0, maxRadiusVariance = 0, minRadius = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;
};

// Built on the first call and shared from then on; the language makes that first call well defined
// even with several threads. The keys must match the manifest paths exactly, as main looks for
// each of them there.
const std::map<std::string, Emitter>& emitters() {
    static const std::map<std::string, Emitter> table = [] {
        std::map<std::string, Emitter> t;

        // Touch sparkle: a short golden puff; the game sets the sizes and restarts it per touch.
        Emitter touch;
        touch.texture = "star.png";
        touch.maxParticles = 40;
        // At 40 / 0.5 = 80 particles a second, this burst releases about 24, so the limit of 40 is
        // not reached.
        touch.duration = 0.3;
        touch.angle = 90;
        // A spread of 180 to either side makes a full circle, so the main angle does not matter.
        touch.angleVariance = 180;
        touch.speed = 120;
        touch.speedVariance = 40;
        // y grows upwards for the emitter, so a negative value pulls the particles down.
        touch.gravityy = -150;
        touch.particleLifespan = 0.5;
        // Lives last between 0.3 and 0.7 seconds.
        touch.particleLifespanVariance = 0.2;
        touch.startParticleSize = 20;
        touch.startParticleSizeVariance = 5;
        touch.finishParticleSize = 10;
        touch.startColor = {1.0, 0.86, 0.35, 1.0};
        // Varies mostly the blue, from 0.05 to 0.65, which moves the gold between deep and pale.
        touch.startColorVariance = {0.0, 0.1, 0.3, 0.0};
        touch.finishColor = {1.0, 0.55, 0.8, 0.0};
        touch.rotationEnd = 180;
        touch.rotationEndVariance = 90;
        t["particle_texture.plist"] = touch;

        // Background twinkle: stars appearing anywhere on the screen for a moment.
        Emitter bg;
        bg.texture = "star.png";
        bg.maxParticles = 200;
        bg.duration = -1;
        bg.angleVariance = 180;
        bg.speed = 20;
        bg.speedVariance = 10;
        bg.particleLifespan = 1.2;
        bg.particleLifespanVariance = 0.5;
        bg.startParticleSize = 40;
        bg.startParticleSizeVariance = 16;
        bg.finishParticleSize = 8;
        bg.startColor = {1.0, 0.95, 0.7, 1.0};
        bg.startColorVariance = {0.0, 0.05, 0.3, 0.0};
        bg.finishColor = {1.0, 0.8, 0.9, 0.0};
        // The centre and an equal variance cover x from 0 to 960 and y from 0 to 640. A different
        // screen size needs all four values changed together.
        bg.sourcePositionx = 480;
        bg.sourcePositiony = 320;
        bg.sourcePositionVariancex = 480;
        bg.sourcePositionVariancey = 320;
        t["bgEffect.plist"] = bg;

        // Confetti fountain over the splash podium.
        Emitter confetti;
        confetti.texture = "confetti.png";
        confetti.maxParticles = 250;
        // The rate is 250 / 2.2, about 114 a second, so two seconds release some 227 pieces, just
        // under the limit.
        confetti.duration = 2.0;
        confetti.angle = 90;
        confetti.angleVariance = 35;
        confetti.speed = 420;
        confetti.speedVariance = 120;
        confetti.gravityy = -500;
        confetti.particleLifespan = 2.2;
        confetti.particleLifespanVariance = 0.6;
        confetti.startParticleSize = 18;
        confetti.startParticleSizeVariance = 6;
        confetti.finishParticleSize = 14;
        confetti.finishParticleSizeVariance = 4;
        confetti.startColor = {0.75, 0.55, 0.6, 1.0};
        // The spreads reach exactly 1 at the top: red runs from 0.5 to 1, green from 0.1 to 1 and
        // blue from 0.2 to 1. That gives mixed colours from a single definition.
        confetti.startColorVariance = {0.25, 0.45, 0.4, 0.0};
        confetti.finishColor = {0.75, 0.55, 0.6, 0.6};
        confetti.finishColorVariance = {0.25, 0.45, 0.4, 0.0};
        // Pieces start in a strip 240 wide and 20 high around the source position, which stays at
        // 0, 0.
        confetti.sourcePositionVariancex = 120;
        confetti.sourcePositionVariancey = 10;
        confetti.rotationStartVariance = 180;
        confetti.rotationEnd = 360;
        confetti.rotationEndVariance = 360;
        // Ordinary transparency, so overlapping pieces keep their colours and do not add up
        // towards white.
        confetti.blendFuncDestination = 771;
        t["particles/onPodium.plist"] = confetti;

        // Sweets bursting out in every direction and falling.
        Emitter candy;
        candy.texture = "candy.png";
        candy.maxParticles = 60;
        // Sweets leave at 60 / 2.5 = 24 a second, so this short burst holds about 14 of them.
        candy.duration = 0.6;
        candy.angle = 90;
        candy.angleVariance = 180;
        candy.speed = 300;
        candy.speedVariance = 80;
        candy.gravityy = -350;
        candy.particleLifespan = 2.5;
        candy.particleLifespanVariance = 0.5;
        candy.startParticleSize = 36;
        candy.startParticleSizeVariance = 8;
        candy.finishParticleSize = 30;
        candy.startColor = {0.85, 0.7, 0.85, 1.0};
        candy.startColorVariance = {0.15, 0.3, 0.15, 0.0};
        // Alpha ends at 0.7, so a sweet is still clearly visible when its life is over.
        candy.finishColor = {0.85, 0.7, 0.85, 0.7};
        candy.finishColorVariance = {0.15, 0.3, 0.15, 0.0};
        candy.rotationStartVariance = 180;
        candy.rotationEnd = 270;
        candy.rotationEndVariance = 180;
        candy.blendFuncDestination = 771;
        t["particles/candy_0.plist"] = candy;

        // Loading screen: a slowly turning ring of sparkles around the title panel.
        Emitter ring;
        ring.texture = "spark.png";
        ring.maxParticles = 60;
        ring.duration = -1;
        // Radius type: particles circle the centre and their distance to it changes from maxRadius
        // to minRadius over their life.
        ring.emitterType = 1;
        ring.angle = 0;
        // Starting angles spread over the whole circle; a smaller value would leave a gap in the
        // ring.
        ring.angleVariance = 180;
        ring.particleLifespan = 2.0;
        ring.particleLifespanVariance = 0.8;
        ring.startParticleSize = 30;
        ring.startParticleSizeVariance = 10;
        ring.finishParticleSize = 10;
        ring.startColor = {1.0, 1.0, 1.0, 1.0};
        ring.finishColor = {1.0, 0.6, 0.8, 0.0};
        // Particles begin 180 to 220 from the centre and drift inwards to 170.
        ring.maxRadius = 200;
        ring.maxRadiusVariance = 20;
        ring.minRadius = 170;
        // Over the mean life of 2 seconds a particle travels about 90 degrees, a quarter of the
        // ring.
        ring.rotatePerSecond = 45;
        ring.rotatePerSecondVariance = 10;
        t["Adloading/title.plist"] = ring;
        return t;
    }();
    return table;
}

// Four significant digits without trailing zeros: 113.636 becomes 113.6 and 0.5 stays 0.5. From
// 10000 upwards the result switches to exponent form, so 23456 would come out as 2.346e+04.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

}  // namespace

bool hasParticle(const std::string& path) { return emitters().count(path) != 0; }

// The map is ordered, so the paths come back sorted and main reports orphans in a stable order.
std::vector<std::string> particlePaths() {
    std::vector<std::string> out;
    for (const auto& [path, e] : emitters()) out.push_back(path);
    return out;
}

// Looks the definition up and builds the whole document in memory before opening the output, so an
// unknown path leaves an existing file untouched.
bool writeParticle(const std::string& path, const std::string& outPath, std::string& err) {
    const auto it = emitters().find(path);
    if (it == emitters().end()) {
        err = "no particle definition";
        return false;
    }
    const Emitter& e = it->second;
    std::ostringstream o;
    // Property lists give numbers a type: real for measures, integer for counts, the emitter type
    // and the blend enums.
    auto real = [&](const char* k, double v) { o << "\t<key>" << k << "</key>\n\t<real>" << num(v) << "</real>\n"; };
    auto integer = [&](const char* k, int v) { o << "\t<key>" << k << "</key>\n\t<integer>" << v << "</integer>\n"; };
    // Keys such as startColorRed and startColorVarianceRed.
    auto colour = [&](const std::string& prefix, const Rgba& c) {
        real((prefix + "Red").c_str(), c.r);
        real((prefix + "Green").c_str(), c.g);
        real((prefix + "Blue").c_str(), c.b);
        real((prefix + "Alpha").c_str(), c.a);
    };
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    real("angle", e.angle);
    real("angleVariance", e.angleVariance);
    integer("blendFuncDestination", e.blendFuncDestination);
    integer("blendFuncSource", e.blendFuncSource);
    real("duration", e.duration);
    // Derived, not stored: releasing maxParticles over one mean life keeps about that many alive,
    // as with 60 / 2.0 = 30 a second for the ring. particleLifespan must therefore not be 0.
    real("emissionRate", e.maxParticles / e.particleLifespan);
    integer("emitterType", e.emitterType);
    colour("finishColor", e.finishColor);
    colour("finishColorVariance", e.finishColorVariance);
    real("finishParticleSize", e.finishParticleSize);
    real("finishParticleSizeVariance", e.finishParticleSizeVariance);
    real("gravityx", e.gravityx);
    real("gravityy", e.gravityy);
    integer("maxParticles", e.maxParticles);
    real("maxRadius", e.maxRadius);
    real("maxRadiusVariance", e.maxRadiusVariance);
    real("minRadius", e.minRadius);
    // Fixed at 0, as Emitter has no field for it.
    real("minRadiusVariance", 0);
    real("particleLifespan", e.particleLifespan);
    real("particleLifespanVariance", e.particleLifespanVariance);
    real("radialAccelVariance", e.radialAccelVariance);
    real("radialAcceleration", e.radialAcceleration);
    real("rotatePerSecond", e.rotatePerSecond);
    real("rotatePerSecondVariance", e.rotatePerSecondVariance);
    real("rotationEnd", e.rotationEnd);
    real("rotationEndVariance", e.rotationEndVariance);
    real("rotationStart", e.rotationStart);
    real("rotationStartVariance", e.rotationStartVariance);
    real("sourcePositionVariancex", e.sourcePositionVariancex);
    real("sourcePositionVariancey", e.sourcePositionVariancey);
    real("sourcePositionx", e.sourcePositionx);
    real("sourcePositiony", e.sourcePositiony);
    real("speed", e.speed);
    real("speedVariance", e.speedVariance);
    colour("startColor", e.startColor);
    colour("startColorVariance", e.startColorVariance);
    real("startParticleSize", e.startParticleSize);
    real("startParticleSizeVariance", e.startParticleSizeVariance);
    real("tangentialAccelVariance", e.tangentialAccelVariance);
    real("tangentialAcceleration", e.tangentialAcceleration);
    // The name goes in unescaped, so a texture name must not contain characters special to XML,
    // such as & or <.
    o << "\t<key>textureFileName</key>\n\t<string>" << e.texture << "</string>\n";
    o << "</dict>\n</plist>\n";

    std::ofstream out(outPath, std::ios::binary);
    out << o.str();
    // A file that could not be opened is caught here too, because the stream stays in its failed
    // state and the write does nothing.
    if (!out) {
        err = "cannot write " + outPath;
        return false;
    }
    return true;
}

}  // namespace assetgen
