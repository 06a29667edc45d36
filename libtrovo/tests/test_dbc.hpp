// Small DBC databases built in code for the log library's tests.
#pragma once

#include <dbc/database.hpp>

#include <string>

namespace trovo::testing_dbc {

// Fields other than name, unit and size keep dbc::Signal's defaults, so the signals of one message
// differ only in name and unit.
inline dbc::Signal signal(std::string name, std::string unit = "") {
    dbc::Signal s;
    s.name = std::move(name);
    s.unit = std::move(unit);
    s.size = 8;
    return s;
}

// The identifier goes in without a mark for extended frames, since the flag carries that:
// small_database passes 0x1234 and true.
inline dbc::Message message(std::string name, std::uint32_t id, bool extended,
                            std::vector<dbc::Signal> signals) {
    dbc::Message m;
    m.name = std::move(name);
    m.id = id;
    m.extended = extended;
    m.size = 8;
    m.signals = std::move(signals);
    return m;
}

// Unlike message(), this takes no extended flag. The identifier is stored as passed, so the caller
// must give it in the form an attribute uses.
inline dbc::AttributeAssignment message_value(std::string name, std::uint32_t written_id,
                                              dbc::AttributeValue value) {
    dbc::AttributeAssignment a;
    a.name = std::move(name);
    a.object = dbc::AttributeObject::Message;
    a.message_id = written_id;
    a.value = std::move(value);
    return a;
}

inline dbc::AttributeAssignment signal_value(std::string name, std::uint32_t written_id,
                                             std::string signal, dbc::AttributeValue value) {
    // Built as a message's value and then redirected: the message identifier stays, because a
    // signal's name alone does not say which message it belongs to.
    dbc::AttributeAssignment a = message_value(std::move(name), written_id, std::move(value));
    a.object = dbc::AttributeObject::Signal;
    a.signal = std::move(signal);
    return a;
}

// The four defaults decoding needs: Frequency 100, tv_shift 1, tv_scale 2, tv_decimal_places 2.
inline std::vector<dbc::AttributeDefault> decoding_defaults() {
    return {{"Frequency", std::uint64_t{100}, false},
            {"tv_shift", std::uint64_t{1}, false},
            {"tv_scale", std::uint64_t{2}, false},
            {"tv_decimal_places", std::uint64_t{2}, false}};
}

// Standard message 291 "Engine" (Speed, Temp), extended 0x1234 "Body" (Door).
inline dbc::Database small_database() {
    dbc::Database db;
    db.messages.push_back(message("Engine", 291, false, {signal("Speed", "km/h"), signal("Temp", "C")}));
    db.messages.push_back(message("Body", 0x1234, true, {signal("Door")}));
    // Neither message gets a value of its own, so these defaults hold for both.
    db.attribute_defaults = decoding_defaults();
    return db;
}

}  // namespace trovo::testing_dbc
