#pragma once
// The host stand-in of the headless runner. It answers nothing by itself:
// every envelope the game sends is traced as `host-out` and kept, and
// incoming messages are only those a replay delivers, traced as `host-in`.
#include <string>
#include <vector>

class TraceWriter;

class ScriptedHost {
public:
    explicit ScriptedHost(TraceWriter& trace) : trace_(trace) {}
    ~ScriptedHost() { uninstall(); }
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // Becomes the bridge's host and its trace observer.
    void install();
    void uninstall();

    // Hands `text` to the game through the bridge's native entry, as a
    // phone's host would; it arrives on the engine thread, between frames.
    void deliver(const std::string& text);
    // What the game sent, in order.
    const std::vector<std::string>& sent() const { return sent_; }

private:
    TraceWriter& trace_;
    std::vector<std::string> sent_;
    bool installed_ = false;
};
