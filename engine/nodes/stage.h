#pragma once
// What every node reaches while it lives: the clocks that step its actions
// and timers, the listeners that take its input, the textures it draws, the
// view it is drawn to and the pool that frees removed nodes at the end of the
// frame. One stage for the engine, made on first use; the director runs it
// frame by frame, and nodes never need the director itself.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/nodes/action_manager.h"
#include "engine/nodes/event_dispatcher.h"
#include "engine/nodes/scheduler.h"

namespace mz {

class GLView;
class Node;
class TextureCache;

class Stage {
public:
    static Stage& instance();
    // False before the first instance() and after destroyInstance().
    static bool alive();
    static void destroyInstance();

    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    ActionManager& actionManager() { return actions_; }
    Scheduler& scheduler() { return scheduler_; }
    EventDispatcher& eventDispatcher() { return dispatcher_; }
    TextureCache& textureCache() { return *textures_; }

    // The view; a default one is made on first use if the game set none.
    GLView* view();
    bool hasView() const { return view_ != nullptr; }
    void setView(std::unique_ptr<GLView> view);
    // Design size (960 x 640 unless the game sets another).
    Size winSize() const;

    // Frees a removed node at the end of the frame.
    void releaseLater(std::unique_ptr<Node> node);
    void releasePending();
    // Frees the pool and forgets every action and timer (shut-down).
    void clear();

private:
    Stage();

    // Declared first so they outlive the nodes freed below them.
    ActionManager actions_;
    Scheduler scheduler_;
    EventDispatcher dispatcher_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<GLView> view_;
    std::vector<std::unique_ptr<Node>> releasePool_;
};

} // namespace mz
