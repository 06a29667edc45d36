// Walking records: sorted by index, unsorted by record id and length, with the data bytes a record
// keeps outside it looked up in its signal data or paired with its VLSD entry.
#include "mf4_record_runs.hpp"

#include "mf4_records.hpp"

#include "../frame_filer.hpp"

#include <algorithm>

namespace trovo::mf4 {

namespace {

// Ids below this are looked up by index in a vector, which thus holds at most 4096 entries; larger
// ids go into the hash map.
constexpr std::size_t small_ids = 4096;
constexpr std::size_t progress_every = 4096;        // records between progress updates
constexpr std::size_t max_pending = 4096;           // records waiting for their VLSD entries
constexpr std::uint64_t max_waiting_record = 1024;  // bytes of one of them
constexpr std::size_t chain_records = 32;           // records that must follow a guessed entry
// Limits both the search for a run's start in `guess_entry` and the gap that `skip_entries` agrees
// to walk.
constexpr std::uint64_t guess_window = 64u << 10;

// Any size other than 1, 2 and 4 is read as 8 bytes, so `p` must have that many behind it.
std::uint64_t record_id(const char* p, std::uint8_t size) {
    switch (size) {
        // Goes through the unsigned type first, as a plain char may be signed: the byte 0xC8 must
        // give 200, not a huge number.
        case 1: return static_cast<std::uint8_t>(*p);
        case 2: return field<std::uint16_t>(p);
        case 4: return field<std::uint32_t>(p);
        default: return field<std::uint64_t>(p);
    }
}

// Reads a stream front to back: views straight into the current piece, joined across pieces.
class Cursor {
public:
    explicit Cursor(const DataStream& stream) : stream_(stream), reader_(stream) {}

    // Fails on an error, and gives nullopt when the stream does not hold all n bytes. The walks
    // here finish with a view before they read from the same cursor again.
    support::Result<std::optional<std::string_view>> read(std::uint64_t at, std::size_t n) {
        // `at` is compared first because the unsigned subtraction would wrap for an offset before
        // the view. With base 1000 and 500 bytes in view, 100 bytes at 1400 are served from it,
        // while at 1401 they no longer fit.
        if (at >= base_ && at - base_ + n <= view_.size()) {
            return std::optional<std::string_view>(
                view_.substr(static_cast<std::size_t>(at - base_), n));
        }
        const std::size_t i = reader_.piece_at(at);
        if (i < stream_.pieces.size()) {
            auto content = reader_.content(i);
            if (!content) return support::fail(content.error());
            view_ = *content;
            base_ = stream_.pieces[i].stream_offset;
            if (at - base_ + n <= view_.size()) {
                return std::optional<std::string_view>(
                    view_.substr(static_cast<std::size_t>(at - base_), n));
            }
        }
        // With the view emptied, the next read looks up its piece afresh.
        view_ = {};
        base_ = 0;
        return reader_.read(at, n);  // across pieces, or past the end
    }

private:
    const DataStream& stream_;
    StreamReader reader_;
    std::string_view view_;
    std::uint64_t base_ = 0;
};

// The data bytes at `reference` in a channel's signal data: a 4-byte length and the bytes.
support::Result<std::optional<std::span<const std::uint8_t>>> signal_bytes(
    StreamReader& reader, std::uint64_t reference) {
    auto length = reader.read(reference, 4);
    if (!length) return support::fail(length.error());
    // A reference outside the signal data is no failure: the caller counts the frame as missing
    // and goes on.
    if (!*length) return std::optional<std::span<const std::uint8_t>>();
    const std::uint32_t n = field<std::uint32_t>((*length)->data());
    // The length comes from the file and may be huge, so no more than the kept bytes are asked
    // for.
    auto bytes = reader.read(reference + 4, std::min<std::size_t>(n, vlsd_kept_bytes));
    if (!bytes) return support::fail(bytes.error());
    if (!*bytes) return std::optional<std::span<const std::uint8_t>>();
    return std::optional<std::span<const std::uint8_t>>(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>((*bytes)->data()), (*bytes)->size()));
}

// Turns the records of one run into frames in `run.output`. The context is shared between workers
// and only read; the cursor, the signal data readers and the counters are the walker's own, so
// workers need no lock for them. It refers to the context and the run, which must outlive it.
class RunWalker {
public:
    RunWalker(const GroupContext& context, Run& run)
        : context_(context),
          run_(run),
          filer_(run.output, context.dbc, context.options),
          cursor_(context.stream),
          index_(context.group.groups.size(), 0) {
        for (const DataStream* sd : context.signal_data) {
            // Stays in step with the channel groups, with null where there is no signal data;
            // `take` uses a reader only for groups that keep their bytes there.
            signal_.push_back(sd != nullptr ? std::make_unique<StreamReader>(*sd) : nullptr);
        }
    }

