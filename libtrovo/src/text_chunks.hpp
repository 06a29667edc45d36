// The parallel shape of the text readers: the file cut into chunks of whole lines, one worker per
// chunk running a format's line parser over every line, outputs merged in file order and each
// message's frames sorted by time.
#pragma once

#include "chunk_reader.hpp"
#include "frame_filer.hpp"
#include "frame_merge.hpp"
#include "ordered_workers.hpp"
#include "text_fields.hpp"

#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>

#include <dbc/database.hpp>
#include <support/result.hpp>
#include <support/utf8.hpp>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <utility>

namespace trovo {

// What a format's line parser makes of one line.
enum class LineKind : std::uint8_t {
    Frame,       // a data frame to store
    ErrorFrame,  // an error frame to store
    Ignored,     // header, comment or event line: skipped without a report
    Remote,      // a remote frame: not stored, no report
    Unusable,    // reported as "Couldn't parse line: '...'" and skipped
};

struct ParsedTextLine {
    LineKind kind = LineKind::Unusable;
    CanFrame frame;
    ErrorFrameRecord error;
    // A frame of more than 8 bytes: all of them, in memory of the parser's until the next line.
    std::span<const std::uint8_t> payload;
};

inline ParsedTextLine line_of_kind(LineKind kind) {
    ParsedTextLine out;
    out.kind = kind;
    return out;
}

// Makes `out` the frame line: up to 8 bytes in `data`. Parsers that build their result in a local
// fill it with this and return it, so that it is made once, in place (a second object per line
// costs the fast readers a tenth of their speed).
inline void set_frame(ParsedTextLine& out, double time, std::uint32_t key, std::uint32_t channel,
                      unsigned length, std::uint64_t data, FrameFlags flags = FrameFlags::None) {
    out.kind = LineKind::Frame;
    out.frame = {time,  data,
                 key,   static_cast<std::uint8_t>(channel),
                 flags, static_cast<std::uint16_t>(length)};
}

// The same for a frame of any length: up to 8 bytes in the frame, more in `payload` (which must
// outlive the line's filing).
inline void set_frame(ParsedTextLine& out, double time, std::uint32_t key, std::uint32_t channel,
                      std::span<const std::uint8_t> payload, FrameFlags flags) {
    set_frame(out, time, key, channel, static_cast<unsigned>(payload.size()), 0, flags);
    if (payload.size() > in_frame_bytes) {
        out.payload = payload;
    } else {
        std::memcpy(&out.frame.data, payload.data(), payload.size());
    }
}

inline ParsedTextLine frame_line(double time, std::uint32_t key, std::uint32_t channel,
                                 unsigned length, std::uint64_t data,
                                 FrameFlags flags = FrameFlags::None) {
    ParsedTextLine out;
    set_frame(out, time, key, channel, length, data, flags);
    return out;
}

inline ParsedTextLine frame_line(double time, std::uint32_t key, std::uint32_t channel,
                                 std::span<const std::uint8_t> payload, FrameFlags flags) {
    ParsedTextLine out;
    set_frame(out, time, key, channel, payload, flags);
    return out;
}

inline ParsedTextLine error_frame_line(double time, std::uint32_t channel, std::uint8_t ecc = 0) {
    ParsedTextLine out;
    out.kind = LineKind::ErrorFrame;
    out.error = {time, static_cast<std::uint8_t>(channel), ecc};
    return out;
}

// A line without its line feed and without a carriage return before it.
inline std::string_view line_at(const char* start, const char* line_feed) {
    const char* end = line_feed;
    if (end > start && end[-1] == '\r') --end;
    return {start, static_cast<std::size_t>(end - start)};
}

// The line that starts at pos (without its line ends); pos moves to the next line's start, or to
// the text's size after the last line.
inline std::string_view next_line(std::string_view text, std::size_t& pos) {
    const std::size_t lf = text.find('\n', pos);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    const std::string_view line = line_at(text.data() + pos, text.data() + end);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    return line;
}

// Finds the line feeds of a chunk 64 bytes at a time (SSE2, the baseline of x86-64): one compare
// per 16 bytes instead of a library call per line.
class LineFeeds {
public:
    LineFeeds(const char* begin, const char* end) : block_(begin), end_(end) { load(); }

    // The next line feed at or after p, or nullptr when there is none before the end.
    const char* next(const char* p) {
        for (;;) {
            if (block_ + 64 > end_) return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end_ - p)));
            std::uint64_t mask = bits_;
            if (p > block_) mask &= p - block_ >= 64 ? 0 : ~std::uint64_t{0} << (p - block_);
            if (mask != 0) return block_ + std::countr_zero(mask);
            block_ += 64;
            load();
        }
    }

private:
    void load() {
        bits_ = 0;
        if (block_ + 64 > end_) return;
        // The parsers outrun the hardware's own fetching of the mapped text: ask for it ahead.
        if (end_ - block_ > 4096) __builtin_prefetch(block_ + 4096);
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_ + 16 * i));
            bits_ |= std::uint64_t(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
        }
#else
        for (int i = 0; i < 64; ++i) bits_ |= std::uint64_t(block_[i] == '\n') << i;
#endif
    }

    const char* block_;
    const char* end_;
    std::uint64_t bits_ = 0;
};

