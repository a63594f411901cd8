#pragma once
// The runner's trace: JSON Lines, one event a line, each starting with `t`
// (game seconds, three decimals) and `type`. Every line is flushed as it is
// written, so a run that crashes still leaves its trace up to the crash.
// Lines may come from any thread (log lines); they never interleave.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/audio.h"
#include "engine/services/settings_store.h"

// Appends `text` as a JSON string literal. Quotes, backslashes and control
// characters are escaped; bytes that are not UTF-8 become U+FFFD, so any
// input gives valid JSON.
void appendJsonString(std::string& out, std::string_view text);
// Appends the shortest text that reads back as the same float; null for
// NaN and infinities, which JSON cannot carry.
void appendJsonNumber(std::string& out, float value);

// The fields of one event after `t` and `type`, in the order added.
class JsonFields {
public:
    JsonFields& string(std::string_view key, std::string_view value);
    JsonFields& boolean(std::string_view key, bool value);
    JsonFields& integer(std::string_view key, long long value);
    JsonFields& number(std::string_view key, float value);
    JsonFields& null(std::string_view key);
    // `json` must already be one JSON value.
    JsonFields& raw(std::string_view key, std::string_view json);
    JsonFields& setting(std::string_view key, const mz::SettingValue& value);
    // ",\"key\":value" for each field.
    const std::string& text() const { return text_; }

private:
    void key(std::string_view k);
    std::string text_;
};

// One named node of a dump.
struct DumpNode {
    std::string name, className;
    std::string parent;  // nearest named ancestor; empty for none
    bool hasParent = false;
    bool visible = true;
    int opacity = 255;   // 0..255
    float x = 0, y = 0;  // position in the parent, design units
    float scaleX = 1, scaleY = 1;
    float rotation = 0;  // degrees, clockwise
    int z = 0;           // local z-order
    bool isSprite = false;
    std::string texture; // sprites: picture path relative to the assets root
};

class TraceWriter {
public:
    using Clock = std::function<double()>;

    // Writes to `file`; `owned` closes it on destruction. `clock` gives the
    // game seconds stamped on each event.
    TraceWriter(std::FILE* file, bool owned, Clock clock);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // "-" or empty: standard output. Null, with `error` set, when the file
    // cannot be created.
    static std::unique_ptr<TraceWriter> open(const std::string& path, Clock clock, std::string& error);

    void event(std::string_view type, const JsonFields& fields = {});

    void scene(const std::string& name, const char* phase);
    void audio(const mz::AudioEvent& e);
    void hostOut(const std::string& text) { event("host-out", JsonFields().string("text", text)); }
    void hostIn(const std::string& text) { event("host-in", JsonFields().string("text", text)); }
    void log(std::string_view text) { event("log", JsonFields().string("text", text)); }
    void url(const std::string& url) { event("url", JsonFields().string("url", url)); }
    void setting(const std::string& key, const mz::SettingValue& value) {
        event("setting", JsonFields().string("key", key).setting("value", value));
    }
    void http(const std::string& url, long status) {
        event("http", JsonFields().string("url", url).integer("status", status));
    }
    void download(const std::string& url, const std::string& file, bool ok) {
        event("download", JsonFields().string("url", url).string("file", file).boolean("ok", ok));
    }
    void capture(const std::string& file, bool ok) {
        event("capture", JsonFields().string("file", file).boolean("ok", ok));
    }
    // A caption shown (its text) or hidden (the text it had).
    void caption(const std::string& text, bool shown) {
        event("caption", JsonFields().string("text", text).boolean("shown", shown));
    }
    // A notice of the desktop host (--host desktop).
    void notice(const std::string& text) { event("notice", JsonFields().string("text", text)); }
    // The teacher says her instruction again (the line's path).
    void reminder(const std::string& path) { event("reminder", JsonFields().string("path", path)); }
    // A step row fired: its step name, the scene, and how ("tap", "pick-up", "drop").
    void step(std::string_view name, std::string_view scene, std::string_view how) {
        event("step", JsonFields().string("name", name).string("scene", scene).string("how", how));
    }
    void dump(const std::vector<DumpNode>& nodes);
    void exit(int code) { event("exit", JsonFields().integer("code", code)); }

private:
    std::mutex mutex_;
    std::FILE* file_;
    bool owned_;
    Clock clock_;
};