    Cursor& cursor() { return cursor_; }

    // Files a record of a CAN group whose data bytes are in it or in signal data.
    std::optional<std::string> take(std::size_t g, const char* record) {
        const ChannelGroup& group = context_.group.groups[g];
        const std::uint64_t index = index_[g]++;
        if (group.kind == FrameKind::None || group.kind == FrameKind::Remote) return std::nullopt;
        std::span<const std::uint8_t> outside;
        if (group.bytes_in == BytesIn::SignalData) {
            auto bytes = signal_bytes(*signal_[g], bytes_reference(group, record));
            if (!bytes) return bytes.error();
            if (!*bytes) {
                ++run_.missing_bytes;
                return std::nullopt;
            }
            outside = **bytes;
        } else if (group.bytes_in == BytesIn::VlsdGroup && context_.track_of_group[g] >= 0) {
            return take_paired(g, record, index);
        }
        // `outside` is empty here when the record holds its own bytes, and also when the context
        // found no track for a VLSD source.
        return file(decode_record(group, record, index, context_.time_offset, outside));
    }

    // A VLSD entry of track t passes: records waiting for it are filed.
    std::optional<std::string> entry(std::size_t t, std::uint32_t length,
                                     std::span<const std::uint8_t> kept) {
        VlsdTrack& track = run_.tracks[t];
        const VlsdEntry& e = track.add_entry(length, kept);
        auto& pending = track.pending;
        // Entries pass in rising order, so a record waiting for an earlier place can no longer be
        // served. With 100, 120, 120 and 140 waiting, an entry at 120 counts the first as missing,
        // files the next two and leaves the last.
        while (track.pending_head < pending.size() && pending[track.pending_head].local < e.local) {
            ++run_.missing_bytes;
            ++track.pending_head;
        }
        // Several records may point at the same entry, hence a loop.
        while (track.pending_head < pending.size() &&
               pending[track.pending_head].local == e.local) {
            const PendingRecord& p = pending[track.pending_head++];
            if (auto failure = file_with(p.group, p.record(), p.index, e)) return failure;
        }
        // Served records are passed by moving the head; the vector is emptied once all of it is
        // served, which avoids shifting the rest for each one.
        if (track.pending_head == pending.size()) {
            track.pending_head = 0;
            pending.clear();
        }
        return std::nullopt;
    }

    // Tells `read_unsorted` whether it must read on past its end for entries still to come.
    bool waiting() const {
        for (const VlsdTrack& t : run_.tracks) {
            if (t.pending_head < t.pending.size()) return true;
        }
        return false;
    }

    // For the end of the walk: what still waits will meet no entry, and its frames are counted as
    // missing.
    void give_up_waiting() {
        for (VlsdTrack& t : run_.tracks) {
            run_.missing_bytes += t.pending.size() - t.pending_head;
            t.pending.clear();
            t.pending_head = 0;
        }
    }

