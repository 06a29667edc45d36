// The line loop over one chunk, filing frames per message key.
#include <libtrovo/parse_chunk.hpp>

#include "asc/common_line.hpp"
#include "chunk_reader.hpp"
#include "chunk_worker.hpp"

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
// part pointers (stable across rehashing of the node-based map) saves most hash lookups.
class PartCache {
public:
    KeyPart* find(std::uint32_t key) const {
        const Entry& e = entries_[slot(key)];
        return e.part != nullptr && e.key == key ? e.part : nullptr;
    }
    void put(std::uint32_t key, KeyPart* part) { entries_[slot(key)] = {key, part}; }

private:
    struct Entry {
        std::uint32_t key = 0;
        KeyPart* part = nullptr;
    };
    static std::size_t slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> 26; }
    Entry entries_[64];
};

constexpr std::size_t prefetch_distance = 4096;

// The bytes the line shortcut reads from a line's start.
constexpr std::size_t line_reach = static_cast<std::size_t>(asc::common_line::reach);

// The arena has room for a frame per this many bytes of text: a little under the shortest lines
// busy buses log; what it does not fill is address space only.
constexpr std::size_t reserved_bytes_per_frame = 32;

}  // namespace

std::size_t blocks_for_text(std::size_t bytes, std::size_t chunks) {
    return bytes / reserved_bytes_per_frame / frames_per_block + 1 + chunks * max_keys_with_blocks;
}

support::Result<BlockedChunk> parse_chunk_to_blocks(std::string_view chunk, const ChunkFile& file,
                                                    FrameBlockArena& arena, const dbc::Database& dbc,
                                                    const DecodeOptions& options) {
    ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
    DecodeProgress* const progress = options.progress;
    std::size_t reported_progress = 0;
    std::size_t next_progress = progress != nullptr ? progress_stride : SIZE_MAX;
    BlockedChunk result;
    // Address space for as many frames as the arena has, pages only as far as frames need them.
    result.overflow.reserve(chunk.size() / reserved_bytes_per_frame);
    FrameOutput& out = result.output;
    PartCache cache;
    ChunkReader reader(chunk, file);
    // The chunk's text is read through `window`, which holds it from `window_start` on. The line
    // shortcut reads a fixed stretch from the line start; where the window holds less, the line
    // is parsed from the mapping, whose text runs to the chunk's end as the grammar wants.
    std::string_view window;
    std::size_t window_start = 0;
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
        std::size_t window_end = window_start + window.size();
        if (p + line_reach > window_end && window_end < n) {
            auto read = reader.read(p, line_reach);
            if (!read) return support::fail(read.error());
            window = *read;
            window_start = p;
            window_end = p + window.size();
        }
        const std::string_view rest = window.substr(p - window_start);
        // The parser outruns the hardware's own fetching of the text: ask for it ahead.
        if (rest.size() > prefetch_distance) __builtin_prefetch(rest.data() + prefetch_distance);
        asc::ParsedLine line;
        if (rest.size() < line_reach ||
            !asc::common_line::parse(rest.data(), rest.data() + rest.size(), line)) {
            line = asc::parse_line(chunk.substr(p));
        }
        if (line.kind == asc::LineKind::Frame) {
            const std::uint32_t key = line.frame.id;
            KeyPart* part = cache.find(key);
            if (part == nullptr) {
                auto [it, inserted] = result.parts.try_emplace(key);
                part = &it->second;
                cache.put(key, part);
                if (inserted) {
                    out.frames.try_emplace(key);
                    part->overflowing = result.parts.size() > max_keys_with_blocks;
                    auto metadata = build_message_metadata(dbc, key, options.missing_attributes);
                    if (!metadata) return support::fail(metadata.error());
                    if (metadata->has_value()) {
                        out.metadata.emplace(key, std::move(**metadata));
                    } else {
                        out.unknown_ids.insert(key);
                    }
                }
            }
            add_frame(*part, line.frame, arena, result.overflow);
        } else if (line.kind == asc::LineKind::ErrorFrame) {
            out.error_frames.push_back(line.error_frame);
        }
        // The next line starts after the first line feed from this line's start, wherever the
        // parser stopped (a short line may have read tokens of the next one). The search starts
        // where the parser knows there is none before; often it saw the line feed itself.
        std::size_t from = p + line.line_feed_free;
        std::size_t q = n;
        while (from < n) {
            if (from >= window_end) {
                auto read = reader.read(from, 1);
                if (!read) return support::fail(read.error());
                window = *read;
                window_start = from;
                window_end = from + window.size();
            }
            const char* const at = window.data() + (from - window_start);
            const std::size_t left = window_end - from;
            const void* lf = *at == '\n' ? at : std::memchr(at, '\n', left);
            if (lf != nullptr) {
                q = window_start + static_cast<std::size_t>(static_cast<const char*>(lf) - window.data());
                break;
            }
            from = window_end;
        }
        if (q == n) break;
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
    FrameBlockArena arena(blocks_for_text(chunk.size(), 1));
    auto parsed = parse_chunk_to_blocks(chunk, ChunkFile{}, arena, dbc, options);
    if (!parsed) return support::fail(parsed.error());
    std::vector<BlockedChunk> chunks;
    chunks.push_back(std::move(*parsed));
    FrameOutput out = std::move(chunks.front().output);
    file_blocked_frames(out.frames, arena, chunks);
    return out;
}

}  // namespace trovo
