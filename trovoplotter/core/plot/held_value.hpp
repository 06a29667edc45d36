// The one answer every view gives to "what was the value at time t": the last sample received at
// or before t, held until the next one (sample and hold). There is none before the first sample,
// and it is stale when that sample is older than the series' gap threshold: its message had
// stopped. Legends, the cursor table and the status bar all read values through here.
#pragma once

#include <trovoplotter/core/series/signal_series.hpp>
#include <trovoplotter/core/series/value_names.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trovoplotter {

struct HeldValue {
    double time = 0.0;  // of the sample read
    double value = 0.0;
    bool stale = false;
    bool operator==(const HeldValue&) const = default;
};

// The last point with time at or before `time`; none when every point is later (or there are
// none, or the time is NaN). Points in ascending time.
std::optional<HeldValue> held_value(const SignalSeries& series, double time);

// What is shown where there is no value: an em dash.
inline constexpr std::string_view no_value = "\u2014";

// A value as legends and the cursor table show it: exactly four decimals.
std::string format_value(double value);

// A held value as the views show it: four decimals, then the value's name if it has one, then
// "(stale)" when stale; `no_value` for none.
std::string format_held_value(const std::optional<HeldValue>& held,
                              std::span<const ValueName> names);

}  // namespace trovoplotter
