// Runs of bits between two cells of the bit grid, in either byte order, as DBC start bit and size.
#include <trovoplotter/core/frames/bit_run.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

constexpr auto intel = dbc::ByteOrder::LittleEndian;
constexpr auto motorola = dbc::ByteOrder::BigEndian;

TEST(BitRun, LittleEndianRunsAreContiguousInDbcNumberingFromTheLowestBit) {
    // Byte 0 bit 4 to byte 1 bit 3: DBC bits 4..11, whichever end the drag began at.
    EXPECT_EQ(bit_run({0, 4}, {1, 3}, intel), (BitRun{4, 8, intel}));
    EXPECT_EQ(bit_run({1, 3}, {0, 4}, intel), (BitRun{4, 8, intel}));
    EXPECT_EQ(bit_run({2, 5}, {2, 5}, intel), (BitRun{21, 1, intel}));
    EXPECT_EQ(bit_run({0, 7}, {0, 0}, intel), (BitRun{0, 8, intel}));
}

TEST(BitRun, BigEndianRunsStartAtTheMostSignificantBitAndGoOnInReadingOrder) {
    // Byte 0 bit 3 down to bit 0, then byte 1 bit 7 down to bit 4: start bit 3, 8 bits.
    EXPECT_EQ(bit_run({0, 3}, {1, 4}, motorola), (BitRun{3, 8, motorola}));
    EXPECT_EQ(bit_run({1, 4}, {0, 3}, motorola), (BitRun{3, 8, motorola}));
    // A whole byte: from bit 7 to bit 0, start bit 7.
    EXPECT_EQ(bit_run({0, 0}, {0, 7}, motorola), (BitRun{7, 8, motorola}));
    // A 16-bit value in bytes 2 and 3, most significant byte first: start bit 23.
    EXPECT_EQ(bit_run({2, 7}, {3, 0}, motorola), (BitRun{23, 16, motorola}));
}

TEST(BitRun, RunsStopAtSixtyFourBitsFromTheCellTheDragBeganOn) {
    EXPECT_EQ(bit_run({0, 0}, {9, 7}, intel), (BitRun{0, 64, intel}));
    EXPECT_EQ(bit_run({9, 7}, {0, 0}, intel), (BitRun{16, 64, intel}));
    EXPECT_EQ(bit_run({0, 7}, {9, 0}, motorola), (BitRun{7, 64, motorola}));
    EXPECT_EQ(bit_run({9, 0}, {0, 7}, motorola), (BitRun{23, 64, motorola}));
}

TEST(BitRun, CellsOfARunAndItsEnds) {
    const BitRun little{4, 8, intel};
    EXPECT_TRUE(in_run(little, {0, 4}));
    EXPECT_TRUE(in_run(little, {1, 3}));
    EXPECT_FALSE(in_run(little, {0, 3}));
    EXPECT_FALSE(in_run(little, {1, 4}));
    EXPECT_EQ(first_cell(little), (BitCell{0, 4}));
    EXPECT_EQ(last_cell(little), (BitCell{1, 3}));

    const BitRun big{3, 8, motorola};
    EXPECT_TRUE(in_run(big, {0, 3}));
    EXPECT_TRUE(in_run(big, {0, 0}));
    EXPECT_TRUE(in_run(big, {1, 7}));
    EXPECT_TRUE(in_run(big, {1, 4}));
    EXPECT_FALSE(in_run(big, {0, 4}));
    EXPECT_FALSE(in_run(big, {1, 3}));
    EXPECT_EQ(first_cell(big), (BitCell{0, 3}));
    EXPECT_EQ(last_cell(big), (BitCell{1, 4}));

    // The ends give the run back, and read in the other order they give that order's run.
    EXPECT_EQ(bit_run(first_cell(big), last_cell(big), motorola), big);
    EXPECT_EQ(bit_run(first_cell(big), last_cell(big), intel), (BitRun{3, 10, intel}));
}

TEST(BitRun, DefaultNamesCarryTheIdentifierAndStartBit) {
    EXPECT_EQ(default_signal_name(0x1A0, 8), "Sig_1A0_8");
    EXPECT_EQ(default_signal_name(0x7, 0), "Sig_007_0");
    EXPECT_EQ(default_signal_name(0x98FEF100, 23), "Sig_18FEF100_23");
}

}  // namespace
}  // namespace trovoplotter
