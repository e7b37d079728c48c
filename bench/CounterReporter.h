#pragma once
// A plain console reporter that also keeps one counter of every run, by the run's argument ("" when none),
// for the benchmark's closing key=value summary line. With repetitions the value is their median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace bench {

class CounterReporter : public benchmark::ConsoleReporter {
public:
    explicit CounterReporter(std::string counter) : ConsoleReporter(OO_Tabular), counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            auto it = r.counters.find(counter_);
            if (it == r.counters.end()) continue;
            if (r.run_type == Run::RT_Iteration)
                samples_[r.run_name.args].push_back(it->second.value);
            else if (r.aggregate_name == "median")
                medians_[r.run_name.args] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// The counter of the run with that argument, 0 when there was none.
    double Value(const std::string& args = "") const {
        if (auto m = medians_.find(args); m != medians_.end()) return m->second;
        auto it = samples_.find(args);
        if (it == samples_.end() || it->second.empty()) return 0.0;
        std::vector<double> v = it->second;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }

private:
    std::string counter_;
    std::map<std::string, std::vector<double>> samples_;
    std::map<std::string, double> medians_;
};

/// Runs the benchmarks the command line selects through reporter, then keeps the log to errors for the closing
/// measurements that follow the runs.
inline void RunBenchmarks(int argc, char** argv, CounterReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::Log::SetMinimumLevel(platform::LogLevel::Error);
}

}  // namespace bench
