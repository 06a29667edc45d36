// Bit activity: how often each bit changed between consecutive frames of a row within a time
// range, counted afresh or moved along with the range.
#include <trovoplotter/core/frames/bit_activity.hpp>
#include <trovoplotter/core/testing/frames_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace trovoplotter {
namespace {

using testing::add_raw_frames;
using ::testing::ElementsAre;
using testing::RawFrame;

// Checks the counting of bit changes against hand-worked logs, then checks that counts moved from
// range to range equal counts made afresh. Each test fills a data set under this one key, builds
// the overview and reads a row through RowFrames. The moved counts are carried from one range to
// the next, so a mistake in one step would show in later ones too.
constexpr std::uint32_t key = 0x1A0;

// A counter in byte 0 (0, 1, 2, ...), a flag in bit 7 of byte 1 set from frame 6 on, byte 2
// constant, one frame every 0.1 s from 0.
trovo::DataSet counter_log(int frames) {
    trovo::DataSet data;
    std::vector<RawFrame> raw;
    for (int i = 0; i < frames; ++i) {
        raw.push_back(
            {0.1 * i,
             {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >= 6 ? 0x80 : 0), 0x55}});
    }
    add_raw_frames(data, key, raw);
    return data;
}

TEST(BitActivity, CountsTheChangesOfEachBitBetweenConsecutiveFrames) {
    const trovo::DataSet data = counter_log(9);
    const FrameOverview overview = build_frame_overview(data);
    const RowFrames frames(data, overview.rows.at(0));
    const BitActivity all = count_bit_changes(frames, std::nullopt);
    EXPECT_EQ(all.frames(), 9u);
    ASSERT_EQ(all.bytes(), 3u);
    ASSERT_EQ(all.changes.size(), 24u);
    EXPECT_THAT(all.compared, ElementsAre(8u, 8u, 8u));
    // Counting 0..8: bit 0 changes every time, bit 1 every second time, ...
    EXPECT_EQ(all.changes[0], 8u);
    EXPECT_EQ(all.changes[1], 4u);
    // Bit 2 flips at 3 -> 4 and 7 -> 8, bit 3 only at 7 -> 8.
    EXPECT_EQ(all.changes[2], 2u);
    EXPECT_EQ(all.changes[3], 1u);
    EXPECT_EQ(all.changes[4], 0u);
    // Bits are numbered byte * 8 + bit, so bit 7 of byte 1 is index 15.
    EXPECT_EQ(all.changes[15], 1u) << "the flag, set once";
    for (std::size_t bit = 16; bit < 24; ++bit) EXPECT_EQ(all.changes[bit], 0u) << bit;
    EXPECT_DOUBLE_EQ(all.ratio(0), 1.0);
    EXPECT_DOUBLE_EQ(all.ratio(1), 0.5);
    // One change in eight compared pairs.
    EXPECT_DOUBLE_EQ(all.ratio(15), 0.125);
    // Bit 99 would lie in byte 12 of a three-byte row; the ratio there is 0.
    EXPECT_EQ(all.ratio(99), 0.0);
}

TEST(BitActivity, CountsOnlyPairsWhoseFramesBothLieInTheRangeEndsIncluded) {
    const trovo::DataSet data = counter_log(9);
    const FrameOverview overview = build_frame_overview(data);
    const RowFrames frames(data, overview.rows.at(0));
    // Frames 2 (0.2 s) to 4 (0.4 s): the pairs 2-3 and 3-4.
    const BitActivity some = count_bit_changes(frames, TimeRange{0.2, 0.4});
    // `end` is one past the last frame, so 2 and 5 stand for frames 2, 3 and 4. The products 0.1 *
    // 2 and 0.1 * 4 are exactly the doubles 0.2 and 0.4, which is why both ends are hit; 0.1 * 3
    // is not exactly 0.3.
    EXPECT_EQ(some.begin, 2u);
    EXPECT_EQ(some.end, 5u);
    EXPECT_THAT(some.compared, ElementsAre(2u, 2u, 2u));
    EXPECT_EQ(some.changes[0], 2u);
    EXPECT_EQ(some.changes[1], 1u);  // 2 -> 3 keeps bit 1, 3 -> 4 clears it
    // 3 -> 4 is 011 -> 100, which sets bit 2.
    EXPECT_EQ(some.changes[2], 1u);
    EXPECT_EQ(some.changes[15], 0u) << "the flag was set at 0.6 s, outside";

    // Only frame 3, at about 0.3 s, lies in this range. It still gives `compared` its three
    // entries, all zero, and the ratio is 0 instead of a division by zero.
    const BitActivity one = count_bit_changes(frames, TimeRange{0.25, 0.35});
    EXPECT_EQ(one.frames(), 1u);
    EXPECT_THAT(one.compared, ElementsAre(0u, 0u, 0u)) << "one frame: no pair";
    EXPECT_EQ(one.ratio(0), 0.0);

    const BitActivity none = count_bit_changes(frames, TimeRange{5.0, 6.0});
    EXPECT_EQ(none.frames(), 0u);
    EXPECT_EQ(none.bytes(), 0u);
}

