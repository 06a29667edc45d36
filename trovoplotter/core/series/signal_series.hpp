// One plottable series: owns its points and texts, refers to nothing in a data set.
#pragma once

#include <trovoplotter/core/series/running_step_median.hpp>
#include <trovoplotter/core/series/series_memory.hpp>
#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>
#include <trovoplotter/core/series/value_names.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

// What a series computed from the live data set needs to grow with it instead of being computed
// again: how many of its message's frames its points were made from, and its steps' median.
struct SeriesGrowth {
    std::size_t frames_used = 0;
    RunningStepMedian steps;
};

struct SignalSeries {
    std::string name;
    std::string unit;
    SeriesArray<SeriesPoint> points;  // ascending time for data from the frame store
    SeriesKey key;                    // what the series is computed from
    double gap_threshold = 0.0;       // seconds; the drawn line breaks at larger steps
    ThinningIndex thinning;           // built from `points` whenever they are computed
    std::string message;              // the name of the DBC message it comes from
    std::vector<ValueName> value_names;  // the DBC's names for some of its values, sorted by value
    bool state_like = false;             // few whole values or named ones: drawn as steps
    std::optional<SeriesGrowth> growth = {};  // only for series that follow the live data set
    // For a J1939 message, filed once per source: that source's address ("0x21"), also said at the
    // end of the name (" · SA 0x21") so that the sources of one signal stay apart; else empty.
    std::string source = {};
    // The DBC signal's own name (for a frame delay: the signal it was asked for from; empty for an
    // unknown identifier's), which a saved layout names it by.
    std::string signal = {};
};

}  // namespace trovoplotter
