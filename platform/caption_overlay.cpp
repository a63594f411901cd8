#include "platform/caption_overlay.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/nodes/render_context.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"

CaptionOverlay::CaptionOverlay() = default;
CaptionOverlay::~CaptionOverlay() = default;

std::map<std::string, std::string> CaptionOverlay::parse(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

bool CaptionOverlay::load(std::string& error) {
    const std::string file = mz::files().fullPathForFilename(kCaptionsFile);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        error = std::string("no captions file ") + kCaptionsFile + " in the asset tree";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    captions_ = parse(text.str());
    if (captions_.empty()) {
        error = std::string("no captions in ") + file;
        return false;
    }
    return true;
}

void CaptionOverlay::start(bool fromCommandLine, std::string why) {
    why_ = std::move(why);
    usable_ = why_.empty() && mz::textRasterizer() != nullptr;
    if (usable_ && why_.empty()) label_ = mz::Label::create("", {kTextSize, kWrapWidth, {255, 255, 255, 255}, true});
    const bool on = fromCommandLine || mz::settings().getBool(kSettingKey, false);
    if (fromCommandLine) mz::settings().setBool(kSettingKey, true);
    enabled_ = false;
    if (on) setEnabled(true);
}

void CaptionOverlay::setEnabled(bool on) {
    if (on == enabled_) return;
    const bool was = visible();
    enabled_ = on;
    if (on && !usable_) mz::logOnce("captions: none can be shown: " + (why_.empty() ? "no text service" : why_));
    if (visible() != was && observer_) observer_(current_, visible());
}

bool CaptionOverlay::filter(const mz::InputEvent& event) {
    const auto* k = std::get_if<mz::KeyEvent>(&event);
    if (!k || k->character != 'c') return false;
    if (k->pressed) {
        setEnabled(!enabled_);
        mz::settings().setBool(kSettingKey, enabled_);
    }
    return true;
}

void CaptionOverlay::change(std::string text, unsigned id) {
    const bool wasVisible = visible();
    const std::string was = current_;
    current_ = std::move(text);
    currentId_ = id;
    if (label_ && !current_.empty() && current_ != was) label_->setString(current_);
    if (!observer_) return;
    if (wasVisible && (!visible() || current_ != was)) observer_(was, false);
    if (visible() && (!wasVisible || current_ != was)) observer_(current_, true);
}

void CaptionOverlay::onAudio(const mz::AudioEvent& e) {
    using Kind = mz::AudioEvent::Kind;
    if (e.kind == Kind::Effect) {
        auto it = captions_.find(e.path);
        // A missing file is never heard, so it is not read out either.
        if (it != captions_.end() && !e.missing) change(it->second, e.id);
    } else if (e.kind == Kind::Unheard) {
        // Effects are off: the line shows for as long as it would have played.
        auto it = captions_.find(e.path);
        if (it == captions_.end()) return;
        const auto seconds = mz::mp3Duration(mz::files().fullPathForFilename(e.path));
        if (!seconds) return;
        unheardUntil_ = mz::Director::instance().getTotalTime() + *seconds;
        change(it->second, 0);
    } else if (e.kind == Kind::StopEffect) {
        if (!current_.empty() && e.id != 0 && e.id == currentId_) change({}, 0);
    } else if (e.kind == Kind::StopEffects) {
        if (!current_.empty()) change({}, 0);
    }
}

void CaptionOverlay::update() {
    if (current_.empty()) return;
    const bool over = currentId_ == 0 ? mz::Director::instance().getTotalTime() >= unheardUntil_ - 1e-9
                                      : !mz::audio().isEffectPlaying(currentId_);
    if (over) change({}, 0);
}

namespace {
// A rounded rectangle as a fan of triangles around its centre, window pixels.
void roundedBand(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, float radius, mz::Color4B colour) {
    constexpr int kSteps = 8;  // per quarter circle
    const float r = std::min({radius, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2});
    std::vector<mz::Vertex> v;
    v.push_back({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, colour, 0, 0});
    const mz::Vec2 centres[4] = {{hi.x - r, hi.y - r}, {lo.x + r, hi.y - r}, {lo.x + r, lo.y + r}, {hi.x - r, lo.y + r}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            const float a = static_cast<float>(M_PI) / 2 * (static_cast<float>(corner) + static_cast<float>(i) / kSteps);
            v.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a), colour, 0, 0});
        }
    std::vector<int> idx;
    const int ring = static_cast<int>(v.size()) - 1;
    for (int i = 0; i < ring; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % ring});
    list.addTriangles(nullptr, mz::BlendMode::Normal, v.data(), v.size(), idx.data(), idx.size());
}
} // namespace

void CaptionOverlay::draw(mz::DrawList& list, const mz::GLView& view) {
    if (!visible() || !label_ || !label_->hasText()) return;
    const mz::Size text = label_->getContentSize();
    const mz::Size design = view.getDesignResolutionSize();
    // Design units, origin bottom left: the band centred at the bottom.
    const float w = text.width + 2 * kPadX, h = text.height + 2 * kPadY;
    const float x = (design.width - w) / 2, y = kBottom;
    const mz::Affine toWindow = view.designToWindow();
    const mz::Vec2 a = toWindow.apply({x, y + h}), b = toWindow.apply({x + w, y});  // top left, bottom right in pixels
    roundedBand(list, a, b, kRadius * view.getScaleY(), {20, 20, 30, 170});
    label_->setAnchorPoint({0.5f, 0.5f});
    label_->setPosition({design.width / 2, y + h / 2});
    mz::RenderContext ctx;
    label_->visit(ctx, toWindow, 0);
    mz::DrawList words;
    ctx.finish(words);
    list.append(words);
}
