// candump -l: the first frame line's time stamp is the start; the lines are read on all cores.
#include "candump_reader.hpp"

#include "candump_line.hpp"

#include "../calendar.hpp"

namespace trovo::candump {

namespace {

// The time stamp of the first frame line, if that line has one.
bool first_time(std::string_view text, std::int64_t& nanoseconds) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = next_line(text, pos);
        if (starts_frame_line(line)) return line_time(line, nanoseconds);
    }
    return false;
}

}  // namespace

std::optional<std::string> recognise(const FirstLines& first) {
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        const std::string_view line = first.lines[i];
        if (!starts_frame_line(line)) continue;
        std::int64_t stamp = 0;
        if (!line_time(line, stamp) || LineParser(stamp).parse(line).kind == LineKind::Unusable) {
            return std::nullopt;
        }
        return "line " + std::to_string(i + 1) + " is a candump -l line" +
               (i > 0 ? " after comment lines" : "");
    }
    return std::nullopt;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    std::int64_t first = 0;
    if (!first_time(text, first)) {
        return support::fail("the first frame line has no candump time stamp");
    }
    auto data = decode_text_chunks(text, fd, LogFormat::Candump, threads, LineParser(first), dbc, options,
                                   [](FrameOutput&, const LineParser&) {});
    if (data) data->start_time = date_time_from_unix_seconds(first / 1000000000);
    return data;
}

}  // namespace trovo::candump
