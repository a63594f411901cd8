#pragma once
// Reading a runner's trace in tests: its events are jansson objects.
#include <jansson.h>

#include <memory>
#include <string>

struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;

// A string field, or a word that matches no real value when it is missing.
inline std::string str(const json_t* j, const char* key) {
    const json_t* v = json_object_get(j, key);
    return json_is_string(v) ? json_string_value(v) : std::string("(not a string)");
}
inline double num(const json_t* j, const char* key) { return json_number_value(json_object_get(j, key)); }
