// The line loop over one chunk, filing frames per message key.
#include <libtrovo/parse_chunk.hpp>

#include "logged_chunk.hpp"

#include <libtrovo/asc/line_parser.hpp>
#include <libtrovo/message_metadata.hpp>

#include <support/utf8.hpp>

#include <cstdint>
#include <cstring>
#include <string>

namespace trovo {

namespace {

void report_unusable(ReportSink& reports, std::string_view line) {
    reports.report("Couldn't parse line: '" + support::utf8::to_lossy(line) + "'");
}

// Tells the watcher how far the chunk has come, in stretches of this many bytes.
constexpr std::size_t progress_stride = 256 * 1024;

// Messages interleave in a log, so a one-entry cache misses; a small direct-mapped cache of
// tally pointers (stable across rehashing of the node-based map) saves most hash lookups.
class TallyCache {
public:
    KeyTally* find(std::uint32_t key) const {
        const Entry& e = entries_[slot(key)];
        return e.tally != nullptr && e.key == key ? e.tally : nullptr;
    }
    void put(std::uint32_t key, KeyTally* tally) { entries_[slot(key)] = {key, tally}; }

private:
    struct Entry {
        std::uint32_t key = 0;
        KeyTally* tally = nullptr;
    };
    static std::size_t slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 26; }
    Entry entries_[64];
};

constexpr std::size_t prefetch_distance = 4096;

// The log is reserved for a frame per this many bytes of the chunk: a little under the shortest
// lines busy buses log, so it rarely grows; what it does not fill is never touched.
constexpr std::size_t reserved_bytes_per_frame = 32;

}  // namespace

support::Result<LoggedChunk> parse_chunk_to_log(std::string_view chunk, const dbc::Database& dbc,
                                                const DecodeOptions& options) {
    ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
    DecodeProgress* const progress = options.progress;
    std::size_t reported_progress = 0;
    std::size_t next_progress = progress != nullptr ? progress_stride : SIZE_MAX;
    LoggedChunk result;
    FrameOutput& out = result.output;
    FrameLog& log = result.log;
    log.reserve(chunk.size() / reserved_bytes_per_frame);
    TallyCache cache;
    const char* const data = chunk.data();
    const std::size_t n = chunk.size();
    std::size_t p = 0;
    while (p < n) {
        if (p >= next_progress) {
            progress->bytes_parsed.fetch_add(p - reported_progress, std::memory_order_relaxed);
            reported_progress = p;
            next_progress = p + progress_stride;
            if (progress->cancel.load(std::memory_order_relaxed)) {
                return support::fail(std::string(cancelled_reason));
            }
        }
        // The parser outruns the hardware's own fetching of the mapped text: ask for it ahead.
        if (n - p > prefetch_distance) __builtin_prefetch(data + p + prefetch_distance);
        const asc::ParsedLine line = asc::parse_line(chunk.substr(p));
        if (line.kind == asc::LineKind::Frame) {
            const std::uint32_t key = line.frame.id;
            KeyTally* tally = cache.find(key);
            if (tally == nullptr) {
                auto [it, inserted] = result.tallies.try_emplace(key);
                tally = &it->second;
                cache.put(key, tally);
                if (inserted) {
                    out.frames.try_emplace(key);
                    if (result.slot_keys.size() < LoggedFrame::no_slot) {
                        tally->slot = static_cast<std::uint16_t>(result.slot_keys.size());
                        result.slot_keys.push_back(key);
                    }
                    auto metadata = build_message_metadata(dbc, key, options.missing_attributes);
                    if (!metadata) return support::fail(metadata.error());
                    if (metadata->has_value()) {
                        out.metadata.emplace(key, std::move(**metadata));
                    } else {
                        out.unknown_ids.insert(key);
                    }
                }
            }
            ++tally->frames;
            const CanFrame& f = line.frame;
            log.push_back({f.time, f.data, f.id, f.channel, f.dlc, tally->slot});
        } else if (line.kind == asc::LineKind::ErrorFrame) {
            out.error_frames.push_back(line.error_frame);
        }
        // The next line starts after the first line feed from this line's start, wherever the
        // scanner stopped (a short line may have read tokens of the next one). The search starts
        // where the parser knows there is none before; often it saw the line feed itself.
        const std::size_t from = p + line.line_feed_free;
        const void* lf =
            from < n && data[from] == '\n' ? data + from : std::memchr(data + from, '\n', n - from);
        if (lf == nullptr) break;
        const std::size_t q = static_cast<std::size_t>(static_cast<const char*>(lf) - data);
        if (line.kind == asc::LineKind::Unusable) {
            report_unusable(reports, chunk.substr(p, q - p));
            ++out.skipped_lines;
        }
        p = q + 1;
    }
    if (progress != nullptr) {
        progress->bytes_parsed.fetch_add(n - reported_progress, std::memory_order_relaxed);
    }
    return result;
}

support::Result<FrameOutput> parse_chunk(std::string_view chunk, const dbc::Database& dbc,
                                         const DecodeOptions& options) {
    auto logged = parse_chunk_to_log(chunk, dbc, options);
    if (!logged) return support::fail(logged.error());
    std::vector<LoggedChunk> chunks;
    chunks.push_back(std::move(*logged));
    FrameOutput out = std::move(chunks.front().output);
    file_logged_frames(out.frames, chunks);
    return out;
}

}  // namespace trovo
