// The CSV writer of series.
#include <trovoplotter/core/series/series_csv.hpp>

#include <trovoplotter/core/series/signal.hpp>

#include <charconv>

namespace trovoplotter {

namespace {

// Appends the shortest text that reads back as the same double.
void append_number(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csv_series_name(const SignalSeries& series) {
    std::string_view signal = series.name;
    // A J1939 source is named as trovo export takes it: Message@0x21.Signal.
    const std::string source_part = std::string(source_name_infix) + series.source;
    if (!series.source.empty() && signal.ends_with(source_part))
        signal.remove_suffix(source_part.size());
    if (series.key.is_delay() && signal.ends_with(delay_name_suffix)) signal.remove_suffix(delay_name_suffix.size());
    const std::string message =
        series.source.empty() ? series.message : series.message + "@" + series.source;
    std::string name = message + "." + std::string(signal);
    if (series.key.is_delay()) name += ":dt";
    return name;
}

bool write_series_csv(std::FILE* out, std::span<const CsvSeries> series) {
    constexpr std::size_t flush_at = 1 << 20;
    std::string text = "signal,time,value\n";
    text.reserve(flush_at + 256);
    bool ok = true;
    const auto flush = [&] {
        ok = ok && std::fwrite(text.data(), 1, text.size(), out) == text.size();
        text.clear();
    };
    for (const CsvSeries& s : series) {
        for (const SeriesPoint& point : s.points) {
            text += s.field;
            text += ',';
            append_number(text, point.time);
            text += ',';
            append_number(text, point.value);
            text += '\n';
            if (text.size() >= flush_at) flush();
        }
    }
    flush();
    return std::fflush(out) == 0 && ok;
}

}  // namespace trovoplotter
