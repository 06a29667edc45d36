// Counting each identifier's frames per channel, once over a log or as a live capture grows.
#include <trovoplotter/core/frames/frame_overview.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <tuple>

namespace trovoplotter {
namespace {

bool row_before(const IdentifierRow& a, const IdentifierRow& b) {
    return std::tie(a.key, a.channel) < std::tie(b.key, b.channel);
}

// The first row of `key` on `channel` or after it.
std::vector<IdentifierRow>::const_iterator first_row(const std::vector<IdentifierRow>& rows,
                                                     std::uint32_t key, std::uint8_t channel) {
    return std::lower_bound(
        rows.begin(), rows.end(), std::tie(key, channel),
        [](const IdentifierRow& row, const std::tuple<std::uint32_t&, std::uint8_t&>& wanted) {
            return std::tie(row.key, row.channel) < wanted;
        });
}

void add_length(IdentifierRow& row, std::uint16_t length) {
    const auto at = std::lower_bound(row.lengths.begin(), row.lengths.end(), length);
    if (at == row.lengths.end() || *at != length) row.lengths.insert(at, length);
}

// Lists where each row of a key that has just been seen on a second channel has its frames.
void index_positions(std::span<IdentifierRow* const> rows, const trovo::FrameSequence& frames) {
    std::array<IdentifierRow*, 256> by_channel{};
    for (IdentifierRow* row : rows) {
        row->positions.clear();
        row->positions.reserve(row->count);
        row->shares_key = true;
        by_channel[row->channel] = row;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        by_channel[frames[i].channel]->positions.push_back(static_cast<std::uint32_t>(i));
    }
}

// Counts the frames of the sequence `filed` (of identifier `key`) from `from` on into its rows, new
// rows into `fresh`.
void count_key(FrameOverview& overview, std::uint32_t key, trovo::MessageKey filed,
               const trovo::FrameSequence& frames, std::size_t from,
               std::vector<IdentifierRow>& fresh) {
    const auto first =
        overview.rows.begin() + (first_row(overview.rows, key, 0) - overview.rows.cbegin());
    auto last = first;
    while (last != overview.rows.end() && last->key == key) ++last;

    std::array<IdentifierRow*, 256> by_channel{};
    std::array<int, 256> last_length;
    last_length.fill(-1);
    std::vector<IdentifierRow*> rows;
    for (auto row = first; row != last; ++row) {
        if (row->filed != filed) continue;  // the identifier's frames of another channel
        by_channel[row->channel] = &*row;
        rows.push_back(&*row);
    }
    // At most one row per channel: the pointers into `fresh` stay valid.
    fresh.clear();
    fresh.reserve(by_channel.size());
    const bool was_shared = rows.size() >= 2;
    for (std::size_t i = from; i < frames.size(); ++i) {
        const trovo::CanFrame& frame = frames[i];
        IdentifierRow*& row = by_channel[frame.channel];
        if (row == nullptr) {
            row = &fresh.emplace_back();
            row->key = key;
            row->filed = filed;
            row->channel = frame.channel;
            row->first_time = row->last_time = frame.time;
            row->shares_key = was_shared;
            rows.push_back(row);
        }
        ++row->count;
        row->first_time = std::min(row->first_time, frame.time);
        row->last_time = std::max(row->last_time, frame.time);
        if (last_length[frame.channel] != frame.dlc) {
            add_length(*row, frame.dlc);
            last_length[frame.channel] = frame.dlc;
        }
        if (was_shared) row->positions.push_back(static_cast<std::uint32_t>(i));
    }
    if (!was_shared && rows.size() >= 2) index_positions(rows, frames);
}

void extend(FrameOverview& overview, const trovo::DataSet& data, const std::atomic<bool>* cancel) {
    std::vector<IdentifierRow> fresh;
    // New rows join the sorted ones once every key is counted: rows are looked up by binary search.
    std::vector<IdentifierRow> added;
    for (const auto& [key, frames] : data.frames) {
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        std::size_t& counted = overview.counted[key];
        if (counted >= frames.size()) continue;
        count_key(overview, trovo::identifier_of(key), key, frames, counted, fresh);
        overview.frames += frames.size() - counted;
        counted = frames.size();
        std::move(fresh.begin(), fresh.end(), std::back_inserter(added));
    }
    if (added.empty()) return;
    std::move(added.begin(), added.end(), std::back_inserter(overview.rows));
    std::sort(overview.rows.begin(), overview.rows.end(), row_before);
    overview.several_channels = std::any_of(
        overview.rows.begin(), overview.rows.end(),
        [&](const IdentifierRow& row) { return row.channel != overview.rows.front().channel; });
    overview.identifiers = 0;
    for (std::size_t i = 0; i < overview.rows.size(); ++i) {
        if (i == 0 || overview.rows[i].key != overview.rows[i - 1].key) ++overview.identifiers;
    }
}

}  // namespace

FrameOverview build_frame_overview(const trovo::DataSet& data, const std::atomic<bool>* cancel) {
    FrameOverview overview;
    extend(overview, data, cancel);
    return overview;
}

void extend_frame_overview(FrameOverview& overview, const trovo::DataSet& data) {
    extend(overview, data, nullptr);
}

const IdentifierRow* find_row(const FrameOverview& overview, std::uint32_t key,
                              std::uint8_t channel) {
    const auto found = first_row(overview.rows, key, channel);
    if (found == overview.rows.end() || found->key != key || found->channel != channel)
        return nullptr;
    return &*found;
}

std::optional<double> mean_rate(const IdentifierRow& row) {
    const double span = row.last_time - row.first_time;
    if (row.count < 2 || !(span > 0.0)) return std::nullopt;
    return static_cast<double>(row.count - 1) / span;
}

std::string lengths_text(const IdentifierRow& row) {
    std::string text;
    for (const std::uint16_t length : row.lengths) {
        if (!text.empty()) text += ", ";
        text += std::to_string(length);
    }
    return text;
}

}  // namespace trovoplotter
