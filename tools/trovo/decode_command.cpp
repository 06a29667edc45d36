// trovo decode [FILE.dbc[@CHANNEL]...] LOG: decodes a log and prints a JSON summary of the data
// set.
#include "commands.hpp"
#include "decode_inputs.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

namespace trovo_cli {
namespace {

// The J1939 parameter groups matched, per source, and the transport sessions; none for a log
// that was not read as J1939.
std::optional<nlohmann::ordered_json> j1939_summary(const trovo::DataSet& data) {
    // Points into data.metadata, which outlives this call and is not changed by it, so sorting
    // moves pointers and not the metadata.
    std::vector<const trovo::MessageMetadata*> matched;
    for (const auto& [key, metadata] : data.metadata) {
        if (metadata.j1939) matched.push_back(&metadata);
    }
    const trovo::TransportCounts& t = data.transport;
    // Transport counts alone are enough for a summary: a log with an aborted session but no
    // matched group still gets one, with an empty group list.
    if (matched.empty() && t == trovo::TransportCounts{}) return std::nullopt;
    // By parameter group, then by source within it, so the output does not depend on the order of
    // the metadata container: (61444, 3) comes before (61444, 33), and both before (65262, 0).
    std::sort(matched.begin(), matched.end(), [](const auto* a, const auto* b) {
        return std::pair(a->j1939->pgn, a->j1939->source) <
               std::pair(b->j1939->pgn, b->j1939->source);
    });
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const trovo::MessageMetadata* m : matched) {
        // frames.at throws for a missing key, so this relies on every message with J1939 metadata
        // having an entry in data.frames.
        groups.push_back(nlohmann::ordered_json{{"pgn", m->j1939->pgn},
                                                {"source", m->j1939->source},
                                                {"source_name", m->j1939->source_name},
                                                {"message", m->name},
                                                {"key", m->id},
                                                {"frames", data.frames.at(m->id).size()}});
    }
    nlohmann::ordered_json transport = {
        {"complete", t.complete},         {"aborted", t.aborted},
        {"timed_out", t.timed_out},       {"lost_packet", t.lost_packet},
        {"out_of_order", t.out_of_order}, {"interrupted", t.interrupted}};
    return nlohmann::ordered_json{{"groups", std::move(groups)},
                                  {"transport", std::move(transport)}};
}

}  // namespace

// The flags are taken out first because they may stand anywhere; take_inputs would otherwise
// mistake a leading flag for the log. What is left has to be the databases and one log.
int run_decode(Arguments args) {
    const trovo::StoreUse store_use = take_store_use(args);
    const trovo::DecodeOptions options = take_decode_options(args);
    const auto inputs = take_inputs(args, options);
    if (!inputs) {
        // An empty error text is how take_inputs marks bad usage, which exits with 2; a database
        // that cannot be read carries a reason and exits with 1.
        if (inputs.error().empty()) return usage_error();
        std::fprintf(stderr, "trovo: %s\n", inputs.error().c_str());
        return 1;
    }
    if (!inputs->rest.empty()) return usage_error();
    int status = 0;
    const auto decoded = decode_inputs(*inputs, options, store_use, status);
    // decode_inputs has already printed the reason and set the status.
    if (!decoded) return status;
    const trovo::DataSet& data = *decoded;

    // The keys are sorted apart from the frames, so that the messages are listed in identifier
    // order whatever order data.frames iterates in.
    std::vector<trovo::MessageKey> keys;
    keys.reserve(data.frames.size());
    for (const auto& entry : data.frames) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), trovo::identifier_order);
    nlohmann::json messages = nlohmann::json::array();
    for (const trovo::MessageKey key : keys) {
        const trovo::FrameSequence& frames = data.frames.at(key);
        const auto fd =
            std::count_if(frames.begin(), frames.end(), [](const trovo::CanFrame& frame) {
                return trovo::has_flag(frame.flags, trovo::FrameFlags::Fd);
            });
        // A message can have frames without metadata, so this uses find and not at. It counts as
        // known only when metadata exists and is not marked raw.
        const auto metadata = data.metadata.find(key);
        nlohmann::json message = {
            {"key", trovo::identifier_of(key)},
            {"frames", frames.size()},
            {"fd_frames", fd},
            {"known", metadata != data.metadata.end() && !metadata->second.raw}};
        // Filed apart from the same identifier on other channels.
        if (const auto channel = trovo::channel_of(key)) message["channel"] = *channel;
        messages.push_back(std::move(message));
    }
    // Copied into a vector to be sorted by plain key value, not by identifier_order as the
    // messages above are.
    std::vector<trovo::MessageKey> unknown(data.unknown_ids.begin(), data.unknown_ids.end());
    std::sort(unknown.begin(), unknown.end());
    nlohmann::json error_frames = nlohmann::json::array();
    for (const trovo::ErrorFrameRecord& e : data.error_frames) {
        error_frames.push_back({{"time", e.time}, {"channel", e.channel}, {"ecc", e.ecc}});
    }
    // An ordered object prints its members in the order written here. The entries of messages and
    // error_frames are built as plain json, which sorts its keys, so theirs come out
    // alphabetically: channel, fd_frames, frames, key, known.
    nlohmann::ordered_json summary = {
        {"format", trovo::format_name(data.format)},
        {"format_reason", data.format_reason},
        {"start_time", trovo::to_iso8601(data.start_time)},
        {"threads", data.threads},
        {"page_size", data.page_size},
        {"pages_per_thread", data.pages_per_thread},
        {"chunk_size", data.chunk_size},
        {"messages", std::move(messages)},
        {"unknown_ids", std::move(unknown)},
        {"error_frames", std::move(error_frames)},
    };
    // The member is left out altogether, not written as null, when there is nothing about J1939 to
    // report.
    if (auto j1939 = j1939_summary(data)) summary["j1939"] = std::move(*j1939);
    std::cout << summary.dump(2) << '\n';
    return 0;
}

}  // namespace trovo_cli