    // Counts progress now and then, and hears a cancel.
    std::optional<std::string> step(std::uint64_t bytes) {
        if (++records_ % progress_every != 0) return std::nullopt;
        DecodeProgress* progress = context_.options.progress;
        // A cancel is heard through the progress object, so without one the run goes on to its
        // end.
        if (progress == nullptr) return std::nullopt;
        // `bytes` is the run's total so far and the counter is shared by all workers, so only the
        // growth is added. With 24-byte records, records 4096 and 8192 each add 98304.
        progress->bytes_parsed.fetch_add(bytes - counted_, std::memory_order_relaxed);
        counted_ = bytes;
        if (progress->cancel.load(std::memory_order_relaxed)) return std::string(cancelled_reason);
        return std::nullopt;
    }

private:
    // Pairs a record with its VLSD entry on either side of it: an entry already passed files the
    // record now, one still ahead makes it wait until `entry` meets it.
    std::optional<std::string> take_paired(std::size_t g, const char* record, std::uint64_t index) {
        const ChannelGroup& group = context_.group.groups[g];
        VlsdTrack& track = run_.tracks[static_cast<std::size_t>(context_.track_of_group[g])];
        const std::int64_t local = track.local_of(bytes_reference(group, record));
        if (const VlsdEntry* e = track.passed(local)) return file_with(g, record, index, *e);
        // The place lies in the stretch already walked, yet no entry is at hand for it, so waiting
        // would be in vain. The comparison is signed so that a negative `local` counts as behind
        // too.
        if (local < static_cast<std::int64_t>(track.consumed())) {
            ++run_.missing_bytes;
            return std::nullopt;
        }
        // Together with `max_pending` this limits what waits on one track to 4096 records of 1024
        // bytes, 4 MiB of record bytes.
        if (group.record_size >
            max_waiting_record) {  // far longer than a frame: never kept waiting
            ++run_.missing_bytes;
            return std::nullopt;
        }
        if (track.pending.size() - track.pending_head >= max_pending) {
            ++run_.missing_bytes;  // the oldest waits no longer
            ++track.pending_head;
        }
        // Served records at the front are erased in bulk, 4096 or more at a time, so the vector
        // cannot grow without end while something is always waiting. The head must go back to 0
        // with them.
        if (track.pending_head >= max_pending) {
            track.pending.erase(
                track.pending.begin(),
                track.pending.begin() + static_cast<std::ptrdiff_t>(track.pending_head));
            track.pending_head = 0;
        }
        PendingRecord& p = track.pending.emplace_back();
        p.local = local;
        p.group = g;
        p.index = index;
        // The record is kept with its bytes, because the cursor will have moved on by the time its
        // entry comes.
        p.keep(record, static_cast<std::size_t>(group.record_size));
        return std::nullopt;
    }

    std::optional<std::string> file_with(std::size_t g, const char* record, std::uint64_t index,
                                         const VlsdEntry& e) {
        // `length` is what the entry states in the file and may be more than was kept of it, so
        // the span must stop at the kept bytes.
        const std::size_t kept = std::min<std::size_t>(e.length, vlsd_kept_bytes);
        return file(decode_record(context_.group.groups[g], record, index, context_.time_offset,
                                  std::span<const std::uint8_t>(e.bytes, kept)));
    }

    // Files frames and error frames; a parsed record of another kind is dropped without a count.
    std::optional<std::string> file(const ParsedTextLine& parsed) {
        if (parsed.kind == LineKind::Frame) return filer_.add(parsed.frame, parsed.payload);
        if (parsed.kind == LineKind::ErrorFrame) filer_.add_error(parsed.error);
        return std::nullopt;
    }

