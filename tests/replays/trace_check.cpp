/*
 * Parses a trace and a list of expectations with jansson, then walks the trace once to find the
 * expectations in order. Both inputs are parsed in full before any matching, so a malformed line
 * is reported ahead of an unmet expectation. A single index moves forward through the events and
 * never goes back, and matching stops at the first expectation without an event. Comparison is
 * partial: the event may hold more than was asked for.
 */
#include "trace_check.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Json owns one reference, as returned by json_loads. Pointers from json_object_get and
// json_array_get are borrowed and must not be put in a Json, or they would be released twice.
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

struct Expectation {
    int line = 0;
    std::string text;
    Json event;
    bool timed = false;
    double t = 0, tolerance = 0.0005;  // seconds; the trace prints three decimals
};

struct Event {
    int line = 0;
    std::string text;
    Json json;
};

bool matches(const json_t* want, const json_t* have);

// The wanted elements in order, others allowed between them.
bool arrayMatches(const json_t* want, const json_t* have) {
    // Taking the earliest match for each element leaves the most room for the rest, so no
    // backtracking is needed. Wanted [1,2] is found in [1,5,2] but not in [2,1], where nothing is
    // left after the 1.
    size_t j = 0;
    for (size_t i = 0; i < json_array_size(want); ++i) {
        while (j < json_array_size(have) && !matches(json_array_get(want, i), json_array_get(have, j))) ++j;
        if (j == json_array_size(have)) return false;
        ++j;
    }
    return true;
}

bool matches(const json_t* want, const json_t* have) {
    if (!have) return false;
    if (json_is_number(want) && json_is_number(have)) {
        // Compared as doubles, so an integer 3 equals a real 3.0. The slack is 1e-9 up to a size
        // of 1 and grows with the wanted value beyond that.
        double a = json_number_value(want), b = json_number_value(have);
        return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(a));
    }
    if (json_is_object(want)) {
        if (!json_is_object(have)) return false;
        const char* key;
        json_t* value;
        json_object_foreach(const_cast<json_t*>(want), key, value) {
            // A missing key comes back as null and fails in matches(), so even an expected JSON
            // null needs the key to be present.
            if (!matches(value, json_object_get(have, key))) return false;
        }
        return true;
    }
    if (json_is_array(want)) return json_is_array(have) && arrayMatches(want, have);
    return json_equal(want, have) != 0;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole string must be used up, so "1.5s" fails, as do infinity and NaN.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// "@t=T", "@t=T±D" or "@t=T+-D".
bool parseTime(const std::string& s, Expectation& e) {
    if (s.rfind("@t=", 0) != 0) return false;
    std::string rest = s.substr(3);
    size_t pm = rest.find("\xc2\xb1");  // ±, two bytes like "+-"
    if (pm == std::string::npos) pm = rest.find("+-");
    // Both separators are two bytes long, so pm + 2 starts the tolerance after either.
    // "@t=0.000±0.034" gives t 0 and tolerance 0.034; with no separator pm is npos, the whole rest
    // is the time and the default tolerance stays.
    if (pm != std::string::npos && !parseNumber(rest.substr(pm + 2), e.tolerance)) return false;
    if (!parseNumber(rest.substr(0, pm), e.t)) return false;
    e.timed = true;
    return e.tolerance >= 0;
}

TraceCheck malformed(const std::string& message) { return {TraceCheck::Result::Malformed, message}; }

} // namespace

TraceCheck checkTrace(const std::vector<std::string>& traceLines, const std::vector<std::string>& expectLines,
                      const std::string& traceName, const std::string& expectName) {
    std::vector<Event> events;
    for (size_t i = 0; i < traceLines.size(); ++i) {
        json_error_t error;
        Json json(json_loads(traceLines[i].c_str(), 0, &error));
        const std::string where = traceName + ":" + std::to_string(i + 1);
        if (!json || !json_is_object(json.get())) return malformed(where + ": not a JSON object: " + error.text);
        if (!json_is_number(json_object_get(json.get(), "t")) || !json_is_string(json_object_get(json.get(), "type")))
            return malformed(where + ": an event needs a number t and a string type");
        events.push_back({static_cast<int>(i + 1), traceLines[i], std::move(json)});
    }
    // The loop above made sure that `type` is a string, so its value can be used without a null
    // check.
    if (events.empty() || std::string(json_string_value(json_object_get(events.back().json.get(), "type"))) != "exit")
        return malformed(traceName + ": the trace does not end with an exit event (did the runner crash?)");

    std::vector<Expectation> expected;
    for (size_t i = 0; i < expectLines.size(); ++i) {
        std::string line = trim(expectLines[i]);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = expectName + ":" + std::to_string(i + 1);
        Expectation e;
        e.line = static_cast<int>(i + 1);
        e.text = line;
        json_error_t error;
        // Without the end check jansson accepts text after the object, and on success
        // error.position is the number of bytes it read. That is where the time suffix starts.
        e.event.reset(json_loadb(line.data(), line.size(), JSON_DISABLE_EOF_CHECK, &error));
        if (!e.event || !json_is_object(e.event.get())) return malformed(where + ": not a JSON object: " + error.text);
        std::string rest = trim(line.substr(static_cast<size_t>(error.position)));
        if (!rest.empty() && !parseTime(rest, e)) return malformed(where + ": after the object only @t=T[±D] may follow");
        expected.push_back(std::move(e));
    }

    size_t at = 0;  // next trace event to look at
    for (const Expectation& e : expected) {
        const size_t from = at;
        for (; at < events.size(); ++at) {
            const json_t* ev = events[at].json.get();
            if (!matches(e.event.get(), ev)) continue;
            // An event that matches but has the wrong time is passed over, as a later one may fit.
            // The extra 1e-9 absorbs rounding at the edge of the tolerance.
            if (e.timed && std::fabs(json_number_value(json_object_get(ev, "t")) - e.t) > e.tolerance + 1e-9) continue;
            break;
        }
        if (at == events.size()) {
            std::string report = expectName + ":" + std::to_string(e.line) + ": not found after " + traceName + ":" +
                                 std::to_string(from == 0 ? 0 : events[from - 1].line) + ":\n  " + e.text + "\n";
            // The events of the same type that were there, to show what differs.
            const json_t* type = json_object_get(e.event.get(), "type");
            // At most five events are listed, starting where the search began; without a type in
            // the expectation, events of any type qualify.
            int shown = 0;
            for (size_t k = from; k < events.size() && shown < 5; ++k) {
                if (type && !json_equal(type, json_object_get(events[k].json.get(), "type"))) continue;
                report += "  " + traceName + ":" + std::to_string(events[k].line) + ": " +
                          events[k].text.substr(0, 300) + "\n";
                ++shown;
            }
            return {TraceCheck::Result::NotMet, report};
        }
        // A matched event is used up, so two equal expectations need two events.
        ++at;
    }
    return {TraceCheck::Result::Met, std::to_string(expected.size()) + " expectations met in " +
                                         std::to_string(events.size()) + " events"};
}
