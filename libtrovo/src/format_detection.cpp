// The detection rules in one place. In order:
//   "LOGG" at the start                                              BLF
//   "MDF     " or "UnFinMF " at the start                             MF4
//   the decimal dialect's header date, and a frame of its grammar     decimal dialect
//   the same header, and a Vector ASC frame line (no decimal frame)   Vector ASC
//   the same header, and no frame of either                           decimal dialect
//   the first line starting with "(" is a candump line                candump -l
//   a PEAK trace header                                               PEAK trace
//   a "base hex|dec" line, or a Vector frame line first               Vector ASC
// Anything else fails: with the decimal dialect's own reason when the file seems meant to be one
// (it starts with "date" or with one of its frame lines), else saying the content is not a log
// this program reads.
#include "format_detection.hpp"

#include "asc/decimal_recogniser.hpp"
#include "blf/blf_reader.hpp"
#include "candump/candump_reader.hpp"
#include "first_lines.hpp"
#include "mf4/mf4_reader.hpp"
#include "quoted_text.hpp"
#include "trc/trc_reader.hpp"
#include "vector_asc/vector_asc_reader.hpp"

#include <string>

namespace trovo {

namespace {

Detection taken(LogFormat format, std::string reason) { return {format, std::move(reason)}; }

std::string line_number(std::size_t index) { return "line " + std::to_string(index + 1); }

// The first line with more than blanks in it, if any.
std::optional<std::size_t> first_text_line(const FirstLines& first) {
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        if (!LineFields(first.lines[i]).at_end()) return i;
    }
    return std::nullopt;
}

Detection refused(std::string_view text, const FirstLines& first) {
    const std::optional<std::size_t> opening = first_text_line(first);
    if (opening) {
        LineFields fields(first.lines[*opening]);
        fields.skip_blanks();
        const std::string_view line(fields.position(),
                                    static_cast<std::size_t>(fields.end() - fields.position()));
        if (line.starts_with("date") || asc::first_frame_line(first) == opening) {
            return {std::nullopt, asc::header_date(text).error()};
        }
    }
    const std::string reason =
        "the content is not a log format this program reads (Vector ASC or BLF, MF4, PEAK "
        "trace, candump -l, or the decimal ASC dialect); ";
    if (!opening) return {std::nullopt, reason + "it holds nothing but blank lines"};
    const std::string start = quoted_excerpt(first.lines[*opening], 40);
    return {std::nullopt, reason + "its first line starts " + start};
}

}  // namespace

Detection detect_format(std::string_view text) {
    if (text.empty()) return {std::nullopt, asc::header_date(text).error()};
    if (blf::looks_like(text)) return taken(LogFormat::Blf, "it starts with \"LOGG\"");
    if (mf4::looks_like(text)) {
        return taken(LogFormat::Mf4, text.starts_with("MDF")
                                         ? "it starts with \"MDF\""
                                         : "it starts with \"UnFinMF\", not finalized");
    }
    const FirstLines first = first_lines(text);
    if (!asc::header_date_fails_early(text) && asc::header_date(text)) {
        // The decimal dialect's priority: its header and one frame line of its own in the window
        // keep the file, whatever other lines say; Vector lines decide only without one.
        if (const auto line = asc::first_frame_line(first)) {
            return taken(LogFormat::AscDecimal, "its header is the decimal dialect's date and " +
                                                    line_number(*line) + " one of its frame lines");
        }
        if (const auto line = vector_asc::first_frame_line(first)) {
            return taken(LogFormat::Asc, "its header is a date, " + line_number(*line) +
                                             " a Vector ASC frame line, no line a decimal frame");
        }
        return taken(LogFormat::AscDecimal, "its header is the decimal dialect's date");
    }
    if (auto reason = candump::recognise(first)) return taken(LogFormat::Candump, *reason);
    if (auto reason = trc::recognise(first)) return taken(LogFormat::Trc, *reason);
    if (auto reason = vector_asc::recognise(first)) return taken(LogFormat::Asc, *reason);
    return refused(text, first);
}

}  // namespace trovo
