// Radix sort of frames by their 64-bit float time stamp.
#include <libtrovo/frame_sort.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace trovo {

namespace {

// Unsigned keys in the same order as the doubles (negative numbers reversed, sign flipped).
// -0.0 sorts just before +0.0, which an unstable sort is free to do.
inline std::uint64_t order_key(double time) {
    const auto bits = std::bit_cast<std::uint64_t>(time);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

constexpr std::size_t comparison_sort_limit = 256;

void radix_sort(FrameSequence& frames) {
    const std::size_t n = frames.size();
    FrameSequence buffer(n);
    CanFrame* from = frames.data();
    CanFrame* to = buffer.data();
    for (unsigned shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 256> counts{};
        for (std::size_t i = 0; i < n; ++i) ++counts[(order_key(from[i].time) >> shift) & 0xFF];
        // A byte shared by all keys leaves the order as it is.
        if (std::find(counts.begin(), counts.end(), n) != counts.end()) continue;
        std::size_t offset = 0;
        for (std::size_t& c : counts) {
            const std::size_t count = c;
            c = offset;
            offset += count;
        }
        for (std::size_t i = 0; i < n; ++i) {
            to[counts[(order_key(from[i].time) >> shift) & 0xFF]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != frames.data()) std::copy(from, from + n, frames.data());
}

}  // namespace

void sort_by_time(FrameSequence& frames) {
    const auto by_time = [](const CanFrame& a, const CanFrame& b) {
        return order_key(a.time) < order_key(b.time);
    };
    if (std::is_sorted(frames.begin(), frames.end(), by_time)) return;
    if (frames.size() <= comparison_sort_limit) {
        std::sort(frames.begin(), frames.end(), by_time);
    } else {
        radix_sort(frames);
    }
}

}  // namespace trovo
