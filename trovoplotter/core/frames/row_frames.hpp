// The frames of one row of the frames view (an identifier on one channel) as a sequence of their
// own, found by binary search: the frame at a time with the bytes that changed since the one
// before, and the frames within a time range.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/frames/frame_overview.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovoplotter {

class RowFrames {
public:
    // Empty when `data` has no frames under the row's key.
    RowFrames(const trovo::DataSet& data, const IdentifierRow& row);

    std::size_t size() const { return shared_ ? positions_.size() : frames_.size(); }
    bool empty() const { return size() == 0; }
    const trovo::CanFrame& operator[](std::size_t i) const {
        return shared_ ? frames_[positions_[i]] : frames_[i];
    }
    // The frame's data bytes; `scratch` holds those of a classic frame.
    std::span<const std::uint8_t> bytes(std::size_t i,
                                        std::uint8_t (&scratch)[trovo::in_frame_bytes]) const {
        return trovo::frame_bytes((*this)[i], store_, scratch);
    }

    // How many frames lie before `time`, or at it too when `inclusive`.
    std::size_t count_before(double time, bool inclusive) const;

private:
    std::span<const trovo::CanFrame> frames_;
    std::span<const std::uint32_t> positions_;
    const trovo::PayloadBytes* store_ = nullptr;
    bool shared_ = false;
};

// A time range, ends included.
struct TimeRange {
    double from = 0.0;
    double to = 0.0;
    bool operator==(const TimeRange&) const = default;
};

// The bytes of the row's last frame at or before a time, and which of their bits differ from the
// row's frame before it (all bits of bytes that frame lacked; none for the row's first frame).
struct BytesAt {
    double time = 0.0;  // of the frame
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> changed;  // per byte, its bits that differ

    bool byte_changed(std::size_t i) const { return i < changed.size() && changed[i] != 0; }
};

// None before the row's first frame.
std::optional<BytesAt> bytes_at(const RowFrames& frames, double time);

// The row's last frame.
std::optional<BytesAt> last_bytes(const RowFrames& frames);

}  // namespace trovoplotter
