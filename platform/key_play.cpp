#include "platform/key_play.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/director/director.h"
#include "engine/nodes/node.h"
#include "engine/nodes/scene.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"

using namespace mz;

namespace {

Director& director() { return Director::instance(); }

bool ours(KeyCode k) {
    switch (k) {
    case KeyCode::Tab:
    case KeyCode::Enter:
    case KeyCode::Space:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Up:
    case KeyCode::Down: return true;
    default: return false;
    }
}

// Compares pointers only: `p` may be a node that has gone.
bool inTree(const Node& root, const Node* p) {
    if (&root == p) return true;
    for (const auto& c : root.getChildren())
        if (inTree(*c, p)) return true;
    return false;
}

const char* howOf(FocusTarget::Kind k) {
    switch (k) {
    case FocusTarget::Kind::Tap: return "tap";
    case FocusTarget::Kind::Drag: return "drag";
    case FocusTarget::Kind::Stir: return "stir";
    case FocusTarget::Kind::Button: return "button";
    }
    return "tap";
}

std::string sceneName(const Scene* s) {
    if (!s) return {};
    return s->getName().empty() ? s->className() : s->getName();
}

// A rectangle in window pixels, x0 < x1 and y0 < y1.
struct Px {
    float x0, y0, x1, y1;
};

Px toPixels(const Rect& design, const Affine& toWindow) {
    const Vec2 a = toWindow.apply(design.origin), b = toWindow.apply({design.maxX(), design.maxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Fills `r` except where the covers lie: the ring passes under a panel.
void fill(DrawList& list, Px r, const std::vector<Px>& covers, size_t from, Color4B c) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
    for (size_t i = from; i < covers.size(); ++i) {
        const Px& k = covers[i];
        if (k.x1 <= r.x0 || k.x0 >= r.x1 || k.y1 <= r.y0 || k.y0 >= r.y1) continue;
        const float y0 = std::max(r.y0, k.y0), y1 = std::min(r.y1, k.y1);
        fill(list, {r.x0, r.y0, r.x1, k.y0}, covers, i + 1, c);
        fill(list, {r.x0, k.y1, r.x1, r.y1}, covers, i + 1, c);
        fill(list, {r.x0, y0, k.x0, y1}, covers, i + 1, c);
        fill(list, {k.x1, y0, r.x1, y1}, covers, i + 1, c);
        return;
    }
    Vertex q[4] = {{r.x0, r.y1, c, 0, 0}, {r.x1, r.y1, c, 0, 0}, {r.x1, r.y0, c, 0, 0}, {r.x0, r.y0, c, 0, 0}};
    list.addQuad(nullptr, BlendMode::Normal, q);
}

// A frame `width` pixels wide just inside `r`.
void frame(DrawList& list, Px r, float width, const std::vector<Px>& covers, Color4B c) {
    fill(list, {r.x0, r.y0, r.x1, r.y0 + width}, covers, 0, c);
    fill(list, {r.x0, r.y1 - width, r.x1, r.y1}, covers, 0, c);
    fill(list, {r.x0, r.y0 + width, r.x0 + width, r.y1 - width}, covers, 0, c);
    fill(list, {r.x1 - width, r.y0 + width, r.x1, r.y1 - width}, covers, 0, c);
}

bool within(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

} // namespace

std::string KeyPlay::nodeName(const Node& node) {
    return node.getName().empty() ? node.className() : node.getName();
}

void KeyPlay::start(std::optional<double> scanFromCommandLine) {
    // Kept in milliseconds: the store holds whole numbers.
    int ms = 0;
    if (scanFromCommandLine) {
        ms = static_cast<int>(std::lround(std::clamp(*scanFromCommandLine, 0.0, 60.0) * 1000));
        settings().setInt(kSettingKey, ms);
    } else {
        ms = settings().getInt(kSettingKey, 0);
        // A stored value out of reason is no choice at all.
        if (ms < 300 || ms > 60000) ms = 0;
    }
    scanSeconds_ = ms / 1000.0;
    if (scanSeconds_ > 0) {
        // The switch user sees the focus from the start.
        ringShown_ = true;
        wake();
    }
}

void KeyPlay::wake() {
    if (active_) return;
    active_ = true;
    follow(director().getRunningScene());
}

bool KeyPlay::filter(const InputEvent& event) {
    if (const auto* t = std::get_if<TouchEvent>(&event)) {
        if (t->id == kTouchId) return false;
        if (scanSeconds_ > 0) {
            // A click is the switch: it acts, and the game never sees it.
            auto it = std::find(swallowed_.begin(), swallowed_.end(), t->id);
            if (t->phase == TouchPhase::Began) {
                if (it == swallowed_.end()) swallowed_.push_back(t->id);
                held_ = true;
                activate();
                return true;
            }
            if (it == swallowed_.end()) return false;
            if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) {
                swallowed_.erase(it);
                held_ = false;
            }
            return true;
        }
        // Touch play looks exactly as it did.
        if (t->phase == TouchPhase::Began) ringShown_ = false;
        return false;
    }
    const auto& k = std::get<KeyEvent>(event);
    if (k.key == KeyCode::Back) return false;  // the exit panel's, as ever
    if (scanSeconds_ > 0) {
        held_ = k.pressed;
        if (k.pressed) activate();
        return true;
    }
    if (!ours(k.key)) return false;
    const bool acts = k.key == KeyCode::Enter || k.key == KeyCode::Space;
    if (!k.pressed) {
        if (acts) held_ = false;
        return true;
    }
    // The first press shows where the focus is; later ones move it.
    const bool reveal = !active_ || !ringShown_;
    wake();
    ringShown_ = true;
    if (acts) {
        held_ = true;
        activate();
        return true;
    }
    if (reveal && focus_) return true;
    const bool back = k.key == KeyCode::Left || k.key == KeyCode::Up || (k.key == KeyCode::Tab && k.shift);
    moveFocus(back ? -1 : 1);
    return true;
}

void KeyPlay::setFocus(Node* node) {
    scanFrom_ = director().getTotalTime();
    if (node == focus_) return;
    focus_ = node;
    if (node && observer_) observer_(nodeName(*node), sceneName(scene_));
}

void KeyPlay::moveFocus(int step) {
    if (busy()) return;
    const FocusScene scene = focusTargets(scene_);
    const auto& list = scene.targets;
    if (list.empty()) return;
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)].node == focus_) at = i;
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    setFocus(list[static_cast<size_t>(next)].node);
}

