#pragma once
// JSON text helpers for tools that write host messages by hand (the replay
// scripts). The bridge owns the JSON library; everyone else goes through here.
#include <cstddef>
#include <string>
#include <string_view>

struct JsonTextResult {
    bool ok = false;
    std::string value;     // the decoded string, or the envelope text
    std::size_t used = 0;  // characters of the input taken
    std::string error;     // what was wrong, when not ok
};

// Decodes one JSON string literal, quotes included.
JsonTextResult decodeJsonString(std::string_view literal);

// {"calling_method_name": name, "calling_method_params": <first JSON value of
// paramsText>}; the params are left out when paramsText is empty. `used` says
// where the JSON value ended in paramsText.
JsonTextResult makeHostEnvelope(std::string_view name, std::string_view paramsText);
