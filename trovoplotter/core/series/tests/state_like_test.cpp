// States (few whole values, or named ones) are told from measurements.
#include <trovoplotter/core/series/state_like.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace trovoplotter {
namespace {

std::vector<SeriesPoint> values(std::vector<double> vs) {
    std::vector<SeriesPoint> points;
    for (std::size_t i = 0; i < vs.size(); ++i) points.push_back({static_cast<double>(i), vs[i]});
    return points;
}

TEST(StateLike, FewWholeValuesOrNamedOnes) {
    std::vector<double> sixteen, seventeen;
    for (int i = 0; i < 16; ++i) sixteen.push_back(i * 10);
    seventeen = sixteen;
    seventeen.push_back(-5);
    const struct {
        const char* what;
        std::vector<double> values;
        bool named;
        bool expected;
    } cases[] = {
        {"a gear", {0, 1, 1, 2, 3, 2, 1, 0}, false, true},
        {"sixteen distinct values", sixteen, false, true},
        {"seventeen distinct values", seventeen, false, false},
        {"a fraction anywhere", {0, 1, 2, 2.5, 1}, false, false},
        {"a fraction, but the DBC names values", {0, 1.5}, true, true},
        {"not a number", {0, 1, std::nan("")}, false, false},
        {"no points", {}, true, false},
    };
    const std::vector<ValueName> names = {{0, "Off"}};
    for (const auto& c : cases) {
        EXPECT_EQ(is_state_like(values(c.values), c.named ? std::span<const ValueName>(names)
                                                          : std::span<const ValueName>()),
                  c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace trovoplotter
