#pragma once
// A plain console reporter that also keeps one counter of every run, by the run's argument ("" when none),
// for the benchmark's closing key=value summary line.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class CounterReporter : public benchmark::ConsoleReporter {
public:
    explicit CounterReporter(std::string counter) : ConsoleReporter(OO_Tabular), counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            auto it = r.counters.find(counter_);
            if (it != r.counters.end()) values_[r.run_name.args] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    /// The counter of the run with that argument, 0 when there was none.
    double Value(const std::string& args = "") const {
        auto it = values_.find(args);
        return it == values_.end() ? 0.0 : it->second;
    }

private:
    std::string counter_;
    std::map<std::string, double> values_;
};

}  // namespace bench
