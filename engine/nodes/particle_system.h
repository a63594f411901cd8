#pragma once
// A particle emitter node. Particles are born at the emitter, live for their
// life span and are drawn as rotated, sized, tinted quads of one texture, all
// in a single batch of the draw list.
//
// Two ways to move particles:
// - gravity mode: a start velocity (speed along an angle) changed each step
//   by gravity, by an acceleration away from the emitter (radial) and by one
//   across it (tangential);
// - radius mode: particles circle the emitter, their radius going from the
//   start radius to the end radius over their life.
// Emission angles follow the particle editors: degrees counter-clockwise from
// the +x axis, 90 is up. Spin is degrees clockwise, like node rotation. The
// node's own colour tint and opacity multiply every particle.
//
// The simulation is a per-frame timer of the node in the engine's scheduler,
// so it waits while the node is not running. Each system has its own random
// generator, seeded from the engine seed unless set, so runs replay exactly.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/nodes/node.h"

namespace mz {

// Blend factors as the game and the definition files write them (GL numbers).
inline constexpr int kBlendOne = 1;
inline constexpr int kBlendSrcAlpha = 770;
inline constexpr int kBlendOneMinusSrcAlpha = 771;

enum class EmitterMode : uint8_t { Gravity, Radius };

// Free: particles stay in the world where they were born, so a moving emitter
// leaves a trail. Relative and Grouped: particles live in the emitter's own
// space and move, turn and scale with it.
enum class ParticlePositionType : uint8_t { Free, Relative, Grouped };

// Everything that shapes an emitter's particles; loaded definitions fill it.
struct ParticleSettings {
    // Emitted in the time stated by `duration`; -1 emits for ever.
    int totalParticles = 0;
    float duration = -1;
    // Particles per second; negative follows totalParticles / life.
    float emissionRate = -1;
    EmitterMode mode = EmitterMode::Gravity;
    ParticlePositionType positionType = ParticlePositionType::Free;

    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    // Offset of the emission point from the node's origin, and the spread
    // around it (each axis, both ways).
    Vec2 sourcePosition, posVar;

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;

    // Radius mode; a negative end radius keeps the start radius.
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = -1, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    // Sizes in design units; a negative end size keeps the start size.
    float startSize = 16, startSizeVar = 0;
    float endSize = -1, endSizeVar = 0;
    // Components 0..1 by convention; larger ones are kept and clamp when drawn.
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    float startSpin = 0, startSpinVar = 0;
    float endSpin = 0, endSpinVar = 0;

    int blendSrc = kBlendSrcAlpha, blendDst = kBlendOneMinusSrcAlpha;
};

class ParticleSystem : public Node {
public:
    // Larger pools are cut to this; a definition file cannot ask for more.
    static constexpr int kMaxParticles = 10000;

    ParticleSystem();
    explicit ParticleSystem(const ParticleSettings& settings);
    ~ParticleSystem() override;
    const char* className() const override { return "ParticleSystem"; }

    // An empty emitter with room for `total` particles, emitting for ever.
    static std::unique_ptr<ParticleSystem> create(int total);
    // From a particle definition file (an XML or binary property list),
    // resolved through the file resolver. A missing or broken file logs once
    // and gives an empty, inactive system.
    static std::unique_ptr<ParticleSystem> create(const std::string& definitionFile);
    static std::unique_ptr<ParticleSystem> createWithSettings(const ParticleSettings& settings);

    // Built-in effects with `total` particles and the soft-dot texture.
    // Explosion: one additive burst of all particles from the window centre.
    static std::unique_ptr<ParticleSystem> createExplosion(int total);
    // Smoke: grey puffs rising from the bottom centre, for ever.
    static std::unique_ptr<ParticleSystem> createSmoke(int total);
    // Rain: streaks falling from the whole top edge, for ever.
    static std::unique_ptr<ParticleSystem> createRain(int total);
    // Flower: petals swirling out from the window centre, for ever.
    static std::unique_ptr<ParticleSystem> createFlower(int total);

