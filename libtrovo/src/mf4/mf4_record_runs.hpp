// Reading the records of one data group in runs, one run per worker. Sorted data (fixed-size
// records of one channel group) is cut at record boundaries. Unsorted data (record ids, records
// of several groups and sizes) can only be walked from a known record: every run but the first
// guesses where its first record starts, and the runs are checked in file order against where the
// run before really ended; a wrong guess is read again from there.
#pragma once

#include "mf4_channels.hpp"
#include "mf4_data_blocks.hpp"
#include "mf4_vlsd_track.hpp"

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace trovo::mf4 {

// Record ids of a data group: which channel group each one is.
class RecordTable {
public:
    explicit RecordTable(const DataGroup& group);
    // The index of the group in the data group, or -1.
    int find(std::uint64_t id) const {
        if (id < small_.size()) return small_[static_cast<std::size_t>(id)];
        const auto it = large_.find(id);
        return it != large_.end() ? it->second : -1;
    }

private:
    std::vector<int> small_;
    std::unordered_map<std::uint64_t, int> large_;
};

// What every run of a data group shares.
struct GroupContext {
    const DataGroup& group;
    const DataStream& stream;
    std::vector<const DataStream*>
        signal_data;  // per channel group, for those that keep bytes in SD blocks
    RecordTable table;
    std::vector<std::uint64_t> vlsd_ids;  // VLSD groups that CAN groups take their bytes from
    std::vector<int> track_of_group;      // per channel group: its VLSD track, or -1
    bool entries_lead = false;            // VLSD entries come before the records that point at them
    double time_offset = 0.0;
    const dbc::Database& dbc;
    const DecodeOptions& options;

    GroupContext(const DataGroup& g, const DataStream& s, std::vector<const DataStream*> sd,
                 double offset, const dbc::Database& d, const DecodeOptions& o);
};

struct Run {
    std::uint64_t entry = 0;
    std::uint64_t exit = 0;         // where the record after the run's last one starts
    std::vector<VlsdTrack> tracks;  // their state at `exit`
    std::size_t missing_bytes = 0;  // frames whose data bytes were not found, skipped
    std::optional<std::uint64_t> unknown_record_at;  // the walk stopped at a record id of no group
    bool cut = false;                                // the data ends inside a record
    FrameOutput output;
};

// Records [first, last) of a sorted data group.
support::Result<Run> read_sorted(const GroupContext& context, std::uint64_t first,
                                 std::uint64_t last);

// The records of an unsorted data group that start in [entry, end). `tracks`: the VLSD state at
// `entry` when it is known (a run of its own creates tracks that guess their base).
support::Result<Run> read_unsorted(const GroupContext& context, std::uint64_t entry,
                                   std::uint64_t end, std::optional<std::vector<VlsdTrack>> tracks);

// Where in [from, to) a run of unsorted records seems to start: the first offset from which a
// chain of records of known ids leads on, moved to the first record of an entry-record pair;
// `to` when none does.
support::Result<std::uint64_t> guess_entry(const GroupContext& context, std::uint64_t from,
                                           std::uint64_t to);

// When [from, to) holds nothing but VLSD entries (a run reads on past its end to pair its last
// records with them, and the next run starts after them), the tracks moved past them.
support::Result<std::optional<std::vector<VlsdTrack>>> skip_entries(const GroupContext& context,
                                                                    std::uint64_t from,
                                                                    std::uint64_t to,
                                                                    std::vector<VlsdTrack> tracks);

// The VLSD state at the start of the data.
std::vector<VlsdTrack> first_tracks(const GroupContext& context);

}  // namespace trovo::mf4
