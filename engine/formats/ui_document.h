#pragma once
// UI documents: hand-built panels in the project's JSON format (the game's
// ".csb" files; docs/ui-document-format.md). Loading gives a node tree with
// the names of the file and a timeline action to run on its root.
//
//     auto ui = mz::UiDocument::load("exitMenu.csb");
//     Node* root = layer->addChild(std::move(ui.root));
//     auto* timeline = static_cast<UiTimeline*>(root->runAction(std::move(ui.timeline)));
//     timeline->gotoFrameAndPause(0);
//
// A broken file never crashes: it is logged once and loads as an empty node
// with an empty timeline, so the game's code runs on unchanged.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"
#include "engine/nodes/sprite.h"

namespace mz {

class Node;

// A picture the game presses by testing touches against its bounding box.
// Only the normal picture is drawn; the others are kept for the game.
class UiButton : public Sprite {
public:
    static std::unique_ptr<UiButton> create() { return std::make_unique<UiButton>(); }
    const char* className() const override { return "UiButton"; }
    void setPressedPicture(std::string file) { pressed_ = std::move(file); }
    const std::string& getPressedPicture() const { return pressed_; }
    void setDisabledPicture(std::string file) { disabled_ = std::move(file); }
    const std::string& getDisabledPicture() const { return disabled_; }

private:
    std::string pressed_, disabled_;
};

// The timeline of a UI document, as loaded: plain data, no node pointers.
struct UiTimelineData {
    enum class Property { Position, Scale, Rotation, Opacity, Visible };
    enum class Ease { Linear, Step, In, Out, InOut, CubicIn, ExponentialIn, ExponentialInOut,
                      BackInOut, BounceInOut, ElasticInOut };
    struct Key {
        int frame = 0;
        Vec2 value;  // x only for rotation, opacity (0..255) and visible (0 or 1)
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string path;  // "text/yes"; empty = the root
        Property property = Property::Position;
        std::vector<Key> keys;  // at least one, frames strictly increasing
    };
    struct Animation {
        std::string name;
        int start = 0, end = 0;  // frames, inclusive
    };
    std::string source;  // file name, for log lines
    float fps = 60;
    int duration = 0;  // frames
    std::vector<Animation> animations;
    std::vector<Track> tracks;
};

// Plays a document's animations on its tree. Run it on the document's root:
// it binds to the node it is run on, resolves its track paths there once
// (missing ones are logged once and skipped) and lives until that node goes.
// Frames advance at the document's fps on the game clock. Until the timeline
// takes its first step, gotoFrameAndPause and play are remembered and applied
// then. Tracks keep their nodes from the start on, so take loaded nodes out
// of the tree only together with the root.
class UiTimeline : public Action {
public:
    explicit UiTimeline(UiTimelineData data);

    // Applies every track's value at `frame` (clamped to 0..duration) and holds.
    void gotoFrameAndPause(int frame);
    // Plays the animation's frames start..end, once or round and round. The
    // start frame shows at once and at the next step (time 0). An unknown
    // name is logged once and changes nothing.
    void play(const std::string& animation, bool loop);
    bool isPlaying() const { return playing_; }
    // The frame shown (rounded down while between frames).
    int getCurrentFrame() const;
    // Called each time an animation played once reaches its end frame; the
    // call-back may play another animation or remove the root.
    void setLastFrameCallFunc(std::function<void()> fn) { lastFrame_ = std::move(fn); }
    bool hasAnimation(const std::string& name) const { return findAnimation(name) != nullptr; }
    float getFps() const { return data_.fps; }
    int getDuration() const { return data_.duration; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Lives as long as its node: a finished animation only holds its frame.
    bool isDone() const override { return false; }

private:
    const UiTimelineData::Animation* findAnimation(const std::string& name) const;
    void apply(double frame);

    UiTimelineData data_;
    std::vector<Node*> nodes_;  // per track; null when its path matched nothing
    bool bound_ = false;
    bool posePending_ = false;  // a frame was asked for before binding
    bool playing_ = false;
    bool loop_ = false;
    bool fresh_ = false;  // next step is the animation's time 0
    double frame_ = 0;
    int start_ = 0, end_ = 0;
    std::function<void()> lastFrame_;
};

struct LoadedUi {
    // Never null: an empty plain node when the file could not be loaded.
    std::unique_ptr<Node> root;
    // Never null: an empty timeline when the file could not be loaded.
    std::unique_ptr<UiTimeline> timeline;
    // Empty on success.
    std::string error;
    bool ok() const { return error.empty(); }
};

class UiDocument {
public:
    // Reads `file` through the files service (the resource root and search
    // paths) when one is installed, else as a path. Sprites get their
    // pictures through the texture cache.
    [[nodiscard]] static LoadedUi load(const std::string& file);
    // Parses a document held in memory; `nameForErrors` stands for the file
    // in log lines. The same checks as load, so fuzzers can drive it.
    [[nodiscard]] static LoadedUi loadFromString(std::string_view text, const std::string& nameForErrors);

    // The node at `path` below `root`, through direct children only
    // ("text/yes"); "" is `root` itself. Null when anything is missing,
    // including `root`.
    static Node* findChild(const Node* root, std::string_view path);
};

} // namespace mz