// Runs parser.parse(line) -> ParsedTextLine over every line of the chunk (the last one may lack a
// line feed) and files what it finds. Reports go to the options' sink, progress to its watcher.
// The text is read through `file` as far as it names one (see chunk_reader.hpp): a window of whole
// lines at a time, grown for a line longer than it.
template <class Parser>
support::Result<FrameOutput> parse_text_chunk(std::string_view chunk, const ChunkFile& file, Parser& parser,
                                              const dbc::Database& dbc, const DecodeOptions& options) {
    constexpr std::size_t progress_stride = 256 * 1024;
    ReportSink& reports = options.reports != nullptr ? *options.reports : standard_error_reports();
    DecodeProgress* const progress = options.progress;
    FrameOutput out;
    FrameFiler filer(out, dbc, options);
    ChunkReader reader(chunk, file);
    const std::size_t n = chunk.size();
    std::size_t reported = 0;
    std::size_t next_progress = progress != nullptr && n > progress_stride ? progress_stride : n;
    std::size_t p = 0;        // the next line's start in the chunk
    std::size_t wanted = 0;   // bytes the next window must hold at least
    while (p < n) {
        auto read = reader.read(p, wanted);
        if (!read) return support::fail(read.error());
        const char* const begin = read->data();
        const char* const end = begin + read->size();
        const bool chunk_end = p + read->size() == n;
        LineFeeds line_feeds(begin, end);
        const char* q = begin;
        while (q < end) {
            const std::size_t at = p + static_cast<std::size_t>(q - begin);
            if (at >= next_progress) {
                progress->bytes_parsed.fetch_add(at - reported, std::memory_order_relaxed);
                reported = at;
                next_progress = n - at > progress_stride ? at + progress_stride : n;
                if (progress->cancel.load(std::memory_order_relaxed)) return support::fail(std::string(cancelled_reason));
            }
            const char* lf = line_feeds.next(q);
            if (lf == nullptr && !chunk_end) break;  // the line goes on past the window
            const char* line_end = lf != nullptr ? lf : end;
            const std::string_view line = line_at(q, line_end);
            const ParsedTextLine parsed = parser.parse(line);
            switch (parsed.kind) {
                case LineKind::Frame:
                    if (auto failure = filer.add(parsed.frame, parsed.payload)) {
                        return support::fail(std::move(*failure));
                    }
                    break;
                case LineKind::ErrorFrame: filer.add_error(parsed.error); break;
                case LineKind::Ignored:
                case LineKind::Remote: break;
                case LineKind::Unusable:
                    reports.report("Couldn't parse line: '" + support::utf8::to_lossy(line) + "'");
                    ++out.skipped_lines;
                    break;
            }
            q = lf != nullptr ? lf + 1 : end;
        }
        const std::size_t whole_lines = static_cast<std::size_t>(q - begin);
        wanted = whole_lines == 0 ? 2 * read->size() : 0;
        p += whole_lines;
    }
    if (progress != nullptr) {
        progress->bytes_parsed.fetch_add(n - reported, std::memory_order_relaxed);
    }
    return out;
}

// Decodes the whole text with one copy of `prototype` per chunk. The text is the mapping of the
// file open as `fd` (-1: no file; the text is read in place). `take(output, parser)` runs on
// the calling thread for each chunk in file order before its output is merged (a format whose
// values depend on earlier lines settles them there).
template <class Parser, class Take>
support::Result<DataSet> decode_text_chunks(std::string_view text, int fd, LogFormat format, std::size_t threads,
                                            const Parser& prototype, const dbc::Database& dbc,
                                            const DecodeOptions& options, Take take) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return support::fail("cannot determine the memory page size");
    // A thread per line of a small file, as the decimal dialect plans it, costs more than it
    // gains: small files get fewer threads, each at least this much text, and the smallest one.
    constexpr std::size_t least_per_thread = 64 * 1024;
    threads = std::max<std::size_t>(1, std::min(threads, text.size() / least_per_thread));
    ChunkPlan plan;
    if (text.size() < least_per_thread) {
        plan = {1, static_cast<std::size_t>(page), 0, 0, {0, text.size()}};
    } else {
        plan = plan_chunks(text, threads, static_cast<std::size_t>(page));
    }
    const std::size_t chunks = plan.boundaries.size() - 1;
    using Parsed = std::pair<FrameOutput, Parser>;
    DataSet data;
    if (options.before_parsing) options.before_parsing();
    const auto failure = run_in_order<Parsed>(
        chunks,
        [&](std::size_t i) -> support::Result<Parsed> {
            Parser parser = prototype;
            const std::string_view chunk =
                text.substr(plan.boundaries[i], plan.boundaries[i + 1] - plan.boundaries[i]);
            auto output = parse_text_chunk(chunk, ChunkFile{fd, plan.boundaries[i]}, parser, dbc, options);
            if (!output) return support::fail(output.error());
            return Parsed{std::move(*output), std::move(parser)};
        },
        [&](std::size_t, Parsed&& parsed) -> std::optional<std::string> {
            take(parsed.first, parsed.second);
            merge_into(data, std::move(parsed.first));
            return std::nullopt;
        });
    if (failure) return support::fail(*failure);
    finish_frames(data);
    data.format = format;
    record_plan(data, plan);
    return data;
}

}  // namespace trovo
