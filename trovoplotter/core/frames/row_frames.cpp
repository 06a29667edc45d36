// Binary searches over one row's frames.
#include <trovoplotter/core/frames/row_frames.hpp>

#include <algorithm>

namespace trovoplotter {
namespace {

// Presents one identifier's frames on one channel as a sequence counted from 0 and finds frames in
// it by time. The constructor takes either the key's whole sequence or the positions the overview
// row lists, and the index operator hides which. count_before turns a time into an index, from
// which the lookups pick a frame and XOR its bytes with those of the row's frame before it.
// RowFrames only borrows its frames and positions, so the data set and the row must outlive it.
BytesAt bytes_of(const RowFrames& frames, std::size_t i) {
    std::uint8_t scratch[trovo::in_frame_bytes];
    const std::span<const std::uint8_t> bytes = frames.bytes(i, scratch);
    BytesAt at;
    at.time = frames[i].time;
    at.bytes.assign(bytes.begin(), bytes.end());
    at.changed.assign(bytes.size(), 0);
    if (i == 0) return at;
    // A second buffer is needed because `bytes` may still point into the first one.
    std::uint8_t previous_scratch[trovo::in_frame_bytes];
    const std::span<const std::uint8_t> previous = frames.bytes(i - 1, previous_scratch);
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        at.changed[b] =
            b < previous.size() ? static_cast<std::uint8_t>(bytes[b] ^ previous[b]) : 0xFF;
    }
    return at;
}

}  // namespace

RowFrames::RowFrames(const trovo::DataSet& data, const IdentifierRow& row) {
    const auto found = data.frames.find(row.filed);
    if (found == data.frames.end()) return;
    frames_ = found->second;
    store_ = trovo::payload_store(data, row.filed);
    shared_ = row.shares_key;
    if (!shared_) return;
    positions_ = row.positions;
    // An overview made from other data would point past these frames: none rather than others.
    if (!positions_.empty() && positions_.back() >= frames_.size()) positions_ = {};
}

// Relies on ascending times: frames below `low` belong to the count, frames from `high` on do not.
// For times 0.1, 0.2, 0.3 and `time` 0.2 the result is 2 when inclusive and 1 otherwise.
std::size_t RowFrames::count_before(double time, bool inclusive) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const double t = (*this)[middle].time;
        if (inclusive ? t <= time : t < time)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::optional<BytesAt> bytes_at(const RowFrames& frames, double time) {
    // Inclusive, so a frame exactly at `time` is found, and of several with that time stamp the
    // last one.
    const std::size_t count = frames.count_before(time, true);
    if (count == 0) return std::nullopt;
    return bytes_of(frames, count - 1);
}

std::optional<BytesAt> last_bytes(const RowFrames& frames) {
    if (frames.empty()) return std::nullopt;
    return bytes_of(frames, frames.size() - 1);
}

}  // namespace trovoplotter
