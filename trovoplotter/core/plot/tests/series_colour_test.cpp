// Series colours: golden-ratio hues, HSV in single precision, 8-bit sRGB rounded half up.
#include <trovoplotter/core/plot/series_colour.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

TEST(SeriesColour, FirstFourColoursArePinned) {
    const struct {
        LinearRgb linear;
        Srgb8 encoded;
    } expected[] = {
        {{0.9f, 0.135f, 0.135f}, {243, 103, 103, 255}},
        {{0.135f, 0.3582f, 0.9f}, {103, 161, 243, 255}},
        {{0.5814f, 0.9f, 0.135f}, {201, 243, 103, 255}},
        {{0.9f, 0.135f, 0.8047f}, {243, 103, 232, 255}},
    };
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(k);
        const LinearRgb linear = series_linear_colour(k);
        EXPECT_NEAR(linear.r, expected[k].linear.r, 1e-4);
        EXPECT_NEAR(linear.g, expected[k].linear.g, 1e-4);
        EXPECT_NEAR(linear.b, expected[k].linear.b, 1e-4);
        EXPECT_EQ(series_colour(k), expected[k].encoded);
    }
}

TEST(SeriesColour, HueIsComputedInSinglePrecision) {
    // At position 1000003 the float product keeps only 1/128 of a turn: hue 0.875, where double
    // arithmetic would give 0.8541 and the colour of position 3, (243, 103, 232).
    EXPECT_EQ(series_colour(1000003), (Srgb8{243, 103, 219, 255}));
    EXPECT_EQ(series_colour(4), (Srgb8{103, 243, 228, 255}));
    EXPECT_EQ(series_colour(5), (Srgb8{243, 196, 103, 255}));
}

TEST(EncodeSrgb8, RoundsHalfUpAndClamps) {
    EXPECT_EQ(encode_srgb8(0.0f), 0);
    EXPECT_EQ(encode_srgb8(1.0f), 255);
    EXPECT_EQ(encode_srgb8(-0.5f), 0);
    EXPECT_EQ(encode_srgb8(2.0f), 255);
    EXPECT_EQ(encode_srgb8(0.0015654f), 5);  // the linear toe: 12.92 x 0.0015654 x 255 = 5.16
}

}  // namespace
}  // namespace trovoplotter
