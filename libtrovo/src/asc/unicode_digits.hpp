// Decimal digits beyond ASCII: the tokenizer matches digits of every script as part of a number
// (and then refuses to convert them), so it has to recognise them in UTF-8.
#pragma once

#include <cstddef>

namespace trovo::asc {

// Whether the code point has Unicode general category Nd. Table generated from UnicodeData.txt.
bool is_unicode_decimal_digit(char32_t code_point);

// The length in bytes of the well-formed UTF-8 sequence at p (p < end) if it encodes a
// non-ASCII decimal digit, else 0.
std::size_t non_ascii_digit_length(const char* p, const char* end);

}  // namespace trovo::asc
