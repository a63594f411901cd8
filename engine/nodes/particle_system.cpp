/*
 * Simulates a pool of particles and draws them as textured quads. The update scheduled in onEnter
 * emits what the rate has earned, ages and moves the living particles, and may finally remove the
 * node; draw turns the survivors into one batch of triangles. A particle's position is an offset
 * from its base, either the world point where it was emitted or the node's origin, so movement and
 * placement stay separate. Settings pass through setSettings, which also derives the pool size and
 * blend mode. The create functions fill in settings for ready-made effects or load them from a
 * definition file.
 */
#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/nodes/stage.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/nodes/particle_plist.h"
#include "engine/core/random_seed.h"
#include "engine/render/render_context.h"
#include "engine/services/services.h"
#include "engine/render/texture_cache.h"

namespace mz {
namespace {

const char* const kUpdateKey = "particles";

// A static inside a function is built on first use, so a resolver can be installed at any point
// during startup.
ParticleSystem::FileResolver& fileResolver() {
    static ParticleSystem::FileResolver resolver;
    return resolver;
}

// An installed resolver has the last word, then the engine's file service, then the name as a
// plain path. An empty result means not found, which is what create tests for.
std::string resolveDefinition(const std::string& name) {
    if (const auto& r = fileResolver()) return r(name);
    if (services().files) return files().fullPathForFilename(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec) ? name : std::string{};
}

// A white picture whose alpha is `shape(dx, dy)` over a square of `side`
// pixels, dx and dy running -1..1 from the centre.
template <class Shape>
TexturePtr generated(int side, Shape shape) {
    // Starting from 255 makes the colour channels white; the loop then overwrites just the alpha
    // byte.
    std::vector<uint8_t> px(static_cast<size_t>(side * side) * 4, 255);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Sampling at pixel centres keeps the shape symmetric: with 32 pixels, dx runs from
            // -0.96875 to 0.96875.
            float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
            px[static_cast<size_t>(y * side + x) * 4 + 3] = clampByte(std::clamp(shape(dx, dy), 0.0f, 1.0f) * 255);
        }
    return std::make_shared<Texture>(side, side, std::move(px), "<particle>");
}

// Soft falling streak: narrow across, tapered at both ends.
const TexturePtr& streakTexture() {
    static const TexturePtr tex = generated(32, [](float dx, float dy) {
        // Reaches zero at a fifth of the half width, so 6 of the 32 columns are not clear.
        float across = std::max(0.0f, 1 - std::abs(dx) * 5);
        float along = std::max(0.0f, 1 - dy * dy);
        return across * across * along;
    });
    return tex;
}

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

} // namespace

const TexturePtr& ParticleSystem::defaultTexture() {
    static const TexturePtr tex = generated(32, [](float dx, float dy) {
        // d falls from 1 at the centre to 0 on the circle that touches the sides, and the
        // smoothstep curve softens both ends: d = 0.5 gives 0.5. The corners lie beyond the circle
        // and come out clear.
        float d = 1 - std::sqrt(dx * dx + dy * dy);
        return d <= 0 ? 0.0f : d * d * (3 - 2 * d);
    });
    return tex;
}

void ParticleSystem::setFileResolver(FileResolver resolver) { fileResolver() = std::move(resolver); }

ParticleSystem::ParticleSystem() : ParticleSystem(ParticleSettings{}) {}

ParticleSystem::ParticleSystem(const ParticleSettings& settings)
    : texture_(defaultTexture()), rng_(nextEngineSeed()) {
    setAnchorPoint({0.5f, 0.5f});
    setSettings(settings);
    // Reads the clamped total, not the argument, so a negative count leaves the system idle.
    active_ = settings_.totalParticles > 0;
}

ParticleSystem::~ParticleSystem() = default;

std::unique_ptr<ParticleSystem> ParticleSystem::create(int total) {
    ParticleSettings s;
    s.totalParticles = total;
    return createWithSettings(s);
}

std::unique_ptr<ParticleSystem> ParticleSystem::createWithSettings(const ParticleSettings& settings) {
    return std::make_unique<ParticleSystem>(settings);
}

