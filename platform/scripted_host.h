#pragma once
// The host stand-in of the headless runner. It answers nothing by itself:
// every envelope the game sends is traced as `host-out` and kept, and
// incoming messages are only those a replay delivers, traced as `host-in`.
#include <functional>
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
    // Another host that hears what the game sends and answers as it would
    // (--host desktop); the trace stays this one's.
    void setAnswerer(std::function<void(const std::string& envelope)> answerer) { answerer_ = std::move(answerer); }

private:
    TraceWriter& trace_;
    std::vector<std::string> sent_;
    std::function<void(const std::string&)> answerer_;
    bool installed_ = false;
};
