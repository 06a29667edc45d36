// trovo decode FILE.dbc FILE.asc: decodes a log and prints a JSON summary of the data set.
#include "commands.hpp"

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
    std::vector<const trovo::MessageMetadata*> matched;
    for (const auto& [key, metadata] : data.metadata) {
        if (metadata.j1939) matched.push_back(&metadata);
    }
    const trovo::TransportCounts& t = data.transport;
    if (matched.empty() && t == trovo::TransportCounts{}) return std::nullopt;
    std::sort(matched.begin(), matched.end(), [](const auto* a, const auto* b) {
        return std::pair(a->j1939->pgn, a->j1939->source) <
               std::pair(b->j1939->pgn, b->j1939->source);
    });
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const trovo::MessageMetadata* m : matched) {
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

int run_decode(Arguments args) {
    const trovo::DecodeOptions options = take_decode_options(args);
    if (args.size() != 2) return usage_error();
    const auto db = dbc::read_file(args[0]);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 1;
    }
    const auto decoded = trovo::decode(args[1], *db, options);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", decoded.error().c_str());
        return 1;
    }
    const trovo::DataSet& data = *decoded;

    std::vector<std::uint32_t> keys;
    keys.reserve(data.frames.size());
    for (const auto& entry : data.frames) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    nlohmann::json messages = nlohmann::json::array();
    for (std::uint32_t key : keys) {
        const trovo::FrameSequence& frames = data.frames.at(key);
        const auto fd =
            std::count_if(frames.begin(), frames.end(), [](const trovo::CanFrame& frame) {
                return trovo::has_flag(frame.flags, trovo::FrameFlags::Fd);
            });
        messages.push_back({{"key", key},
                            {"frames", frames.size()},
                            {"fd_frames", fd},
                            {"known", data.metadata.count(key) != 0}});
    }
    std::vector<std::uint32_t> unknown(data.unknown_ids.begin(), data.unknown_ids.end());
    std::sort(unknown.begin(), unknown.end());
    nlohmann::json error_frames = nlohmann::json::array();
    for (const trovo::ErrorFrameRecord& e : data.error_frames) {
        error_frames.push_back({{"time", e.time}, {"channel", e.channel}, {"ecc", e.ecc}});
    }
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
    if (auto j1939 = j1939_summary(data)) summary["j1939"] = std::move(*j1939);
    std::cout << summary.dump(2) << '\n';
    return 0;
}

}  // namespace trovo_cli
