// Turning the stored frames of a message into plottable series.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/series/signal_series.hpp>

#include <cstdint>
#include <optional>

namespace trovoplotter {

// The physical values of one signal, one point per frame. None when the message or signal is
// not in the data set.
std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, std::uint32_t message_key,
                                           std::size_t signal_index, std::uint64_t key);

// The time between consecutive frames of the signal's message, unit "s".
std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, std::uint32_t message_key,
                                                 std::size_t signal_index, std::uint64_t key);

}  // namespace trovoplotter