// Where the focus goes by itself: to a step that has just become usable, to
// the button that goes on once the scene is done, into a panel and back.
void KeyPlay::follow(Scene* running) {
    if (running != scene_) {
        scene_ = running;
        focus_ = beforePanel_ = goesOn_ = nullptr;
        panelShown_ = false;
        stepTargets_.clear();
        gesture_ = {};
        strokesPending_ = 0;
    }
    const FocusScene scene = focusTargets(running);
    std::vector<Node*> steps;
    for (const auto& t : scene.targets)
        if (t.kind != FocusTarget::Kind::Button) steps.push_back(t.node);

    Node* next = focus_;
    // A step that opens again on the focused node starts the scan's wait anew.
    bool fresh = false;
    if (scene.panelShown != panelShown_) {
        if (scene.panelShown) {
            beforePanel_ = focus_;
            next = scene.start;
        } else {
            next = scene.find(beforePanel_) ? beforePanel_ : nullptr;
            beforePanel_ = nullptr;
        }
        panelShown_ = scene.panelShown;
    } else if (!scene.panelShown) {
        auto opened = std::find_if(steps.begin(), steps.end(), [this](Node* s) {
            return std::find(stepTargets_.begin(), stepTargets_.end(), s) == stepTargets_.end();
        });
        if (opened != steps.end()) next = *opened;
        else if (scene.goesOn && scene.goesOn != goesOn_) next = scene.goesOn;
        fresh = opened != steps.end() || (scene.goesOn && scene.goesOn != goesOn_);
    }
    if (!next || !scene.find(next)) {
        // The focused object is no longer usable: another step if one is
        // still open, else the way on; while a step's sequence runs and
        // nothing is open, the focus stays where it was.
        Node* other = !steps.empty() ? steps.front() : scene.goesOn;
        if (!next || !focus_) other = scene.find(scene.start) ? scene.start : other;
        if (other) next = other;
        else if (next && running && !inTree(*running, next)) next = nullptr;
    }
    stepTargets_ = std::move(steps);
    goesOn_ = scene.goesOn;
    if (fresh || next != focus_) setFocus(next);
}

void KeyPlay::touch(TouchPhase phase, Vec2 at, bool now) {
    const TouchEvent e{phase, kTouchId, at};
    if (now) director().eventDispatcher().dispatchTouch(e, director().getRunningScene());
    else director().queueInput(e);
}

