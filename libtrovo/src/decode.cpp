// decode: map the log, tell its format from its first lines, and hand it to that format's reader.
// The decimal dialect is read here: its header date, chunks of whole lines parsed on one thread
// each, merged in file order, every message's frames sorted by time.
#include <libtrovo/decode.hpp>

#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/header_date.hpp>
#include <libtrovo/parse_chunk.hpp>

#include <support/usable_processors.hpp>
#include "asc/decimal_recogniser.hpp"
#include "blf/blf_reader.hpp"
#include "candump/candump_reader.hpp"
#include "chunk_worker.hpp"
#include "file_mapping.hpp"
#include "format_detection.hpp"
#include "frame_merge.hpp"
#include "j1939/j1939_pass.hpp"
#include "mf4/mf4_reader.hpp"
#include "ordered_workers.hpp"
#include "trc/trc_reader.hpp"
#include "vector_asc/vector_asc_reader.hpp"

#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

namespace trovo {

namespace {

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
    finish_frames(data);
    data.format = LogFormat::AscDecimal;
    data.start_time = start_time;
    record_plan(data, plan);
    return data;
}

// Decodes the text with the reader its first lines call for. `text` is the mapping of the file
// open as `fd`.
support::Result<DataSet> decode_text(std::string_view text, int fd, std::size_t threads, const dbc::Database& dbc,
                                     const DecodeOptions& options) {
    const Detection detection = detect_format(text);
    if (!detection.format) return support::fail(detection.reason);
    support::Result<DataSet> result = support::fail("no reader for the detected format");
    switch (*detection.format) {
        case LogFormat::AscDecimal: {
            const auto start_time = asc::header_date(text);
            if (!start_time) return support::fail(start_time.error());
            result = decode_decimal(text, fd, threads, *start_time, dbc, options);
            break;
        }
        case LogFormat::Asc: result = vector_asc::decode(text, threads, dbc, options, fd); break;
        case LogFormat::Blf: result = blf::decode(text, threads, dbc, options); break;
        case LogFormat::Trc: result = trc::decode(text, threads, dbc, options, fd); break;
        case LogFormat::Candump: result = candump::decode(text, threads, dbc, options, fd); break;
        case LogFormat::Mf4: result = mf4::decode(text, threads, dbc, options); break;
    }
    if (result) result->format_reason = detection.reason;
    return result;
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
    if (result) {
        const support::Status j1939 = j1939::apply_j1939(*result, dbc, guarded);
        if (!j1939.ok()) return fail(j1939.error());
    }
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
