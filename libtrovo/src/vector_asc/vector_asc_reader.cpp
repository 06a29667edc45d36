// Vector ASC: settings from the header, lines read on all cores; relative time stamps are summed
// per chunk exactly and settled in file order.
#include "vector_asc_reader.hpp"

#include "asc_header.hpp"
#include "vector_asc_line.hpp"

#include <optional>
#include <string>

namespace trovo::vector_asc {

namespace {

bool is_frame(LineKind kind) {
    return kind == LineKind::Frame || kind == LineKind::ErrorFrame || kind == LineKind::Remote;
}

// The failure of a file whose relative time stamps add up past the limit, naming the line where
// they do: found again by summing from the start in one pass, which a failure can afford.
std::string relative_overflow_failure(std::string_view text, const Settings& settings) {
    LineParser parser(settings);
    std::size_t pos = 0;
    std::size_t line = 0;
    while (pos < text.size()) {
        ++line;
        parser.parse(next_line(text, pos));
        if (parser.relative_overflow()) break;
    }
    return "the relative time stamps add up to more than " +
           std::to_string(LineParser::relative_limit / (std::int64_t{1000000000} * 86400 * 365)) +
           " years at line " + std::to_string(line);
}

}  // namespace

std::optional<std::string> recognise(const FirstLines& first) {
    const Header header = read_header(first);
    if (header.base_line) {
        return "line " + std::to_string(*header.base_line + 1) +
               " names the number base (\"base hex|dec\")";
    }
    LineParser parser(header.settings);
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        const LineKind kind = parser.parse(first.lines[i]).kind;
        if (is_frame(kind)) return "line " + std::to_string(i + 1) + " is a Vector ASC frame line";
        if (kind == LineKind::Unusable) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> first_frame_line(const FirstLines& first) {
    LineParser parser(read_header(first).settings);
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        if (is_frame(parser.parse(first.lines[i]).kind)) return i;
    }
    return std::nullopt;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    const Header header = read_header(first_lines(text));
    std::int64_t earlier_chunks = 0;  // nanoseconds of relative time stamps before the chunk
    bool overflow = false;
    auto data = decode_text_chunks(
        text, fd, LogFormat::Asc, threads, LineParser(header.settings), dbc, options,
        [&](FrameOutput& output, const LineParser& parser) {
            if (!parser.settings().relative || overflow) return;
            // Each chunk's sum is at most the limit, so this comparison cannot overflow; past
            // the limit nothing is settled, and the decode fails below.
            if (parser.relative_overflow() ||
                parser.relative_sum() > LineParser::relative_limit - earlier_chunks) {
                overflow = true;
                return;
            }
            // A chunk's time (at most the limit, kept in a double) plus the earlier chunks stays
            // within 63 bits.
            const auto settle = [&](double& time) {
                time = nanoseconds_to_seconds(static_cast<std::int64_t>(time) + earlier_chunks);
            };
            for (auto& [key, frames] : output.frames) {
                for (CanFrame& frame : frames) settle(frame.time);
            }
            for (ErrorFrameRecord& error : output.error_frames) settle(error.time);
            earlier_chunks += parser.relative_sum();
        });
    if (data && overflow) return support::fail(relative_overflow_failure(text, header.settings));
    if (data && header.date) data->start_time = *header.date;
    return data;
}

}  // namespace trovo::vector_asc
