#pragma once
// The console reporter of benches that set the engine beside a peer: it
// keeps each case's time so the bench can print engine / peer at the end.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) seconds_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of case `engine` over that of case `peer`; none unless both ran.
    std::optional<double> ratio(const std::string& engine, const std::string& peer) const {
        const auto e = seconds_.find(engine), p = seconds_.find(peer);
        if (e == seconds_.end() || p == seconds_.end() || p->second <= 0) return std::nullopt;
        return e->second / p->second;
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace bench
