// MF4 on all cores: the file's structure read first, then each data group that logs CAN frames
// read in runs, one worker per run, the runs' frames merged in file order.
#include "mf4_reader.hpp"

#include "mf4_blocks.hpp"
#include "mf4_channels.hpp"
#include "mf4_data_blocks.hpp"
#include "mf4_record_runs.hpp"

#include "../frame_merge.hpp"
#include "../ordered_workers.hpp"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>

namespace trovo::mf4 {

namespace {

// Fewer records than this are not worth a thread of their own.
constexpr std::uint64_t records_per_run = 8192;
// Unsorted data is shared out by bytes, because its records vary in size and their number is not
// known before the walk. A stream of 1 MiB makes four runs when at least four threads are given.
constexpr std::uint64_t bytes_per_run = 256u << 10;

// Reads one data group per call and adds its frames to the one `data_` that all calls share. The
// workers get only the group's context and return a Run each. Notes, missing counts and merging
// belong to the callback that takes the finished runs in order. The Reader stores references, so
// what it is built from must outlive it.
class Reader {
public:
    Reader(const File& file, const FileHeader& header, std::size_t threads,
           const dbc::Database& dbc, const DecodeOptions& options, DataSet& data)
        : file_(file),
          header_(header),
          threads_(threads),
          dbc_(dbc),
          options_(options),
          data_(data) {}

