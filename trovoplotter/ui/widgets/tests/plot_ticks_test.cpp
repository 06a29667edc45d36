// Axis ticks: nice steps, labels that never overlap and say the tick's value, for ranges from
// nanoseconds to hours and beyond.
#include <widgets/plot_ticks.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace widgets {
namespace {

// Checks compute_ticks() by the properties its result must have over many ranges, then by one
// exact layout and by ranges that must give nothing, and format_tick() by its text. Label widths
// come from this stand-alone measure of 7 points for each character, passed in as a callback, so
// the tests need no font and the widths can be worked out by hand.
double seven_per_char(std::string_view text) { return 7.0 * static_cast<double>(text.size()); }

// True when `step` is 1, 2 or 5 times a power of ten, up to `tolerance`.
bool is_nice(double step, double tolerance) {
    // The largest power of ten not above `step`: for 0.5 the logarithm is about -0.3, its floor -1
    // and the power 0.1, which matches at 5 * 0.1.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    // 10 is in the list for steps that rounding left just below a power of ten: 0.9999999 gives
    // the power 0.1 and is compared with 10 * 0.1.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (std::fabs(step - m * power) <= tolerance) return true;
    return false;
}

struct Case {
    double lo, hi, length;
    bool horizontal;
};

TEST(PlotTicks, NiceEvenlySpacedNonOverlappingAndTruthful) {
    const Case cases[] = {
        {0.0, 1e-6, 1600, true},        {3600.0, 3600.000002, 1600, true}, {0.0, 7200.0, 1600, true},
        {0.0, 7200.0, 300, true},       {-5.0, 5.0, 1600, true},           {0.1, 0.2, 500, true},
        {59.9, 60.1, 1600, true},       {1e9, 1e9 + 3.0, 1600, true},      {-1e12, 1e12, 800, true},
        {1e-15, 3e-15, 1600, true},     {0.0, 86400.0 * 3, 1600, true},    {12.345, 12.346, 120, true},
        {0.0, 1e-6, 60, false},         {-3.0, 1500.0, 400, false},        {0.0, 1.0, 44, false},
        {-1e-9, 1e-9, 200, false},      {1e300, 1.5e300, 300, false},      {99999.0, 100001.0, 1600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << "] over " << c.length
                                        << (c.horizontal ? " wide" : " high"));
        TickLayout layout;
        layout.length = c.length;
        // Labels of a wide axis may reach 24 points before its start and 4 past its end; those of
        // a high axis must stay within its length.
        layout.label_min = c.horizontal ? -24.0 : 0.0;
        layout.label_max = c.length + (c.horizontal ? 4.0 : 0.0);
        layout.horizontal = c.horizontal;
        layout.text_height = 13.0;
        layout.gap = 8.0;
        const auto ticks = compute_ticks(c.lo, c.hi, layout, seven_per_char);
        // Wide axes show several ticks; short ones at least one where the range holds a nice value.
        if (c.length >= 300) {
            EXPECT_GE(ticks.size(), 2u);
        }
        // Differences of tick values carry the rounding of values of the range's magnitude.
        const double rounding = std::max(std::fabs(c.lo), std::fabs(c.hi)) * 1e-15;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const PlotTick& t = ticks[i];
            EXPECT_GE(t.value, c.lo);
            EXPECT_LE(t.value, c.hi);
            // Offsets are linear in the value and start at `lo`: in 0..7200 over 1600 points, 3600
            // sits at 800.
            EXPECT_NEAR(t.offset, (t.value - c.lo) / (c.hi - c.lo) * c.length, 1e-6 * c.length);
            EXPECT_GE(t.label_lo, layout.label_min - 1e-9);
            EXPECT_LE(t.label_hi, layout.label_max + 1e-9);
            // The label reads back as the tick's value.
            const double read = std::strtod(t.label.c_str(), nullptr);
            // The label may be off by a thousandth of the tick spacing, so ticks near 3600 that
            // are less than a microsecond apart need enough decimals to differ. A single tick has
            // no spacing and uses its own size plus one.
            const double step = ticks.size() > 1 ? ticks[1].value - ticks[0].value : std::fabs(t.value) + 1.0;
            EXPECT_NEAR(read, t.value, step * 1e-3) << t.label;
            if (i == 0) continue;
            const PlotTick& before = ticks[i - 1];
            EXPECT_GE(t.label_lo - before.label_hi, layout.gap) << before.label << " / " << t.label;
            EXPECT_NE(t.label, before.label);
            const double gap = t.value - before.value;
            EXPECT_TRUE(is_nice(gap, 1e-9 * gap + rounding)) << gap;
            // Comparing each gap with the first one makes the spacing even along the whole axis.
            EXPECT_NEAR(gap, ticks[1].value - ticks[0].value, 1e-9 * gap + rounding);
        }
    }
}

TEST(PlotTicks, ChoosesTheFinestStepThatFits) {
    TickLayout layout;
    layout.length = 1000;
    // Limits far outside the axis keep the end labels from being ruled out, so the spacing alone
    // decides the step.
    layout.label_min = -100;
    layout.label_max = 1100;
    layout.gap = 8;
    // "0.0" .. "10.0" are at most 28 points wide: a step of 0.5 (50 points) fits, 0.2 (20) does not.
    const auto ticks = compute_ticks(0.0, 10.0, layout, seven_per_char);
    // 10 / 0.5 steps plus the tick at 0 make 21. ASSERT stops here on a mismatch, before the
    // elements are accessed.
    ASSERT_EQ(ticks.size(), 21u);
    EXPECT_EQ(ticks[1].label, "0.5");
    EXPECT_EQ(ticks.back().label, "10.0");
}

TEST(PlotTicks, NoTicksForUnusableRanges) {
    TickLayout layout;
    layout.length = 500;
    layout.label_max = 500;
    const double nan = std::nan("");
    const double inf = INFINITY;
    // The last pair has finite ends, but their difference of 2e308 overflows a double to infinity.
    for (auto [lo, hi] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {nan, 1.0}, {0.0, inf}, {-inf, 0.0}, {-1e308, 1e308}}) {
        EXPECT_TRUE(compute_ticks(lo, hi, layout, seven_per_char).empty()) << lo << " " << hi;
    }
    // An axis without length gets no ticks, even for a usable range.
    layout.length = 0;
    EXPECT_TRUE(compute_ticks(0.0, 1.0, layout, seven_per_char).empty());
}

TEST(PlotTicks, Labels) {
    struct {
        double value;
        // The power of ten of the last digit shown: -6 gives six decimals, and 2 for 1500 gives
        // none.
        int exponent;
        // In scientific notation the decimals span from this magnitude down to the exponent:
        // 1.5e10 with 9 leaves one, as in "1.2e+10", and 5e12 with 12 leaves none.
        double max_abs;
        const char* label;
    } cases[] = {
        {0.3, -1, 1.0, "0.3"},          {-0.0, -2, 1.0, "0.00"},       {3600.000002, -6, 3600.01, "3600.000002"},
        {1500.0, 2, 1500.0, "1500"},    {2e12, 12, 5e12, "2e+12"},     {1.2e10, 9, 1.5e10, "1.2e+10"},
        {2e-20, -20, 1e-19, "2.0e-20"}, {-250.0, 1, 300.0, "-250"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_tick(c.value, c.exponent, c.max_abs), c.label);
}

}  // namespace
}  // namespace widgets
