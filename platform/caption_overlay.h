#pragma once
// Captions: while a spoken line plays, its words on a rounded,
// half-transparent band at the bottom of the picture, or wherever else it
// covers no button and no bar of the scene (caption_layout.h); the words are
// rasterised at the window's own size. An overlay of the desktop
// program and the runner, drawn over every scene and known to none, fed by
// the audio player's calls: a line with a caption replaces the one shown;
// its end, its stop or a stop of all effects takes the caption away. The
// words come from the asset tree's captions file (sound path, tab, words).
// On or off is remembered in the settings under kSettingKey; sound switched
// off does not matter, so the game can be played in silence.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/nodes/input.h"
#include "engine/render/view.h"
#include "engine/render/draw_list.h"
#include "platform/overlay_drawing.h"
#include "engine/services/audio.h"

class CaptionOverlay {
public:
    // Our own key; the game's table has none of this name.
    static constexpr const char* kSettingKey = "marzipanvilleCaptions";
    static constexpr const char* kCaptionsFile = "captions.txt";
    // Design units: the words' height, the widest line, the band's margins.
    static constexpr int kTextSize = 34;
    static constexpr int kWrapWidth = 820;
    // Three times the longest line the game speaks, four lines of the band;
    // more is cut here.
    static constexpr size_t kMaxCaptionBytes = 160;
    static constexpr float kPadX = 24, kPadY = 12, kBottom = 18, kRadius = 18;

    CaptionOverlay();
    ~CaptionOverlay();

    // Reads the captions file through the file service. False with the
    // reason when it is missing or holds no caption.
    [[nodiscard]] bool load(std::string& error);
    // Parses "path<TAB>words" lines; '#' lines are comments. Words beyond
    // kMaxCaptionBytes are cut, with a log line. A third field
    // ("instruction") marks a line, see instructions().
    static std::map<std::string, std::string> parse(const std::string& text);
    // The paths of the lines marked "instruction": what the teacher tells
    // the player to do now.
    static std::set<std::string> instructions(const std::string& text);
    // The captions file's text through the file service, or none (`error`).
    static std::optional<std::string> readFile(std::string& error);

    // On from the command line, else as last chosen (off the first time).
    // `why` is the text service's failure, if it has none: said once when
    // captions are on, and then nothing is shown.
    void start(bool fromCommandLine, std::string why);
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // The `C` key toggles; true when the event was that key.
    bool filter(const mz::InputEvent& event);

    void onAudio(const mz::AudioEvent& event);
    // Once a frame: a line that has ended by itself takes its caption away.
    void update();
    void draw(mz::DrawList& list, const mz::GLView& view);

    // The words on screen now, empty when none.
    std::string shownText() const { return visible() ? current_ : std::string(); }
    // Where the band was last drawn, design units (empty when none).
    mz::Rect shownBand() const { return band_; }
    // Told of each caption shown or hidden (the runner's trace).
    void setObserver(std::function<void(const std::string& text, bool shown)> observer) {
        observer_ = std::move(observer);
    }

private:
    bool visible() const { return enabled_ && usable_ && !current_.empty(); }
    void change(std::string text, unsigned id);

    std::map<std::string, std::string> captions_;
    std::string current_;  // words of the line playing, shown or not
    unsigned currentId_ = 0;  // 0 for an unheard line, which ends at unheardUntil_
    double unheardUntil_ = 0;  // game seconds
    OverlayText words_;
    mz::Rect band_;
    bool enabled_ = false;
    bool usable_ = false;
    std::string why_;
    std::function<void(const std::string&, bool)> observer_;
};
