// `trovo export FILE.dbc FILE.asc SIGNAL...`: the series the plots would show, as CSV on stdout.
// SIGNAL is Message.Signal, or Message.Signal:dt for the frame delay of the signal's message; a
// J1939 message sent by several sources is named with one of them: Message@0x21.Signal.
#include "commands.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/j1939.hpp>
#include <trovoplotter/core/series/series_csv.hpp>
#include <trovoplotter/core/series/signal.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovo_cli {

namespace {

constexpr std::string_view delay_suffix = ":dt";

const dbc::Message* find_message(const dbc::Database& dbc, std::string_view name) {
    for (const dbc::Message& message : dbc.messages) {
        if (message.name == name) return &message;
    }
    return nullptr;
}

// "EEC1@0x21" gives "EEC1" and source 0x21 (decimal "@33" too); none where it names no source.
std::optional<std::uint8_t> take_source(std::string& message_name) {
    const std::size_t at = message_name.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    const std::string text = message_name.substr(at + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value > 255) return std::nullopt;
    message_name.resize(at);
    return static_cast<std::uint8_t>(value);
}

// The key the frames of `message` are filed under: its own, or for a J1939 message the one of
// the source named (or of its only source). Prints why not and gives none otherwise.
std::optional<std::uint32_t> filed_key(const std::string& argument, const dbc::Message& message,
                                       std::optional<std::uint8_t> source,
                                       const trovo::DataSet& data) {
    std::vector<std::pair<std::uint8_t, std::uint32_t>> sources;
    for (const auto& [key, metadata] : data.metadata) {
        if (metadata.j1939 && metadata.name == message.name)
            sources.emplace_back(metadata.j1939->source, key);
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        if (!source) return message.key();
        std::fprintf(
            stderr,
            "trovo export: '%s': message '%s' was not read as J1939, so it has no sources\n",
            argument.c_str(), message.name.c_str());
        return std::nullopt;
    }
    for (const auto& [address, key] : sources) {
        if (source ? address == *source : sources.size() == 1) return key;
    }
    std::string names;
    for (const auto& entry : sources)
        names += " " + message.name + "@" + trovo::j1939::address_text(entry.first);
    if (source) {
        std::fprintf(stderr,
                     "trovo export: '%s': no frames of '%s' from source %s; its sources:%s\n",
                     argument.c_str(), message.name.c_str(),
                     trovo::j1939::address_text(*source).c_str(), names.c_str());
    } else {
        std::fprintf(stderr, "trovo export: '%s': '%s' comes from %zu sources; name one:%s\n",
                     argument.c_str(), message.name.c_str(), sources.size(), names.c_str());
    }
    return std::nullopt;
}

// Computes the series named by one SIGNAL argument, or prints why it cannot and returns none.
std::optional<trovoplotter::SignalSeries> series_for(const std::string& argument, const dbc::Database& dbc,
                                                     const trovo::DataSet& data, const std::string& dbc_path,
                                                     const std::string& asc_path) {
    std::string_view name = argument;
    const bool delay = name.size() > delay_suffix.size() && name.ends_with(delay_suffix);
    if (delay) name.remove_suffix(delay_suffix.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        std::fprintf(stderr, "trovo export: '%s' is not of the form Message.Signal or Message.Signal:dt\n",
                     argument.c_str());
        return std::nullopt;
    }
    std::string message_name(name.substr(0, dot));
    const std::string signal_name(name.substr(dot + 1));
    const std::optional<std::uint8_t> source = take_source(message_name);

    const dbc::Message* message = find_message(dbc, message_name);
    if (!message) {
        std::fprintf(stderr, "trovo export: '%s': %s has no message named '%s'\n", argument.c_str(),
                     dbc_path.c_str(), message_name.c_str());
        return std::nullopt;
    }
    const std::optional<std::uint32_t> filed = filed_key(argument, *message, source, data);
    if (!filed) return std::nullopt;
    const std::uint32_t key = *filed;
    const auto metadata = data.metadata.find(key);
    const bool has_frames = data.frames.contains(key) && metadata != data.metadata.end();
    // The series is computed from the data set's own copy of the definitions.
    std::optional<std::size_t> index;
    if (has_frames) {
        const std::vector<trovo::SignalMetadata>& signals = metadata->second.signals;
        const std::size_t count = std::min(signals.size(), trovoplotter::NodeId::signal_index_count);
        for (std::size_t i = 0; i < count && !index; ++i) {
            if (signals[i].name == signal_name) index = i;
        }
    }
    bool in_dbc = false;
    for (const dbc::Signal& signal : message->signals) in_dbc = in_dbc || signal.name == signal_name;
    if (!in_dbc && !index) {
        std::fprintf(stderr, "trovo export: '%s': message '%s' in %s has no signal named '%s'\n", argument.c_str(),
                     message_name.c_str(), dbc_path.c_str(), signal_name.c_str());
        return std::nullopt;
    }
    if (!has_frames) {
        std::fprintf(stderr, "trovo export: '%s': message '%s' (key 0x%X) has no frames in %s\n", argument.c_str(),
                     message_name.c_str(), static_cast<unsigned>(key), asc_path.c_str());
        return std::nullopt;
    }
    if (!index) {
        // Another DBC message with the same identifier came first and defined the frames' signals.
        std::fprintf(stderr, "trovo export: '%s': the frames of key 0x%X in %s carry no signal named '%s'\n",
                     argument.c_str(), static_cast<unsigned>(key), asc_path.c_str(), signal_name.c_str());
        return std::nullopt;
    }

    const auto node = trovoplotter::NodeId::signal(key, static_cast<std::uint16_t>(*index));
    return delay ? trovoplotter::compute_delay_signal(data, node) : trovoplotter::compute_signal(data, node);
}

}  // namespace

int run_export(Arguments args) {
    const trovo::DecodeOptions options = take_decode_options(args);
    if (args.size() < 3) return usage_error();
    const std::string& dbc_path = args[0];
    const std::string& asc_path = args[1];

    const auto dbc = dbc::read_file(dbc_path);
    if (!dbc) {
        std::fprintf(stderr, "trovo: %s\n", dbc.error().c_str());
        return 1;
    }
    const auto data = trovo::decode(asc_path, *dbc, options);
    if (!data) {
        std::fprintf(stderr, "trovo: %s\n", data.error().c_str());
        return 1;
    }

    // Everything is computed before the first byte goes out, so a failure prints nothing.
    std::vector<trovoplotter::SignalSeries> series;
    std::vector<trovoplotter::CsvSeries> columns;
    for (auto it = args.begin() + 2; it != args.end(); ++it) {
        std::optional<trovoplotter::SignalSeries> one = series_for(*it, *dbc, *data, dbc_path, asc_path);
        if (!one) return 1;
        series.push_back(std::move(*one));
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
        columns.push_back({trovoplotter::csv_field(args[i + 2]), series[i].points});
    }
    if (!trovoplotter::write_series_csv(stdout, columns)) {
        std::fputs("trovo export: writing to standard output failed\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace trovo_cli
