// What the fuzz targets of the log readers share: a small DBC with the attributes decoding needs,
// a sink that drops reports, and the invariants every data set must hold.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <cstdlib>
#include <string_view>

namespace reader_fuzz {

inline const dbc::Database& database() {
    static const dbc::Database db = [] {
        dbc::Database d;
        dbc::Message engine;
        engine.name = "Engine";
        engine.id = 0x123;
        engine.size = 8;
        dbc::Signal speed;
        speed.name = "Speed";
        speed.size = 16;
        engine.signals.push_back(speed);
        d.messages.push_back(engine);
        dbc::Message body = engine;
        body.name = "Body";
        body.id = 0x18FEF100;
        body.extended = true;
        d.messages.push_back(body);
        d.attribute_defaults = {{"Frequency", std::uint64_t{10}, false},
                                {"tv_shift", std::uint64_t{0}, false},
                                {"tv_scale", std::uint64_t{1}, false},
                                {"tv_decimal_places", std::uint64_t{0}, false}};
        return d;
    }();
    return db;
}

class DroppedReports final : public trovo::ReportSink {
public:
    void report(std::string_view line) override {
        if (line.empty()) std::abort();
    }
};

inline const trovo::DecodeOptions& options() {
    static DroppedReports sink;
    static const trovo::DecodeOptions o = [] {
        trovo::DecodeOptions d;
        d.reports = &sink;
        return d;
    }();
    return o;
}

// Frames are filed under their key and sorted by time; one of up to 8 bytes is zero past its
// length, a longer one (at most 64 bytes, CAN FD) finds all of them in its message's store.
inline void check(const support::Result<trovo::DataSet>& result) {
    if (!result) {
        if (result.error().empty()) std::abort();
        return;
    }
    for (const auto& [key, frames] : result->frames) {
        if (frames.empty()) std::abort();
        if ((result->metadata.count(key) != 0) == (result->unknown_ids.count(key) != 0)) std::abort();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const trovo::CanFrame& f = frames[i];
            // A J1939 frame is filed by group and source but keeps its own identifier.
            const auto metadata = result->metadata.find(key);
            const bool by_group = metadata != result->metadata.end() && metadata->second.j1939;
            if ((f.id != key && !by_group) || f.dlc > 64) std::abort();
            if (f.dlc < 8 && (f.data >> (8 * f.dlc)) != 0) std::abort();
            std::uint8_t scratch[trovo::in_frame_bytes];
            if (trovo::long_payload(f) &&
                trovo::frame_bytes(f, trovo::payload_store(*result, key), scratch).size() !=
                    f.dlc) {
                std::abort();
            }
            if (i > 0 && frames[i - 1].time > f.time) std::abort();
        }
    }
}

}  // namespace reader_fuzz
