#pragma once
// Runs the game: one frame = input, timers, actions, scene transition,
// worker completions, then the draw list. Time enters as data (the frame's
// step in seconds); the director never reads a clock.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/task_queue.h"
#include "engine/nodes/input.h"
#include "engine/nodes/stage.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_context.h"
#include "engine/render/view.h"

namespace mz {

class Node;
class Scene;
class TextureCache;

class Director {
public:
    static Director& instance();
    // False before the first instance() and after destroyInstance().
    static bool alive();
    // Drops the scenes, actions, timers and listeners (tests, shut-down).
    static void destroyInstance();

    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- view ------------------------------------------------------------------
    // The view; a default one is made on first use if the game set none.
    GLView* getOpenGLView() { return Stage::instance().view(); }
    bool hasOpenGLView() const { return Stage::instance().hasView(); }
    void setOpenGLView(std::unique_ptr<GLView> view) { Stage::instance().setView(std::move(view)); }
    // Design size (960 x 640 unless the game sets another).
    Size getWinSize() const { return Stage::instance().winSize(); }
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // From view coordinates (origin top left, design units) to design
    // coordinates (origin bottom left).
    Vec2 convertToGL(Vec2 viewPoint) const { return {viewPoint.x, getWinSize().height - viewPoint.y}; }
    // Seconds between frames the loop aims for.
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // --- scenes ----------------------------------------------------------------
    void runWithScene(std::unique_ptr<Scene> scene);
    // Fades the running scene to black over half of `seconds`, then the new
    // one in over the other half. The new scene runs (and takes touches) from
    // the start; it is told when the fade has finished. 0 swaps at once.
    void replaceScene(std::unique_ptr<Scene> scene, float seconds);
    // The scene the player acts on: during a transition, the incoming one.
    Scene* getRunningScene() const;
    // The scene being drawn (the outgoing one in the first half of a fade).
    Scene* getShownScene() const;
    bool isInTransition() const { return transition_.active; }

    // --- loop ------------------------------------------------------------------
    void queueInput(const InputEvent& event) { input_.push_back(event); }
    // Advances the game by `dt` seconds and builds the frame's draw list.
    void mainLoop(float dt);
    // Background: the loop keeps turning but the game does not advance.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void end(int exitCode = 0);
    bool hasEnded() const { return ended_; }
    int exitCode() const { return exitCode_; }
    // Game seconds so far (frames that advanced).
    double getTotalTime() const { return totalTime_; }
    uint64_t getFrameCount() const { return frames_; }
    // The last frame's draw list, in window pixels.
    const DrawList& drawList() const { return drawList_; }
    // Told of each scene given to the director ("created") and when its
    // entering transition has finished ("entered"); the runner traces these.
    using SceneObserver = std::function<void(Scene* scene, const char* phase)>;
    void setSceneObserver(SceneObserver observer) { sceneObserver_ = std::move(observer); }
    // Sees each input event before the game; returning true keeps it from
    // the game (a host card drawn over the scene takes its own touches).
    using InputFilter = std::function<bool(const InputEvent&)>;
    void setInputFilter(InputFilter filter) { inputFilter_ = std::move(filter); }
    const InputFilter& inputFilter() const { return inputFilter_; }
    // Extra drawing on top of the scene (the desktop host's banner).
    void setOverlayDrawer(std::function<void(DrawList&, const GLView&)> drawer) { overlay_ = std::move(drawer); }
    // Asked before each frame's draw list is made: false when nobody will
    // look at the frame (a replay that draws none), which then holds only
    // the overlay, still drawn for what it does each frame. None: always.
    void setDrawingWanted(std::function<bool()> wanted) { drawingWanted_ = std::move(wanted); }

    // --- parts (the stage's, but for the task queue) ----------------------------
    ActionManager& actionManager() { return Stage::instance().actionManager(); }
    Scheduler& scheduler() { return Stage::instance().scheduler(); }
    EventDispatcher& eventDispatcher() { return Stage::instance().eventDispatcher(); }
    TaskQueue& taskQueue() { return tasks_; }
    TextureCache& textureCache() { return Stage::instance().textureCache(); }
    // Frees a removed node at the end of the frame.
    void releaseLater(std::unique_ptr<Node> node);

private:
    Director();
    void advanceTransition(float dt);
    void exitScene(std::unique_ptr<Scene> scene);
    void buildDrawList();
    void entered(std::unique_ptr<Scene>& scene);

    TaskQueue tasks_;
    std::unique_ptr<Scene> running_;
    struct Transition {
        bool active = false;
        std::unique_ptr<Scene> incoming;
        float duration = 0;
        double elapsed = 0;
        bool firstTick = true;
        bool swapped = false;
    } transition_;
    std::vector<InputEvent> input_;
    RenderContext render_;
    DrawList drawList_;
    std::function<void(DrawList&, const GLView&)> overlay_;
    std::function<bool()> drawingWanted_;
    SceneObserver sceneObserver_;
    InputFilter inputFilter_;
    double interval_ = 1.0 / 30;
    double totalTime_ = 0;
    uint64_t frames_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace mz
