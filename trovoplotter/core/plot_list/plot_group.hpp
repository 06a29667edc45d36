// One plot of the stack: its series, and an id that is never reused.
#pragma once

#include <trovoplotter/core/series/signal_series.hpp>

#include <cstdint>
#include <vector>

namespace trovoplotter {

struct PlotGroup {
    std::vector<SignalSeries> series;
    std::uint64_t id = 0;
};

}  // namespace trovoplotter