    // Maps a definition file name to a full path (empty: not found). Without
    // one the installed file service resolves names, else they are used as is.
    using FileResolver = std::function<std::string(const std::string&)>;
    static void setFileResolver(FileResolver resolver);

    // The shared soft white dot used when no texture is given.
    static const TexturePtr& defaultTexture();

    // --- running -----------------------------------------------------------------
    // Clears every live particle and starts emitting from time zero.
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Emitting (its duration not yet over and not stopped).
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    bool isFull() const { return getParticleCount() >= settings_.totalParticles; }
    // Removes the node from its parent once it has finished.
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Reseeds this system's generator (replays of one effect).
    void setRandomSeed(uint32_t seed) { rng_.seed(seed); }
    // Advances the simulation by `dt` seconds. The scheduler calls it every
    // frame while the node runs; benchmarks call it directly.
    void update(float dt);

    // --- settings ------------------------------------------------------------------
    const ParticleSettings& settings() const { return settings_; }
    // Replaces every setting at once; live particles keep going.
    void setSettings(const ParticleSettings& settings);

    // Cut to kMaxParticles; particles beyond a smaller pool go at once.
    void setTotalParticles(int total);
    int getTotalParticles() const { return settings_.totalParticles; }
    void setDuration(float seconds) { settings_.duration = seconds; }
    float getDuration() const { return settings_.duration; }
    void setEmissionRate(float perSecond) { settings_.emissionRate = perSecond; }
    // The rate in use: the set one, or totalParticles / life.
    float getEmissionRate() const;
    void setEmitterMode(EmitterMode mode) { settings_.mode = mode; }
    EmitterMode getEmitterMode() const { return settings_.mode; }
    void setPositionType(ParticlePositionType type) { settings_.positionType = type; }
    ParticlePositionType getPositionType() const { return settings_.positionType; }

    void setLife(float seconds) { settings_.life = seconds; }
    float getLife() const { return settings_.life; }
    void setLifeVar(float seconds) { settings_.lifeVar = seconds; }
    float getLifeVar() const { return settings_.lifeVar; }
    void setAngle(float degrees) { settings_.angle = degrees; }
    float getAngle() const { return settings_.angle; }
    void setAngleVar(float degrees) { settings_.angleVar = degrees; }
    float getAngleVar() const { return settings_.angleVar; }
    void setSourcePosition(Vec2 p) { settings_.sourcePosition = p; }
    Vec2 getSourcePosition() const { return settings_.sourcePosition; }
    void setPosVar(Vec2 v) { settings_.posVar = v; }
    Vec2 getPosVar() const { return settings_.posVar; }

    void setGravity(Vec2 g) { settings_.gravity = g; }
    Vec2 getGravity() const { return settings_.gravity; }
    void setSpeed(float s) { settings_.speed = s; }
    float getSpeed() const { return settings_.speed; }
    void setSpeedVar(float s) { settings_.speedVar = s; }
    float getSpeedVar() const { return settings_.speedVar; }
    void setRadialAccel(float a) { settings_.radialAccel = a; }
    float getRadialAccel() const { return settings_.radialAccel; }
    void setRadialAccelVar(float a) { settings_.radialAccelVar = a; }
    float getRadialAccelVar() const { return settings_.radialAccelVar; }
    void setTangentialAccel(float a) { settings_.tangentialAccel = a; }
    float getTangentialAccel() const { return settings_.tangentialAccel; }
    void setTangentialAccelVar(float a) { settings_.tangentialAccelVar = a; }
    float getTangentialAccelVar() const { return settings_.tangentialAccelVar; }

