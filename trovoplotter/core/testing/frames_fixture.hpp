// Frames of any channel and length for the frames view's tests, filed as a reader files them.
#pragma once

#include <libtrovo/data_set.hpp>

#include <cstdint>
#include <vector>

namespace trovoplotter::testing {

struct RawFrame {
    double time = 0.0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t channel = 1;
};

// Appends the frames under `key` (which may carry a channel), longer ones with their bytes in the
// key's payload store.
inline void add_raw_frames(trovo::DataSet& data, trovo::MessageKey key,
                           const std::vector<RawFrame>& frames) {
    trovo::FrameSequence& sequence = data.frames[key];
    for (const RawFrame& raw : frames) {
        trovo::CanFrame frame{
            raw.time,
            0,
            trovo::identifier_of(key),
            raw.channel,
            raw.bytes.size() > 8 ? trovo::FrameFlags::Fd : trovo::FrameFlags::None,
            0};
        trovo::set_payload(frame, raw.bytes, data.payloads[key]);
        sequence.push_back(frame);
    }
}

}  // namespace trovoplotter::testing