    const GroupContext& context_;
    Run& run_;
    FrameFiler filer_;
    Cursor cursor_;
    std::vector<std::unique_ptr<StreamReader>> signal_;
    std::vector<std::uint64_t> index_;
    std::uint64_t records_ = 0;
    // Bytes already added to the shared progress, so that the next update adds only what is new.
    std::uint64_t counted_ = 0;
};

// One step of the unsorted walk: the record at `at`.
struct Step {
    // Record and Entry carry a size to move on by. The other three end a walk: End at the exact
    // end of the stream, Cut where a record does not fit into what is left, Unknown at an id of no
    // channel group.
    enum Kind : std::uint8_t { Record, Entry, End, Cut, Unknown } kind = End;
    int group = -1;
    std::uint64_t size = 0;        // of the whole record, id included
    const char* fields = nullptr;  // after the id (Record); after the length (Entry)
    std::uint32_t length = 0;      // of an entry
};

// Looks at one record without filing it or touching VLSD state, so the guesses, the probe in
// GroupContext and the real walk can all use it. Only a failing read is an error; bad data is told
// by `kind`.
support::Result<Step> step_at(const GroupContext& c, Cursor& cursor, std::uint64_t at) {
    Step s;
    const std::uint8_t id_size = c.group.record_id_size;
    if (at >= c.stream.size) return s;
    auto id = cursor.read(at, id_size);
    if (!id) return support::fail(id.error());
    if (!*id) {
        s.kind = Step::Cut;
        return s;
    }
    s.group = c.table.find(record_id((*id)->data(), id_size));
    if (s.group < 0) {
        s.kind = Step::Unknown;
        return s;
    }
    const ChannelGroup& g = c.group.groups[static_cast<std::size_t>(s.group)];
    if (!g.vlsd) {
        auto fields = cursor.read(at + id_size, static_cast<std::size_t>(g.record_size));
        if (!fields) return support::fail(fields.error());
        if (!*fields) {
            s.kind = Step::Cut;
            return s;
        }
        s.kind = Step::Record;
        s.fields = (*fields)->data();
        s.size = id_size + g.record_size;
        return s;
    }
    auto length = cursor.read(at + id_size, 4);
    if (!length) return support::fail(length.error());
    if (!*length) {
        s.kind = Step::Cut;
        return s;
    }
    s.length = field<std::uint32_t>((*length)->data());
    // Added in 64 bits, so a length near the 32-bit limit cannot wrap. A 1-byte id and a length of
    // 8 give 13.
    s.size = id_size + 4 + std::uint64_t{s.length};
    // Compared with what is left, so `at` plus a large size need not be formed. Entry therefore
    // promises that the whole entry lies in the stream, which `read_unsorted` relies on when it
    // reads the bytes.
    if (s.size > c.stream.size - at) {
        s.kind = Step::Cut;
        return s;
    }
    // `fields` stays null for an entry; a walk that wants its bytes reads them itself.
    s.kind = Step::Entry;
    return s;
}

// Gives -1 for a VLSD group that no CAN group takes its bytes from; walks step over its entries.
int track_of_entry(const GroupContext& c, int group) {
    const std::uint64_t id = c.group.groups[static_cast<std::size_t>(group)].record_id;
    for (std::size_t t = 0; t < c.vlsd_ids.size(); ++t) {
        if (c.vlsd_ids[t] == id) return static_cast<int>(t);
    }
    return -1;
}

}  // namespace

RecordTable::RecordTable(const DataGroup& group) {
    for (std::size_t i = 0; i < group.groups.size(); ++i) {
        const std::uint64_t id = group.groups[i].record_id;
        if (id < small_ids) {
            // Gaps are filled with -1: groups with ids 1 and 3 give -1, 0, -1, 1.
            if (small_.size() <= id) small_.resize(static_cast<std::size_t>(id) + 1, -1);
            // When two groups share an id the first one keeps it; `try_emplace` does the same for
            // large ids.
            if (small_[static_cast<std::size_t>(id)] < 0)
                small_[static_cast<std::size_t>(id)] = static_cast<int>(i);
        } else {
            large_.try_emplace(id, static_cast<int>(i));
        }
    }
}

// Keeps references to the group, the stream, the database and the options, so they must outlive
// the context. The runs share it, and it is not changed after construction.
GroupContext::GroupContext(const DataGroup& g, const DataStream& s,
                           std::vector<const DataStream*> sd, double offset, const dbc::Database& d,
                           const DecodeOptions& o)
    : group(g),
      stream(s),
      signal_data(std::move(sd)),
      table(g),
      time_offset(offset),
      dbc(d),
      options(o) {
    track_of_group.assign(g.groups.size(), -1);
    for (std::size_t i = 0; i < g.groups.size(); ++i) {
        const ChannelGroup& cg = g.groups[i];
        if (cg.kind == FrameKind::None || cg.bytes_in != BytesIn::VlsdGroup) continue;
        const int target = table.find(cg.bytes_source);
        // A source id that leads to no group, or to one that is not VLSD, leaves the track at -1.
        if (target < 0 || !g.groups[static_cast<std::size_t>(target)].vlsd) continue;
        // CAN groups with the same source share a track: two groups that both name id 5 give one
        // element in `vlsd_ids` and track 0 for both.
        auto found = std::find(vlsd_ids.begin(), vlsd_ids.end(), cg.bytes_source);
        if (found == vlsd_ids.end()) found = vlsd_ids.insert(vlsd_ids.end(), cg.bytes_source);
        track_of_group[i] = static_cast<int>(found - vlsd_ids.begin());
    }
    if (vlsd_ids.empty()) return;
    // Which comes first in this writer's pairs: look at the start of the data.
    Cursor cursor(stream);
    std::uint64_t at = 0;
    for (int n = 0; n < 256; ++n) {
        // Uses `table`, `vlsd_ids` and `track_of_group` of this very object, so they have to be
        // filled before.
        auto step = step_at(*this, cursor, at);
        // A failed or odd step only ends the look ahead; the real walk will meet it again and
        // report it. `entries_lead` then stays false, as it does when 256 steps show neither half
        // of a pair.
        if (!step || (step->kind != Step::Record && step->kind != Step::Entry)) break;
        if (step->kind == Step::Entry && track_of_entry(*this, step->group) >= 0) {
            entries_lead = true;
            break;
        }
        if (step->kind == Step::Record &&
            track_of_group[static_cast<std::size_t>(step->group)] >= 0)
            break;
        at += step->size;
    }
}

