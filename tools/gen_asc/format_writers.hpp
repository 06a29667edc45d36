// The same traffic written in the log formats of other tools: Vector ASC, BLF, PEAK trace,
// candump -l and MF4, for tests and benchmarks of the readers.
#pragma once

#include "log_generator.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace gen_asc {

enum class Format { AscDecimal, Asc, Blf, Trc, Candump, Mf4 };

// "asc-decimal", "asc", "blf", "trc", "candump", "mf4"
std::optional<Format> format_named(std::string_view name);

// Whether the format has a record for CAN FD frames (the decimal dialect has none).
bool holds_fd(Format format);

// Receives the traffic frame by frame; knows its format's header and end.
class FormatWriter {
public:
    virtual ~FormatWriter() = default;
    virtual void frame(const Traffic::Event& event) = 0;
    virtual void error_frame(double time, unsigned channel) = 0;
    // Bytes written or buffered so far.
    virtual std::uint64_t size() const = 0;
    virtual void finish() = 0;
};

std::unique_ptr<FormatWriter> vector_asc_writer(std::FILE* out);
std::unique_ptr<FormatWriter> trc_writer(std::FILE* out);
std::unique_ptr<FormatWriter> candump_writer(std::FILE* out);
std::unique_ptr<FormatWriter> blf_writer(std::FILE* out, int compression);
// Sorted: a data group per record kind; else one with record ids and the data bytes in a VLSD
// group.
std::unique_ptr<FormatWriter> mf4_writer(std::FILE* out, int compression, bool sorted);

// Writes the traffic in any format (the decimal dialect through write_log). A size limit is kept
// to within one frame. Returns the number of bytes written.
std::uint64_t write_log_as(Format format, const dbc::Database& db, const Options& options, std::FILE* out);

}  // namespace gen_asc