    // Gives the text of a failure that ends the decoding, or nullopt. Damage that costs only some
    // records becomes a note instead. `stream` is dereferenced at once and must not be null.
    std::optional<std::string> read(const DataGroup& group, const DataStream* stream) {
        if (stream->cut_at) {
            note("the file ends inside " + where("DT", *stream->cut_at) +
                 "; the records before its end are read");
        }
        // A deque, since `signal_data` keeps pointers to its elements: adding at the end of a
        // deque leaves the earlier elements where they are, while a vector could move them.
        std::deque<DataStream> signal_streams;
        // Indexed like `group.groups`; null means that the channel group takes no bytes from
        // signal data.
        std::vector<const DataStream*> signal_data(group.groups.size(), nullptr);
        for (std::size_t i = 0; i < group.groups.size(); ++i) {
            const ChannelGroup& g = group.groups[i];
            if (g.kind == FrameKind::None || g.bytes_in != BytesIn::SignalData) continue;
            auto sd = collect_data(file_, g.bytes_source, true);
            if (!sd) return sd.error();
            signal_data[i] = &signal_streams.emplace_back(std::move(*sd));
        }
        const GroupContext context(group, *stream, std::move(signal_data), header_.start_fraction,
                                   dbc_, options_);
        std::size_t missing = 0;
        // Without a record id nothing tells one group's record from another's, so such data is
        // read as records of the first channel group alone.
        std::optional<std::string> failure = group.record_id_size == 0
                                                 ? read_sorted_group(context, missing)
                                                 : read_unsorted_group(context, missing);
        if (failure) return failure;
        if (missing > 0) {
            note(std::to_string(missing) + " frames of " + where("DG", group.offset) +
                 " point at data bytes that are not in the file; they are skipped");
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> read_sorted_group(const GroupContext& context,
                                                 std::size_t& missing) {
        const ChannelGroup& g = context.group.groups.front();
        // These groups give no frames in a sorted read, and a record size of 0 would divide by
        // zero below.
        if (g.kind == FrameKind::None || g.kind == FrameKind::Remote || g.record_size == 0)
            return std::nullopt;
        const std::uint64_t count = context.stream.size / g.record_size;
        // The division drops a partial record at the end: 100 bytes of 24-byte records give 4
        // records, and 96 differs from 100. A file that was not finalized may well stop there, so
        // it gets no note.
        if (count * g.record_size != context.stream.size && !header_.unfinalized) {
            note("the data of " + where("DG", context.group.offset) +
                 " ends inside a record; it is skipped");
        }
        // 20000 records make 2 runs, and 5000 make 0, which the clamp raises to 1. The clamp needs
        // `threads_` to be at least 1.
        const std::size_t runs = static_cast<std::size_t>(
            std::clamp<std::uint64_t>(count / records_per_run, 1, threads_));
        return run_in_order<Run>(
            runs,
            [&](std::size_t r) {
                // Neighbouring runs compute the same bound, so no record is read twice or left
                // out: 10 records in 3 runs are cut into 0 to 3, 3 to 6 and 6 to 10.
                return read_sorted(context, count * r / runs, count * (r + 1) / runs);
            },
            [&](std::size_t, Run&& run) -> std::optional<std::string> {
                missing += run.missing_bytes;
                merge_into(data_, std::move(run.output));
                return std::nullopt;
            });
    }

    // Workers read from guessed starts, then the second callback settles each run against
    // `known_exit` and `known`: the offset where the next record really starts and the VLSD state
    // there. The two belong together and must move together.
    std::optional<std::string> read_unsorted_group(const GroupContext& context,
                                                   std::size_t& missing) {
        const std::uint64_t size = context.stream.size;
        const std::size_t runs =
            static_cast<std::size_t>(std::clamp<std::uint64_t>(size / bytes_per_run, 1, threads_));
        const auto bound = [&](std::size_t r) { return size * r / runs; };
        std::uint64_t known_exit = 0;
        std::vector<VlsdTrack> known = first_tracks(context);
        bool stopped = false;
        // Marks a run without a usable start. No record can start at this offset, so such a run
        // fails the check below and is read again.
        constexpr std::uint64_t unknown = ~std::uint64_t{0};
        return run_in_order<Run>(
            runs,
            [&](std::size_t r) -> support::Result<Run> {
                // The first run needs no guess: records start at 0, and the VLSD bases are known
                // there.
                if (r == 0) return read_unsorted(context, 0, bound(1), first_tracks(context));
                auto guess = guess_entry(context, bound(r), bound(r + 1));
                if (!guess) return Run{unknown, 0, {}, 0, {}, false, {}};  // settled in order
                auto run = read_unsorted(context, *guess, bound(r + 1), std::nullopt);
                // A failure after a guess may come from the guess being wrong, so it is not
                // reported here. The read from `known_exit` reports it if it is real.
                if (!run) return Run{unknown, 0, {}, 0, {}, false, {}};
                return run;
            },
            [&](std::size_t r, Run&& run) -> std::optional<std::string> {
                if (stopped) return std::nullopt;
                if (run.entry > known_exit && run.entry != unknown) {
                    // The run before paired its last records with the entries it read past its end;
                    // this one starts after them.
                    auto skipped = skip_entries(context, known_exit, run.entry, known);
                    // `known` is passed by value, so it still describes `known_exit` when the gap
                    // turns out to hold something other than entries.
                    if (!skipped) return skipped.error();
                    if (*skipped) {
                        known = std::move(**skipped);
                        known_exit = run.entry;
                    }
                }
                // A guessed run must start exactly where the run before ended. Missing bytes also
                // count against it, because a wrongly inferred base has the same effect; reading
                // again with the known base tells which frames really lack their bytes. The first
                // run had its bases from the start, so its count stands.
                bool right = run.entry == known_exit && (r == 0 || run.missing_bytes == 0);
                // Tracks are in the order of `vlsd_ids` in both lists, so index t is the same VLSD
                // group in each.
                for (std::size_t t = 0; right && t < run.tracks.size(); ++t) {
                    if (run.tracks[t].inferred() && run.tracks[t].base() != known[t].base())
                        right = false;
                }
                if (!right) {
                    std::vector<VlsdTrack> seeds;
                    for (const VlsdTrack& t : known) seeds.push_back(t);
                    // A long record may carry the run before past this whole range. If
                    // `known_exit` is 600000 and the range ends at 524288, the end is raised to
                    // 600000 and the range is empty instead of reversed.
                    auto again = read_unsorted(
                        context, known_exit, std::max(known_exit, bound(r + 1)), std::move(seeds));
                    if (!again) return again.error();
                    run = std::move(*again);
                }
                known.clear();
                for (std::size_t t = 0; t < run.tracks.size(); ++t) {
                    VlsdTrack& track = run.tracks[t];
                    // A run that met no reference of this track learns its base from the run
                    // before.
                    if (!track.base_known())
                        track.know_base(t < known.size() ? known[t].base() : 0);
                    known.push_back(track.successor());
                }
                // May lie beyond the run's bound, since the last record starts before the bound
                // but can end after it.
                known_exit = run.exit;
                // Added and merged only once the run is settled, so frames of a discarded run are
                // not counted or kept.
                missing += run.missing_bytes;
                merge_into(data_, std::move(run.output));
                if (run.unknown_record_at) {
                    note("the data of " + where("DG", context.group.offset) +
                         " holds a record of no channel group at byte " +
                         std::to_string(*run.unknown_record_at) +
                         " of its records; the records from there on are skipped");
                    // An unknown id gives no length, so there is no way to the next record; the
                    // later runs are dropped.
                    stopped = true;
                } else if (run.cut && !header_.unfinalized) {
                    note("the data of " + where("DG", context.group.offset) +
                         " ends inside a record; it is skipped");
                }
                return std::nullopt;
            });
    }

    // Tells the report sink at once, standard error when the options name none, and keeps the text
    // in the data set too.
    void note(const std::string& text) {
        ReportSink& reports =
            options_.reports != nullptr ? *options_.reports : standard_error_reports();
        reports.report(text);
        data_.notes.push_back(text);
    }

    const File& file_;
    const FileHeader& header_;
    std::size_t threads_;
    const dbc::Database& dbc_;
    const DecodeOptions& options_;
    DataSet& data_;
};

}  // namespace

bool looks_like(std::string_view text) { return starts_like_mf4(text); }

support::Result<DataSet> decode(std::string_view text, std::size_t threads,
                                const dbc::Database& dbc, const DecodeOptions& options) {
    const File file(text);
    auto header = read_file_header(file);
    if (!header) return support::fail(header.error());
    auto groups = read_data_groups(file, header->first_data_group);
    if (!groups) return support::fail(groups.error());
    DataSet data;
    // Called after the header and the data groups have been read, so a file that fails in them
    // never gets here.
    if (options.before_parsing) options.before_parsing();
    // Every group's blocks, also of groups of other buses: the block written last may be theirs.
    std::vector<DataStream> streams;
    for (const DataGroup& group : *groups) {
        auto stream = collect_data(file, group.data, false);
        if (!stream && group.logs_can()) return support::fail(stream.error());
        // A group without CAN frames may fail to collect; an empty stream takes its place, so that
        // `streams` and `groups` keep the same indices.
        streams.push_back(stream ? std::move(*stream) : DataStream{});
    }
    // Has to come before any group is read, because the runs are cut by the stream's size.
    if (header->unfinalized) extend_open_block(file, streams);
    // Zero threads would give the clamps in the Reader an upper limit below their lower one.
    Reader reader(file, *header, std::max<std::size_t>(threads, 1), dbc, options, data);
    for (std::size_t i = 0; i < groups->size(); ++i) {
        if (!(*groups)[i].logs_can()) continue;
        if (auto failure = reader.read((*groups)[i], &streams[i])) return support::fail(*failure);
    }
    // The runs count now and then, and in bytes of records rather than of the file, so the total
    // is set here.
    if (options.progress != nullptr) options.progress->bytes_parsed.store(text.size());
    finish_frames(data);
    // Data groups of their own each hold error frames in order; together they need sorting.
    std::stable_sort(
        data.error_frames.begin(), data.error_frames.end(),
        [](const ErrorFrameRecord& a, const ErrorFrameRecord& b) { return a.time < b.time; });
    data.format = LogFormat::Mf4;
    data.start_time = header->start_time;
    data.threads = threads;
    const long page = ::sysconf(_SC_PAGESIZE);
    // `sysconf` gives -1 on failure, which is stored as 0.
    data.page_size = page > 0 ? static_cast<std::size_t>(page) : 0;
    return data;
}

}  // namespace trovo::mf4