    void setStartRadius(float r) { settings_.startRadius = r; }
    float getStartRadius() const { return settings_.startRadius; }
    void setStartRadiusVar(float r) { settings_.startRadiusVar = r; }
    float getStartRadiusVar() const { return settings_.startRadiusVar; }
    void setEndRadius(float r) { settings_.endRadius = r; }
    float getEndRadius() const { return settings_.endRadius; }
    void setEndRadiusVar(float r) { settings_.endRadiusVar = r; }
    float getEndRadiusVar() const { return settings_.endRadiusVar; }
    void setRotatePerSecond(float degrees) { settings_.rotatePerSecond = degrees; }
    float getRotatePerSecond() const { return settings_.rotatePerSecond; }
    void setRotatePerSecondVar(float degrees) { settings_.rotatePerSecondVar = degrees; }
    float getRotatePerSecondVar() const { return settings_.rotatePerSecondVar; }

    void setStartSize(float s) { settings_.startSize = s; }
    float getStartSize() const { return settings_.startSize; }
    void setStartSizeVar(float s) { settings_.startSizeVar = s; }
    float getStartSizeVar() const { return settings_.startSizeVar; }
    void setEndSize(float s) { settings_.endSize = s; }
    float getEndSize() const { return settings_.endSize; }
    void setEndSizeVar(float s) { settings_.endSizeVar = s; }
    float getEndSizeVar() const { return settings_.endSizeVar; }
    void setStartColor(Color4F c) { settings_.startColor = c; }
    Color4F getStartColor() const { return settings_.startColor; }
    void setStartColorVar(Color4F c) { settings_.startColorVar = c; }
    Color4F getStartColorVar() const { return settings_.startColorVar; }
    void setEndColor(Color4F c) { settings_.endColor = c; }
    Color4F getEndColor() const { return settings_.endColor; }
    void setEndColorVar(Color4F c) { settings_.endColorVar = c; }
    Color4F getEndColorVar() const { return settings_.endColorVar; }
    void setStartSpin(float degrees) { settings_.startSpin = degrees; }
    float getStartSpin() const { return settings_.startSpin; }
    void setStartSpinVar(float degrees) { settings_.startSpinVar = degrees; }
    float getStartSpinVar() const { return settings_.startSpinVar; }
    void setEndSpin(float degrees) { settings_.endSpin = degrees; }
    float getEndSpin() const { return settings_.endSpin; }
    void setEndSpinVar(float degrees) { settings_.endSpinVar = degrees; }
    float getEndSpinVar() const { return settings_.endSpinVar; }

    // --- look ----------------------------------------------------------------------
    // Null restores the soft dot.
    void setTexture(TexturePtr texture);
    // Through the texture cache (a missing picture gives its placeholder).
    void setTexture(const std::string& file);
    const TexturePtr& getTexture() const { return texture_; }
    // GL factor numbers: a destination of one (770/1, 1/1) adds light; every
    // other pair draws with ordinary alpha blending.
    void setBlendFunc(int src, int dst);
    int getBlendSrc() const { return settings_.blendSrc; }
    int getBlendDst() const { return settings_.blendDst; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return blend_ == BlendMode::Additive; }
    BlendMode getBlendMode() const { return blend_; }

    void onEnter() override;

protected:
    void draw(RenderContext& ctx, const Affine& toWindow, float globalZ) override;

private:
    // One live particle; a flat vector of these is the whole simulation state.
    struct Particle {
        float x, y;         // offset from the emission origin, emitter units
        float ox, oy;       // emission origin: world point (free) or 0
        float vx, vy;       // gravity: velocity; radius: circle centre offset
        float radial, tangential;
        float angle, turn;  // radius mode, radians and radians per second
        float radius, radiusDelta;
        float r, g, b, a;
        float dr, dg, db, da;
        float size, sizeDelta;
        float spin, spinDelta;
        float life;         // seconds left
    };

    void emit(int count, Vec2 worldOrigin);
    float spread() { return static_cast<float>(rng_() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    void finishIfDone();

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    std::vector<Vertex> scratch_;
    std::vector<int> indices_;
    TexturePtr texture_;
    BlendMode blend_ = BlendMode::Normal;
    std::mt19937 rng_;
    double elapsed_ = 0;
    double owed_ = 0;  // fractional particles carried to the next step
    bool active_ = true;
    bool autoRemove_ = false;
};

} // namespace mz
