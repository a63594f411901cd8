#include "platform/caption_overlay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/render/render_context.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"

CaptionOverlay::CaptionOverlay() = default;
CaptionOverlay::~CaptionOverlay() = default;

namespace {
// The words cut to at most `limit` bytes: at the last space within it, else
// at a character's start; never to nothing.
std::string cutWords(const std::string& words, size_t limit) {
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(words[end]) & 0xC0) == 0x80) --end;
    if (end == 0) end = limit; // no letter starts in it: not text, cut as bytes
    const size_t space = words.rfind(' ', end);
    if (space != std::string::npos && space > limit / 2) end = space;
    return words.substr(0, end);
}
} // namespace

std::map<std::string, std::string> CaptionOverlay::parse(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        std::string path = line.substr(0, tab);
        std::string words = line.substr(tab + 1);
        if (words.size() > kMaxCaptionBytes) {
            mz::log("captions: the caption of %.100s holds %zu bytes; showing its first %zu",
                    mz::printable(path).c_str(), words.size(), kMaxCaptionBytes);
            words = cutWords(words, kMaxCaptionBytes);
        }
        out[std::move(path)] = std::move(words);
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
    drawWords();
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

// The words are drawn into the label only while they can be seen, so a
// game played without captions never rasterises text.
void CaptionOverlay::drawWords() {
    if (!label_ || !visible() || labelWords_ == current_) return;
    label_->setString(current_);
    labelWords_ = current_;
}

void CaptionOverlay::change(std::string text, unsigned id) {
    const bool wasVisible = visible();
    const std::string was = current_;
    current_ = std::move(text);
    currentId_ = id;
    drawWords();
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
void box(mz::DrawList& list, float x0, float y0, float x1, float y1, mz::Color4B c) {
    mz::Vertex q[4] = {{x0, y1, c, 0, 0}, {x1, y1, c, 0, 0}, {x1, y0, c, 0, 0}, {x0, y0, c, 0, 0}};
    list.addQuad(nullptr, mz::BlendMode::Normal, q);
}

// A rounded rectangle in window pixels (lo: top left, hi: bottom right) out
// of upright strips that never overlap: a half-transparent colour drawn
// twice along a shared edge would show seams.
void roundedBand(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, float radius, mz::Color4B colour) {
    const float r = std::floor(std::min({radius, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2}));
    box(list, lo.x, lo.y + r, hi.x, hi.y - r, colour);
    for (int row = 0; row < static_cast<int>(r); ++row) {
        // How far the corner's circle reaches in at this row, from its middle.
        const float dy = r - (static_cast<float>(row) + 0.5f);
        const float inset = r - std::sqrt(std::max(0.0f, r * r - dy * dy));
        const float top = lo.y + static_cast<float>(row), bottom = hi.y - static_cast<float>(row) - 1;
        box(list, lo.x + inset, top, hi.x - inset, top + 1, colour);
        box(list, lo.x + inset, bottom, hi.x - inset, bottom + 1, colour);
    }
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