support::Result<std::optional<std::vector<VlsdTrack>>> skip_entries(const GroupContext& context,
                                                                    std::uint64_t from,
                                                                    std::uint64_t to,
                                                                    std::vector<VlsdTrack> tracks) {
    using Skipped = std::optional<std::vector<VlsdTrack>>;
    // nullopt means that the tracks could not be moved, not that something failed; the caller then
    // reads the run again from the known place.
    if (context.vlsd_ids.empty() || to <= from || to - from > guess_window) return Skipped();
    Cursor cursor(context.stream);
    std::uint64_t at = from;
    while (at < to) {
        auto s = step_at(context, cursor, at);
        if (!s) return support::fail(s.error());
        // A record in the gap would be lost if the run were accepted, so the gap is refused.
        if (s->kind != Step::Entry) return Skipped();
        const int t = track_of_entry(context, s->group);
        if (t >= 0) tracks[static_cast<std::size_t>(t)].skip_entry(s->length);
        at += s->size;
    }
    // The entries must end exactly at `to`. From 1000, two entries of 13 bytes end at 1026; had
    // the guess been 1020, it would lie inside the second one.
    return at == to ? Skipped(std::move(tracks)) : Skipped();
}

// One track for each of `vlsd_ids`, in that order, with base 0 because no entry comes before the
// start.
std::vector<VlsdTrack> first_tracks(const GroupContext& context) {
    std::vector<VlsdTrack> tracks;
    for (std::uint64_t id : context.vlsd_ids) {
        tracks.emplace_back(id);
        tracks.back().know_base(0);
    }
    return tracks;
}

// Needs a record size above 0, which `read_sorted_group` checks. Offsets follow from the index, so
// a run can start at any record without knowing the ones before.
support::Result<Run> read_sorted(const GroupContext& context, std::uint64_t first,
                                 std::uint64_t last) {
    Run run;
    RunWalker walker(context, run);
    const ChannelGroup& group = context.group.groups.front();
    const std::uint64_t size = group.record_size;
    run.entry = first * size;
    for (std::uint64_t i = first; i < last; ++i) {
        auto record = walker.cursor().read(i * size, static_cast<std::size_t>(size));
        if (!record) return support::fail(record.error());
        if (!*record) break;
        if (auto failure = walker.take(0, (*record)->data())) return support::fail(*failure);
        if (auto failure = walker.step((i + 1 - first) * size)) return support::fail(*failure);
    }
    run.exit = last * size;
    return run;
}

