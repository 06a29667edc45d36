// The line loop over one chunk, filing frames per message key.
#include <libtrovo/parse_chunk.hpp>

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
// sequence pointers (stable across rehashing of the node-based map) saves most hash lookups.
class SequenceCache {
public:
    FrameSequence* find(std::uint32_t key) const {
        const Entry& e = entries_[slot(key)];
        return e.sequence != nullptr && e.key == key ? e.sequence : nullptr;
    }
    void put(std::uint32_t key, FrameSequence* sequence) { entries_[slot(key)] = {key, sequence}; }

private:
    struct Entry {
        std::uint32_t key = 0;
        FrameSequence* sequence = nullptr;
    };
    static std::size_t slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 26; }
    Entry entries_[64];
};

constexpr std::size_t prefetch_distance = 4096;

}  // namespace

support::Result<FrameOutput> parse_chunk(std::string_view chunk, const dbc::Database& dbc,
                                         const DecodeOptions& options) {
    ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
    DecodeProgress* const progress = options.progress;
    std::size_t reported_progress = 0;
    std::size_t next_progress = progress != nullptr ? progress_stride : SIZE_MAX;
    FrameOutput out;
    SequenceCache cache;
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
            FrameSequence* sequence = cache.find(key);
            if (sequence == nullptr) {
                auto [it, inserted] = out.frames.try_emplace(key);
                sequence = &it->second;
                cache.put(key, sequence);
                if (inserted) {
                    auto metadata = build_message_metadata(dbc, key, options.missing_attributes);
                    if (!metadata) return support::fail(metadata.error());
                    if (metadata->has_value()) {
                        out.metadata.emplace(key, std::move(**metadata));
                    } else {
                        out.unknown_ids.insert(key);
                    }
                }
            }
            sequence->push_back(line.frame);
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
    return out;
}

}  // namespace trovo
