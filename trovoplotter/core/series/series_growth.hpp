// Series of a data set that only gains frames (the live capture): extended by the points of the
// frames added since they were made, with their threshold and index kept as computing them again
// from all frames would make them, at a cost set by the new frames alone.
#pragma once

#include <trovoplotter/core/series/signal_series.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>

#include <libtrovo/data_set.hpp>

namespace trovoplotter {

// Brings the series up to the frames of its message in `data`: computed in full the first time
// (or when the message lost frames since), extended afterwards. False, and the series unchanged,
// when its key names nothing in `data` (signals the user defined are looked up in `defined`).
bool grow_series(SignalSeries& series, const trovo::DataSet& data, const DefinedSignals& defined);

}  // namespace trovoplotter
