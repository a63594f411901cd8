/*
 * Turns the text of a replay script into a list of commands, or into the first error with its
 * line. parseReplayScript cuts the text into lines and hands those that are not blank or comment
 * to parseLine, which pulls tokens from a LineReader and checks them with small helpers. The
 * reader and the helpers report trouble by throwing Bad, which parseReplayScript catches and turns
 * into a ScriptError. One TouchState is carried from line to line, so the order of touch commands
 * is checked across the whole script.
 */
#include "platform/replay_script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "bridge/JsonText.h"

namespace {

// A bad line; thrown inside the parser only, caught per line.
struct Bad {
    std::string message;
};

// No '\n' in the list, since parseReplayScript has already cut the lines apart.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads one line token by token. A token is a run of non-blank characters,
// or a JSON string in double quotes; a '#' where a token would start begins
// a comment that runs to the end of the line.
class LineReader {
public:
    explicit LineReader(std::string_view line) : s_(line) {}

    // Skips blanks as it looks, so pos_ then stands on the next token, which token and accept rely
    // on. A '#' counts only there: in `tap @A#1` it belongs to the name, in `tap @A #1` it starts
    // a comment.
    bool atEnd() {
        skipSpace();
        return pos_ >= s_.size() || s_[pos_] == '#';
    }

    // The next token; `what` names it in the error when there is none.
    std::string token(const char* what) {
        if (atEnd()) throw Bad{std::string("missing ") + what};
        // A quoted token ends at its closing quote, so text joined to it is read as the next
        // token: "a"b gives a, then b.
        if (s_[pos_] == '"') return quoted();
        size_t start = pos_;
        while (pos_ < s_.size() && !isSpace(s_[pos_])) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }

    // The next token if it is exactly `word`.
    bool accept(std::string_view word) {
        if (atEnd()) return false;
        // Compares the whole run up to the next blank, so `in` does not match `inside`. pos_ moves
        // only on a match, which leaves any other word for the next read.
        size_t end = pos_;
        while (end < s_.size() && !isSpace(s_[end])) ++end;
        if (s_.substr(pos_, end - pos_) != word) return false;
        pos_ = end;
        return true;
    }

    // Everything after the blanks that follow the current token, untouched.
    std::string_view rest() {
        skipSpace();
        return s_.substr(pos_);
    }

    // For a caller that has parsed part of rest() itself: n counts from the start of what rest()
    // gave and must not go past its end.
    void advance(size_t n) { pos_ += n; }

    void expectEnd() {
        if (!atEnd()) throw Bad{"unexpected '" + token("text") + "'"};
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
    }

