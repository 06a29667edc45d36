// decode: map the log, tell its format from the first bytes, and hand it to that format's reader.
// The decimal dialect is read here: its header date, chunks of whole lines parsed on one thread
// each, merged in file order, every message's frames sorted by time.
#include <libtrovo/decode.hpp>

#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/header_date.hpp>
#include <libtrovo/parse_chunk.hpp>

#include "blf/blf_reader.hpp"
#include "candump/candump_reader.hpp"
#include "file_mapping.hpp"
#include "frame_merge.hpp"
#include "chunk_worker.hpp"
#include "ordered_workers.hpp"
#include "quoted_text.hpp"
#include "trc/trc_reader.hpp"
#include "vector_asc/vector_asc_reader.hpp"
#include <support/usable_processors.hpp>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

namespace trovo {

namespace {

constexpr std::string_view header_example = "\"date Tue Mar 14 09:12:40 pm 2023\"";

// The decimal dialect's header check: the date before the first carriage return, or why not.
support::Result<DateTime> decimal_header_date(std::string_view text) {
    using support::fail;
    const void* cr = std::memchr(text.data(), '\r', text.size());
    if (cr == nullptr) {
        if (text.empty()) {
            return fail("the file is empty; a log starts with a header line such as " +
                        std::string(header_example));
        }
        return fail(
            "no carriage return in the file: lines must end with CR LF, and the first one must be "
            "a header line such as " + std::string(header_example));
    }
    const std::string_view header =
        text.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()));
    const std::optional<DateTime> start_time = parse_header_date(header);
    if (!start_time) {
        return fail("the header line " + quoted_excerpt(header, 120) + " is not a date such as " +
                    std::string(header_example) + " (with the right weekday and whole seconds)");
    }
    return *start_time;
}

// True when the decimal dialect's header check must fail, known from the first 64 KiB: there is
// no carriage return in them, and two of their lines hold ASCII text. The header (everything
// before the first carriage return) would then hold a line feed between two pieces of text, which
// no date matches. Spares files with bare line feeds a scan of all their pages for a carriage
// return before another reader starts.
bool decimal_header_fails_early(std::string_view text) {
    const std::string_view window = text.substr(0, 64 * 1024);
    if (window.find('\r') != std::string_view::npos) return false;
    int lines_with_text = 0;
    bool text_in_line = false;
    for (const char c : window) {
        if (c == '\n') {
            text_in_line = false;
        } else if (!text_in_line && static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t' && c != '\v' &&
                   c != '\f') {
            text_in_line = true;
            if (++lines_with_text == 2) return true;
        }
    }
    return false;
}

support::Result<DataSet> decode_decimal(std::string_view text, int fd, std::size_t threads,
                                        const DateTime& start_time, const dbc::Database& dbc,
                                        const DecodeOptions& options) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return support::fail("cannot determine the memory page size");
    const ChunkPlan plan = plan_chunks(text, threads, static_cast<std::size_t>(page));
    const std::size_t chunks = plan.boundaries.size() - 1;
    DataSet data;
    FrameBlockArena arena(blocks_for_text(text.size(), chunks));
    std::vector<BlockedChunk> parsed;
    if (options.before_parsing) options.before_parsing();
    const auto failure = run_in_order<BlockedChunk>(
        chunks,
        [&](std::size_t i) {
            return parse_chunk_to_blocks(
                text.substr(plan.boundaries[i], plan.boundaries[i + 1] - plan.boundaries[i]),
                ChunkFile{fd, plan.boundaries[i]}, arena, dbc, options);
        },
        [&](std::size_t, BlockedChunk&& chunk) -> std::optional<std::string> {
            merge_into(data, std::move(chunk.output));  // all but the frames, which are still in blocks
            parsed.push_back(std::move(chunk));
            return std::nullopt;
        });
    if (failure) return support::fail(*failure);
    file_blocked_frames(data.frames, arena, parsed);
    finish_frames(data, options);
    data.format = LogFormat::AscDecimal;
    data.start_time = start_time;
    record_plan(data, plan);
    return data;
}

// Picks the reader by the text's first bytes and decodes it. `text` is the mapping of the file open
// as `fd`.
support::Result<DataSet> decode_text(std::string_view text, int fd, std::size_t threads, const dbc::Database& dbc,
                                     const DecodeOptions& options) {
    using support::fail;
    // The decimal dialect keeps every file it reads today; the other readers get what it refuses
    // at its header or line ends, or a file whose first frame lines are another tool's.
    if (blf::looks_like(text)) return blf::decode(text, threads, dbc, options);
    if (!decimal_header_fails_early(text)) {
        const auto decimal_date = decimal_header_date(text);
        if (decimal_date) {
            if (vector_asc::frames_come_first(text)) return vector_asc::decode(text, threads, dbc, options, fd);
            return decode_decimal(text, fd, threads, *decimal_date, dbc, options);
        }
    }
    if (candump::looks_like(text)) return candump::decode(text, threads, dbc, options, fd);
    if (trc::looks_like(text)) return trc::decode(text, threads, dbc, options, fd);
    if (vector_asc::looks_like(text)) return vector_asc::decode(text, threads, dbc, options, fd);
    return fail(decimal_header_date(text).error());
}

// Lines read after part of the file was found gone are zeros, not the log: their reports are
// dropped rather than shown beside the failure. Past the end of a file that shrank within its last
// page the mapping reads zeros without a fault, so a report with a NUL in it asks the file too.
class ReportsWhileUnchanged final : public ReportSink {
public:
    ReportsWhileUnchanged(ReportSink& reports, const FileMapping& mapping) : reports_(reports), mapping_(mapping) {}
    void report(std::string_view line) override {
        if (mapping_.faulted()) return;
        if (line.find('\0') != std::string_view::npos && mapping_.changed()) return;
        reports_.report(line);
    }

private:
    ReportSink& reports_;
    const FileMapping& mapping_;
};

support::Result<DataSet> decode_file(const std::filesystem::path& path, const dbc::Database& dbc,
                                     const DecodeOptions& options) {
    using support::fail;
    const std::size_t threads = support::usable_processors();
    if (threads == 0) return fail("cannot determine the number of usable processors");

    auto opened = FileMapping::open(path);
    if (!opened) return fail(opened.error());
    const std::unique_ptr<FileMapping> mapping = std::move(opened.value());
    const std::string_view text = mapping->text();
    if (options.progress != nullptr) options.progress->bytes_total.store(text.size());

    ReportsWhileUnchanged reports(options.reports != nullptr ? *options.reports : standard_error_reports(), *mapping);
    DecodeOptions guarded = options;
    guarded.reports = &reports;
    support::Result<DataSet> result = decode_text(text, mapping->fd(), threads, dbc, guarded);
    // Whatever the reader made of a file that changed under it, success or failure, is not the log.
    if (mapping->changed()) return fail(std::string(changed_file_reason));
    return result;
}

}  // namespace

support::Result<DataSet> decode(const std::filesystem::path& path, const dbc::Database& dbc,
                                const DecodeOptions& options) {
    support::Result<DataSet> result = support::fail("");
    const auto start = std::chrono::steady_clock::now();
    try {
        result = decode_file(path, dbc, options);
    } catch (const std::bad_alloc&) {
        result = support::fail("out of memory");
    } catch (const std::exception& e) {
        result = support::fail(e.what());
    }
    if (result) {
        result->decode_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    return support::fail("Cannot decode \"" + path.string() + "\": " + result.error());
}

}  // namespace trovo
