// Per-block minimum and maximum positions of a series' values, built once with the series, so
// that thinning a visible range to two points per column costs time by the plot width, not by the
// number of points.
#pragma once

#include <trovoplotter/core/signal_series_point.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace trovoplotter {

struct ThinningIndex {
    // levels[k] holds, for consecutive blocks of the level's block size, the positions of the
    // smallest and the largest value (first of equals). Empty for short series.
    struct Level {
        std::size_t block_size = 0;
        std::vector<std::uint32_t> min_position;
        std::vector<std::uint32_t> max_position;
    };
    std::vector<Level> levels;
};

ThinningIndex build_thinning_index(std::span<const SeriesPoint> points);

}  // namespace trovoplotter
