// PEAK traces: the layout from the header, lines read on all cores.
#include "trc_reader.hpp"

#include "trc_header.hpp"

namespace trovo::trc {

std::optional<std::string> recognise(const FirstLines& first) {
    std::size_t i = 0;
    while (i < first.lines.size() && LineFields(first.lines[i]).at_end()) ++i;
    if (i == first.lines.size()) return std::nullopt;
    // The index stays at the first line that is not blank, and the later loop goes on from there.
    LineFields opening(first.lines[i]);
    opening.skip_blanks();
    if (opening.peek() != ';') return std::nullopt;
    const auto header = read_header(first.text);
    if (!header) return std::nullopt;
    // A version line is enough by itself, since read_header has already given nothing for an
    // unknown version.
    if (header->has_version) return "its header names a PEAK trace file version";
    for (; i < first.lines.size(); ++i) {
        LineFields fields(first.lines[i]);
        if (fields.at_end() || fields.peek() == ';') continue;
        const std::string_view number = fields.word();
        // Only the first line that is neither blank nor a comment is judged; if it is not
        // numbered, the search ends.
        if (number.size() < 2 || number.back() != ')') return std::nullopt;
        return "comment lines open it and line " + std::to_string(i + 1) +
               " is numbered as in a PEAK trace of version 1.0";
    }
    return std::nullopt;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    const auto header = read_header(text);
    if (!header) return support::fail("the trace names a file version or columns this reader does not know");
    // Workers may meet the header lines again, but LineParser ignores lines that open with ';'.
    auto data = decode_text_chunks(text, fd, LogFormat::Trc, threads, LineParser(header->layout), dbc, options,
                                   [](FrameOutput&, const LineParser&) {});
    // Without a start time in the header, the one in the decoded data is left as it is.
    if (data && header->start_time) data->start_time = *header->start_time;
    return data;
}

}  // namespace trovo::trc
