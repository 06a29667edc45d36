// A row's frames found by time: the bytes of the frame at or before a time, with the bits that
// changed since the row's frame before it, on the row's own channel.
#include <trovoplotter/core/frames/row_frames.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

using testing::add_raw_frames;
using ::testing::ElementsAre;

// Builds an overview, opens one of its rows as RowFrames over the data, and asks for the bytes at
// chosen times. The change masks expected are the XOR of a frame with the one before it in the
// same row, so a set bit is a bit that flipped. The last test pairs a row with data it was not
// built from.
constexpr std::uint32_t key = 0x1A0;

TEST(RowFrames, BytesAtATimeAreTheLastFrameAtOrBeforeItWithTheBitsThatChanged) {
    trovo::DataSet data;
    add_raw_frames(
        data, key,
        {{1.0, {0x10, 0x20, 0x30}}, {2.0, {0x11, 0x20, 0x30}}, {3.0, {0x11, 0x20, 0xF0}}});
    const FrameOverview overview = build_frame_overview(data);
    const RowFrames frames(data, overview.rows.at(0));
    ASSERT_EQ(frames.size(), 3u);

    EXPECT_FALSE(bytes_at(frames, 0.99)) << "before the first frame";
    const auto first = bytes_at(frames, 1.0);
    ASSERT_TRUE(first);
    EXPECT_THAT(first->bytes, ElementsAre(0x10, 0x20, 0x30));
    EXPECT_THAT(first->changed, ElementsAre(0, 0, 0))
        << "the first frame has nothing to differ from";

    const auto between = bytes_at(frames, 2.5);
    ASSERT_TRUE(between);
    EXPECT_EQ(between->time, 2.0);
    EXPECT_THAT(between->bytes, ElementsAre(0x11, 0x20, 0x30));
    // 0x10 XOR 0x11 leaves bit 0; the other two bytes are equal.
    EXPECT_THAT(between->changed, ElementsAre(0x01, 0, 0));
    EXPECT_TRUE(between->byte_changed(0));
    EXPECT_FALSE(between->byte_changed(1));

    const auto last = last_bytes(frames);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->time, 3.0);
    // 0x30 XOR 0xF0 is 0xC0, the two top bits.
    EXPECT_THAT(last->changed, ElementsAre(0, 0, 0xC0));
    // A time past the end still finds the last frame.
    EXPECT_EQ(bytes_at(frames, 99.0)->time, 3.0);
}

TEST(RowFrames, ARowOnOneOfTwoChannelsComparesWithItsOwnChannelsFrames) {
    trovo::DataSet data;
    add_raw_frames(data, key,
                   {{1.0, {0x01}, 1}, {1.5, {0xFF}, 2}, {2.0, {0x03}, 1}, {2.5, {0xFE}, 2}});
    const FrameOverview overview = build_frame_overview(data);
    const RowFrames one(data, *find_row(overview, key, 1));
    const RowFrames two(data, *find_row(overview, key, 2));
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    // The flag decides whether a frame exactly at the given time counts: without it only the frame
    // at 1.0 comes before 2.0, with it both do.
    EXPECT_EQ(one.count_before(2.0, false), 1u);
    EXPECT_EQ(one.count_before(2.0, true), 2u);

    const auto at = bytes_at(one, 2.7);
    ASSERT_TRUE(at);
    EXPECT_THAT(at->bytes, ElementsAre(0x03));
    EXPECT_THAT(at->changed, ElementsAre(0x02))
        << "against 0x01 of its channel, not 0xFF of the other";
    EXPECT_FALSE(bytes_at(two, 1.2)) << "channel 2 has no frame yet";
    // Channel 2 went from 0xFF to 0xFE, so only bit 0 changed; against the 0x03 that came just
    // before on channel 1 the mask would be 0xFD.
    EXPECT_THAT(bytes_at(two, 2.7)->changed, ElementsAre(0x01));
}

TEST(RowFrames, LongPayloadsAndBytesThePreviousFrameLackedCountAsChanged) {
    trovo::DataSet data;
    std::vector<std::uint8_t> fd(64, 0xAA);
    std::vector<std::uint8_t> fd_changed = fd;
    fd_changed[63] = 0xAB;
    // The payload grows from 2 to 64 bytes and then changes only in its last byte, which covers
    // bytes without a predecessor and the far end of a long payload.
    add_raw_frames(data, key, {{1.0, {1, 2}}, {2.0, fd}, {3.0, fd_changed}});
    const FrameOverview overview = build_frame_overview(data);
    const RowFrames frames(data, overview.rows.at(0));

    const auto grown = bytes_at(frames, 2.0);
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->bytes.size(), 64u);
    EXPECT_EQ(grown->changed[0], 0xAA ^ 1);
    EXPECT_EQ(grown->changed[2], 0xFF) << "a byte the frame before lacked";
    // Missing bytes are marked as wholly changed, not compared with zero, which would give 0xAA.
    EXPECT_EQ(grown->changed[63], 0xFF);

    const auto last = bytes_at(frames, 3.0);
    ASSERT_TRUE(last);
    for (std::size_t b = 0; b < 63; ++b) EXPECT_EQ(last->changed[b], 0) << b;
    EXPECT_EQ(last->changed[63], 0x01);
}

TEST(RowFrames, AnOverviewOfOtherDataFindsNoFrames) {
    trovo::DataSet data;
    add_raw_frames(data, key, {{1.0, {1}, 1}, {1.5, {2}, 2}, {2.0, {3}, 1}});
    const FrameOverview overview = build_frame_overview(data);
    trovo::DataSet shorter;
    add_raw_frames(shorter, key, {{1.0, {1}, 1}});
    // The row lists positions 0 and 2, but this data has a single frame of the key. Position 0
    // would exist, yet the row as a whole comes out empty rather than partly filled.
    EXPECT_TRUE(RowFrames(shorter, *find_row(overview, key, 1)).empty());
    // Here the key itself is absent.
    EXPECT_TRUE(RowFrames(trovo::DataSet{}, *find_row(overview, key, 1)).empty());
}

}  // namespace
}  // namespace trovoplotter
