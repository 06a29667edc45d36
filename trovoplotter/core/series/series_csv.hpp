// Series as CSV, the one format for `trovo export` and the window's "Export CSV...": a header
// "signal,time,value", then one line per point, series after series, each line naming its series
// (Message.Signal, or Message.Signal:dt for a frame delay) and giving the shortest numbers that read
// back as the same doubles.
#pragma once

#include <trovoplotter/core/series/signal_series.hpp>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace trovoplotter {

// One CSV field as RFC 4180 writes it: a field with a comma, a quote or a line break is quoted,
// its quotes doubled; others stay bare.
std::string csv_field(std::string_view text);

// "Message.Signal", or "Message.Signal:dt" for a frame delay series: how `trovo export` names it.
std::string csv_series_name(const SignalSeries& series);

struct CsvSeries {
    std::string field;  // already a CSV field
    std::span<const SeriesPoint> points;
};

// Writes the CSV to `out` (not closed); false when a write fails.
bool write_series_csv(std::FILE* out, std::span<const CsvSeries> series);

}  // namespace trovoplotter
