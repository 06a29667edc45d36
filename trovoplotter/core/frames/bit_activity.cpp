// Counting bit changes between consecutive frames: one XOR per pair, then its set bits.
#include <trovoplotter/core/frames/bit_activity.hpp>

#include <algorithm>
#include <bit>

namespace trovoplotter {
namespace {

constexpr std::size_t cancel_check_pairs = 1u << 16;

void ensure_bytes(BitActivity& activity, std::size_t bytes) {
    if (activity.changes.size() < bytes * 8) activity.changes.resize(bytes * 8, 0);
    if (activity.pairs_by_common.size() < bytes + 1) activity.pairs_by_common.resize(bytes + 1, 0);
    if (activity.compared.size() < bytes) activity.compared.resize(bytes, 0);
}

// Adds (or, with `Sign` -1, takes away) the pair of frames i - 1 and i.
template <int Sign>
void tally_pair(BitActivity& activity, const RowFrames& frames, std::size_t i) {
    const auto tally = [&](std::size_t& count) {
        if constexpr (Sign > 0)
            ++count;
        else
            --count;
    };
    const auto tally_bits = [&](std::uint64_t changed, std::size_t first_bit) {
        while (changed != 0) {
            tally(
                activity.changes[first_bit + static_cast<std::size_t>(std::countr_zero(changed))]);
            changed &= changed - 1;
        }
    };
    const trovo::CanFrame& frame = frames[i];
    const trovo::CanFrame& previous = frames[i - 1];
    if (!trovo::long_payload(frame) && !trovo::long_payload(previous)) {
        // Bytes from the length on are zero in both: only the common ones count.
        const unsigned common = std::min(frame.dlc, previous.dlc);
        const std::uint64_t mask =
            common >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * common)) - 1;
        ensure_bytes(activity, std::max(frame.dlc, previous.dlc));
        tally_bits((frame.data ^ previous.data) & mask, 0);
        tally(activity.pairs_by_common[common]);
        return;
    }
    std::uint8_t scratch[trovo::in_frame_bytes];
    std::uint8_t previous_scratch[trovo::in_frame_bytes];
    const std::span<const std::uint8_t> bytes = frames.bytes(i, scratch);
    const std::span<const std::uint8_t> before = frames.bytes(i - 1, previous_scratch);
    const std::size_t common = std::min(bytes.size(), before.size());
    ensure_bytes(activity, std::max(bytes.size(), before.size()));
    for (std::size_t b = 0; b < common; ++b) {
        tally_bits(static_cast<std::uint8_t>(bytes[b] ^ before[b]), 8 * b);
    }
    tally(activity.pairs_by_common[common]);
}

// Byte b was compared in the pairs with more than b bytes in common.
void sum_compared(BitActivity& activity) {
    std::size_t with_more = 0;
    for (std::size_t b = activity.pairs_by_common.size(); b-- > 0;) {
        if (b < activity.compared.size()) activity.compared[b] = with_more;
        with_more += activity.pairs_by_common[b];
    }
}

// Pairs (i - 1, i) for i in [from, to), taken away or added.
template <int Sign>
bool tally_pairs(BitActivity& activity, const RowFrames& frames, std::size_t from, std::size_t to,
                 const std::atomic<bool>* cancel) {
    for (std::size_t i = from; i < to; ++i) {
        if ((i - from) % cancel_check_pairs == cancel_check_pairs - 1 && cancel &&
            cancel->load(std::memory_order_relaxed))
            return false;
        tally_pair<Sign>(activity, frames, i);
    }
    return true;
}

}  // namespace

double BitActivity::ratio(std::size_t bit) const {
    const std::size_t byte = bit / 8;
    if (byte >= compared.size() || compared[byte] == 0 || bit >= changes.size()) return 0.0;
    return static_cast<double>(changes[bit]) / static_cast<double>(compared[byte]);
}

FrameSpan frames_in(const RowFrames& frames, std::optional<TimeRange> range) {
    if (!range) return {0, frames.size()};
    const std::size_t first = frames.count_before(range->from, false);
    return {first, std::max(first, frames.count_before(range->to, true))};
}

BitActivity count_bit_changes(const RowFrames& frames, std::optional<TimeRange> range,
                              const std::atomic<bool>* cancel) {
    const FrameSpan span = frames_in(frames, range);
    BitActivity activity;
    activity.begin = activity.end = span.first;
    if (span.last == span.first) return activity;
    activity.end = span.last;
    ensure_bytes(activity, frames[span.first].dlc);
    activity.complete = tally_pairs<1>(activity, frames, span.first + 1, span.last, cancel);
    sum_compared(activity);
    return activity;
}

void move_bit_changes(BitActivity& activity, const RowFrames& frames,
                      std::optional<TimeRange> range) {
    const FrameSpan span = frames_in(frames, range);
    // Pairs are counted by their second frame: those of (begin, end) now, of (first, last) next.
    const bool shares_pairs = activity.complete && activity.end > activity.begin &&
                              span.last > span.first && span.first < activity.end &&
                              activity.begin < span.last && activity.end <= frames.size();
    if (!shares_pairs) {
        activity = count_bit_changes(frames, range);
        return;
    }
    if (span.first > activity.begin)
        tally_pairs<-1>(activity, frames, activity.begin + 1, span.first + 1, nullptr);
    if (span.first < activity.begin)
        tally_pairs<1>(activity, frames, span.first + 1, activity.begin + 1, nullptr);
    if (span.last < activity.end)
        tally_pairs<-1>(activity, frames, span.last, activity.end, nullptr);
    if (span.last > activity.end)
        tally_pairs<1>(activity, frames, activity.end, span.last, nullptr);
    activity.begin = span.first;
    activity.end = span.last;
    ensure_bytes(activity, frames[span.first].dlc);
    sum_compared(activity);
}

}  // namespace trovoplotter
