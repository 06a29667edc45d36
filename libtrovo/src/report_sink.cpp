// The report sink that writes to standard error.
#include <libtrovo/decode_options.hpp>

#include <cstdio>
#include <string>

namespace trovo {

namespace {

class StandardErrorReports final : public ReportSink {
public:
    void report(std::string_view line) override {
        std::string text(line);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stderr);  // one call, so workers' lines don't mix
    }
};

}  // namespace

ReportSink& standard_error_reports() {
    static StandardErrorReports sink;
    return sink;
}

}  // namespace trovo
