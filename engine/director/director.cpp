/*
 * Holds the running scene and, during a fade, the incoming one, and moves the game on by one step
 * per mainLoop() call. replaceScene() either swaps at once or fills transition_, which
 * advanceTransition() then carries through frame by frame. Scenes that leave go through
 * exitScene() to the stage, which also holds the timers, actions and event dispatcher and so must
 * outlive the director.
 */
#include "engine/director/director.h"

#include <cassert>

#include "engine/nodes/action.h"
#include "engine/nodes/node.h"
#include "engine/nodes/scene.h"

namespace mz {
namespace {
Director* current = nullptr;
}

Director& Director::instance() {
    if (!current) current = new Director();
    return *current;
}

bool Director::alive() { return current != nullptr; }

void Director::destroyInstance() {
    // The pointer is cleared after the delete, so scene code that calls instance() from onExit()
    // still gets this director and not a new one.
    delete current;
    current = nullptr;
    // The scenes are gone: now what they ran on.
    Stage::destroyInstance();
}

Director::Director() = default;

Director::~Director() {
    // Scenes first, while the managers they unregister from still exist.
    if (transition_.incoming) {
        transition_.incoming->onExit();
        transition_.incoming->cleanup();
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    transition_.incoming.reset();
    running_.reset();
    Stage::instance().clear();
}

Scene* Director::getRunningScene() const {
    return transition_.active ? transition_.incoming.get() : running_.get();
}

Scene* Director::getShownScene() const {
    // Once swapped is set, running_ has been given up and is empty.
    if (transition_.active && transition_.swapped) return transition_.incoming.get();
    return running_.get();
}

void Director::exitScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    Stage::instance().eventDispatcher().cancelAllTouches(scene.get());
    scene->onExit();
    scene->cleanup();
    // The change may have been asked for by code of this very scene, so the object is kept until
    // the end of the frame.
    releaseLater(std::move(scene));
}

void Director::runWithScene(std::unique_ptr<Scene> scene) { replaceScene(std::move(scene), 0); }

void Director::entered(std::unique_ptr<Scene>& scene) {
    scene->onEnterTransitionDidFinish();
    // The call above may itself replace the scene. The parameter refers to running_, so the check
    // and the observer see what it holds afterwards.
    if (sceneObserver_ && scene) sceneObserver_(scene.get(), "entered");
}

void Director::replaceScene(std::unique_ptr<Scene> scene, float seconds) {
    if (!scene) return;
    if (sceneObserver_) sceneObserver_(scene.get(), "created");
    if (transition_.active) {
        // A new change while one runs: the one in progress ends at once.
        exitScene(std::move(running_));
        running_ = std::move(transition_.incoming);
        transition_ = {};
        entered(running_);
    }
    // Without a scene to fade from, the new one is put in directly whatever the duration.
    if (seconds <= 0 || !running_) {
        exitScene(std::move(running_));
        running_ = std::move(scene);
        running_->onEnter();
        entered(running_);
        return;
    }
    transition_.active = true;
    transition_.duration = seconds;
    transition_.elapsed = 0;
    transition_.firstTick = true;
    transition_.swapped = false;
    transition_.incoming = std::move(scene);
    transition_.incoming->onEnter();
}

void Director::advanceTransition(float dt) {
    if (!transition_.active) return;
    // A fade started by this frame's input or timers gets here in the same frame; its first tick
    // adds no time, so it starts from 0. With a duration of 1 and steps of 0.25, the scenes swap
    // on the third tick and the fade ends on the fifth.
    if (transition_.firstTick) {
        transition_.firstTick = false;
    } else {
        transition_.elapsed += dt;
    }
    const double half = transition_.duration / 2;
    if (!transition_.swapped && transition_.elapsed + kTimeEpsilon >= half) {
        transition_.swapped = true;
        exitScene(std::move(running_));
    }
    // Not an else: one long step can pass both the middle and the end, and the old scene must have
    // left before running_ is overwritten.
    if (transition_.elapsed + kTimeEpsilon >= transition_.duration) {
        running_ = std::move(transition_.incoming);
        // Reset before entered(), so a scene that calls replaceScene() from there finds no fade in
        // progress.
        transition_ = {};
        entered(running_);
    }
}

void Director::releaseLater(std::unique_ptr<Node> node) { Stage::instance().releaseLater(std::move(node)); }

void Director::end(int exitCode) {
    ended_ = true;
    exitCode_ = exitCode;
}

void Director::mainLoop(float dt) {
    // Taken out first, so input queued by a handler waits for the next frame.
    auto events = std::move(input_);
    input_.clear();
    // While paused, the input taken above is dropped, and time, timers and tasks stand still, but
    // the frame is still drawn.
    if (!animating_) {
        buildDrawList();
        return;
    }
    // Comes before input, so work started by a handler in this frame counts as later work and a
    // settled drain does not wait for it yet.
    tasks_.beginFrame();
    for (const auto& ev : events) {
        if (inputFilter_ && inputFilter_(ev)) continue;
        if (const auto* t = std::get_if<TouchEvent>(&ev)) {
            // The scene is asked for anew for each event, so after a handler changes scene the
            // remaining events go to the new one.
            Stage::instance().eventDispatcher().dispatchTouch(*t, getRunningScene());
        } else if (const auto* k = std::get_if<KeyEvent>(&ev)) {
            Stage::instance().eventDispatcher().dispatchKey(*k, getRunningScene());
        }
    }
    Stage& stage = Stage::instance();
    stage.scheduler().update(dt);
    stage.actionManager().update(dt);
    advanceTransition(dt);
    // Runs before the draw list is built, so what the tasks change shows in this frame.
    tasks_.drain();
    totalTime_ += dt;
    ++frames_;
    buildDrawList();
    stage.releasePending();
}

void Director::buildDrawList() {
    render_.clear();
    GLView* view = getOpenGLView();
    Affine toWindow = view->designToWindow();
    if (Scene* shown = getShownScene()) shown->visit(render_, toWindow, 0);
    render_.finish(drawList_);
    if (transition_.active && transition_.duration > 0) {
        // Through black: dark at the middle of the fade.
        double half = transition_.duration / 2;
        double e = transition_.elapsed;
        // Rises from 0 to 1 at the middle and falls back: with a duration of 1, an elapsed time of
        // 0.25 or 0.75 gives 0.5, and 0.5 gives full black.
        double k = e < half ? e / half : 1.0 - (e - half) / half;
        uint8_t alpha = clampByte(static_cast<float>(std::clamp(k, 0.0, 1.0) * 255));
        Size px = view->getFrameSize();
        Color4B black{0, 0, 0, alpha};
        Vertex q[4] = {{0, px.height, black, 0, 0}, {px.width, px.height, black, 0, 0},
                       {px.width, 0, black, 0, 0}, {0, 0, black, 0, 0}};
        drawList_.addQuad(nullptr, BlendMode::Normal, q);
    }
    if (overlay_) {
        drawList_.beginOverlay();
        overlay_(drawList_, *view);
    }
}

} // namespace mz
