// `trovo export [FILE.dbc[@CHANNEL]...] LOG SIGNAL...`: the series the plots would show, as CSV on
// stdout. SIGNAL is Message.Signal, or Message.Signal:dt (Message:dt) for the frame delay of its
// message; an identifier no database describes is named as the tree names it, 0x1A0.B3; a J1939
// message sent by several sources is named with one of them, Message@0x21.Signal, and a message
// filed per channel with its channel, Message@ch2.Signal.
#include "commands.hpp"
#include "decode_inputs.hpp"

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

// Stripped from the argument before it is split at the dot, so it never becomes part of a signal
// name.
constexpr std::string_view delay_suffix = ":dt";

// "EEC1@0x21" gives "EEC1" and source 0x21 (decimal "@33" too); "Engine@ch2" gives channel 2.
struct MessageName {
    // The name without its suffix. When the argument has no valid suffix, source and channel stay
    // empty and message_key_for filters by name alone.
    std::string name;
    std::optional<std::uint8_t> source;
    std::optional<std::uint8_t> channel;
};

// Splits at the last '@' and takes the suffix off only if it is a valid source or channel.
// Otherwise the text stays whole as the name, so "Engine@x" or "Engine@300" is looked up literally
// and reported as not found.
MessageName parse_message_name(std::string text) {
    MessageName parsed;
    const std::size_t at = text.rfind('@');
    if (at != std::string::npos) {
        // With '@' as the last character the position equals the length, which compare still
        // accepts; the number is then empty and refused below.
        const bool channel = text.compare(at + 1, 2, "ch") == 0;
        const std::string number = text.substr(at + 1 + (channel ? 2 : 0));
        char* end = nullptr;
        // Base 0 lets the prefix decide for a source, so "0x21" and "33" are the same address, and
        // a leading zero means octal: "041" is 33 too. Channels are read as decimal, so "ch08" is
        // 8.
        const unsigned long value = std::strtoul(number.c_str(), &end, channel ? 10 : 0);
        if (!number.empty() && *end == '\0' && value <= 255) {
            (channel ? parsed.channel : parsed.source) = static_cast<std::uint8_t>(value);
            text.resize(at);
        }
    }
    parsed.name = std::move(text);
    return parsed;
}

// How an argument names one of several messages of the same name.
std::string spelled(const trovo::MessageMetadata& m) {
    // Builds the text that the error messages offer as choices, using the same '@' and "@ch" marks
    // that parse_message_name looks for.
    std::string name = m.name;
    if (m.j1939) {
        name += '@';
        name += trovo::j1939::address_text(m.j1939->source);
    }
    if (m.channel) {
        name += "@ch";
        name += std::to_string(*m.channel);
    }
    return name;
}

// Searches the loaded databases, not the log, so that message_key_for can tell an unknown name
// from a known message that did not occur.
bool any_database_has(const trovo::Databases& databases, const std::string& name) {
    for (const trovo::LoadedDatabase& database : databases) {
        for (const dbc::Message& message : database.dbc->messages) {
            if (message.name == name) return true;
        }
    }
    return false;
}

// The key of the one message the name picks among the data set's messages, or why there is none.
support::Result<trovo::MessageKey> message_key_for(const std::string& argument,
                                                   const MessageName& wanted,
                                                   const trovo::DataSet& data,
                                                   const DecodeInputs& inputs) {
    // The spelled form comes first in the pair, so sorting puts the choices in error messages in a
    // stable, readable order.
    std::vector<std::pair<std::string, trovo::MessageKey>> named;  // every message of the name
    for (const auto& [key, metadata] : data.metadata) {
        if (metadata.name == wanted.name) named.emplace_back(spelled(metadata), key);
    }
    std::sort(named.begin(), named.end());
    const auto fail = [&](const std::string& why) {
        return support::fail("'" + argument + "': " + why);
    };
    // Nothing decoded has this name. The reasons are tried in turn: the name is unknown
    // everywhere, a source was asked of a message that is only in a database, or the message
    // simply has no frames.
    if (named.empty()) {
        if (!any_database_has(inputs.databases, wanted.name))
            return fail("no message named '" + wanted.name + "' in the databases or the log");
        if (wanted.source)
            return fail("message '" + wanted.name +
                        "' was not read as J1939, so it has no sources");
        return fail("message '" + wanted.name + "' has no frames in " + inputs.log);
    }
    // Without a source or channel in the argument every entry passes, so a bare name works as long
    // as just one message carries it.
    std::vector<std::pair<std::string, trovo::MessageKey>> picked;
    for (const auto& entry : named) {
        const trovo::MessageMetadata& m = data.metadata.at(entry.second);
        if (wanted.source && (!m.j1939 || m.j1939->source != *wanted.source)) continue;
        // Compares optionals: a message filed without a channel is unequal to any wanted channel
        // and drops out.
        if (wanted.channel && m.channel != wanted.channel) continue;
        picked.push_back(entry);
    }
    // Lists all messages of the name, not just the picked ones, so that a wrong source or channel
    // is answered with those that exist.
    std::string names;
    for (const auto& entry : named) names += " " + entry.first;
    if (picked.size() == 1) return picked.front().second;
    if (picked.empty()) {
        // Separates a message that has no sources at all from one that has sources, but not the
        // wanted one.
        if (wanted.source && std::none_of(named.begin(), named.end(), [&](const auto& e) {
                return data.metadata.at(e.second).j1939.has_value();
            })) {
            return fail("message '" + wanted.name +
                        "' was not read as J1939, so it has no sources");
        }
        if (wanted.source) {
            return fail("no frames of '" + wanted.name + "' from source " +
                        trovo::j1939::address_text(*wanted.source) + "; its sources:" + names);
        }
        // The channel is set here: named is not empty and no source was wanted, so only the
        // channel filter can have emptied picked.
        return fail("no frames of '" + wanted.name + "' on channel " +
                    std::to_string(*wanted.channel) + "; it is in the log as:" + names);
    }
    const bool sources = data.metadata.at(picked.front().second).j1939.has_value();
    return fail("'" + wanted.name + "' comes from " + std::to_string(picked.size()) +
                (sources ? " sources" : " channels") + "; name one:" + names);
}