void KeyPlay::activate() {
    wake();
    const FocusScene scene = focusTargets(director().getRunningScene());
    const FocusTarget* t = scene.find(focus_);
    // Nothing usable is focused (a sequence runs): the key does nothing.
    if (!t) return;
    if (busy()) {
        if (gesture_.kind == Gesture::Stroke && t->node == strokeNode_) ++strokesPending_;
        return;
    }
    const Vec2 centre = designBox(*t->node).center();
    switch (t->kind) {
    case FocusTarget::Kind::Tap:
    case FocusTarget::Kind::Button:
        touch(TouchPhase::Began, centre, true);
        touch(TouchPhase::Ended, centre, true);
        break;
    case FocusTarget::Kind::Drag:
        gesture_ = {Gesture::Glide, centre, t->dropPoint, {}, 0};
        touch(TouchPhase::Began, centre, true);
        break;
    case FocusTarget::Kind::Stir:
        strokeNode_ = t->node;
        gesture_ = {Gesture::Stroke, centre, centre, t->strokeBand, 0};
        touch(TouchPhase::Began, centre, true);
        break;
    }
    if (activated_) activated_(nodeName(*t->node), sceneName(scene_), howOf(t->kind));
}

void KeyPlay::strokeBegin() {
    const FocusScene scene = focusTargets(director().getRunningScene());
    const FocusTarget* t = scene.find(strokeNode_);
    if (!t || t->kind != FocusTarget::Kind::Stir) {
        strokesPending_ = 0;
        return;
    }
    const Vec2 centre = designBox(*t->node).center();
    gesture_ = {Gesture::Stroke, centre, centre, t->strokeBand, 0};
    director().queueInput(TouchEvent{TouchPhase::Began, kTouchId, centre});
    if (activated_) activated_(nodeName(*t->node), sceneName(scene_), "stir");
}

void KeyPlay::update() {
    if (!active_) return;
    Scene* running = director().getRunningScene();
    follow(running);
    if (running != scene_) return;

    // Each frame queues the touch of the next one.
    Gesture& g = gesture_;
    if (g.kind == Gesture::Glide) {
        ++g.frame;
        const float u = static_cast<float>(g.frame) / kGlideFrames;
        const Vec2 at = g.from + (g.to - g.from) * u;
        touch(TouchPhase::Moved, at, false);
        if (g.frame >= kGlideFrames) {
            touch(TouchPhase::Ended, at, false);
            g = {};
        }
    } else if (g.kind == Gesture::Stroke) {
        if (g.frame >= kStrokeFrames) {
            // The stroke has ended: holding the key, or pressing it meanwhile, stirs on.
            g = {};
            if (held_ || strokesPending_ > 0) {
                if (!held_) --strokesPending_;
                strokeBegin();
            }
        } else {
            ++g.frame;
            const double a = 2 * std::numbers::pi * g.frame / kStrokeFrames;
            const Vec2 c = g.band.center();
            const Vec2 at{c.x + g.band.size.width / 2 * static_cast<float>(std::cos(a)),
                          c.y + g.band.size.height / 2 * static_cast<float>(std::sin(a))};
            touch(TouchPhase::Moved, at, false);
            if (g.frame >= kStrokeFrames) touch(TouchPhase::Ended, at, false);
        }
    }

    if (scanSeconds_ > 0 && !busy() && director().getTotalTime() - scanFrom_ >= scanSeconds_ - 1e-9) {
        // While a step's sequence runs the scan holds, or a switch press
        // meant for the next step would land on back or next. It holds for a
        // while only, so a scene that never says it is done stays playable.
        const double held = director().getTotalTime() - scanFrom_;
        if (focusTargets(scene_).betweenSteps && held < scanSeconds_ + kLongestHold) return;
        moveFocus(1);
    }
}

void KeyPlay::draw(DrawList& list, const GLView& view) {
    if (!ringShown() || !focus_ || director().isInTransition()) return;
    const Affine toWindow = view.designToWindow();
    // Above the scene, under the panels drawn over it; on a panel's own
    // button it is the panel's.
    std::vector<Px> covers;
    for (Node* panel : focusTargets(scene_).panels)
        if (panel->isVisibleInTree() && !within(focus_, panel)) covers.push_back(toPixels(designBox(*panel), toWindow));
    // A gentle breath of the margin, in game time so shots repeat.
    const double t = director().getTotalTime();
    const float margin = 7.0f + 3.0f * static_cast<float>(std::sin(t * 2 * std::numbers::pi / 1.2));
    const Rect box = uprightBox(*focus_);
    const Px ring = toPixels({box.minX() - margin, box.minY() - margin, box.size.width + 2 * margin,
                              box.size.height + 2 * margin},
                             toWindow);
    const float s = view.getScaleY();
    const float bright = std::max(4.0f, 6.0f * s), dark = std::max(2.0f, 2.5f * s);
    // Dark edges on both sides keep the yellow clear on light and dark pictures.
    frame(list, {ring.x0 - dark, ring.y0 - dark, ring.x1 + dark, ring.y1 + dark}, bright + 2 * dark, covers,
          {0, 0, 0, 220});
    frame(list, ring, bright, covers, {255, 210, 0, 255});
}
