#pragma once
// The game's side of the host bridge. Messages in both directions are one
// JSON object {"calling_method_name": name, "calling_method_params": params};
// incoming ones run call-backs registered by name, outgoing ones go to the
// host sender the platform installed. Engine thread only; nothing is locked.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/NDKCallbackNode.h"
#include "engine/core/value.h"

// jansson's object type; only the bridge's sources see its definition.
struct json_t;

// Releases a JSON value the bridge handed out.
struct NDKJsonRelease {
    void operator()(json_t* json) const;
};
using NDKJsonPtr = std::unique_ptr<json_t, NDKJsonRelease>;

class NDKHelper {
public:
    // The registry, in registration order; survives scene changes. For a
    // name answered by several entries, the first one wins.
    static std::vector<NDKCallbackNode> selectorList;

    // Appends an entry; no duplicate check (callers clear their group first).
    static void AddSelector(const std::string& group, const std::string& name, NDKSelector selector,
                            mz::Node* target);
    // Removes every entry of the group; the others keep their order.
    static void RemoveSelectorsInGroup(const std::string& group);
    // Removes one entry by moving the last one into its place. Out of range: nothing.
    static void RemoveAtIndex(size_t index);

    // Dispatches an incoming message. The name must be a JSON string, or
    // nothing happens. A banner-height report (params with "bundleid") is
    // handled here; any other message queues the first matching entry's
    // selector on its target for the target's next action update.
    static void HandleMessage(const json_t* methodName, const json_t* methodParams);

    // Engine value to JSON; null for no value (and for strings that are not
    // UTF-8, which JSON cannot carry).
    static NDKJsonPtr GetJsonFromObject(const mz::Value& value);
    // JSON to engine value: numbers and booleans become their text ("12",
    // "2.5", "1"), null becomes no value and is left out of containers.
    static mz::Value GetObjectFromJson(const json_t* json);

    // --- host link -----------------------------------------------------------
    using HostSender = std::function<void(const std::string& envelope)>;
    using TraceObserver = std::function<void(bool outgoing, const std::string& text)>;

    // Where outgoing envelopes go; empty drops them (no host present).
    static void setHostSender(HostSender sender);
    // The host's entry: parses an envelope and dispatches it. Unparsable text
    // is reported on standard error and dropped. Safe on any bytes.
    static void receiveFromHost(const std::string& text);
    // Sees every envelope in (outgoing false, before parsing) and out.
    static void setTraceObserver(TraceObserver observer);

    // Empties the registry and drops the sender and the observer, as at start.
    static void reset();
};

// Sends a message to the host. An empty name sends nothing; without params
// (or with params that convert to nothing) the envelope has no params key.
void SendMessageWithParams(const std::string& methodName, const mz::Value* methodParams = nullptr);
void SendMessageWithParams(const std::string& methodName, const mz::Value& methodParams);