support::Result<Run> read_unsorted(const GroupContext& context, std::uint64_t entry,
                                   std::uint64_t end,
                                   std::optional<std::vector<VlsdTrack>> tracks) {
    Run run;
    run.entry = entry;
    if (tracks) {
        run.tracks = std::move(*tracks);
    } else {
        // Without a known state the tracks start with no base and have to find it from the
        // references and entries they meet.
        for (std::uint64_t id : context.vlsd_ids) run.tracks.emplace_back(id);
    }
    RunWalker walker(context, run);
    std::optional<std::vector<VlsdTrack>> at_exit;
    std::uint64_t at = entry;
    for (;;) {
        // The first place at or past `end` is the run's exit: with `end` at 1000, a 20-byte record
        // at 990 gives 1010. The tracks are copied here because the walk may go on for waiting
        // records, and the next run must start from the state at the exit.
        if (!at_exit && at >= end) {
            run.exit = at;
            at_exit = run.tracks;
            if (!walker.waiting()) break;
        }
        if (at_exit && !walker.waiting()) break;
        auto s = step_at(context, walker.cursor(), at);
        if (!s) return support::fail(s.error());
        if (s->kind == Step::End) break;
        if (s->kind == Step::Cut || s->kind == Step::Unknown) {
            // Past the exit such a place belongs to the next run, which will report it itself.
            if (!at_exit) {
                run.cut = s->kind == Step::Cut;
                if (s->kind == Step::Unknown) run.unknown_record_at = at;
            }
            break;
        }
        const auto g = static_cast<std::size_t>(s->group);
        if (s->kind == Step::Entry) {
            const int t = track_of_entry(context, s->group);
            if (t >= 0) {
                const std::uint64_t id_size = context.group.record_id_size;
                auto kept = walker.cursor().read(at + id_size + 4,
                                                 std::min<std::size_t>(s->length, vlsd_kept_bytes));
                if (!kept) return support::fail(kept.error());
                // `kept` needs no check for nullopt: `step_at` gives Entry only when the whole
                // entry is in the stream.
                const auto* bytes = reinterpret_cast<const std::uint8_t*>((**kept).data());
                if (auto failure =
                        walker.entry(static_cast<std::size_t>(t), s->length,
                                     std::span<const std::uint8_t>(bytes, (**kept).size()))) {
                    return support::fail(*failure);
                }
            }
        } else if (!at_exit) {
            // Records past the exit are not taken, as the next run files them; there only entries
            // matter, for the records still waiting.
            if (auto failure = walker.take(g, s->fields)) return support::fail(*failure);
        }
        at += s->size;
        if (auto failure = walker.step(at - entry)) return support::fail(*failure);
    }
    // Must come before the tracks are put back to their state at the exit, or the records left
    // waiting would not be counted.
    walker.give_up_waiting();
    if (!at_exit) {
        run.exit = at;
        at_exit = run.tracks;
    }
    run.tracks = std::move(*at_exit);
    // The copy made at the exit still lists records that were waiting then. This run has since
    // filed or counted them, so they must not reach the next run.
    for (VlsdTrack& t : run.tracks) {
        t.pending.clear();
        t.pending_head = 0;
    }
    return run;
}

support::Result<std::uint64_t> guess_entry(const GroupContext& context, std::uint64_t from,
                                           std::uint64_t to) {
    Cursor cursor(context.stream);
    const std::uint64_t last = std::min(to, from + guess_window);
    // Records have no marker, so each byte offset is tried in turn until a chain of 32 steps
    // holds.
    for (std::uint64_t candidate = from; candidate < last; ++candidate) {
        std::uint64_t at = candidate;
        std::size_t n = 0;
        bool holds = true;
        // A chain that reaches the end of the stream sooner holds as well, however short, but not
        // an empty one.
        while (n < chain_records && at < context.stream.size) {
            auto s = step_at(context, cursor, at);
            if (!s) return support::fail(s.error());
            if (s->kind != Step::Record && s->kind != Step::Entry) {
                holds = false;
                break;
            }
            at += s->size;
            ++n;
        }
        if (!holds || n == 0) continue;
        if (context.vlsd_ids.empty()) return candidate;
        // Start at the first of a pair, so that the run's first reference meets its first entry.
        at = candidate;
        for (std::size_t i = 0; i < chain_records && at < to; ++i) {
            auto s = step_at(context, cursor, at);
            if (!s) return support::fail(s.error());
            if (s->kind != Step::Record && s->kind != Step::Entry) break;
            // Which half leads was found by GroupContext. Where records lead and the guess falls
            // on an entry, that entry belongs to a record of the run before, so the start moves to
            // the next record; `skip_entries` later accounts for the entry passed over.
            const bool leads =
                context.entries_lead
                    ? s->kind == Step::Entry && track_of_entry(context, s->group) >= 0
                    : s->kind == Step::Record &&
                          context.track_of_group[static_cast<std::size_t>(s->group)] >= 0;
            if (leads) return at;
            at += s->size;
        }
        // No pair starts within the next 32 steps, so the plain start of the chain has to do.
        return candidate;
    }
    // A run started at its own end files no records, and the check in file order then settles the
    // range.
    return to;
}

}  // namespace trovo::mf4
