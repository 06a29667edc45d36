// Just enough UTF-8 for reading logs: decode one code point, validate, and repair for printing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trovo::utf8 {

// Decodes the well-formed sequence at p (p < end) into code_point and returns its length in
// bytes; returns 0 for an ill-formed one (overlong forms and surrogates included).
std::size_t decode(const char* p, const char* end, char32_t& code_point) noexcept;

bool is_valid(std::string_view text) noexcept;

// The text with every ill-formed sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string to_lossy(std::string_view text);

}  // namespace trovo::utf8
