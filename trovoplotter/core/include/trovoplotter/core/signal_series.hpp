// One plottable series: owns its points and texts, refers to nothing in a data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trovoplotter {

struct SeriesPoint {
    double time = 0.0;   // seconds
    double value = 0.0;  // physical value
};

struct SignalSeries {
    std::string name;
    std::string unit;
    std::vector<SeriesPoint> points;  // ascending time for data from the frame store
    std::uint64_t key = 0;            // signal node id, with the delay flag for frame delay series
    double gap_threshold = 0.0;       // seconds; the drawn line breaks at larger steps
};

}  // namespace trovoplotter
