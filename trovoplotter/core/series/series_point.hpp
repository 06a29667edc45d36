// One point of a plottable series.
#pragma once

namespace trovoplotter {

struct SeriesPoint {
    double time = 0.0;   // seconds
    double value = 0.0;  // physical value
};

}  // namespace trovoplotter
