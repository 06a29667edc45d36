// Reassembly and filing by parameter group and source, over a decoded data set.
#include "j1939_pass.hpp"

#include "matcher.hpp"
#include "transport.hpp"

#include <libtrovo/frame_sort.hpp>
#include <libtrovo/j1939.hpp>
#include <libtrovo/message_metadata.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace trovo::j1939 {
namespace {

// Every TP.CM and TP.DT frame of the log, in time order.
std::vector<TransportFrame> transport_frames(const DataSet& data) {
    // Each key's frames are in time order already: merging the runs is cheaper than sorting, and
    // taking the keys in order makes frames of equal time come out the same way every run.
    std::vector<std::uint32_t> keys;
    for (const auto& entry : data.frames) {
        if (channel_of(entry.first)) continue;  // filed per channel: not a frame of the log as read
        if (transport_key(identifier_of(entry.first))) keys.push_back(identifier_of(entry.first));
    }
    std::sort(keys.begin(), keys.end());
    std::size_t total = 0;
    for (const std::uint32_t key : keys) total += data.frames.at(key).size();
    std::vector<TransportFrame> frames;
    frames.reserve(total);
    std::vector<std::size_t> run_ends;
    for (const std::uint32_t key : keys) {
        for (const CanFrame& frame : data.frames.at(key)) frames.push_back(transport_frame(frame));
        run_ends.push_back(frames.size());
    }
    const auto earlier = [](const TransportFrame& a, const TransportFrame& b) {
        return a.time < b.time;
    };
    // Neighbouring runs merged pairwise until one is left.
    while (run_ends.size() > 1) {
        std::vector<std::size_t> merged;
        for (std::size_t i = 0; i < run_ends.size(); i += 2) {
            if (i + 1 == run_ends.size()) {
                merged.push_back(run_ends[i]);
                break;
            }
            const std::size_t begin = i == 0 ? 0 : run_ends[i - 1];
            const auto first = frames.begin();
            std::inplace_merge(first + static_cast<std::ptrdiff_t>(begin),
                               first + static_cast<std::ptrdiff_t>(run_ends[i]),
                               first + static_cast<std::ptrdiff_t>(run_ends[i + 1]), earlier);
            merged.push_back(run_ends[i + 1]);
        }
        run_ends = std::move(merged);
    }
    return frames;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string transport_note(const TransportCounts& c) {
    std::string note = "J1939 transport protocol: " + counted(c.complete, "message", "messages") +
                       " put together, " + counted(c.dropped(), "session", "sessions") + " dropped";
    note += " (";
    bool first = true;
    const auto part = [&](std::size_t n, const char* why) {
        if (n == 0) return;
        note += (first ? "" : ", ") + std::to_string(n) + " " + why;
        first = false;
    };
    part(c.aborted, "aborted");
    part(c.timed_out, "timed out");
    part(c.lost_packet, "lost a packet");
    part(c.out_of_order, "packets out of order");
    part(c.interrupted, "interrupted by a new session");
    return note + ")";
}

// Files the put-together messages as frames of their own identifiers, with metadata for keys the
// log did not have yet; returns the keys whose frames must be sorted again.
support::Result<std::set<std::uint32_t>> file_messages(DataSet& data,
                                                       std::vector<ReassembledMessage>& messages,
                                                       const dbc::Database& dbc,
                                                       const DecodeOptions& options) {
    std::set<std::uint32_t> touched;
    for (ReassembledMessage& message : messages) {
        auto [sequence, fresh] = data.frames.try_emplace(message.key);
        if (fresh) {
            auto metadata = build_message_metadata(dbc, message.key, options.missing_attributes);
            if (!metadata) return support::fail(metadata.error());
            if (metadata->has_value())
                data.metadata.emplace(message.key, std::move(**metadata));
            else
                data.unknown_ids.insert(message.key);
        }
        CanFrame frame{message.time, 0, message.key, message.channel, FrameFlags::None, 0};
        set_payload(frame, message.bytes, data.payloads[message.key]);
        sequence->second.push_back(frame);
        touched.insert(message.key);
    }
    return touched;
}

// Moves the frames of `from` (and its payload store) behind those of `into`, the long frames'
// offsets moved along.
void append_key(DataSet& data, std::uint32_t from, FrameSequence& into, PayloadBytes& into_store) {
    FrameSequence& frames = data.frames.at(from);
    std::uint64_t moved_by = into_store.size();
    if (auto store = data.payloads.find(from); store != data.payloads.end()) {
        into_store.insert(into_store.end(), store->second.begin(), store->second.end());
        data.payloads.erase(store);
    }
    const std::size_t first = into.size();
    into.insert(into.end(), frames.begin(), frames.end());
    for (std::size_t i = first; i < into.size(); ++i) {
        if (long_payload(into[i])) into[i].data += moved_by;
    }
}

// Files the frames of `from` (and its payload store) under `to`, which has none.
void move_key(DataSet& data, std::uint32_t from, std::uint32_t to) {
    auto frames = data.frames.extract(from);
    frames.key() = to;
    data.frames.insert(std::move(frames));
    if (auto store = data.payloads.extract(from)) {
        store.key() = to;
        data.payloads.insert(std::move(store));
    }
    data.metadata.erase(from);
    data.unknown_ids.erase(from);
}

}  // namespace

support::Status apply_j1939(DataSet& data, const dbc::Database& dbc, const DecodeOptions& options) {
    const Matcher matcher(dbc, options.j1939);
    if (matcher.empty()) return support::success();

    // Transport sessions first: what they put together is filed by group and source like any frame.
    Reassembly reassembly = reassemble(transport_frames(data));
    data.transport = reassembly.counts;
    auto touched = file_messages(data, reassembly.messages, dbc, options);
    if (!touched) return support::fail(touched.error());
    for (const std::uint32_t key : *touched) sort_by_time(data.frames.at(key));
    // Sessions that all completed need no word: their messages are there to see.
    if (data.transport.dropped() > 0) {
        data.notes.push_back(transport_note(data.transport));
        ReportSink& reports =
            options.reports != nullptr ? *options.reports : standard_error_reports();
        reports.report(data.notes.back());
    }

    // The keys each filing key takes its frames from, in key order so the result does not depend
    // on the hash table's.
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    std::map<std::uint32_t, Matcher::Match> matches;
    for (const auto& entry : data.frames) {
        if (channel_of(entry.first)) continue;
        if (const auto match = matcher.match(identifier_of(entry.first))) {
            groups[match->key].push_back(identifier_of(entry.first));
            matches.emplace(match->key, *match);
        }
    }
    for (auto& [filed, keys] : groups) {
        std::sort(keys.begin(), keys.end());
        if (keys.size() == 1 && keys.front() != filed) {
            // One priority and destination, the usual case: the frames move without a copy.
            move_key(data, keys.front(), filed);
        } else if (keys.size() > 1) {
            FrameSequence frames;
            PayloadBytes store;
            for (const std::uint32_t key : keys) append_key(data, key, frames, store);
            for (const std::uint32_t key : keys) {
                data.frames.erase(key);
                data.metadata.erase(key);
                data.unknown_ids.erase(key);
            }
            // Frames of several priorities or destinations interleave in time.
            sort_by_time(frames);
            data.frames[filed] = std::move(frames);
            if (!store.empty()) data.payloads[filed] = std::move(store);
        }
        const Matcher::Match& match = matches.at(filed);
        auto metadata =
            build_message_metadata(dbc, *match.message, filed, options.missing_attributes);
        if (!metadata) return support::fail(metadata.error());
        metadata->j1939 =
            MessageMetadata::J1939Source{match.pgn, match.source, matcher.node_of(match.source)};
        data.metadata.insert_or_assign(filed, std::move(*metadata));
        data.unknown_ids.erase(filed);
    }
    return support::success();
}

}  // namespace trovo::j1939
