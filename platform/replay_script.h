#pragma once
// Replay scripts for the headless runner: one command a line, parsed whole
// before the game starts, so a malformed line stops the run before anything
// has played. docs/replay-scripts.md describes the language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/nodes/input.h"
#include "engine/services/settings_store.h"

// Where a touch lands: design coordinates, or a node looked up when the
// command runs.
struct ScriptPoint {
    // "@A/B" gives {"A", "B"}: a node named B with an ancestor named A.
    // Empty for a point given as numbers.
    std::vector<std::string> path;
    mz::Vec2 at;        // design units, origin bottom left
    std::string text;   // as written, for messages
    bool byName() const { return !path.empty(); }
};

struct ScriptCommand {
    enum class Kind { Wait, UntilScene, Tap, Down, Move, Up, Drag, Key, Host, HostRaw, Set, Capture, Dump, Quit };
    Kind kind = Kind::Wait;
    int line = 0;         // 1-based
    std::string source;   // the line as written
    // wait: length; until: limit; drag: length of the moves. Seconds.
    double seconds = 0;
    // until: scene class; set: key; capture: file as written; key: its name.
    std::string name;
    ScriptPoint from, to; // tap, down, move: from; drag: both
    int steps = 0;        // drag: number of moves; 0 means one each frame
    // host: the whole envelope; host-raw: the text as written.
    std::string text;
    mz::SettingValue value; // set
};

struct ScriptError {
    int line = 0;
    std::string source;
    std::string message;
    // "script line N: message: source"
    std::string describe() const;
};

struct ReplayScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error; // the first bad line, if any
};

// The keys a script may press, by the name it gives them.
struct ScriptKey {
    const char* name;
    mz::KeyCode code;
    bool shift;
};
inline constexpr ScriptKey kScriptKeys[] = {
    {"back", mz::KeyCode::Back, false},   {"tab", mz::KeyCode::Tab, false},
    {"shift-tab", mz::KeyCode::Tab, true}, {"left", mz::KeyCode::Left, false},
    {"right", mz::KeyCode::Right, false},  {"up", mz::KeyCode::Up, false},
    {"down", mz::KeyCode::Down, false},    {"enter", mz::KeyCode::Enter, false},
    {"space", mz::KeyCode::Space, false},
};
const ScriptKey* findScriptKey(std::string_view name);

// Default limit of `until scene`, and of `drag`'s length, in seconds.
inline constexpr double kDefaultUntilSeconds = 30.0;
inline constexpr double kDefaultDragSeconds = 0.5;
// Longest any one command may take: a day of game time is surely a slip.
inline constexpr double kMaxScriptSeconds = 86400.0;

ReplayScript parseReplayScript(std::string_view text);

// "script line N: message: source", for errors found while running.
std::string describeScriptLine(const ScriptCommand& command, const std::string& message);
