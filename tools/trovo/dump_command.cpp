// `trovo dump FILE.dbc`: the parsed database as JSON, for scripts and for checking the reader.
#include "commands.hpp"

#include <dbc/reader.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

namespace trovo_cli {

namespace {

using nlohmann::json;

json multiplexer_json(const dbc::Multiplexer& mux) {
    switch (mux.kind) {
        case dbc::Multiplexer::Kind::None: return nullptr;
        case dbc::Multiplexer::Kind::Multiplexor: return "M";
        case dbc::Multiplexer::Kind::Multiplexed: return json{{"switch", mux.switch_value}};
        case dbc::Multiplexer::Kind::MultiplexedMultiplexor:
            return json{{"switch", mux.switch_value}, {"multiplexor", true}};
    }
    return nullptr;
}

// Which multiplexor, by name and index among the message's signals, and which of its raw values
// select the signal; null when every frame carries it.
json selection_json(const dbc::Message& message, const dbc::Signal& signal) {
    if (!signal.selected_by) return nullptr;
    const dbc::MultiplexSelection& selection = *signal.selected_by;
    json values = json::array();
    for (const dbc::RawRange& range : selection.values) values.push_back(json::array({range.low, range.high}));
    return json{
        {"multiplexor", message.signals.at(selection.multiplexor).name},
        {"multiplexor_index", selection.multiplexor},
        {"values", std::move(values)},
    };
}

json signal_json(const dbc::Message& message, const dbc::Signal& signal) {
    return json{
        {"name", signal.name},
        {"start_bit", signal.start_bit},
        {"size", signal.size},
        {"byte_order", signal.byte_order == dbc::ByteOrder::LittleEndian ? "little_endian" : "big_endian"},
        {"value_type", signal.value_type == dbc::ValueType::Signed ? "signed" : "unsigned"},
        {"factor", signal.factor},
        {"offset", signal.offset},
        {"minimum", signal.minimum},
        {"maximum", signal.maximum},
        {"unit", signal.unit},
        {"receivers", signal.receivers},
        {"multiplexer", multiplexer_json(signal.multiplexer)},
        {"selected_by", selection_json(message, signal)},
    };
}

json attribute_json(const dbc::AttributeValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            const char* kind = std::is_same_v<T, std::uint64_t>  ? "uint"
                               : std::is_same_v<T, std::int64_t> ? "int"
                               : std::is_same_v<T, double>       ? "float"
                                                                 : "string";
            return json{{"kind", kind}, {"value", v}};
        },
        value);
}

json database_json(const dbc::Database& db) {
    json messages = json::array();
    for (const auto& message : db.messages) {
        json signals = json::array();
        for (const auto& signal : message.signals) signals.push_back(signal_json(message, signal));
        messages.push_back(json{
            {"name", message.name},
            {"id", message.id},
            {"extended", message.extended},
            {"size", message.size},
            {"transmitter", message.transmitter},
            {"signals", std::move(signals)},
        });
    }
    // The first default of a name is the one decoding uses; later duplicates are left out.
    json defaults = json::object();
    for (const auto& entry : db.attribute_defaults) {
        if (!defaults.contains(entry.name)) defaults[entry.name] = attribute_json(entry.value);
    }
    return json{{"messages", std::move(messages)}, {"attribute_defaults", std::move(defaults)}};
}

}  // namespace

int run_dump(const Arguments& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return usage_error();
    const auto db = dbc::read_file(args[0]);
    if (!db) {
        std::fprintf(stderr, "trovo: %s\n", db.error().c_str());
        return 1;
    }
    // The reader hands over UTF-8, so dumping cannot meet invalid text; replace rather than throw
    // all the same.
    std::cout << database_json(*db).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace trovo_cli
