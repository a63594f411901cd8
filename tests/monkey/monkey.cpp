/*
 * Plays the whole game headless with seeded random input and reports whether it kept going.
 * runMonkey installs the services, lets one Monkey play and then resets the game, whatever the
 * result. Touches and keys are queued in the headless backend, and frame() passes them to the
 * director and steps the game, so a queued event does nothing until a frame runs. An observer
 * counts the scenes created, and both start-up and navigation wait on that count. The first
 * failure ends the run, with the seed and event count in its text.
 */
#include "monkey/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "ads/exitMenu.h"
#include "bridge/NDKHelper.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/scene.h"
#include "engine/services/services.h"
#include "frame/AppDelegate.h"
#include "frame/GameReset.h"
#include "frame/SceneChain.h"
#include "platform/game_setup.h"
#include "platform/scene_inspector.h"
#include "scenes/GameScenes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFinger = 1;
constexpr int kSecondFinger = 2;

// Reads one kB figure of the Linux process status. For "VmHWM:   20480 kB" atol skips the blanks
// after the field name and stops at the unit, giving 20480. A missing file or field gives 0.
long readStatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// The node's bounding box in world (design) coordinates.
mz::Rect worldBox(const mz::Node& node) {
    const mz::Rect box = node.getBoundingBox();
    const mz::Node* parent = node.getParent();
    if (!parent) return box;
    // The bounding box is in the parent's space, so the parent does the conversion. A mirrored
    // ancestor can swap the two corners, hence the min and abs.
    const mz::Vec2 a = parent->convertToWorldSpace({box.minX(), box.minY()});
    const mz::Vec2 b = parent->convertToWorldSpace({box.maxX(), box.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool visibleInTree(const mz::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Collects depth first, n itself included. The pointers are borrowed from the tree, so use them
// before another frame can change it.
void namedNodes(mz::Node* n, std::vector<mz::Node*>& out) {
    if (!n->getName().empty()) out.push_back(n);
    for (const auto& c : n->getChildren()) namedNodes(c.get(), out);
}

class Monkey {
public:
    explicit Monkey(const MonkeyOptions& options) : o_(options), rng_(options.seed) {}

    MonkeyResult run() {
        for (const auto& link : gameSceneChain())
            if (link.create && std::string(link.name) != "Policy") built_.push_back(link.name);
        // An empty list must stop here, since the share per scene below divides by its size.
        if (built_.empty()) return fail("no scene with navigation is built");
        auto& d = director();
        // Set before the launch so that the start-up scene is counted too; the wait for two
        // created scenes depends on it.
        d.setSceneObserver([this](mz::Scene* scene, const char* phase) {
            const std::string name = scene->getName().empty() ? scene->className() : scene->getName();
            if (std::string(phase) == "created") {
                ++created_;
                r_.scenes.insert(name);
            } else {
                ++entered_;
            }
        });
        d.setInputFilter([this](const mz::InputEvent& e) {
            const auto* t = std::get_if<mz::TouchEvent>(&e);
            return t && t->phase == mz::TouchPhase::Began && onYes(t->location);
        });
        AppDelegate& app = marzipanvilleStart();
        app.initGLContextAttrs();
        d.setOpenGLView(std::make_unique<mz::GLView>("thisGame", mz::Size{960, 640}));
        if (!app.applicationDidFinishLaunching()) return fail("the game did not launch");
        // The start-up scene hands over to the first kitchen.
        if (!runUntil([&] { return created_ >= 2 && !d.isInTransition(); }, 10)) return fail("no scene after start-up");

        // With 3000 events and 7 scenes each gets 428, so the starts fall on events 0, 428 and so
        // on up to 2568. Event 2996 is a multiple as well, and the check against size() keeps it
        // from reading an eighth name. The max avoids a zero share when there are fewer events
        // than scenes.
        const uint64_t perScene = std::max<uint64_t>(1, o_.events / built_.size());
        for (uint64_t i = 0; i < o_.events; ++i) {
            if (i % perScene == 0 && i / perScene < built_.size()) {
                // Each built scene gets its share of the run from its own start.
                if (auto scene = createScene(built_[i / perScene])) d.replaceScene(std::move(scene), 0);
            }
            if (i > 0 && i % o_.navigateEvery == 0 && !navigate()) return r_;
            play();
            r_.events = i + 1;
            if (d.hasEnded()) return fail("the game ended itself");
            if (o_.reportEvery && r_.events % o_.reportEvery == 0) say(progress());
        }
        // One more change is asked for after the last event, so a game that got stuck near the end
        // still fails the run.
        if (!navigate()) return r_;
        r_.ok = true;
        // The first scene is not a change, and the test keeps the unsigned count from wrapping
        // below zero.
        r_.sceneChanges = created_ > 0 ? created_ - 1 : 0;
        r_.peakRssKb = readStatusKb("VmHWM:");
        return r_;
    }

private:
    static mz::Director& director() { return mz::Director::instance(); }
    mz::Scene* scene() const { return director().getRunningScene(); }

    void say(const std::string& line) const {
        if (o_.report) o_.report(line);
    }
    std::string progress() const {
        std::ostringstream s;
        s << "monkey: " << r_.events << " events, " << (created_ > 0 ? created_ - 1 : 0) << " scene changes, "
          << r_.navigations << " asked for, rss " << readStatusKb("VmRSS:") / 1024 << " MB, peak "
          << readStatusKb("VmHWM:") / 1024 << " MB";
        return s.str();
    }
    // Fills in the counts reached so far and adds the seed and event count needed to repeat the
    // run. navigate() can ignore the returned copy because r_ holds the same.
    MonkeyResult fail(const std::string& why) {
        r_.ok = false;
        r_.failure = why + " (seed " + std::to_string(o_.seed) + ", after " + std::to_string(r_.events) + " events)";
        r_.sceneChanges = created_ > 0 ? created_ - 1 : 0;
        r_.peakRssKb = readStatusKb("VmHWM:");
        say("monkey: " + r_.failure);
        return r_;
    }

    void frame() {
        auto& d = director();
        backend_.pollEvents(d);
        d.mainLoop(static_cast<float>(backend_.frameDelta(d.getAnimationInterval())));
        backend_.present(d.drawList());
    }
    void frames(int n) {
        for (int i = 0; i < n && !director().hasEnded(); ++i) frame();
    }
    // The limit is in frames, 30 to the second, so 5 seconds means at most 150 frames however fast
    // the machine is. `done` is asked before each frame and once after the last; navigate() relies
    // on this to queue input from inside it.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const int limit = static_cast<int>(seconds * 30);
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }

    float unit() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
    // Braces evaluate left to right, so x takes the first draw and y the second, which keeps a
    // seed's run repeatable.
    mz::Vec2 anywhere() { return {unit() * 960, unit() * 640}; }

    // Never on the exit panel's "yes": it would end the game. Checked as the
    // touch reaches the game, where the sliding panel is then.
    bool onYes(mz::Vec2 p) const {
        mz::Node* yes = scene() ? findScriptNode(scene(), {"yes"}) : nullptr;
        return yes && worldBox(*yes).containsPoint(p);
    }
    void touch(mz::TouchPhase phase, mz::Vec2 p, int id = kFinger) { backend_.queue(mz::TouchEvent{phase, id, p}); }
    void tap(mz::Vec2 p) {
        touch(mz::TouchPhase::Began, p);
        touch(mz::TouchPhase::Ended, p);
    }

    // One event, then one to three frames.
    void play() {
        // Shares out of 100: 35 random taps, 15 drags, 8 finger mixes, 8 back presses and 34 taps
        // on named nodes.
        const unsigned kind = rng_() % 100;
        if (kind < 35) {
            tap(anywhere());
        } else if (kind < 50) {
            // A drag over a few frames.
            mz::Vec2 from = anywhere(), to = anywhere();
            touch(mz::TouchPhase::Began, from);
            // Two to eight steps, a frame each. With 4 steps k is 0.25, 0.5, 0.75 and 1, so the
            // last move is already at `to` when the finger lifts.
            const int steps = 2 + static_cast<int>(rng_() % 7);
            for (int s = 1; s <= steps; ++s) {
                const float k = static_cast<float>(s) / static_cast<float>(steps);
                touch(mz::TouchPhase::Moved, {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
                frame();
            }
            touch(mz::TouchPhase::Ended, to);
        } else if (kind < 58) {
            // Moves: a stray one with no finger down, then a second finger
            // that comes and goes while the first is held.
            const mz::Vec2 a = anywhere(), b = anywhere();
            touch(mz::TouchPhase::Moved, a, 7);
            touch(mz::TouchPhase::Began, a);
            frame();
            touch(mz::TouchPhase::Began, b, kSecondFinger);
            touch(mz::TouchPhase::Moved, anywhere(), kSecondFinger);
            frame();
            touch(mz::TouchPhase::Ended, b, kSecondFinger);
            touch(mz::TouchPhase::Ended, a);
        } else if (kind < 66) {
            backend_.queue(mz::KeyEvent{mz::KeyCode::Back, true});
            backend_.queue(mz::KeyEvent{mz::KeyCode::Back, false});
        } else {
            // A named node of the running scene, drawn and not "yes".
            std::vector<mz::Node*> named;
            if (scene()) namedNodes(scene(), named);
            std::erase_if(named, [](mz::Node* n) { return n->getName() == "yes" || !visibleInTree(n); });
            if (!named.empty()) tap(worldCentre(*named[rng_() % named.size()]));
        }
        frames(1 + static_cast<int>(rng_() % 3));
    }

    // Asks for the next or the previous scene as a player would: out of the
    // exit panel, wait for the buttons, press one; the new scene must come.
    bool navigate() {
        runUntil([&] { return !director().isInTransition(); }, 5);
        // Scenes without back and next buttons (the splash, the main menu,
        // the finale) move on through their own play; nothing to ask there.
        if (!scene() || !findScriptNode(scene(), {"navMenu"})) return true;
        // The observer raises created_, so a count above this one means that the new scene came.
        const uint64_t before = created_;
        const bool forward = rng_() % 2 == 0;
        bool pressed = false;
        const bool came = runUntil(
            [&] {
                // Asked again before each frame: it waits out transitions, closes the exit panel,
                // then presses once. After the press it only waits, so one request makes a single
                // tap.
                if (created_ > before) return true;
                if (pressed || director().isInTransition() || !scene()) return false;
                auto* exit = dynamic_cast<exitMenu*>(findScriptNode(scene(), {"exitMenu"}));
                // Returning false after queuing the key gives it a frame to work before the panel
                // is looked at again.
                if (exit && exit->isShown()) {
                    backend_.queue(mz::KeyEvent{mz::KeyCode::Back, false});
                    return false;
                }
                auto* menu = dynamic_cast<mz::Menu*>(findScriptNode(scene(), {"navMenu"}));
                if (!menu || !menu->isEnabled()) return false;
                mz::Node* item = findScriptNode(scene(), {forward ? "nextItem" : "backItem"});
                // A scene may offer only one direction; the other button then serves.
                if (!item) item = findScriptNode(scene(), {forward ? "backItem" : "nextItem"});
                if (!item || !visibleInTree(item)) return false;
                tap(worldCentre(*item));
                pressed = true;
                return false;
            },
            o_.navigationDeadline);
        if (!came) {
            fail(std::string("asked for the ") + (forward ? "next" : "previous") + " scene of " +
                 (scene() ? scene()->getName() : std::string("nothing")) + ", none came within " +
                 std::to_string(static_cast<int>(o_.navigationDeadline)) + " s" +
                 (pressed ? " of the press" : ": its button never became pressable"));
            return false;
        }
        ++r_.navigations;
        // Let the new scene settle before the monkey goes on.
        runUntil([&] { return !director().isInTransition(); }, 5);
        return true;
    }

    MonkeyOptions o_;
    std::mt19937 rng_;
    mz::HeadlessBackend backend_{960, 640};
    std::vector<const char*> built_;
    uint64_t created_ = 0, entered_ = 0;
    MonkeyResult r_;
};

} // namespace

MonkeyResult runMonkey(const MonkeyOptions& options) {
    GameOptions game;
    game.headless = true;
    game.assetsDir = options.assetsDir;
    game.dataDir = options.dataDir;
    // One seed goes to both the game and the monkey's choices, so a run can be repeated from a
    // single number.
    game.seed = options.seed;
    std::string error;
    mz::resetLogOnce();
    // The game's log lines are many; the monkey keeps none of them.
    mz::setLogSink([](std::string_view) {}, false);
    NDKHelper::setHostSender([](const std::string&) {});
    MonkeyResult result;
    mz::Director::instance();
    if (!installGameServices(game, [] { return mz::Director::instance().getTotalTime(); }, error)) {
        result.failure = error;
    } else {
        result = Monkey(options).run();
    }
    // Reached after a failed install or run too, so the cleanup does not depend on the result.
    mz::setLogSink(nullptr);
    resetGame();
    removeTemporaryDataDir();
    return result;
}
