// PEAK traces: the layout from the header, lines read on all cores.
#include "trc_reader.hpp"

#include "trc_header.hpp"

namespace trovo::trc {

bool looks_like(std::string_view text) {
    std::size_t pos = 0;
    std::string_view line;
    while (pos < text.size() && LineFields(line = next_line(text, pos)).at_end()) {}
    LineFields first(line);
    if (first.at_end() || first.peek() != ';') return false;
    const auto header = read_header(text);
    if (!header) return false;
    if (header->has_version) return true;
    while (pos < text.size()) {
        LineFields fields(next_line(text, pos));
        if (fields.at_end() || fields.peek() == ';') continue;
        const std::string_view number = fields.word();
        return number.size() >= 2 && number.back() == ')';
    }
    return false;
}

support::Result<DataSet> decode(std::string_view text, std::size_t threads, const dbc::Database& dbc,
                                const DecodeOptions& options, int fd) {
    const auto header = read_header(text);
    if (!header) return support::fail("the trace names a file version or columns this reader does not know");
    auto data = decode_text_chunks(text, fd, LogFormat::Trc, threads, LineParser(header->layout), dbc, options,
                                   [](FrameOutput&, const LineParser&) {});
    if (data && header->start_time) data->start_time = *header->start_time;
    return data;
}

}  // namespace trovo::trc
