/*
 * Wraps jansson for two text helpers that report a failed parse in the result's error field,
 * holding parsed values in a releasing pointer so that early returns free them too.
 */
#include "bridge/JsonText.h"

#include <jansson.h>

#include <cstdlib>
#include <memory>

namespace {
struct JsonFree {
    void operator()(json_t* j) const { json_decref(j); }
};
using Json = std::unique_ptr<json_t, JsonFree>;
} // namespace

JsonTextResult decodeJsonString(std::string_view literal) {
    JsonTextResult r;
    json_error_t error;
    Json json(json_loadb(literal.data(), literal.size(), JSON_DECODE_ANY, &error));
    if (!json || !json_is_string(json.get())) {
        r.error = json ? "not a string" : error.text;
        return r;
    }
    r.ok = true;
    r.value.assign(json_string_value(json.get()), json_string_length(json.get()));
    // The whole input counts as taken, because without JSON_DISABLE_EOF_CHECK jansson rejects
    // anything but white space after the value.
    r.used = literal.size();
    return r;
}

JsonTextResult makeHostEnvelope(std::string_view name, std::string_view paramsText) {
    JsonTextResult r;
    Json root(json_object());
    json_object_set_new(root.get(), "calling_method_name", json_stringn(name.data(), name.size()));
    if (!paramsText.empty()) {
        json_error_t error;
        Json params(json_loadb(paramsText.data(), paramsText.size(), JSON_DECODE_ANY | JSON_DISABLE_EOF_CHECK, &error));
        if (!params) {
            r.error = std::string("bad JSON for host parameters: ") + error.text;
            return r;
        }
        // With the end check off, a successful parse leaves the number of bytes read here: 7 for
        // the text {"a":1} rest.
        r.used = static_cast<std::size_t>(error.position);
        // This call adds its own reference, so params still has to release the one it holds.
        json_object_set(root.get(), "calling_method_params", params.get());
    }
    char* dumped = json_dumps(root.get(), JSON_COMPACT);
    if (!dumped) {
        r.error = "host message cannot be written as JSON";
        return r;
    }
    r.value = dumped;
    std::free(dumped);
    r.ok = true;
    return r;
}
