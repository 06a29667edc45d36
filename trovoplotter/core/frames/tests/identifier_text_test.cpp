// Identifiers as the frames view writes them, their names, and the filter.
#include <trovoplotter/core/frames/identifier_text.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

// Checks how a key becomes text, how its name is looked up, and how a typed filter is compared
// with both. Keys are plain 32-bit numbers whose bit 31 marks an extended identifier.
TEST(IdentifierText, StandardOnesTakeThreeDigitsExtendedOnesEight) {
    EXPECT_EQ(identifier_text(0x1A0), "0x1A0");
    EXPECT_EQ(identifier_text(0x7), "0x007");
    EXPECT_EQ(identifier_text(0x98FEF100), "0x18FEF100");
    // Bit 31 decides the width, not the size of the value: 0x123 would fit three digits but is
    // padded to eight, and the mark itself is not written.
    EXPECT_EQ(identifier_text(0x80000123), "0x00000123");
}

TEST(IdentifierText, NamesComeFromTheMetadataOfTheKey) {
    trovo::DataSet data;
    data.metadata[0x1A0].name = "EngineData";
    EXPECT_EQ(identifier_name(data, 0x1A0), "EngineData");
    EXPECT_EQ(identifier_name(data, 0x1A1), "");
}

TEST(IdentifierText, TheFilterFindsTheHexDigitsWithOrWithout0xAndTheName) {
    EXPECT_TRUE(identifier_matches("", 0x1A0, ""));
    EXPECT_TRUE(identifier_matches("  ", 0x1A0, ""));
    EXPECT_TRUE(identifier_matches("1a0", 0x1A0, ""));
    EXPECT_TRUE(identifier_matches("0x1A0", 0x1A0, ""));
    EXPECT_TRUE(identifier_matches(" 0X1a0 ", 0x1A0, ""));
    EXPECT_TRUE(identifier_matches("a0", 0x1A0, ""));
    EXPECT_FALSE(identifier_matches("1a0", 0x1B0, ""));
    EXPECT_FALSE(identifier_matches("10", 0x1A0, "")) << "digits in a row, not scattered";
    // A prefix without digits matches nothing here, unlike the blank filters above.
    EXPECT_FALSE(identifier_matches("0x", 0x1A0, ""));

    // Extended: the 29-bit identifier and the key the tree writes.
    EXPECT_TRUE(identifier_matches("18fef1", 0x98FEF100, ""));
    EXPECT_TRUE(identifier_matches("0x98FEF100", 0x98FEF100, ""));
    EXPECT_FALSE(identifier_matches("98FEF100", 0x18FEF100, "")) << "a standard key has no bit 31";

    // The name, as the signal tree's filter matches.
    EXPECT_TRUE(identifier_matches("engine", 0x1A0, "EngineData"));
    // Names match more loosely than digits: the letters need only appear in order, so "Eng" and
    // "Dat" may have a gap between them.
    EXPECT_TRUE(identifier_matches("EngDat", 0x1A0, "EngineData"));
    EXPECT_FALSE(identifier_matches("brake", 0x1A0, "EngineData"));
}

}  // namespace
}  // namespace trovoplotter
