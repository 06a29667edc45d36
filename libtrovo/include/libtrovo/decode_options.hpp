// What a caller can ask of decode beyond the file and the database, and how it hears back:
// where reports about skipped input go, progress and cancelling, and the attribute fallback.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace trovo {

// Receives one line of text for every input line the decoder skips ("Couldn't parse line: '...'")
// and for other notes about the input. Called from the decoder's worker threads, possibly from
// several at once: an implementation must be safe to call concurrently.
class ReportSink {
public:
    virtual void report(std::string_view line) = 0;

protected:
    ~ReportSink() = default;
};

// Writes every report as one line on standard error, in one write so that the lines of
// different workers never mix.
ReportSink& standard_error_reports();

// Shared by a running decode and whoever watches it from another thread.
struct DecodeProgress {
    std::atomic<std::uint64_t> bytes_total{0};   // the file's size, set once it is opened
    std::atomic<std::uint64_t> bytes_parsed{0};  // grows as the workers get through the file
    std::atomic<bool> cancel{false};             // set by the watcher: decode then fails soon
};

// What to do when the DBC has no default value for one of the four attributes decoding needs
// (Frequency, tv_shift, tv_scale, tv_decimal_places).
enum class MissingAttributes {
    Fail,         // the decode fails and says which attribute is missing
    UseBuiltIns,  // Frequency 0, tv_shift 0, tv_scale 1, tv_decimal_places 0
};

struct DecodeOptions {
    MissingAttributes missing_attributes = MissingAttributes::Fail;
    // Read every extended DBC message as a J1939 parameter group, also where the DBC does not mark
    // it so (real J1939 databases do not always say it).
    bool j1939 = false;
    ReportSink* reports = nullptr;        // null: standard_error_reports()
    DecodeProgress* progress = nullptr;   // null: nobody watches
    // Called on the decoding thread once the file is opened and its pieces are planned, just before
    // they are parsed: where a test changes the file under the decoder.
    std::function<void()> before_parsing = {};
};

// The text of the failure when a watcher cancelled the decode.
inline constexpr std::string_view cancelled_reason = "decoding was cancelled";

// The text of the failure when the file shrank or was rewritten while it was decoded.
inline constexpr std::string_view changed_file_reason = "the file changed while it was read";

}  // namespace trovo
