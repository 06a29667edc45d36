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
#include "describe_messages.hpp"
#include "file_mapping.hpp"
#include "format_detection.hpp"
#include "frame_merge.hpp"
#include "j1939/j1939_pass.hpp"
#include "j1939/matcher.hpp"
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

// J1939 filing follows the first database with J1939 parameter groups; the groups of later ones are
// matched by identifier like any message.
support::Status apply_j1939(DataSet& data, const Databases& databases,
                            const DecodeOptions& options) {
    for (const LoadedDatabase& database : databases) {
        if (j1939::Matcher(*database.dbc, database.j1939).empty()) continue;
        DecodeOptions own = options;
        own.missing_attributes = database.missing_attributes;
        own.j1939 = database.j1939;
        return j1939::apply_j1939(data, *database.dbc, own);
    }
    return support::success();
}

support::Result<DataSet> decode_file(const std::filesystem::path& path, const Databases& databases,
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
    // The readers file every frame under its own identifier; the databases name them afterwards,
    // once it is known which channels each identifier comes from.
    DecodeOptions reading = options;
    reading.reports = &reports;
    reading.missing_attributes = MissingAttributes::UseBuiltIns;
    reading.j1939 = false;
    const dbc::Database no_database;
    support::Result<DataSet> result =
        decode_text(text, mapping->fd(), threads, no_database, reading);
    // Whatever the reader made of a file that changed under it, success or failure, is not the log.
    if (mapping->changed()) return fail(std::string(changed_file_reason));
    if (!result) return result;
    result->unknown_ids.clear();  // every identifier, as the readers saw no database
    if (const support::Status j1939 = apply_j1939(*result, databases, reading); !j1939.ok())
        return fail(j1939.error());
    if (const support::Status described = describe_messages(*result, databases, reports);
        !described.ok())
        return fail(described.error());
    return result;
}

}  // namespace

support::Result<DataSet> decode(const std::filesystem::path& path, const dbc::Database& dbc,
                                const DecodeOptions& options) {
    // Borrowed for the call, not owned.
    const std::shared_ptr<const dbc::Database> borrowed(std::shared_ptr<const void>(), &dbc);
    return decode(path,
                  Databases{LoadedDatabase{
                      borrowed, {}, std::nullopt, options.missing_attributes, options.j1939}},
                  options);
}

support::Result<DataSet> decode(const std::filesystem::path& path, const Databases& databases,
                                const DecodeOptions& options) {
    support::Result<DataSet> result = support::fail("");
    const auto start = std::chrono::steady_clock::now();
    try {
        result = decode_file(path, databases, options);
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