// The caller gets a node even when the file is missing or cannot be parsed; it then keeps the
// default settings and the reason goes to the log.
std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& definitionFile) {
    auto system = std::make_unique<ParticleSystem>();
    std::string path = definitionFile.empty() ? std::string{} : resolveDefinition(definitionFile);
    if (path.empty()) {
        logOnce("particles: cannot load " + definitionFile + ": file not found");
        return system;
    }
    std::string error;
    auto def = loadParticleDefinition(path, error);
    if (!def) {
        logOnce("particles: cannot load " + definitionFile + ": " + error);
        return system;
    }
    system->setSettings(def->settings);
    system->setPosition(def->position);
    if (!def->textureFile.empty()) {
        // Editors save the picture beside the definition.
        std::error_code ec;
        auto beside = std::filesystem::path(path).parent_path() / def->textureFile;
        bool found = std::filesystem::is_regular_file(beside, ec);
        // A picture that is not beside the definition is passed to the texture cache under the
        // name written in the file.
        system->setTexture(found ? beside.string() : def->textureFile);
    }
    // The system was built with default settings, and setSettings does not touch active_, so this
    // call is what starts emission with the loaded ones.
    system->resetSystem();
    return system;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createExplosion(int total) {
    ParticleSettings s;
    s.totalParticles = total;
    s.duration = 0.1f;
    // Emits the whole pool within the duration: a total of 50 over 0.1 seconds is 500 a second.
    // The clamp matches setTotalParticles, so the rate fits the pool that will really exist.
    s.emissionRate = static_cast<float>(std::clamp(total, 0, kMaxParticles)) / s.duration;
    s.angle = 90;
    s.angleVar = 360;
    s.speed = 120;
    s.speedVar = 60;
    s.life = 0.8f;
    s.lifeVar = 0.4f;
    s.startSize = 24;
    s.startSizeVar = 12;
    s.endSize = 4;
    s.startColor = {1.0f, 0.8f, 0.3f, 1.0f};
    s.startColorVar = {0.0f, 0.2f, 0.2f, 0.0f};
    s.endColor = {1.0f, 0.3f, 0.1f, 0.0f};
    s.blendDst = kBlendOne;
    auto system = createWithSettings(s);
    Size win = Stage::instance().winSize();
    system->setPosition(win.width / 2, win.height / 2);
    return system;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createSmoke(int total) {
    ParticleSettings s;
    s.totalParticles = total;
    s.angle = 90;
    s.angleVar = 5;
    s.speed = 25;
    s.speedVar = 10;
    s.posVar = {20, 0};
    s.life = 4;
    s.lifeVar = 1;
    // One pool per lifetime keeps the pool about full: a total of 100 with a life of 4 emits 25 a
    // second. Rain and flower set their rates in the same way.
    s.emissionRate = static_cast<float>(std::clamp(total, 0, kMaxParticles)) / s.life;
    s.startSize = 60;
    s.startSizeVar = 10;
    s.endSize = 100;
    s.endSizeVar = 10;
    s.startColor = {0.7f, 0.7f, 0.7f, 0.6f};
    s.startColorVar = {0.05f, 0.05f, 0.05f, 0.0f};
    s.endColor = {0.5f, 0.5f, 0.5f, 0.0f};
    auto system = createWithSettings(s);
    system->setPosition(Stage::instance().winSize().width / 2, 0);
    return system;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createRain(int total) {
    Size win = Stage::instance().winSize();
    ParticleSettings s;
    s.totalParticles = total;
    s.gravity = {10, -10};
    s.angle = 270;
    s.angleVar = 5;
    s.speed = 130;
    s.speedVar = 30;
    s.radialAccelVar = 1;
    s.tangentialAccelVar = 1;
    s.posVar = {win.width / 2, 0};
    s.life = 4.5f;
    s.emissionRate = static_cast<float>(std::clamp(total, 0, kMaxParticles)) / s.life;
    s.startSize = 12;
    s.startSizeVar = 4;
    s.startColor = {0.7f, 0.8f, 1.0f, 1.0f};
    s.endColor = {0.7f, 0.8f, 1.0f, 0.5f};
    auto system = createWithSettings(s);
    // Replaces the round default picture that the constructor put in.
    system->setTexture(streakTexture());
    system->setPosition(win.width / 2, win.height);
    return system;
}

std::unique_ptr<ParticleSystem> ParticleSystem::createFlower(int total) {
    ParticleSettings s;
    s.totalParticles = total;
    s.angle = 90;
    s.angleVar = 360;
    s.speed = 60;
    s.speedVar = 15;
    // A negative radial value pulls particles back towards their base, while the positive
    // tangential one bends their paths counter-clockwise.
    s.radialAccel = -40;
    s.tangentialAccel = 30;
    s.tangentialAccelVar = 10;
    s.life = 3.5f;
    s.lifeVar = 1;
    s.emissionRate = static_cast<float>(std::clamp(total, 0, kMaxParticles)) / s.life;
    s.startSize = 28;
    s.startSizeVar = 8;
    s.endSize = 8;
    s.startColor = {1.0f, 0.6f, 0.8f, 1.0f};
    s.startColorVar = {0.0f, 0.3f, 0.2f, 0.0f};
    s.endColor = {1.0f, 0.9f, 0.5f, 0.0f};
    s.startSpinVar = 180;
    s.endSpinVar = 180;
    s.blendDst = kBlendOne;
    auto system = createWithSettings(s);
    Size win = Stage::instance().winSize();
    system->setPosition(win.width / 2, win.height / 2);
    return system;
}

// --- running ---------------------------------------------------------------------

void ParticleSystem::onEnter() {
    Node::onEnter();
    schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    owed_ = 0;
    // A system with no room (a definition that failed to load) stays idle.
    active_ = settings_.totalParticles > 0;
}

// Ends emission but leaves the living particles to play out. Dropping the owed fraction keeps it
// from being paid after a later start.
void ParticleSystem::stopSystem() {
    active_ = false;
    owed_ = 0;
}

// A negative rate asks for one derived from the pool: 100 particles with a life of 4 give 25 a
// second. A life of zero gives no emission instead of a division by zero.
float ParticleSystem::getEmissionRate() const {
    if (settings_.emissionRate >= 0) return settings_.emissionRate;
    return settings_.life > 0 ? static_cast<float>(settings_.totalParticles) / settings_.life : 0.0f;
}

// The plain copy comes first; the two setters then clamp the total, fit the pool and work out
// blend_. Whether the system is running, and for how long it has been, stays as it was.
void ParticleSystem::setSettings(const ParticleSettings& settings) {
    settings_ = settings;
    setTotalParticles(settings.totalParticles);
    setBlendFunc(settings.blendSrc, settings.blendDst);
}

void ParticleSystem::setTotalParticles(int total) {
    settings_.totalParticles = std::clamp(total, 0, kMaxParticles);
    auto n = static_cast<size_t>(settings_.totalParticles);
    // The particles cut off are not the oldest ones, since update fills gaps from the back and
    // leaves the pool unordered.
    if (particles_.size() > n) particles_.resize(n);
    // Room for the whole pool up front: emission never allocates.
    particles_.reserve(n);
}

void ParticleSystem::update(float dt) {
    // Written this way round so that NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    const ParticleSettings& s = settings_;
    if (active_) {
        // Emit only for the part of this step that is inside the duration.
        double span = dt;
        // A negative duration means endless. With a duration of 0.1, 0.09 elapsed and a step of
        // 0.016, emission is credited for the remaining 0.01.
        if (s.duration >= 0) span = std::clamp(static_cast<double>(s.duration) - elapsed_, 0.0, span);
        // Fractions carry over between steps: at 25 a second and 60 steps a second owed_ goes
        // 0.42, 0.83, 1.25, so the third step emits one and keeps 0.25.
        owed_ += static_cast<double>(getEmissionRate()) * span;
        // The slack absorbs float steps that add up a hair short of a whole.
        auto due = static_cast<long long>(std::floor(owed_ + 1e-3));
        // Because of the slack, due can exceed what is owed: 0.9995 counts as 1 and would leave
        // -0.0005, hence the floor at zero.
        owed_ = std::max(0.0, owed_ - static_cast<double>(due));
        long long room = static_cast<long long>(s.totalParticles) - static_cast<long long>(particles_.size());
        // Particles that find no room are dropped, not saved, so a full pool is not followed by a
        // burst once places come free.
        int count = static_cast<int>(std::clamp(due, 0LL, std::max(0LL, room)));
        if (count > 0) {
            Vec2 origin;
            if (s.positionType == ParticlePositionType::Free) origin = getNodeToWorldTransform().apply({0, 0});
            emit(count, origin);
        }
        elapsed_ += dt;
        if (s.duration >= 0 && elapsed_ + 1e-6 >= s.duration) stopSystem();
    }

    const bool gravityMode = s.mode == EmitterMode::Gravity;
    const float gx = s.gravity.x, gy = s.gravity.y;
    // Particles emitted in this step are aged and moved here too, so one whose life is no longer
    // than dt is gone before it can be drawn. The index advances only past survivors, because a
    // removal puts an unprocessed particle in the same slot.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // Order does not matter: swap the last one in.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (gravityMode) {
            float rx = 0, ry = 0;
            float len2 = p.x * p.x + p.y * p.y;
            // A particle practically on its base has no radial direction, so just gravity acts on
            // it for this step; dividing by the length would blow up.
            if (len2 > 1e-12f) {
                float inv = 1.0f / std::sqrt(len2);
                rx = p.x * inv;
                ry = p.y * inv;
            }
            // Tangential is the radial direction turned a quarter counter-clockwise.
            float ax = gx + rx * p.radial - ry * p.tangential;
            float ay = gy + ry * p.radial + rx * p.tangential;
            p.vx += ax * dt;
            p.vy += ay * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
        } else {
            p.angle += p.turn * dt;
            p.radius += p.radiusDelta * dt;
            // In radius mode vx and vy hold the centre of the circle, as stored by emit, and not a
            // velocity.
            p.x = p.vx + std::cos(p.angle) * p.radius;
            p.y = p.vy + std::sin(p.angle) * p.radius;
        }
        // Colours may drift outside 0 to 1 here; draw clamps them before converting to bytes.
        p.r += p.dr * dt;
        p.g += p.dg * dt;
        p.b += p.db * dt;
        p.a += p.da * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.spin += p.spinDelta * dt;
        ++i;
    }
    // Must stay last: the node may be removed from its parent here, which can end this object's
    // life.
    finishIfDone();
}

// Draws random start and end values for each particle and stores the rate between them, so update
// needs just additions. The caller limits count to the free room, and that keeps push_back within
// the reserved memory. Velocity, radius and offsets are relative to the base; worldOrigin is
// stored for free particles alone.
void ParticleSystem::emit(int count, Vec2 worldOrigin) {
    const ParticleSettings& s = settings_;
    const bool free = s.positionType == ParticlePositionType::Free;
    for (int k = 0; k < count; ++k) {
        Particle p{};
        float life = std::max(0.0f, s.life + s.lifeVar * spread());
        // With no life there is nothing to spread a change over, so the rates become zero and
        // update removes the particle in the same step.
        float inv = life > 0 ? 1.0f / life : 0.0f;
        p.life = life;
        float px = s.sourcePosition.x + s.posVar.x * spread();
        float py = s.sourcePosition.y + s.posVar.y * spread();
        if (free) {
            p.ox = worldOrigin.x;
            p.oy = worldOrigin.y;
        }

        p.r = s.startColor.r + s.startColorVar.r * spread();
        p.g = s.startColor.g + s.startColorVar.g * spread();
        p.b = s.startColor.b + s.startColorVar.b * spread();
        p.a = s.startColor.a + s.startColorVar.a * spread();
        // The rate starts from the randomised start value, so the particle meets its end value
        // exactly when its life runs out: red from 0.7 to 0.5 over 4 seconds is -0.05 a second.
        p.dr = (s.endColor.r + s.endColorVar.r * spread() - p.r) * inv;
        p.dg = (s.endColor.g + s.endColorVar.g * spread() - p.g) * inv;
        p.db = (s.endColor.b + s.endColorVar.b * spread() - p.b) * inv;
        p.da = (s.endColor.a + s.endColorVar.a * spread() - p.a) * inv;

        p.size = std::max(0.0f, s.startSize + s.startSizeVar * spread());
        // A negative end size means that the size stays as it started, with no variance applied.
        // The end radius below follows the same rule.
        float endSize = s.endSize < 0 ? p.size : std::max(0.0f, s.endSize + s.endSizeVar * spread());
        p.sizeDelta = (endSize - p.size) * inv;
        p.spin = s.startSpin + s.startSpinVar * spread();
        p.spinDelta = (s.endSpin + s.endSpinVar * spread() - p.spin) * inv;

        float angle = degreesToRadians(s.angle + s.angleVar * spread());
        if (s.mode == EmitterMode::Gravity) {
            float speed = s.speed + s.speedVar * spread();
            p.x = px;
            p.y = py;
            p.vx = std::cos(angle) * speed;
            p.vy = std::sin(angle) * speed;
            p.radial = s.radialAccel + s.radialAccelVar * spread();
            p.tangential = s.tangentialAccel + s.tangentialAccelVar * spread();
        } else {
            p.vx = px;
            p.vy = py;
            p.angle = angle;
            p.radius = s.startRadius + s.startRadiusVar * spread();
            float endRadius = s.endRadius < 0 ? p.radius : s.endRadius + s.endRadiusVar * spread();
            p.radiusDelta = (endRadius - p.radius) * inv;
            p.turn = degreesToRadians(s.rotatePerSecond + s.rotatePerSecondVar * spread());
            p.x = px + std::cos(angle) * p.radius;
            p.y = py + std::sin(angle) * p.radius;
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::finishIfDone() {
    if (autoRemove_ && isFinished() && getParent()) removeFromParent();
}

// --- look --------------------------------------------------------------------------

void ParticleSystem::setTexture(TexturePtr texture) { texture_ = texture ? std::move(texture) : defaultTexture(); }

// Goes through the other overload, so a null result from the cache is replaced by the default
// picture.
void ParticleSystem::setTexture(const std::string& file) {
    setTexture(Stage::instance().textureCache().addImage(file));
}

// Both factors are stored, but the destination alone picks the mode: kBlendOne draws additively
// and other values draw normally.
void ParticleSystem::setBlendFunc(int src, int dst) {
    settings_.blendSrc = src;
    settings_.blendDst = dst;
    blend_ = dst == kBlendOne ? BlendMode::Additive : BlendMode::Normal;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    setBlendFunc(kBlendSrcAlpha, additive ? kBlendOne : kBlendOneMinusSrcAlpha);
}

void ParticleSystem::draw(RenderContext& ctx, const Affine& toWindow, float globalZ) {
    if (particles_.empty() || !texture_ || opacity_ == 0) return;
    // Free particles sit at world points; the rest at the node's origin. The
    // emitter's own scale and turn still apply to every particle's offset and size.
    const bool free = settings_.positionType == ParticlePositionType::Free;
    Affine worldToWindow;
    // Undoes the node's own placement, so a point recorded in world space stays put while the
    // emitter moves on. Relative and grouped particles are drawn alike, both based at the node's
    // current origin.
    if (free) worldToWindow = toWindow * getWorldToNodeTransform();
    const float la = toWindow.a, lb = toWindow.b, lc = toWindow.c, ld = toWindow.d;
    const float tintR = color_.r, tintG = color_.g, tintB = color_.b, tintA = opacity_;

    // The buffer grows and is not shrunk, so the vertex count passed on at the end comes from
    // quads and not from its size.
    if (scratch_.size() < particles_.size() * 4) scratch_.resize(particles_.size() * 4);
    Vertex* out = scratch_.data();
    size_t quads = 0;
    for (const Particle& p : particles_) {
        // Clamping first keeps the cast to a byte in range, and adding 0.5 rounds to the nearest:
        // half intensity at a tint of 255 gives 128.
        Color4B c{static_cast<uint8_t>(clamp01(p.r) * tintR + 0.5f), static_cast<uint8_t>(clamp01(p.g) * tintG + 0.5f),
                  static_cast<uint8_t>(clamp01(p.b) * tintB + 0.5f), static_cast<uint8_t>(clamp01(p.a) * tintA + 0.5f)};
        if (c.a == 0 || p.size <= 0) continue;  // adds nothing in either blend
        Vec2 base = free ? worldToWindow.apply({p.ox, p.oy}) : Vec2{toWindow.tx, toWindow.ty};
        float cx = base.x + la * p.x + lc * p.y;
        float cy = base.y + lb * p.x + ld * p.y;
        float h = p.size * 0.5f;
        float cs = h, sn = 0;
        if (p.spin != 0) {
            float rad = degreesToRadians(p.spin);
            cs = std::cos(rad) * h;
            sn = std::sin(rad) * h;
        }
        // Half axes of the quad (clockwise spin), mapped to the window.
        float ex = la * cs - lc * sn, ey = lb * cs - ld * sn;
        // With an identity transform, a size of 20 and a spin of 90, the first half axis is (0,
        // -10) and the second (10, 0): the picture's right side faces down and its top faces
        // right.
        float fx = la * sn + lc * cs, fy = lb * sn + ld * cs;
        out[0] = {cx - ex - fx, cy - ey - fy, c, 0, 1};
        out[1] = {cx + ex - fx, cy + ey - fy, c, 1, 1};
        out[2] = {cx + ex + fx, cy + ey + fy, c, 1, 0};
        out[3] = {cx - ex + fx, cy - ey + fy, c, 0, 0};
        out += 4;
        ++quads;
    }
    if (quads == 0) return;
    // The index pattern does not depend on the particles, so it is kept between frames and
    // extended when more quads are needed than before. Quad 2 starts at vertex 8 and gets 8 9 10,
    // 8 10 11, the order NodeGrid::visit expects when it cuts quads.
    if (indices_.size() < quads * 6) {
        size_t have = indices_.size() / 6;
        indices_.resize(quads * 6);
        for (size_t q = have; q < quads; ++q) {
            int b = static_cast<int>(q * 4);
            int* i = &indices_[q * 6];
            i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
        }
    }
    ctx.listFor(globalZ).addTriangles(texture_, blend_, scratch_.data(), quads * 4, indices_.data(), quads * 6);
}

} // namespace mz
