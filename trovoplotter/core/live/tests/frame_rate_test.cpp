// The live frame rate: frames over about the last second, from per-frame samples.
#include <trovoplotter/core/live/frame_rate.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

TEST(FrameRate, NoRateUntilSamplesSpanAQuarterSecond) {
    FrameRate rate;
    EXPECT_FALSE(rate.per_second());
    rate.sample(10.0, 0);
    EXPECT_FALSE(rate.per_second());
    rate.sample(10.1, 50);
    EXPECT_FALSE(rate.per_second());
    rate.sample(10.25, 125);
    ASSERT_TRUE(rate.per_second());
    EXPECT_DOUBLE_EQ(*rate.per_second(), 500.0);
}

TEST(FrameRate, FollowsTheLastSecondNotTheWholeCapture) {
    FrameRate rate;
    // Five seconds at 1000 frames/s, then a quiet bus.
    std::uint64_t frames = 0;
    double now = 0.0;
    for (int i = 0; i < 300; ++i, now += 1.0 / 60.0) {
        rate.sample(now, frames);
        frames += 1000 / 60;
    }
    ASSERT_TRUE(rate.per_second());
    EXPECT_NEAR(*rate.per_second(), 16.0 * 60.0, 20.0);
    for (int i = 0; i < 120; ++i, now += 1.0 / 60.0) rate.sample(now, frames);
    EXPECT_DOUBLE_EQ(*rate.per_second(), 0.0) << "two quiet seconds";
}

TEST(FrameRate, ACountThatStartsAgainStartsAfresh) {
    FrameRate rate;
    rate.sample(0.0, 0);
    rate.sample(1.0, 1000);
    rate.sample(1.1, 10);  // a new live data set
    EXPECT_FALSE(rate.per_second());
    rate.sample(1.6, 60);
    EXPECT_DOUBLE_EQ(*rate.per_second(), 100.0);
}

}  // namespace
}  // namespace trovoplotter