    std::string quoted() {
        size_t end = pos_ + 1;
        while (end < s_.size() && s_[end] != '"') end += s_[end] == '\\' ? 2 : 1;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. When the line ends in a backslash, end lands one past the size, hence >= and not
        // ==.
        if (end >= s_.size()) throw Bad{"unterminated string"};
        std::string_view literal = s_.substr(pos_, end + 1 - pos_);
        JsonTextResult decoded = decodeJsonString(literal);
        if (!decoded.ok) throw Bad{"bad string: " + decoded.error};
        pos_ = end + 1;
        return decoded.value;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

double number(const std::string& text, const char* what) {
    double v = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no leading '+', so it is stepped over here and '+5' reads as 5.
    if (!text.empty() && *begin == '+') ++begin;
    auto [stop, ec] = std::from_chars(begin, end, v);
    // from_chars stops quietly at the first character it cannot use and accepts 'inf' and 'nan'.
    // The test on stop refuses '1.5s', which would otherwise read as 1.5, and isfinite refuses the
    // other two.
    if (ec != std::errc() || stop != end || !std::isfinite(v))
        throw Bad{std::string("bad number '") + text + "' for " + what};
    return v;
}

double seconds(const std::string& text, const char* what) {
    double v = number(text, what);
    if (v < 0) throw Bad{std::string(what) + " must not be negative, got '" + text + "'"};
    if (v > kMaxScriptSeconds)
        throw Bad{std::string(what) + " of more than a day of game time, got '" + text + "'"};
    return v;
}

int integer(const std::string& text, const char* what, long long lo, long long hi) {
    long long v = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [stop, ec] = std::from_chars(begin, end, v);
    // Read as long long, so that 2147483648 for an int is still read and then refused by the
    // range; a number too big even for long long fails through ec. The cast below loses nothing as
    // long as lo and hi lie within int.
    if (ec != std::errc() || stop != end || v < lo || v > hi)
        throw Bad{std::string("bad ") + what + " '" + text + "' (a whole number " + std::to_string(lo) + ".." +
                  std::to_string(hi) + ")"};
    return static_cast<int>(v);
}

ScriptPoint point(LineReader& in, const char* what) {
    if (in.atEnd()) throw Bad{std::string("missing ") + what + " (X Y or @NAME)"};
    ScriptPoint p;
    std::string first = in.token(what);
    if (first.starts_with('@')) {
        p.text = first;
        std::string_view names = std::string_view(first).substr(1);
        while (true) {
            size_t slash = names.find('/');
            std::string_view part = names.substr(0, slash);
            // '@A/B' gives the parts A and B. An empty part is refused, as in '@', '@/A', '@A/' or
            // '@A//B'.
            if (part.empty()) throw Bad{"bad node name '" + first + "'"};
            p.path.emplace_back(part);
            if (slash == std::string_view::npos) break;
            names.remove_prefix(slash + 1);
        }
        return p;
    }
    if (in.atEnd()) throw Bad{std::string(what) + " wants X Y, got only '" + first + "'"};
    std::string second = in.token(what);
    p.at = {static_cast<float>(number(first, "X")), static_cast<float>(number(second, "Y"))};
    p.text = first + " " + second;
    return p;
}

// The envelope of `host NAME [JSON]`, checked by parsing the JSON.
std::string envelope(const std::string& name, LineReader& in) {
    // The JSON may hold blanks and '#', so token could not find its end. The whole rest is handed
    // over instead, and made.used tells how much of it was JSON; after that only blanks or a
    // comment may follow.
    const std::string_view params = in.atEnd() ? std::string_view() : in.rest();
    JsonTextResult made = makeHostEnvelope(name, params);
    if (!made.ok) throw Bad{made.error};
    if (!params.empty()) {
        in.advance(made.used);
        in.expectEnd();
    }
    return made.value;
}

using Kind = ScriptCommand::Kind;

// Touch phases must follow each other as one finger can: the runner has one
// touch, so a second `down` or a `move` with no finger down is a slip.
struct TouchState {
    bool down = false;
    int downLine = 0;
    void require(bool wantDown, const char* command) const {
        if (wantDown && !down) throw Bad{std::string(command) + " with no touch down"};
        if (!wantDown && down)
            throw Bad{std::string(command) + " while the touch from line " + std::to_string(downLine) + " is down"};
    }
};

// Fills the fields that the command's kind uses and leaves line and source to parseReplayScript.
// Only down and up change touch; tap and drag count as whole touches and just need that none is
// down.
ScriptCommand parseLine(std::string_view line, TouchState& touch, int lineNumber) {
    LineReader in(line);
    ScriptCommand c;
    const std::string word = in.token("command");
    if (word == "wait") {
        c.kind = Kind::Wait;
        c.seconds = seconds(in.token("seconds"), "wait");
    } else if (word == "until") {
        c.kind = Kind::UntilScene;
        if (!in.accept("scene")) throw Bad{"until wants 'scene NAME [S]'"};
        c.name = in.token("scene name");
        // atEnd is also true at a comment, so `until scene X # slow` gets the default limit.
        c.seconds = in.atEnd() ? kDefaultUntilSeconds : seconds(in.token("seconds"), "until");
    } else if (word == "tap" || word == "down") {
        touch.require(false, word.c_str());
        c.kind = word == "tap" ? Kind::Tap : Kind::Down;
        c.from = point(in, "point");
        if (c.kind == Kind::Down) touch = {true, lineNumber};
    } else if (word == "move") {
        touch.require(true, "move");
        c.kind = Kind::Move;
        c.from = point(in, "point");
    } else if (word == "up") {
        touch.require(true, "up");
        c.kind = Kind::Up;
        touch = {};
    } else if (word == "drag") {
        touch.require(false, "drag");
        c.kind = Kind::Drag;
        c.from = point(in, "start point");
        if (!in.accept("->")) throw Bad{"drag wants '->' after its start point"};
        c.to = point(in, "end point");
        c.seconds = kDefaultDragSeconds;
        // The two options may come in either order, but each only once: in `in 2 in 3` the second
        // `in` fails the !timed test and ends up in the error branch.
        bool timed = false, counted = false;
        while (!in.atEnd()) {
            if (!timed && in.accept("in")) {
                c.seconds = seconds(in.token("seconds"), "drag");
                timed = true;
            } else if (!counted && in.accept("steps")) {
                // The lowest is 1, because 0 in c.steps means that no count was given and the drag
                // makes one move each frame.
                c.steps = integer(in.token("steps"), "steps", 1, 100000);
                counted = true;
            } else {
                throw Bad{"unexpected '" + in.token("text") + "' (drag takes 'in S' and 'steps N')"};
            }
        }
    } else if (word == "key") {
        c.kind = Kind::Key;
        c.name = in.token("key name");
        if (!findScriptKey(c.name))
            throw Bad{"unknown key '" + c.name + "' (back, tab, shift-tab, left, right, up, down, enter or space)"};
    } else if (word == "host") {
        c.kind = Kind::Host;
        c.name = in.token("message name");
        c.text = envelope(c.name, in);
    } else if (word == "host-raw") {
        c.kind = Kind::HostRaw;
        // Raw means raw: the rest of the line, '#' and all.
        std::string_view text = in.rest();
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        if (text.empty()) throw Bad{"host-raw wants text"};
        c.text = std::string(text);
        // Returns before expectEnd, which would report the text as unexpected: rest does not move
        // past what it gives.
        return c;
    } else if (word == "set") {
        c.kind = Kind::Set;
        std::string type = in.token("type");
        if (type != "bool" && type != "int" && type != "string")
            throw Bad{"unknown setting type '" + type + "' (bool, int or string)"};
        c.name = in.token("key");
        std::string v = in.token("value");
        if (type == "bool") {
            if (v != "true" && v != "false") throw Bad{"bad bool '" + v + "' (true or false)"};
            c.value = v == "true";
        } else if (type == "int") {
            c.value = integer(v, "int", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        } else {
            c.value = v;
        }
    } else if (word == "capture") {
        c.kind = Kind::Capture;
        c.name = in.token("file");
        // token fails only when nothing is left on the line; a quoted empty string gets through it
        // and is caught here.
        if (c.name.empty()) throw Bad{"capture wants a file"};
    } else if (word == "dump") {
        c.kind = Kind::Dump;
    } else if (word == "quit") {
        c.kind = Kind::Quit;
    } else {
        throw Bad{"unknown command '" + word + "'"};
    }
    in.expectEnd();
    return c;
}

} // namespace

std::string ScriptError::describe() const {
    return "script line " + std::to_string(line) + ": " + message + ": " + source;
}

std::string describeScriptLine(const ScriptCommand& command, const std::string& message) {
    return ScriptError{command.line, command.source, message}.describe();
}

const ScriptKey* findScriptKey(std::string_view name) {
    for (const ScriptKey& k : kScriptKeys)
        if (name == k.name) return &k;
    return nullptr;
}

ReplayScript parseReplayScript(std::string_view text) {
    ReplayScript script;
    TouchState touch;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline makes find give npos: substr then takes all that is left,
        // and removing the whole text ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // file.
        ++lineNumber;
        // For files with CRLF line ends; otherwise the '\r' would get into c.source and into error
        // messages.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (LineReader(line).atEnd()) continue;  // blank or comment
        try {
            ScriptCommand c = parseLine(line, touch, lineNumber);
            c.line = lineNumber;
            c.source = std::string(line);
            script.commands.push_back(std::move(c));
        } catch (const Bad& bad) {
            script.error = ScriptError{lineNumber, std::string(line), bad.message};
            // Drops the commands read so far, so a caller gets either the whole script or an error
            // with an empty list.
            script.commands.clear();
            return script;
        }
    }
    return script;
}
