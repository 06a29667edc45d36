// How the frames view names an identifier: its number in hex, its DBC name, and whether a filter
// text finds it.
#pragma once

#include <libtrovo/data_set.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace trovoplotter {

// "0x1A0" for a standard identifier (three digits at least), "0x18FEF100" for an extended one
// (eight digits, the 29-bit identifier without the key's bit 31).
std::string identifier_text(std::uint32_t key);

// The identifier's own part of a signal name: "1A0", "18FEF100".
std::string identifier_digits(std::uint32_t key);

// The name the DBC gives the message filed under `key` in `data`; empty when none does.
std::string_view identifier_name(const trovo::DataSet& data, trovo::MessageKey filed);

// Whether the filter text (the Signals tab's) finds the identifier: an empty pattern finds every
// one; otherwise the pattern, with or without "0x", is part of its hex digits (either way of
// writing an extended one: "18FEF100" or the key "98FEF100"; case ignored), or it matches the name
// as the signal tree's filter matches labels.
bool identifier_matches(std::string_view filter_text, std::uint32_t key, std::string_view name);

}  // namespace trovoplotter
