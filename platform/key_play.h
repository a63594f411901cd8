#pragma once
// Play without a pointer: a focus over what the player may use right now
// (frame/KeyFocus.h), moved with Tab and the arrows, acted on with Enter or
// Space as a touch would; or, for one switch, moved on by itself every few
// seconds while any key or click acts. An overlay of the desktop program and
// the runner, like the captions: the game only ever sees touches.
//
// Nothing happens until the first key of ours (or the scanning): with none
// pressed the game runs exactly as under touch play.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nodes/input.h"
#include "engine/render/view.h"
#include "engine/render/draw_list.h"
#include "frame/KeyFocus.h"

namespace mz {
class Node;
class Scene;
} // namespace mz

class KeyPlay {
public:
    // Our own key: milliseconds between the scan's steps, 0 for no scanning.
    static constexpr const char* kSettingKey = "marzipanvilleSwitchScan";
    static constexpr double kDefaultScanSeconds = 1.5;
    // The touch the keys play with; no finger or mouse has this id.
    static constexpr int kTouchId = 9001;
    // A carried item glides this long, one move a frame.
    static constexpr int kGlideFrames = 15;
    // The longest a step's sequence holds the scan before it moves on anyway (s).
    static constexpr double kLongestHold = 15.0;
    // One stroke of the spoon: moves round the stirring band, one a frame.
    static constexpr int kStrokeFrames = 12;

    // Scanning from the command line (seconds; 0 switches it off), else as
    // last chosen. The choice is stored only when given.
    void start(std::optional<double> scanFromCommandLine);
    double scanSeconds() const { return scanSeconds_; }

    // Our keys, and every key and click while scanning; true when taken.
    bool filter(const mz::InputEvent& event);
    // Once a frame, after the game's: follows the scene, moves the focus by
    // itself, carries an activation on.
    void update();
    // The ring around the focused object, in the host's overlay (never in
    // the game's photos).
    void draw(mz::DrawList& list, const mz::GLView& view);

    // Told whenever the focus moves: the node's name and its scene's.
    void setObserver(std::function<void(const std::string& node, const std::string& scene)> observer) {
        observer_ = std::move(observer);
    }
    // Told of each activation: what was used, and how ("tap", "drag",
    // "stir", "button").
    void setActivationObserver(
        std::function<void(const std::string& node, const std::string& scene, const char* how)> observer) {
        activated_ = std::move(observer);
    }

    bool active() const { return active_; }
    bool ringShown() const { return active_ && ringShown_; }
    // The focused node, null when none (valid until the next frame).
    mz::Node* focused() const { return focus_; }

    static std::string nodeName(const mz::Node& node);

private:
    void wake();
    void moveFocus(int step);
    // Moves the focus (and the scan's wait starts again).
    void setFocus(mz::Node* node);
    void activate();
    bool busy() const { return gesture_.kind != Gesture::None; }
    void touch(mz::TouchPhase phase, mz::Vec2 at, bool now);
    void strokeBegin();
    void follow(mz::Scene* running);

    struct Gesture {
        enum Kind { None, Glide, Stroke } kind = None;
        mz::Vec2 from, to;
        mz::Rect band;
        int frame = 0;
    };

    bool active_ = false;
    bool ringShown_ = false;
    double scanSeconds_ = 0;
    double scanFrom_ = 0;   // game time the focus last moved
    mz::Scene* scene_ = nullptr;
    mz::Node* focus_ = nullptr;
    mz::Node* beforePanel_ = nullptr;
    bool panelShown_ = false;
    std::vector<mz::Node*> stepTargets_;  // last frame's
    mz::Node* goesOn_ = nullptr;
    Gesture gesture_;
    mz::Node* strokeNode_ = nullptr;
    int strokesPending_ = 0;
    bool held_ = false;             // Enter or Space (a key, scanning) still down
    std::vector<int> swallowed_;    // clicks taken while scanning
    std::function<void(const std::string&, const std::string&)> observer_;
    std::function<void(const std::string&, const std::string&, const char*)> activated_;
};
