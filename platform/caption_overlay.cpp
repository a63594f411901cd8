#include "platform/caption_overlay.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/nodes/scene.h"
#include "platform/caption_layout.h"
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

// Calls `take(path, words, mark)` for each well-formed line.
template <typename Take>
void eachLine(const std::string& text, Take take) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;
        const auto mark = line.find('\t', tab + 1);
        const std::string words = line.substr(tab + 1, mark == std::string::npos ? std::string::npos : mark - tab - 1);
        if (words.empty()) continue;
        take(line.substr(0, tab), words, mark == std::string::npos ? std::string() : line.substr(mark + 1));
    }
}
} // namespace

std::map<std::string, std::string> CaptionOverlay::parse(const std::string& text) {
    std::map<std::string, std::string> out;
    eachLine(text, [&](const std::string& path, std::string words, const std::string&) {
        if (words.size() > kMaxCaptionBytes) {
            mz::log("captions: the caption of %.100s holds %zu bytes; showing its first %zu",
                    mz::printable(path).c_str(), words.size(), kMaxCaptionBytes);
            words = cutWords(words, kMaxCaptionBytes);
        }
        out[path] = std::move(words);
    });
    return out;
}

std::set<std::string> CaptionOverlay::instructions(const std::string& text) {
    std::set<std::string> out;
    eachLine(text, [&](const std::string& path, const std::string&, const std::string& mark) {
        if (mark == "instruction") out.insert(path);
    });
    return out;
}

std::optional<std::string> CaptionOverlay::readFile(std::string& error) {
    const std::string file = mz::files().fullPathForFilename(kCaptionsFile);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
        error = std::string("no captions file ") + kCaptionsFile + " in the asset tree";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CaptionOverlay::load(std::string& error) {
    const auto text = readFile(error);
    if (!text) return false;
    captions_ = parse(*text);
    if (captions_.empty()) {
        error = std::string("no captions in ") + mz::files().fullPathForFilename(kCaptionsFile);
        return false;
    }
    return true;
}

void CaptionOverlay::start(bool fromCommandLine, std::string why) {
    why_ = std::move(why);
    usable_ = why_.empty() && mz::textRasterizer() != nullptr;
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

void CaptionOverlay::draw(mz::DrawList& list, const mz::GLView& view) {
    // The words are rasterised only while they can be seen, so a game played
    // without captions never draws text; at the window's scale, so they are
    // as sharp in fullscreen as at the design size.
    band_ = {};
    if (!visible()) return;
    const float scale = view.getScaleY();
    if (scale <= 0 || !words_.set(current_, {kTextSize, kWrapWidth, {255, 255, 255, 255}, true}, scale)) return;
    const mz::Size text = words_.size();
    const mz::Size design = view.getDesignResolutionSize();
    // Design units, origin bottom left: the band's size and where it goes.
    const mz::Size band{text.width / scale + 2 * kPadX, text.height / scale + 2 * kPadY};
    mz::Scene* scene = mz::Director::instance().getRunningScene();
    // The band hides no button, and where it can, not what the teacher
    // has just asked the child to use either.
    const float y = scene ? captionBandY(band, design, captionObstacles(*scene, design), kBottom,
                                         captionStepObstacles(*scene, design))
                          : captionBandY(band, design, {}, kBottom);
    band_ = {(design.width - band.width) / 2, y, band.width, band.height};
    const mz::Affine toWindow = view.designToWindow();
    const mz::Vec2 a = toWindow.apply({(design.width - band.width) / 2, y + band.height});  // top left, pixels
    const mz::Vec2 lo{std::round(a.x), std::round(a.y)};
    const mz::Vec2 hi{lo.x + std::round(text.width + 2 * kPadX * scale), lo.y + std::round(text.height + 2 * kPadY * scale)};
    overlayRoundedBox(list, lo, hi, kRadius * scale, {20, 20, 30, 170});
    words_.draw(list, {lo.x + std::round(kPadX * scale), lo.y + std::round(kPadY * scale)}, view.getFrameSize().height);
}
