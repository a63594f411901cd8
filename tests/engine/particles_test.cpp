// Particle systems stepped through real frames: emission over the duration,
// stop and restart, where particles sit when the emitter moves, definition
// files, and what reaches the draw list.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/headless/headless_backend.h"
#include "engine/core/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/core/random_seed.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace mz {
namespace {

using test::EngineFixture;
using test::kFrame;

// The slash at the end lets a bare file name be appended.
const std::string kFixtures = std::string(MZ_SOURCE_DIR) + "/tests/fixtures/particles/";

// The burst the kitchens play at the end of every step.
std::unique_ptr<ParticleSystem> completionBurst() {
    // Several ranges reach past their natural limits on purpose of the test data: speed 250 +- 445
    // can be negative, and life 0.5 +- 0.5 s runs from nothing to one second. The colours mix
    // byte-sized values such as 105 and 255 with fractions, which relies on the clamping checked
    // in ColoursGivenInByteUnitsClampWhenDrawn.
    auto p = ParticleSystem::createExplosion(500);
    p->setRadialAccel(-460);
    p->setRadialAccelVar(740);
    p->setSpeed(250);
    p->setSpeedVar(445);
    p->setTangentialAccel(-460);
    p->setLife(0.5f);
    p->setLifeVar(0.5f);
    p->setStartSize(70);
    p->setStartSizeVar(30);
    p->setEndSize(50);
    p->setEndSizeVar(30);
    p->setStartColor({105, 0, 255, 0.5f});
    p->setStartColorVar({100, 105, 0, 1});
    p->setEndColorVar({105, 0, 255, 0.5f});
    p->setBlendFunc(kBlendSrcAlpha, kBlendOne);
    return p;
}

// One particle a frame that never moves and outlives the test.
std::unique_ptr<ParticleSystem> still(int total = 100) {
    // A rate of 30 a second gives one particle for each frame of 1/30 s, so tests can read the
    // frame count off the particle count. Speed is left at its default, and a life of 100 s keeps
    // deaths out of the count.
    ParticleSettings s;
    s.totalParticles = total;
    s.emissionRate = 30;
    s.life = 100;
    s.startSize = 10;
    return ParticleSystem::createWithSettings(s);
}

// Centres of the quads of one batch, in window pixels.
std::vector<Vec2> quadCentres(const DrawList& list, size_t batch) {
    // Relies on the layout of a quad: six indices, the first of them naming the first of four
    // vertices that lie next to each other. A quad starting at vertex 8 is thus the average of
    // vertices 8 to 11. A batch number past the end throws from at().
    std::vector<Vec2> out;
    const DrawBatch& b = list.batches().at(batch);
    for (uint32_t i = 0; i < b.indexCount; i += 6) {
        int base = list.indices()[b.firstIndex + i];
        Vec2 c;
        for (int k = 0; k < 4; ++k) {
            const Vertex& v = list.vertices()[static_cast<size_t>(base + k)];
            c += Vec2{v.x, v.y} * 0.25f;
        }
        out.push_back(c);
    }
    return out;
}

// Tests that loop over cases call SetUp and TearDown by hand, inside the calls gtest makes around
// the test body. Both must therefore stand being run twice in a row, and each case starts again
// from seed 1 and a fresh scene.
class ParticlesTest : public EngineFixture {
protected:
    void SetUp() override {
        setEngineSeed(1);
        resetLogOnce();
        EngineFixture::SetUp();
    }
    void TearDown() override {
        // The resolver is static and outlives a test, while one test below installs a lambda that
        // refers to its own local directory. Clearing it here keeps the next test from calling
        // into variables that are gone.
        ParticleSystem::setFileResolver(nullptr);
        resetServices();
        EngineFixture::TearDown();
    }
    // The scene takes ownership and the raw pointer stays usable while the system is its child.
    // Order 10 leaves room for a sprite below and another system above.
    ParticleSystem* add(std::unique_ptr<ParticleSystem> p) { return scene->addChild(std::move(p), 10); }
    const DrawList& drawn() { return director().drawList(); }
};

TEST_F(ParticlesTest, CompletionBurstEmitsAllWithinItsDurationAndThenDies) {
    ParticleSystem* burst = add(completionBurst());
    EXPECT_EQ(burst->getPosition(), Vec2(480, 320));
    // Stopped before its first frame, the burst must not emit at all; this is the state from which
    // resetSystem has to start it.
    burst->stopSystem();
    frames(2);
    EXPECT_EQ(burst->getParticleCount(), 0);

    burst->resetSystem();
    EXPECT_TRUE(burst->isActive());
    frames(1);
    // Spread over the 0.1 s, not all in the first frame.
    EXPECT_GT(burst->getParticleCount(), 100);
    // 500 particles over 0.1 s are about 167 for a frame of 1/30 s, well inside these bounds,
    // while emitting the lot at once would break the upper one.
    EXPECT_LT(burst->getParticleCount(), 300);
    frames(2);  // 0.1 s
    EXPECT_FALSE(burst->isActive());
    // A few may already have died: life 0.5 +- 0.5 reaches down to zero.
    EXPECT_GT(burst->getParticleCount(), 420);
    EXPECT_LE(burst->getParticleCount(), 500);

    runFor(1.0f);  // the longest life after the last emission
    EXPECT_EQ(burst->getParticleCount(), 0);
    // Finished needs more than inactive: the burst was already inactive above while hundreds of
    // its particles lived on.
    EXPECT_TRUE(burst->isFinished());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ParticlesTest, BurstEmitsExactlyItsTotalWhenNoneDie) {
    // Long lives, so every particle emitted is still counted at the end.
    auto p = ParticleSystem::createExplosion(500);
    p->setLife(5);
    ParticleSystem* burst = add(std::move(p));
    // Three frames fill the 0.1 s. 500 does not divide by three, so the fractions of about 166.7 a
    // frame have to be carried over for the total to come out exact.
    frames(3);
    EXPECT_EQ(burst->getParticleCount(), 500);
    EXPECT_FALSE(burst->isActive());
    frames(10);
    EXPECT_EQ(burst->getParticleCount(), 500);
}

TEST_F(ParticlesTest, StopEndsEmissionButLiveParticlesFinishTheirLives) {
    auto s = still();
    s->setLife(1);
    ParticleSystem* p = add(std::move(s));
    frames(10);
    EXPECT_EQ(p->getParticleCount(), 10);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    // The oldest particle is now about 15 frames, or half a second, into its life of one second,
    // so none may be missing yet. A further second takes even the youngest past its end.
    frames(5);
    EXPECT_EQ(p->getParticleCount(), 10);
    runFor(1.0f);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ParticlesTest, ResetClearsLiveParticlesAndStartsAgainFromZero) {
    ParticleSystem* p = add(still());
    frames(10);
    EXPECT_EQ(p->getParticleCount(), 10);
    p->resetSystem();
    // The pool is emptied by the call itself, without waiting for a frame; the 3 counted
    // afterwards would be 13 if the old ones had stayed.
    EXPECT_EQ(p->getParticleCount(), 0);
    frames(3);
    EXPECT_EQ(p->getParticleCount(), 3);

    // A finished burst comes back on reset.
    auto b = ParticleSystem::createExplosion(60);
    b->setLife(0.2f);
    b->setLifeVar(0);
    ParticleSystem* burst = add(std::move(b));
    // Emission takes 0.1 s and each life 0.2 s, so the last particle is dead by about 0.3 s.
    runFor(0.5f);
    EXPECT_TRUE(burst->isFinished());
    burst->resetSystem();
    frames(3);
    EXPECT_EQ(burst->getParticleCount(), 60);
}

TEST_F(ParticlesTest, PoolIsFullAtTotalParticles) {
    ParticleSystem* p = add(still(5));
    // Twenty frames would give twenty particles at this rate; emission has to pause at the pool's
    // five.
    frames(20);
    EXPECT_EQ(p->getParticleCount(), 5);
    EXPECT_TRUE(p->isFull());
    // Lowering the total below the live count drops the surplus at once, and a total above the
    // limit is cut to kMaxParticles.
    p->setTotalParticles(3);
    EXPECT_EQ(p->getParticleCount(), 3);
    p->setTotalParticles(1'000'000);
    EXPECT_EQ(p->getTotalParticles(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticlesTest, MovingTheEmitterLeavesFreeParticlesBehind) {
    struct Case {
        const char* name;
        ParticlePositionType type;
        float oldParticleX;  // window x of the first particle after the move
    };
    const Case cases[] = {
        {"free", ParticlePositionType::Free, 200},
        {"relative", ParticlePositionType::Relative, 300},
        {"grouped", ParticlePositionType::Grouped, 300},
    };
    // The parent stands at x 50, so the particle is born at window x 50 + 150 = 200. Moving the
    // emitter from 150 to 250 leaves a free particle at 200 and carries the other two kinds along
    // to 300.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Under a moved parent, so world and parent space differ.
        auto holder = Node::create();
        holder->setPosition(50, 0);
        Node* parent = scene->addChild(std::move(holder));
        // A pool of one keeps a second particle from being born at the new place, so the single
        // quad drawn is the old one.
        auto s = still(1);
        s->setPositionType(c.type);
        s->setPosition(150, 100);
        ParticleSystem* p = parent->addChild(std::move(s));
        frames(1);
        ASSERT_EQ(p->getParticleCount(), 1);
        p->setPosition(250, 100);
        frames(1);
        auto centres = quadCentres(drawn(), 0);
        ASSERT_EQ(centres.size(), 1u);
        EXPECT_NEAR(centres[0].x, c.oldParticleX, 0.01);
        EXPECT_NEAR(centres[0].y, 640 - 100, 0.01);
        TearDown();
    }
}

TEST_F(ParticlesTest, EmissionAnglesCountCounterClockwiseFromTheRight) {
    struct Case {
        float angle;
        Vec2 after;  // design point one second later
    };
    // With speed 100 the particle travels 100 units in the second: from (500, 300), angle 90 ends
    // at (500, 400), upwards in design space.
    const Case cases[] = {{0, {600, 300}}, {90, {500, 400}}, {270, {500, 200}}, {180, {400, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        SetUp();
        auto s = still(1);
        s->setAngle(c.angle);
        s->setSpeed(100);
        s->setPosition(500, 300);
        add(std::move(s));
        runFor(1.0f);
        auto centres = quadCentres(drawn(), 0);
        ASSERT_EQ(centres.size(), 1u);
        // One frame of the second is spent being born.
        EXPECT_NEAR(centres[0].x, c.after.x, 4);
        // Window y grows downwards and design y upwards, hence the subtraction. The slack of 4
        // covers one frame of travel, 100 / 30 or about 3.3 units.
        EXPECT_NEAR(640 - centres[0].y, c.after.y, 4);
        TearDown();
    }
}

TEST_F(ParticlesTest, RadiusModeCirclesTheEmitter) {
    auto s = still(20);
    s->setEmitterMode(EmitterMode::Radius);
    s->setStartRadius(50);
    // An end radius of -1 keeps the start radius, so the distance must stay 50 however far a
    // particle has turned. The angle variance of 180 spreads them around the whole circle.
    s->setEndRadius(-1);
    s->setRotatePerSecond(90);
    s->setAngleVar(180);
    s->setPosition(480, 320);
    ParticleSystem* p = add(std::move(s));
    runFor(0.5f);
    auto centres = quadCentres(drawn(), 0);
    ASSERT_EQ(centres.size(), static_cast<size_t>(p->getParticleCount()));
    for (Vec2 c : centres) EXPECT_NEAR(c.distance({480, 320}), 50, 0.05);

    // Shrinking to the end radius over the life.
    p->setEndRadius(0);
    p->setLife(1);
    // The live particles were born with the old life of 100 s and a constant radius; without the
    // reset they would stay in the pool and at 50.
    p->resetSystem();
    frames(1);
    runFor(0.5f);
    auto first = quadCentres(drawn(), 0);
    ASSERT_FALSE(first.empty());
    // The oldest particle has shrunk the most: about halfway through its one second it is near 25,
    // half of 50. Younger ones lie further out, so the smallest distance is the one to test.
    float nearest = 1e9f;
    for (Vec2 c : first) nearest = std::min(nearest, c.distance({480, 320}));
    EXPECT_LT(nearest, 30);
}

TEST_F(ParticlesTest, ColoursGivenInByteUnitsClampWhenDrawn) {
    auto s = still(1);
    s->setStartColor({105, 0, 255, 0.5f});
    s->setEndColor({105, 0, 255, 0.5f});
    add(std::move(s));
    frames(1);
    ASSERT_EQ(drawn().vertices().size(), 4u);
    // Each channel is clamped to 0..1 before it is scaled to bytes: 105 and 255 both become 255,
    // and alpha 0.5 gives 127.5, rounded up to 128. Start and end colours are equal so that age
    // does not matter.
    const Color4B want{255, 0, 255, 128};
    for (const Vertex& v : drawn().vertices()) EXPECT_EQ(v.color, want);
}

TEST_F(ParticlesTest, SizeAndSpinChangeOverTheLife) {
    struct Case {
        const char* name;
        float endSize, spin;
        float side;    // window pixels after one second
        Vec2 corner0;  // first corner minus the centre
    };
    // Halfway through a life of 2 s, the size going from 10 to 30 is 20, which puts the corners 10
    // from the centre. Window y points down, so (-5, 5) is the lower left corner, and a quarter
    // turn clockwise brings it to the upper left, (-5, -5).
    const Case cases[] = {
        {"end size -1 keeps the start size", -1, 0, 10, {-5, 5}},
        {"halfway to the end size", 30, 0, 20, {-10, 10}},
        {"a quarter turn clockwise", -1, 90, 10, {-5, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto s = still(1);
        s->setLife(2);
        s->setEndSize(c.endSize);
        s->setStartSpin(c.spin);
        s->setEndSpin(c.spin);
        s->setPosition(300, 300);
        add(std::move(s));
        runFor(1.0f);
        const auto& v = drawn().vertices();
        ASSERT_EQ(v.size(), 4u);
        Vec2 centre = quadCentres(drawn(), 0)[0];
        // Vertices 0 and 2 are opposite corners, so their distance is the diagonal, side times the
        // root of two, whatever the spin.
        EXPECT_NEAR(Vec2(v[0].x, v[0].y).distance(Vec2(v[2].x, v[2].y)), c.side * std::sqrt(2.0f), 0.4);
        EXPECT_NEAR(v[0].x - centre.x, c.corner0.x, 0.2);
        EXPECT_NEAR(v[0].y - centre.y, c.corner0.y, 0.2);
        TearDown();
    }
}

TEST_F(ParticlesTest, EachSystemIsOneBatch) {
    auto under = Sprite::createWithTexture(ParticleSystem::defaultTexture());
    scene->addChild(std::move(under), 0);
    ParticleSystem* burst = add(completionBurst());
    // Four white opaque pixels of four bytes each. With its own texture the burst can be told from
    // the sprite below it by more than its blend.
    burst->setTexture(std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255)));
    auto r = ParticleSystem::createRain(1000);
    ParticleSystem* rain = scene->addChild(std::move(r), 11);
    frames(3);
    ASSERT_GT(burst->getParticleCount(), 0);
    ASSERT_GT(rain->getParticleCount(), 0);
    const auto& batches = drawn().batches();
    // The batches follow the child order 0, 10, 11: sprite, burst, rain.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[1].texture, burst->getTexture());
    EXPECT_EQ(batches[1].blend, BlendMode::Additive);
    // The burst's start alpha of 0.5 +- 1 can fall to zero or below, so its quads are only
    // bounded: at least one, and no more than one for each live particle. Rain has to match its
    // count exactly.
    EXPECT_LE(batches[1].indexCount, 6u * static_cast<uint32_t>(burst->getParticleCount()));
    EXPECT_GT(batches[1].indexCount, 0u);
    EXPECT_EQ(batches[2].texture, rain->getTexture());
    EXPECT_EQ(batches[2].blend, BlendMode::Normal);
    EXPECT_EQ(batches[2].indexCount, 6u * static_cast<uint32_t>(rain->getParticleCount()));
}

TEST_F(ParticlesTest, BuiltInEffectsRunAndStayOnScreen) {
    using Factory = std::unique_ptr<ParticleSystem> (*)(int);
    const std::pair<const char*, Factory> effects[] = {{"explosion", &ParticleSystem::createExplosion},
                                                       {"smoke", &ParticleSystem::createSmoke},
                                                       {"rain", &ParticleSystem::createRain},
                                                       {"flower", &ParticleSystem::createFlower}};
    for (const auto& [name, make] : effects) {
        SCOPED_TRACE(name);
        SetUp();
        ParticleSystem* p = add(make(200));
        frames(2);
        EXPECT_GT(p->getParticleCount(), 0);
        runFor(0.5f);
        ASSERT_FALSE(drawn().empty());
        // The bounds are the 960 x 640 window widened by 200 pixels on each side.
        for (Vec2 c : quadCentres(drawn(), 0)) {
            EXPECT_GT(c.x, -200);
            EXPECT_LT(c.x, 1160);
            EXPECT_GT(c.y, -200);
            EXPECT_LT(c.y, 840);
        }
        TearDown();
    }
}

TEST_F(ParticlesTest, SameSeedReplaysExactly) {
    auto run = [&](uint32_t seed) {
        SetUp();
        // Has to follow SetUp, which sets seed 1, and come before the frames that draw random
        // numbers.
        setEngineSeed(seed);
        add(completionBurst());
        frames(6);
        // A copy, not a reference, since the draw list must not be read once TearDown has run.
        auto v = drawn().vertices();
        TearDown();
        return v;
    };
    auto sameXY = [](const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || !(a[i].color == b[i].color)) return false;
        return true;
    };
    auto first = run(7);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(sameXY(first, run(7)));
    // Guards against a seed that is ignored, which would let the comparison above pass for the
    // wrong reason.
    EXPECT_FALSE(sameXY(first, run(8)));
}

TEST_F(ParticlesTest, WaitsWhileNotRunningAndCanRemoveItselfWhenFinished) {
    auto holder = Node::create();
    auto b = ParticleSystem::createExplosion(50);
    b->setAutoRemoveOnFinish(true);
    b->setLife(0.2f);
    b->setLifeVar(0);
    ParticleSystem* burst = holder->addChild(std::move(b));
    // The burst's parent is not in the scene, so its time must not run: five frames would
    // otherwise have used up the whole 0.1 s of emission.
    frames(5);  // not in the running scene yet
    EXPECT_EQ(burst->getParticleCount(), 0);
    EXPECT_TRUE(burst->isActive());

    Node* h = scene->addChild(std::move(holder));
    frames(3);
    EXPECT_EQ(burst->getParticleCount(), 50);
    runFor(0.5f);
    // Asks the parent, not burst, because the parent owned the system and that pointer must not be
    // used after the removal.
    EXPECT_EQ(h->getChildrenCount(), 0u);
}

TEST_F(ParticlesTest, DefinitionFileGivesItsProperties) {
    Services services;
    // The definition names a picture, and a real decoder is needed to load it; TearDown takes the
    // services away again.
    services.images = std::make_shared<SdlImageDecoder>();
    installServices(std::move(services));
    ParticleSystem::setFileResolver([](const std::string& name) { return kFixtures + name; });

    LogCapture log;
    auto p = ParticleSystem::create(std::string("sparkle.plist"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(p->getTotalParticles(), 40);
    EXPECT_EQ(p->getDuration(), -1);
    EXPECT_EQ(p->getEmitterMode(), EmitterMode::Gravity);
    EXPECT_FLOAT_EQ(p->getAngle(), 45.5f);  // written as a string
    EXPECT_FLOAT_EQ(p->getAngleVar(), 10);
    EXPECT_FLOAT_EQ(p->getSpeed(), 120);
    EXPECT_FLOAT_EQ(p->getSpeedVar(), 15);  // an integer
    EXPECT_EQ(p->getGravity(), Vec2(-3, -50.25f));
    EXPECT_FLOAT_EQ(p->getRadialAccel(), -20);
    EXPECT_FLOAT_EQ(p->getRadialAccelVar(), 4);
    EXPECT_FLOAT_EQ(p->getTangentialAccel(), 7);
    EXPECT_FLOAT_EQ(p->getTangentialAccelVar(), 2);
    EXPECT_FLOAT_EQ(p->getLife(), 0.8f);
    EXPECT_FLOAT_EQ(p->getLifeVar(), 0.2f);
    // The rate is derived from the total and the life: 40 particles over 0.8 s are 50 a second,
    // enough to keep the pool about full.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 40 / 0.8f);
    EXPECT_FLOAT_EQ(p->getStartSize(), 32);
    EXPECT_FLOAT_EQ(p->getStartSizeVar(), 6);
    EXPECT_FLOAT_EQ(p->getEndSize(), -1);
    const Color4F start{1, 0.5f, 0.25f, 1}, startVar{0, 0.1f, 0.2f, 0};
    const Color4F end{0.2f, 0.3f, 0.4f, 0}, endVar{0.05f, 0, 0, 0.1f};
    EXPECT_EQ(p->getStartColor(), start);
    EXPECT_EQ(p->getStartColorVar(), startVar);
    EXPECT_EQ(p->getEndColor(), end);
    EXPECT_EQ(p->getEndColorVar(), endVar);
    EXPECT_EQ(p->getPosition(), Vec2(160, 240));
    EXPECT_EQ(p->getPosVar(), Vec2(8, 4));
    EXPECT_FLOAT_EQ(p->getStartSpinVar(), 90);
    EXPECT_FLOAT_EQ(p->getEndSpin(), 180);
    EXPECT_FLOAT_EQ(p->getStartRadius(), 100);
    EXPECT_FLOAT_EQ(p->getStartRadiusVar(), 10);
    EXPECT_FLOAT_EQ(p->getEndRadius(), 5);
    EXPECT_FLOAT_EQ(p->getRotatePerSecond(), 30);
    EXPECT_FLOAT_EQ(p->getRotatePerSecondVar(), 3);
    EXPECT_EQ(p->getBlendSrc(), 770);
    EXPECT_EQ(p->getBlendDst(), 1);
    // The two blend factors read from the file have to be recognised together as additive.
    EXPECT_TRUE(p->isBlendAdditive());
    // The picture beside the file, not the cache's placeholder.
    ASSERT_TRUE(p->getTexture());
    EXPECT_EQ(p->getTexture()->width(), 4);
    EXPECT_EQ(p->getTexture()->sourcePath(), kFixtures + "dot4.png");

    // The game's touch sparkle sizes on top, then it runs.
    p->setStartSize(20);
    p->setStartSizeVar(5);
    p->setEndSize(10);
    ParticleSystem* sparkle = add(std::move(p));
    frames(3);
    EXPECT_GT(sparkle->getParticleCount(), 0);
}

TEST_F(ParticlesTest, BrokenOrMissingDefinitionGivesAnEmptySystemAndOneLogLine) {
    test::TempDir dir;
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.path() / name, std::ios::binary) << text;
    };
    write("array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
    write("nocount.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>speed</key><real>3</real></dict></plist>");
    write("empty.plist", "");
    write("garbage.plist", std::string("bplist00\x01\x02\x03", 11));
    // An empty path is the resolver's way to say that there is no such file, which nowhere.plist
    // depends on. The broken definition comes from the fixtures, the others from the temporary
    // directory.
    ParticleSystem::setFileResolver([&](const std::string& name) -> std::string {
        if (name == "broken.plist") return kFixtures + name;
        auto p = dir.path() / name;
        return std::filesystem::exists(p) ? p.string() : std::string{};
    });
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"broken.plist", "not a property list"},
        {"nowhere.plist", "file not found"},
        {"array.plist", "not a dictionary"},
        {"nocount.plist", "maxParticles"},
        {"empty.plist", "empty file"},
        {"garbage.plist", "not a property list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        auto p = ParticleSystem::create(std::string(c.file));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getTotalParticles(), 0);
        EXPECT_FALSE(p->isActive());
        ASSERT_EQ(log.lines().size(), 1u);
        // rfind with position 0 is a test for a prefix: the line must begin with the file's name
        // after the fixed words, and the reason follows.
        EXPECT_EQ(log.lines()[0].rfind(std::string("particles: cannot load ") + c.file + ": ", 0), 0u) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];

        // The game restarts it on every touch: it stays quiet and empty.
        ParticleSystem* q = add(std::move(p));
        q->resetSystem();
        frames(2);
        EXPECT_EQ(q->getParticleCount(), 0);
        EXPECT_FALSE(q->isActive());
        auto again = ParticleSystem::create(std::string(c.file));
        // Still one line after a reset, two frames and a second create of the same file: a failure
        // is reported once for a file, not once for each attempt. The log captured for each case
        // starts empty.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(ParticlesTest, AdditiveParticleBrightensWhatIsUnderIt) {
    std::vector<uint8_t> red;
    // The sprite covers x 430 to 530, and the particle of size 60 only 450 to 510. The point at
    // 525 is therefore on the red but beside the particle.
    for (int i = 0; i < 100 * 100; ++i) red.insert(red.end(), {200, 0, 0, 255});
    auto under = Sprite::createWithTexture(std::make_shared<Texture>(100, 100, std::move(red)));
    under->setPosition(480, 320);
    scene->addChild(std::move(under));
    auto s = still(1);
    s->setStartSize(60);
    s->setStartColor({0, 0, 1, 1});
    s->setEndColor({0, 0, 1, 1});
    s->setBlendAdditive(true);
    s->setPosition(480, 320);
    add(std::move(s));

    HeadlessBackend backend{960, 640};
    frames(1);
    auto img = backend.draw(drawn());
    ASSERT_TRUE(img.has_value());
    auto at = [&](int x, int y) {
        // Rows count from the top, so design y 320 is row 640 - 320 = 320 and the byte offset is
        // (320 * 960 + 480) * 4. Valid y runs from 1 to 640; zero would name a row below the
        // picture.
        const uint8_t* p = &img->rgba[(static_cast<size_t>(640 - y) * 960 + static_cast<size_t>(x)) * 4];
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    Color4B centre = at(480, 320);
    EXPECT_NEAR(centre.r, 200, 2);  // red kept, blue added
    EXPECT_GT(centre.b, 200);
    Color4B outside = at(480 + 45, 320);
    EXPECT_NEAR(outside.r, 200, 2);
    EXPECT_LT(outside.b, 5);
}

} // namespace
} // namespace mz
