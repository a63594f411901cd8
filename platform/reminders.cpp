/*
 * Repeats the running scene's latest instruction line when the scene has waited on the player in
 * silence. onAudio takes in what the audio player was asked to do, which sets latest_ and the
 * sounds that count as playing; update, run once a frame, restarts the wait on a change and
 * otherwise calls say when the line is due. Both can reach follow, so a new scene drops the old
 * one's line.
 */
#include "platform/reminders.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/nodes/scene.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/SceneFrame.h"
#include "platform/caption_overlay.h"

namespace {
double now() { return mz::Director::instance().getTotalTime(); }

// How long a line left silent would have played; none when unreadable.
double lengthOf(const std::string& path) {
    return mz::mp3Duration(mz::files().fullPathForFilename(path)).value_or(0.0);
}
} // namespace

bool Reminders::load(std::string& error) {
    const auto text = CaptionOverlay::readFile(error);
    if (!text) return false;
    instructions_ = CaptionOverlay::instructions(*text);
    if (instructions_.empty()) {
        error = std::string("no line of ") + CaptionOverlay::kCaptionsFile + " is marked as an instruction";
        return false;
    }
    return true;
}

void Reminders::start(std::optional<bool> fromCommandLine, bool byDefault) {
    if (fromCommandLine) mz::settings().setBool(kSettingKey, *fromCommandLine);
    enabled_ = fromCommandLine ? *fromCommandLine : mz::settings().getBool(kSettingKey, byDefault);
}

void Reminders::onAudio(const mz::AudioEvent& e) {
    using Kind = mz::AudioEvent::Kind;
    switch (e.kind) {
    case Kind::Effect:
        if (saying_) {
            // This event comes from say's own call. Kept out of playing_, or the reminder would
            // count as another sound, reset said_ and be repeated without end.
            own_ = e.missing ? 0 : e.id;
            return;
        }
        if (e.missing) return;
        playing_.push_back(e.id);
        if (instructions_.contains(e.path)) heard(e.path);
        return;
    case Kind::Unheard:
        // Effects are off: the line counts as playing for as long as it would.
        if (saying_) {
            ownUntil_ = now() + lengthOf(e.path);
            return;
        }
        // A short silent line must not cut a longer one: with the end at 20, a 3 second line at 15
        // leaves it at 20, not 18.
        unheardUntil_ = std::max(unheardUntil_, now() + lengthOf(e.path));
        if (instructions_.contains(e.path)) heard(e.path);
        return;
    case Kind::StopEffect:
        std::erase(playing_, e.id);
        if (e.id == own_) own_ = 0;
        return;
    case Kind::StopEffects:
        playing_.clear();
        own_ = 0;
        ownUntil_ = unheardUntil_ = 0;
        return;
    default: return;
    }
}

void Reminders::heard(const std::string& path) {
    // The scene may have come in this very frame, before the next update.
    follow(runningFrame(), now());
    // Set after follow, which clears latest_ when the scene is new.
    latest_ = path;
}

void Reminders::follow(SceneFrame* scene, double t) {
    if (scene == scene_) return;
    // A new scene: what the last one said is not this one's instruction.
    scene_ = scene;
    latest_.clear();
    rows_.clear();
    changed(t);
}

SceneFrame* Reminders::runningFrame() const {
    const mz::Scene* scene = mz::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* frame = dynamic_cast<SceneFrame*>(child.get())) return frame;
    return nullptr;
}

std::vector<bool> Reminders::enabledRows(const SceneFrame* scene) const {
    std::vector<bool> out;
    for (const StepRow& row : scene->stepTable().rows()) out.push_back(StepTable::enabled(row));
    return out;
}

bool Reminders::othersPlaying(double t) {
    const mz::AudioPlayer& audio = mz::audio();
    // Drops effects that ended without a StopEffect event; left in, they would hold back the
    // reminder for good.
    std::erase_if(playing_, [&](unsigned id) { return id == own_ || !audio.isEffectPlaying(id); });
    return !playing_.empty() || t < unheardUntil_;
}

void Reminders::changed(double t) {
    changedAt_ = t;
    said_ = 0;
}

void Reminders::update() {
    if (!enabled_) return;
    const double t = now();
    SceneFrame* scene = runningFrame();
    follow(scene, t);
    if (!scene) return;
    const bool ownPlaying = (own_ && mz::audio().isEffectPlaying(own_)) || t < ownUntil_;
    std::vector<bool> rows = enabledRows(scene);
    if (!scene->waitsForPlayer() || othersPlaying(t) || rows != rows_) {
        // Runs each frame while the scene is busy or another sound plays, so changedAt_ moves
        // along and the wait counts from the last such frame.
        rows_ = std::move(rows);
        changed(t);
        return;
    }
    // said_ counts the first saying too: with kMoreTimes at 2 it passes at 0, 1 and 2 and stops at
    // 3.
    if (ownPlaying || latest_.empty() || said_ > kMoreTimes) return;
    const double due = said_ == 0 ? changedAt_ + kFirstAfter : saidAt_ + kAgainAfter;
    // After a change at 100 the line is due at 108, then 120 and 132. The small slack lets a frame
    // that lands on the due time count despite rounding.
    if (t + 1e-6 >= due) say(*scene, t);
}

void Reminders::say(SceneFrame& scene, double t) {
    ++said_;
    saidAt_ = t;
    if (observer_) observer_(latest_);
    own_ = 0;
    ownUntil_ = 0;
    // onAudio must hear of the effect before playEffect returns, as the flag holds only during the
    // call.
    saying_ = true;
    // Through the scene's own sound calls: with its effects off the line is
    // left silent and only its caption shows.
    scene.playEffect(latest_, false);
    saying_ = false;
}
