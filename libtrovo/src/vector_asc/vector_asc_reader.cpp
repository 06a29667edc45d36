// Vector ASC: settings from the header, lines read on all cores; relative time stamps are summed
// per chunk exactly and settled in file order.
#include "vector_asc_reader.hpp"

#include "asc_header.hpp"
#include "vector_asc_line.hpp"

#include <libtrovo/asc/line_parser.hpp>

#include <string>

namespace trovo::vector_asc {

namespace {

// How far into a file its format is looked for.
constexpr std::size_t lines_looked_at = 4096;

bool is_frame(LineKind kind) {
    return kind == LineKind::Frame || kind == LineKind::ErrorFrame || kind == LineKind::Remote ||
           kind == LineKind::LongFd;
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

bool looks_like(std::string_view text) {
    const Header header = read_header(text);
    if (header.has_base) return true;
    LineParser parser(header.settings);
    std::size_t pos = 0;
    for (std::size_t n = 0; n < lines_looked_at && pos < text.size(); ++n) {
        const LineKind kind = parser.parse(next_line(text, pos)).kind;
        if (is_frame(kind)) return true;
        if (kind == LineKind::Unusable) return false;
    }
    return false;
}

bool frames_come_first(std::string_view text) {
    LineParser parser(read_header(text).settings);
    std::size_t pos = 0;
    for (std::size_t n = 0; n < lines_looked_at && pos < text.size(); ++n) {
        const asc::LineKind decimal = asc::parse_line(text.substr(pos)).kind;
        if (decimal != asc::LineKind::Unusable) return false;
        if (is_frame(parser.parse(next_line(text, pos)).kind)) return true;
    }
    return false;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    const Header header = read_header(text);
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
