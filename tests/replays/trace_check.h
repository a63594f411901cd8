#pragma once
// Checks a runner's trace against expectations (see check_trace.cpp for the
// file formats). Kept apart from the program so the suite tests it too.
#include <string>
#include <vector>

struct TraceCheck {
    enum class Result { Met, NotMet, Malformed };
    Result result = Result::Malformed;
    std::string report;  // what was met, or what failed and what was there
};

// `traceName` and `expectName` only label the report.
TraceCheck checkTrace(const std::vector<std::string>& traceLines, const std::vector<std::string>& expectLines,
                      const std::string& traceName = "trace", const std::string& expectName = "expect");
