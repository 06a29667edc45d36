// The time range rule: never below 0, never past the newest data, [0, T] when wider, and live
// follow while the right edge sits at the newest data.
#include <trovoplotter/core/plot/plot_range.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace trovoplotter {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One frame's input: the view [x0, x1], the newest time now and the one of the frame before. An
// empty expected value means that the view needs no correction.
struct RangeCase {
    const char* what;
    double x0, x1, newest;
    std::optional<double> previous;
    bool live;
    std::optional<TimeRange> expected;
};

TEST(CorrectedRange, KeepsTheViewOnTheData) {
    // A shifted view keeps its width: [60, 70] becomes [50, 60]. Following allows the right edge
    // to be a thousandth of the width away from the previous newest time, about 0.01 for a width
    // of 10. An offset of 2^-10, about 0.00098, is within that; 0.1 is not. The power of two keeps
    // the expected bounds exact in binary, since they are compared for equality.
    const std::vector<RangeCase> cases = {
        {"zoomed out beyond the data snaps to [0, T]", -10, 100, 60, 60, false, TimeRange{0, 60}},
        {"exactly as wide as T also snaps", 5, 65, 60, 60, false, TimeRange{0, 60}},
        {"[0, T] itself is left alone", 0, 60, 60, 60, false, std::nullopt},
        {"panned to start at -5 moves to start at 0", -5, 5, 60, 60, false, TimeRange{0, 10}},
        {"panned to end at 70 moves to end at T", 60, 70, 60, 60, false, TimeRange{50, 60}},
        {"inside the data nothing changes", 10, 20, 60, 60, false, std::nullopt},
        {"ending exactly at T nothing changes", 50, 60, 60, 60, false, std::nullopt},
        {"no newest time: the rule is skipped", -5, 5, inf, std::nullopt, false, std::nullopt},
        {"NaN newest time: the rule is skipped", -5, 5, nan, std::nullopt, true, std::nullopt},
        {"without live capture new data does not move the view", 40, 50, 51, 50, false, std::nullopt},
        {"live: a view at the previous newest time follows", 40, 50, 51, 50, true, TimeRange{41, 51}},
        {"live: within a thousandth of the width still follows", 40, 50 - 0x1p-10, 51, 50, true,
         TimeRange{51 - (10 - 0x1p-10), 51}},
        {"live: panned back further stays", 39.9, 49.9, 51, 50, true, std::nullopt},
        {"live: before any previous newest time the view follows", 10, 20, 60, std::nullopt, true,
         TimeRange{50, 60}},
        {"live: wider than T gives [0, T]", 0, 10, 8, 7, true, TimeRange{0, 8}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(corrected_range(c.x0, c.x1, c.newest, c.previous, c.live), c.expected);
    }
}

TEST(CorrectedRange, LiveViewAdvancesFrameByFrameUntilPannedBack) {
    TimeRange view{0, 10};
    std::optional<double> previous;
    for (double newest = 12; newest <= 20; newest += 1) {
        // The first frame has no previous newest time, so [0, 10] jumps to [2, 12]. From then on
        // the right edge sits at the previous newest time and the view moves by 1 s a frame.
        if (const auto next = corrected_range(view.x0, view.x1, newest, previous, true)) view = *next;
        // Has to come after the call: the view still ends at the older time, and comparing it with
        // the new one would stop the following.
        previous = newest;
        EXPECT_EQ(view, (TimeRange{newest - 10, newest}));
    }
    view = {5, 15};  // the user pans back by 5 s
    for (double newest = 21; newest <= 25; newest += 1) {
        // The right edge, 15, is already 5 s behind the previous newest time of 20, and the
        // distance grows with each frame. The view stays put without a separate flag for having
        // been panned.
        EXPECT_EQ(corrected_range(view.x0, view.x1, newest, previous, true), std::nullopt);
        previous = newest;
    }
}

}  // namespace
}  // namespace trovoplotter
