// Hand-built data sets and series for the model's tests: frames and metadata without a log.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/signal_series.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace trovoplotter::testing {

struct SignalDef {
    std::string name;
    std::string unit;
    std::uint64_t start_bit = 0;
    std::uint64_t size = 8;
    dbc::ByteOrder byte_order = dbc::ByteOrder::LittleEndian;
    dbc::ValueType value_type = dbc::ValueType::Unsigned;
    double factor = 1.0;
    double offset = 0.0;
};

inline trovo::SignalMetadata signal_metadata(const SignalDef& def) {
    trovo::SignalMetadata metadata;
    metadata.signal.name = def.name;
    metadata.signal.unit = def.unit;
    metadata.signal.start_bit = def.start_bit;
    metadata.signal.size = def.size;
    metadata.signal.byte_order = def.byte_order;
    metadata.signal.value_type = def.value_type;
    metadata.signal.factor = def.factor;
    metadata.signal.offset = def.offset;
    metadata.name = def.name;
    metadata.unit = def.unit;
    return metadata;
}

// Payload from data bytes, byte i in bits 8i..8i+7.
inline std::uint64_t payload(std::initializer_list<std::uint8_t> bytes) {
    std::uint64_t data = 0;
    unsigned i = 0;
    for (std::uint8_t b : bytes) data |= std::uint64_t{b} << (8 * i++);
    return data;
}

inline void add_metadata(trovo::DataSet& data, trovo::MessageKey key,
                         const std::vector<SignalDef>& signals) {
    trovo::MessageMetadata& metadata = data.metadata[key];
    metadata.id = trovo::identifier_of(key);
    for (const SignalDef& def : signals) metadata.signals.push_back(signal_metadata(def));
}

inline void add_frames(trovo::DataSet& data, std::uint32_t key,
                       const std::vector<std::pair<double, std::uint64_t>>& frames) {
    trovo::FrameSequence& sequence = data.frames[key];
    for (const auto& [time, bytes] : frames)
        sequence.push_back({time, bytes, key, 1, trovo::FrameFlags::None, 8});
}

// Frames of any length (time, bytes), longer ones with their bytes in the message's payload store,
// as a reader of CAN FD logs files them.
inline void add_frames_of_bytes(
    trovo::DataSet& data, std::uint32_t key,
    const std::vector<std::pair<double, std::vector<std::uint8_t>>>& frames) {
    trovo::FrameSequence& sequence = data.frames[key];
    for (const auto& [time, bytes] : frames) {
        trovo::CanFrame frame{time, 0, key, 1, trovo::FrameFlags::Fd, 0};
        trovo::set_payload(frame, bytes, data.payloads[key]);
        sequence.push_back(frame);
    }
}

// A message with its signals and frames (time, payload), as decode would file it.
inline void add_message(trovo::DataSet& data, std::uint32_t key, const std::vector<SignalDef>& signals,
                        const std::vector<std::pair<double, std::uint64_t>>& frames) {
    add_metadata(data, key, signals);
    add_frames(data, key, frames);
}

// A series that stands for a computed one in plot list tests.
inline SignalSeries series(SeriesKey key, std::string unit, std::string name = {}) {
    SignalSeries s;
    s.key = key;
    s.unit = std::move(unit);
    s.name = name.empty() ? std::to_string(key.signal_index()) : std::move(name);
    return s;
}

// The key of the values of signal `index` of message `key`.
inline SeriesKey values_key(std::uint32_t key, std::uint16_t index) {
    return SeriesKey::values_of(NodeId::signal(key, index));
}

// "id:n,n|id:..." with each series shown by its signal index: a compact picture of a plot list.
inline std::string layout(const std::vector<PlotGroup>& plots) {
    std::string text;
    for (const PlotGroup& g : plots) {
        if (!text.empty()) text += "|";
        text += std::to_string(g.id.value);
        text += ":";
        for (std::size_t i = 0; i < g.series.size(); ++i) {
            if (i) text += ",";
            text += std::to_string(g.series[i].key.signal_index());
        }
    }
    return text;
}

}  // namespace trovoplotter::testing
