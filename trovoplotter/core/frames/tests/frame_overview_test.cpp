// The frames view's rows: one per identifier and channel, with counts, time span, rate and the
// data lengths seen; built from a whole data set or extended by the frames a live capture adds.
#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

using testing::add_raw_frames;
using ::testing::ElementsAre;

// Lays raw frames into a small data set, turns it into rows with build_frame_overview or
// extend_frame_overview, and compares them with counts worked out by hand. Rows are reached by
// index, which relies on their order by key and then channel, or by find_row. Extending works on
// an overview built earlier from the same, since grown, data set. The positions expected in a row
// count within the frames of its key across channels, starting at 0.
constexpr std::uint32_t engine = 0x1A0;
constexpr std::uint32_t extended = 0x98FEF100;  // bit 31: extended

std::vector<std::uint8_t> bytes(std::size_t n, std::uint8_t value = 0) {
    return std::vector<std::uint8_t>(n, value);
}

TEST(FrameOverview, CountsFramesPerIdentifierAndChannelSortedByIdentifier) {
    trovo::DataSet data;
    // Added first but expected last: with bit 31 set, this key is numerically larger than engine.
    // Entries without a channel land on channel 1, as the find_row calls below show.
    add_raw_frames(data, extended, {{0.0, bytes(8)}, {1.0, bytes(8)}});
    // The channels run 2, 1, 2, 1, 2, so channel 1 owns positions 1 and 3 of this key and channel
    // 2 owns 0, 2 and 4.
    add_raw_frames(data, engine,
                   {{0.5, bytes(8), 2},
                    {1.0, bytes(8), 1},
                    {1.5, bytes(8), 2},
                    {2.0, bytes(8), 1},
                    {2.5, bytes(8), 2}});
    const FrameOverview overview = build_frame_overview(data);
    ASSERT_EQ(overview.rows.size(), 3u);
    EXPECT_TRUE(overview.several_channels);
    // Keys are counted here, not rows: engine fills two of the three rows but is one identifier.
    EXPECT_EQ(overview.identifiers, 2u);
    EXPECT_EQ(overview.frames, 7u);

    const IdentifierRow& first = overview.rows[0];
    EXPECT_EQ(first.key, engine);
    EXPECT_EQ(first.channel, 1);
    EXPECT_EQ(first.count, 2u);
    EXPECT_EQ(first.first_time, 1.0);
    EXPECT_EQ(first.last_time, 2.0);
    EXPECT_TRUE(first.shares_key);
    EXPECT_THAT(first.positions, ElementsAre(1u, 3u));

    const IdentifierRow& second = overview.rows[1];
    EXPECT_EQ(second.key, engine);
    EXPECT_EQ(second.channel, 2);
    EXPECT_EQ(second.count, 3u);
    EXPECT_THAT(second.positions, ElementsAre(0u, 2u, 4u));
    EXPECT_EQ(mean_rate(second), 1.0);  // 2 intervals over 2 s

    const IdentifierRow& third = overview.rows[2];
    EXPECT_EQ(third.key, extended);
    EXPECT_FALSE(third.shares_key);
    EXPECT_TRUE(third.positions.empty()) << "a key on one channel needs no list of positions";
    // The pointer leads into overview.rows itself, so it holds only while the rows stay where they
    // are.
    EXPECT_EQ(find_row(overview, extended, 1), &third);
    EXPECT_EQ(find_row(overview, extended, 2), nullptr);
    EXPECT_EQ(find_row(overview, 0x123, 1), nullptr);
}

TEST(FrameOverview, ListsTheDataLengthsSeenAscending) {
    trovo::DataSet data;
    // Repeated lengths collapse to one entry and a frame without data still contributes its 0, so
    // six frames leave four lengths.
    add_raw_frames(data, engine,
                   {{0.0, bytes(8)},
                    {0.1, bytes(64)},
                    {0.2, bytes(8)},
                    {0.3, bytes(12)},
                    {0.4, bytes(64)},
                    {0.5, bytes(0)}});
    const FrameOverview overview = build_frame_overview(data);
    ASSERT_EQ(overview.rows.size(), 1u);
    EXPECT_THAT(overview.rows[0].lengths, ElementsAre(0, 8, 12, 64));
    EXPECT_EQ(lengths_text(overview.rows[0]), "0, 8, 12, 64");
    EXPECT_EQ(overview.rows[0].longest(), 64u);
    EXPECT_FALSE(overview.several_channels);
}

// A rate is intervals over time span, so one frame has no interval and three frames at the same
// instant would divide by zero; both give no value. With the span at 0.5 s, the same three frames
// give 2 / 0.5 = 4.
TEST(FrameOverview, RateNeedsTwoFramesAtDifferentTimes) {
    IdentifierRow row;
    row.count = 1;
    EXPECT_FALSE(mean_rate(row));
    row.count = 3;
    row.first_time = row.last_time = 2.0;
    EXPECT_FALSE(mean_rate(row));
    row.last_time = 2.5;
    EXPECT_EQ(mean_rate(row), 4.0);
}

