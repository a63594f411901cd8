// check_trace TRACE EXPECT: checks a runner's trace against expectations.
//
// The trace must be JSON Lines, every line an object with a number `t` and a
// string `type`, the last one the `exit` event. EXPECT holds one expected
// event a line, matched in order as a subsequence of the trace:
//
//   {"type":"setting","key":"soundState","value":true}
//   {"type":"scene","name":"Policy","phase":"entered"} @t=0.000±0.034
//
// An expected object matches an event holding at least its keys with equal
// values; nested objects match the same way, and an expected array matches
// an array holding its elements in order (others may come between). A
// trailing `@t=T` wants the event at T (±0.0005 s), `@t=T±D` (or `+-D`)
// within D. Blank lines and lines starting with '#' are skipped.
//
// Exit status 0 when every expectation is met, 1 when not, 2 when a file is
// missing or malformed.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "trace_check.h"

namespace {
bool readLines(const char* path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_trace TRACE EXPECT\n");
        return 2;
    }
    std::vector<std::string> trace, expect;
    for (auto [path, lines] : {std::pair{argv[1], &trace}, std::pair{argv[2], &expect}}) {
        if (!readLines(path, *lines)) {
            std::fprintf(stderr, "check_trace: cannot read %s\n", path);
            return 2;
        }
    }
    TraceCheck check = checkTrace(trace, expect, argv[1], argv[2]);
    while (!check.report.empty() && check.report.back() == '\n') check.report.pop_back();
    std::fprintf(check.result == TraceCheck::Result::Met ? stdout : stderr, "check_trace: %s\n", check.report.c_str());
    switch (check.result) {
    case TraceCheck::Result::Met: return 0;
    case TraceCheck::Result::NotMet: return 1;
    case TraceCheck::Result::Malformed: return 2;
    }
    return 2;
}