TEST(BitActivity, FramesOfOtherLengthsCompareTheBytesBothHave) {
    trovo::DataSet data;
    std::vector<std::uint8_t> fd(64, 0);
    std::vector<std::uint8_t> fd_next(64, 0);
    fd_next[40] = 0x10;
    fd_next[0] = 0x01;
    add_raw_frames(data, key, {{0.0, {0x00, 0x00}}, {0.1, {0x01}}, {0.2, fd}, {0.3, fd_next}});
    const FrameOverview overview = build_frame_overview(data);
    const BitActivity activity =
        count_bit_changes(RowFrames(data, overview.rows.at(0)), std::nullopt);
    ASSERT_EQ(activity.bytes(), 64u);
    // The lengths are 2, 1, 64 and 64. Byte 0 is in all four frames and so in three pairs, while
    // the one-byte frame takes byte 1 out of the first two.
    EXPECT_EQ(activity.compared[0], 3u);
    EXPECT_EQ(activity.compared[1], 1u) << "only the last pair has byte 1 in both frames";
    EXPECT_EQ(activity.compared[40], 1u);
    EXPECT_EQ(activity.changes[0], 3u);  // 0 -> 1 -> 0 -> 1
    // 0x10 is bit 4, so in byte 40 the index is 324.
    EXPECT_EQ(activity.changes[40 * 8 + 4], 1u);
    EXPECT_DOUBLE_EQ(activity.ratio(40 * 8 + 4), 1.0);
}

TEST(BitActivity, ACancelledCountSaysItIsIncomplete) {
    const trovo::DataSet data = counter_log(200'000);
    const FrameOverview overview = build_frame_overview(data);
    // Set before the count starts, so the outcome does not depend on timing.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(
        count_bit_changes(RowFrames(data, overview.rows.at(0)), std::nullopt, &cancel).complete);
    EXPECT_TRUE(count_bit_changes(RowFrames(data, overview.rows.at(0)), std::nullopt).complete);
}

// `moved` may have more bytes than `fresh`, since a longer frame may have been counted before it
// left the range. The changes of such extra bytes must be back at zero. A failed ASSERT leaves
// only this helper, which is why `where` names the range.
void expect_same_counts(const BitActivity& moved, const BitActivity& fresh,
                        const std::string& where) {
    EXPECT_EQ(moved.begin, fresh.begin) << where;
    EXPECT_EQ(moved.end, fresh.end) << where;
    for (std::size_t bit = 0; bit < fresh.changes.size(); ++bit)
        ASSERT_EQ(moved.changes[bit], fresh.changes[bit]) << where << " bit " << bit;
    for (std::size_t bit = fresh.changes.size(); bit < moved.changes.size(); ++bit)
        ASSERT_EQ(moved.changes[bit], 0u) << where << " bit " << bit;
    for (std::size_t byte = 0; byte < fresh.bytes(); ++byte)
        ASSERT_EQ(moved.compared[byte], fresh.compared[byte]) << where << " byte " << byte;
}

TEST(BitActivity, CountsMovedWithTheRangeEqualCountsMadeAfresh) {
    // Random bytes of random lengths on two channels, one of them long now and then.
    std::mt19937 random(7);
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    trovo::DataSet data;
    std::vector<RawFrame> raw;
    for (int i = 0; i < 400; ++i) {
        // About one frame in five has 12 bytes, the others 1 to 8, so neighbouring frames often
        // differ in length.
        std::vector<std::uint8_t> bytes(random() % 5 == 0 ? 12 : 1 + random() % 8);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random() & (random() % 2 ? 0x0F : 0xFF));
        raw.push_back({0.01 * i, bytes, static_cast<std::uint8_t>(1 + random() % 2)});
    }
    add_raw_frames(data, key, raw);
    const FrameOverview overview = build_frame_overview(data);
    // Both channels share the key, so this row reaches its frames through its positions and not as
    // the whole sequence.
    const RowFrames frames(data, *find_row(overview, key, 1));

    BitActivity moved = count_bit_changes(frames, TimeRange{1.0, 2.0});
    // Each range is reached from the one before: the steps slide, shrink, grow and jump with no
    // overlap, as from 3.9..4.0 to 0.0..0.5. 0.0..4.0 takes in all frames, the last being at 3.99
    // s.
    const TimeRange ranges[] = {{1.2, 2.5}, {1.1, 1.9}, {0.5, 2.2}, {1.5, 1.6},  {1.55, 3.0},
                                {0.0, 4.0}, {3.9, 4.0}, {0.0, 0.5}, {0.4, 0.45}, {0.44, 1.0}};
    for (const TimeRange& range : ranges) {
        move_bit_changes(moved, frames, range);
        expect_same_counts(moved, count_bit_changes(frames, range),
                           std::to_string(range.from) + ".." + std::to_string(range.to));
    }
    move_bit_changes(moved, frames, std::nullopt);
    expect_same_counts(moved, count_bit_changes(frames, std::nullopt), "everything");
}

TEST(BitActivity, CountsFollowALiveCaptureAsItGrows) {
    trovo::DataSet data = counter_log(5);
    FrameOverview overview = build_frame_overview(data);
    BitActivity moved =
        count_bit_changes(RowFrames(data, overview.rows.at(0)), TimeRange{0.0, 0.45});
    std::vector<RawFrame> more;
    for (int i = 5; i < 12; ++i) more.push_back({0.1 * i, {static_cast<std::uint8_t>(i), 0, 0x55}});
    add_raw_frames(data, key, more);
    extend_frame_overview(overview, data);
    // Made anew after the append and the extension, because a RowFrames covers the frames as they
    // were when it was built. Frames are added at the end, so the indices in `moved` still mean
    // the same frames: it goes from frames 0 to 4 on to frames 3 to 11.
    const RowFrames frames(data, overview.rows.at(0));
    // The range follows the newest frames, as the plots do during capture.
    move_bit_changes(moved, frames, TimeRange{0.3, 1.15});
    expect_same_counts(moved, count_bit_changes(frames, TimeRange{0.3, 1.15}), "after growing");
}

}  // namespace
}  // namespace trovoplotter
