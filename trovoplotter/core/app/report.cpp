// Reports go to the log library's standard error sink, which writes each line in one call.
#include <trovoplotter/core/app/report.hpp>

#include <cstdlib>
#include <string>

namespace trovoplotter {

void report(std::string_view line) { trovo::standard_error_reports().report(line); }

trovo::ReportSink& report_sink() { return trovo::standard_error_reports(); }

void fatal(std::string_view what) {
    report("internal error: " + std::string(what));
    std::abort();
}

}  // namespace trovoplotter
