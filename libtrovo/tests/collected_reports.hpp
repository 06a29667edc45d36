// A report sink for tests: keeps every report in memory; decode workers may call it at once.
#pragma once

#include <libtrovo/decode_options.hpp>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace trovo::testing_reports {

class CollectedReports final : public ReportSink {
public:
    void report(std::string_view line) override {
        const std::lock_guard lock(mutex_);
        lines.emplace_back(line);
    }
    std::vector<std::string> lines;

private:
    std::mutex mutex_;
};

}  // namespace trovo::testing_reports
