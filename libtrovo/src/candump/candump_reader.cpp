// candump -l: the first line's time stamp is the start; the lines are read on all cores.
#include "candump_reader.hpp"

#include "candump_line.hpp"

#include "../calendar.hpp"

namespace trovo::candump {

namespace {

// The time stamp of the first line that is not blank.
bool first_time(std::string_view text, std::int64_t& nanoseconds) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = next_line(text, pos);
        if (LineFields(line).at_end()) continue;
        return line_time(line, nanoseconds);
    }
    return false;
}

}  // namespace

bool looks_like(std::string_view text) {
    std::int64_t first = 0;
    if (!first_time(text, first)) return false;
    std::size_t pos = 0;
    std::string_view line;
    while (pos < text.size() && LineFields(line = next_line(text, pos)).at_end()) {}
    return LineParser(first).parse(line).kind != LineKind::Unusable;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    std::int64_t first = 0;
    if (!first_time(text, first)) return support::fail("the first line has no candump time stamp");
    auto data = decode_text_chunks(text, fd, LogFormat::Candump, threads, LineParser(first), dbc, options,
                                   [](FrameOutput&, const LineParser&) {});
    if (data) data->start_time = date_time_from_unix_seconds(first / 1000000000);
    return data;
}

}  // namespace trovo::candump