TEST(FrameOverview, ExtendingCountsOnlyTheNewFramesAndIndexesAKeyWhenASecondChannelAppears) {
    trovo::DataSet data;
    add_raw_frames(data, engine, {{0.0, bytes(8)}, {0.1, bytes(8)}});
    FrameOverview overview = build_frame_overview(data);
    ASSERT_EQ(overview.rows.size(), 1u);
    EXPECT_FALSE(overview.rows[0].shares_key);

    // These take positions 2, 3 and 4 of the key, the middle one on channel 2, which turns a key
    // on one channel into a shared one.
    add_raw_frames(data, engine, {{0.2, bytes(8)}, {0.3, bytes(4), 2}, {0.4, bytes(8)}});
    // The smaller key sorts ahead of engine, so the row that was at index 0 moves to index 1.
    // References into the rows are therefore taken only after the extension.
    add_raw_frames(data, 0x100, {{0.35, bytes(2)}});
    extend_frame_overview(overview, data);
    ASSERT_EQ(overview.rows.size(), 3u);
    EXPECT_EQ(overview.frames, 6u);
    EXPECT_EQ(overview.rows[0].key, 0x100u);
    const IdentifierRow& one = overview.rows[1];
    const IdentifierRow& two = overview.rows[2];
    EXPECT_EQ(one.count, 4u);
    EXPECT_EQ(one.last_time, 0.4);
    // Positions 0 and 1 date from before the key was shared, when the row kept no list; the
    // extension has to fill them in as well as add 2 and 4.
    EXPECT_THAT(one.positions, ElementsAre(0u, 1u, 2u, 4u));
    EXPECT_EQ(two.count, 1u);
    EXPECT_THAT(two.positions, ElementsAre(3u));
    EXPECT_THAT(two.lengths, ElementsAre(4));
    EXPECT_TRUE(overview.several_channels);

    // Nothing new: nothing changes. Then more frames of the shared key are listed as they come.
    extend_frame_overview(overview, data);
    EXPECT_EQ(overview.frames, 6u);
    add_raw_frames(data, engine, {{0.5, bytes(4), 2}, {0.6, bytes(8), 1}});
    extend_frame_overview(overview, data);
    EXPECT_THAT(overview.rows[1].positions, ElementsAre(0u, 1u, 2u, 4u, 6u));
    EXPECT_THAT(overview.rows[2].positions, ElementsAre(3u, 5u));
    EXPECT_EQ(overview.rows[1].count, 5u);
}

TEST(FrameOverview, ManyKeysGainingRowsAtOnceStayOneRowPerKeyAndChannel) {
    // New rows join the others only after every key is counted, whatever order the keys come in.
    trovo::DataSet data;
    for (std::uint32_t key = 1; key <= 64; ++key) add_raw_frames(data, key, {{0.0, bytes(1)}});
    FrameOverview overview = build_frame_overview(data);
    // The existing keys gain a frame on channel 2 and then another on channel 1, so their channel
    // 1 rows end up with positions 0 and 2.
    for (std::uint32_t key = 1; key <= 64; ++key)
        add_raw_frames(data, key, {{1.0, bytes(1), 2}, {2.0, bytes(1)}});
    for (std::uint32_t key = 65; key <= 80; ++key) add_raw_frames(data, key, {{1.0, bytes(1)}});
    extend_frame_overview(overview, data);
    // 64 keys on two channels plus 16 new keys on one make 144 rows for 80 identifiers.
    ASSERT_EQ(overview.rows.size(), 64u * 2 + 16);
    EXPECT_EQ(overview.identifiers, 80u);
    for (std::uint32_t key = 1; key <= 64; ++key) {
        const IdentifierRow* one = find_row(overview, key, 1);
        ASSERT_NE(one, nullptr) << key;
        EXPECT_EQ(one->count, 2u) << key;
        EXPECT_THAT(one->positions, ElementsAre(0u, 2u)) << key;
        ASSERT_NE(find_row(overview, key, 2), nullptr) << key;
    }
}

TEST(FrameOverview, ACancelledBuildStopsEarly) {
    trovo::DataSet data;
    add_raw_frames(data, engine, {{0.0, bytes(8)}});
    // Set before the build starts, so the result does not depend on timing: the one frame present
    // must yield no row.
    const std::atomic<bool> cancel{true};
    EXPECT_TRUE(build_frame_overview(data, &cancel).rows.empty());
}

}  // namespace
}  // namespace trovoplotter
