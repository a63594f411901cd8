/*
 * Writes a trace as JSON Lines, one object for each event, stamped with the clock's time. scene,
 * audio and dump gather their values in a JsonFields and hand it to event, which adds the head and
 * the closing brace and writes the line. JsonFields puts a comma before each field, so its text
 * only makes an object once something stands in front of it. Strings and floats go through
 * appendJsonString and appendJsonNumber, which keep the output valid JSON even for broken UTF-8 or
 * a value that is not finite.
 */
#include "platform/trace_writer.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t utf8Length(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Needs at least one byte in s; appendJsonString calls this only while text is not empty.
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned lo = 0x80, hi = 0xbf;  // allowed range of the second byte
    // 0xc0 and 0xc1 are left out because they could only begin over-long forms of ASCII
    // characters. The raised lo values below shut out the over-long forms of three and four bytes.
    if (c >= 0xc2 && c <= 0xdf) n = 2;
    else if (c == 0xe0) n = 3, lo = 0xa0;
    else if (c >= 0xe1 && c <= 0xec) n = 3;
    else if (c == 0xed) n = 3, hi = 0x9f;  // no surrogates
    else if (c >= 0xee && c <= 0xef) n = 3;
    else if (c == 0xf0) n = 4, lo = 0x90;
    else if (c >= 0xf1 && c <= 0xf3) n = 4;
    else if (c == 0xf4) n = 4, hi = 0x8f;  // up to U+10FFFF
    else return 0;
    // The size test has to come first: it keeps b(1), and b(i) in the loop, from reading past the
    // end of a sequence that is cut short.
    if (s.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xbf) return 0;
    return n;
}

} // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        size_t n = utf8Length(text);
        if (n == 0) {
            out += "\\ufffd";
            n = 1;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
            }
        } else if (n == 3 && c == 0xe2 && static_cast<unsigned char>(text[1]) == 0x80 &&
                   (static_cast<unsigned char>(text[2]) & 0xfe) == 0xa8) {
            // U+2028 and U+2029 end lines for some readers of JSON Lines.
            out += static_cast<unsigned char>(text[2]) == 0xa8 ? "\\u2028" : "\\u2029";
        } else {
            out.append(text.data(), n);
        }
        text.remove_prefix(n);
    }
    out += '"';
}

void appendJsonNumber(std::string& out, float value) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float:
    // 0.1f becomes 0.1, not 0.100000001. It also ignores the locale, so the decimal point stays a
    // point.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) {
        out += "null";
        return;
    }
    out.append(buf, end);
}

void JsonFields::key(std::string_view k) {
    text_ += ',';
    appendJsonString(text_, k);
    text_ += ':';
}

JsonFields& JsonFields::string(std::string_view k, std::string_view value) {
    key(k);
    appendJsonString(text_, value);
    return *this;
}

JsonFields& JsonFields::boolean(std::string_view k, bool value) {
    key(k);
    text_ += value ? "true" : "false";
    return *this;
}

JsonFields& JsonFields::integer(std::string_view k, long long value) {
    key(k);
    text_ += std::to_string(value);
    return *this;
}

JsonFields& JsonFields::number(std::string_view k, float value) {
    key(k);
    appendJsonNumber(text_, value);
    return *this;
}

JsonFields& JsonFields::null(std::string_view k) {
    key(k);
    text_ += "null";
    return *this;
}

// Nothing is escaped or checked here, so json must already be a complete JSON value, like the
// array dump builds.
JsonFields& JsonFields::raw(std::string_view k, std::string_view json) {
    key(k);
    text_ += json;
    return *this;
}

JsonFields& JsonFields::setting(std::string_view k, const mz::SettingValue& value) {
    if (const bool* b = std::get_if<bool>(&value)) return boolean(k, *b);
    if (const int* i = std::get_if<int>(&value)) return integer(k, *i);
    // What is neither bool nor int must be a string here; std::get throws if the variant holds
    // anything else.
    return string(k, std::get<std::string>(value));
}

TraceWriter::TraceWriter(std::FILE* file, bool owned, Clock clock)
    : file_(file), owned_(owned), clock_(std::move(clock)) {}

TraceWriter::~TraceWriter() {
    if (!file_) return;
    // A file that is not owned, such as the stdout that open passes in, is flushed but left open
    // for the rest of the program.
    if (owned_) std::fclose(file_);
    else std::fflush(file_);
}

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, Clock clock, std::string& error) {
    if (path.empty() || path == "-") return std::make_unique<TraceWriter>(stdout, false, std::move(clock));
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "marzipanville: cannot write the trace to '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<TraceWriter>(f, true, std::move(clock));
}

void TraceWriter::event(std::string_view type, const JsonFields& fields) {
    char t[48];
    // No clock, or a time that is not finite, gives 0: "%.3f" would print nan or inf, which is not
    // JSON.
    double now = clock_ ? clock_() : 0.0;
    std::snprintf(t, sizeof t, "{\"t\":%.3f,\"type\":", std::isfinite(now) ? now : 0.0);
    std::string line = t;
    appendJsonString(line, type);
    line += fields.text();
    line += "}\n";
    // The line is built outside the lock and written in one piece under it, so events from
    // different threads do not get mixed within a line.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushed after each event, so the trace reaches the system up to the last event even if the
    // program then crashes.
    std::fflush(file_);
}

void TraceWriter::scene(const std::string& name, const char* phase) {
    event("scene", JsonFields().string("name", name).string("phase", phase));
}

void TraceWriter::audio(const mz::AudioEvent& e) {
    using K = mz::AudioEvent::Kind;
    JsonFields f;
    switch (e.kind) {
    case K::Effect: f.string("path", e.path).boolean("loop", e.loop).integer("id", e.id); break;
    case K::StopEffect: f.integer("id", e.id); break;
    case K::Music: f.string("path", e.path).boolean("loop", e.loop); break;
    case K::MusicVolume: f.number("volume", e.volume); break;
    case K::StopEffects:
    case K::MusicStop: break;
    // Not a call on the player: the trace keeps to what was played.
    case K::Unheard: return;
    }
    event(mz::audioEventName(e.kind), f);
}

void TraceWriter::dump(const std::vector<DumpNode>& nodes) {
    std::string list = "[";
    for (const DumpNode& n : nodes) {
        // list begins as '[', so a length above 1 means that a node is already in it.
        if (list.size() > 1) list += ',';
        JsonFields f;
        f.string("name", n.name).string("class", n.className);
        if (n.hasParent) f.string("parent", n.parent);
        else f.null("parent");
        f.boolean("visible", n.visible).integer("opacity", n.opacity);
        f.number("x", n.x).number("y", n.y).number("scale_x", n.scaleX).number("scale_y", n.scaleY);
        f.number("rotation", n.rotation).integer("z", n.z);
        if (n.isSprite) f.string("texture", n.texture);
        else f.null("texture");
        // Fields start with a comma; an object starts with a brace.
        list += '{';
        // The 1 is where copying starts, not a length: it leaves out the first field's comma.
        list.append(f.text(), 1);
        list += '}';
    }
    list += ']';
    event("dump", JsonFields().raw("nodes", list));
}