// Computes the series named by one SIGNAL argument (Message.Signal, Message.Signal:dt or the
// frame delay of a message alone, Message:dt), or says why it cannot.
support::Result<trovoplotter::SignalSeries> series_for(const std::string& argument,
                                                       const trovo::DataSet& data,
                                                       const DecodeInputs& inputs) {
    std::string_view name = argument;
    // The length must exceed the suffix, so ":dt" alone is not a delay request and fails the form
    // check below.
    const bool delay = name.size() > delay_suffix.size() && name.ends_with(delay_suffix);
    if (delay) name.remove_suffix(delay_suffix.size());
    // The first dot splits message from signal, so any later dot belongs to the signal name.
    const std::size_t dot = name.find('.');
    const bool message_delay = delay && dot == std::string_view::npos;
    // Only a delay may do without a dot. "Engine", ".Speed" and "Engine." are refused, while
    // "Engine:dt" passes.
    if (!message_delay && (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())) {
        return support::fail(
            "'" + argument +
            "' is not of the form Message.Signal, Message.Signal:dt or Message:dt");
    }
    // For Message:dt there is no dot, and substr with npos takes the whole name.
    const MessageName wanted = parse_message_name(std::string(name.substr(0, dot)));
    const auto key = message_key_for(argument, wanted, data, inputs);
    if (!key) return support::fail(key.error());
    const std::vector<trovo::SignalMetadata>& signals = data.metadata.at(*key).signals;

    std::optional<std::size_t> index;
    if (message_delay) {
        // The frame delay belongs to the message and not to one signal, so index 0 merely serves
        // to build the node.
        index = 0;
    } else {
        const std::string signal_name(name.substr(dot + 1));
        // Signals beyond the number of indexes a NodeId allows are not searched and are reported
        // as missing. Of several signals with the same name the first one wins.
        const std::size_t count = std::min(signals.size(), trovoplotter::NodeId::signal_index_count);
        for (std::size_t i = 0; i < count && !index; ++i) {
            if (signals[i].name == signal_name) index = i;
        }
        if (!index) {
            return support::fail("'" + argument + "': message '" + wanted.name +
                                 "' has no signal named '" + signal_name + "'");
        }
    }
    const auto node = trovoplotter::NodeId::signal(*key, static_cast<std::uint16_t>(*index));
    auto series =
        trovoplotter::compute_series(data, delay ? trovoplotter::SeriesKey::delay_of(node)
                                                 : trovoplotter::SeriesKey::values_of(node));
    if (!series) return support::fail("'" + argument + "': no series");
    return std::move(*series);
}

}  // namespace

// Works in the same order as run_decode up to the inputs, then resolves every SIGNAL argument
// against the one decoded data set. The first argument that fails ends the command with status 1.
int run_export(Arguments args) {
    const trovo::StoreUse store_use = take_store_use(args);
    const trovo::DecodeOptions options = take_decode_options(args);
    const auto inputs = take_inputs(args, options);
    if (!inputs) {
        if (inputs.error().empty()) return usage_error();
        std::fprintf(stderr, "trovo: %s\n", inputs.error().c_str());
        return 1;
    }
    // Unlike decode, export needs something after the log: at least one signal.
    if (inputs->rest.empty()) return usage_error();
    int status = 0;
    const auto data = decode_inputs(*inputs, options, store_use, status);
    if (!data) return status;

    // Everything is computed before the first byte goes out, so a failure prints nothing.
    std::vector<trovoplotter::SignalSeries> series;
    // Filled in a second loop, once series has stopped growing, so nothing made from its elements
    // meets a reallocation of that vector.
    std::vector<trovoplotter::CsvSeries> columns;
    for (const std::string& argument : inputs->rest) {
        auto one = series_for(argument, *data, *inputs);
        if (!one) {
            std::fprintf(stderr, "trovo export: %s\n", one.error().c_str());
            return 1;
        }
        series.push_back(std::move(one).value());
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
        // The heading is the argument as typed, suffix included, and series[i] belongs to rest[i]
        // because the loop above adds exactly one series per argument or returns. A signal named
        // twice gives two columns.
        columns.push_back({trovoplotter::csv_field(inputs->rest[i]), series[i].points});
    }
    // A failed write, such as to a full disk, must not end in status 0, or a script would take a
    // cut-off CSV for a whole one.
    if (!trovoplotter::write_series_csv(stdout, columns)) {
        std::fputs("trovo export: writing to standard output failed\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace trovo_cli
