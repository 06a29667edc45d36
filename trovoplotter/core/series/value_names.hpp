// Names the DBC gives to some values of a signal (VAL_), looked up by the physical value a series
// holds, so the window can show "Running" beside 2.
#pragma once

#include <dbc/database.hpp>

#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

struct ValueName {
    double value = 0.0;  // physical, computed from the raw value as the signal's points are
    std::string name;
    bool operator==(const ValueName&) const = default;
};

// The names of `signal`'s raw values as physical values, sorted by value; of two names for one
// value the first is kept.
std::vector<ValueName> value_names_of(const dbc::Signal& signal, std::span<const dbc::ValueDescription> raw_names);

// The name of exactly this value, if it has one; `names` sorted by value.
const std::string* find_value_name(std::span<const ValueName> names, double value);

}  // namespace trovoplotter
