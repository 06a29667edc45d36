// File content quoted in a failure text: every byte accounted for, none that a terminal, a C
// string or a one-line message would swallow or act on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trovo {

// `bytes` between single quotes, cut with "..." before the closing quote once the quoted text
// reaches `max_characters` characters. Printable characters, UTF-8 included, appear as they are;
// a tab as \t and a backslash as \\; NUL and other control bytes, bytes that are no UTF-8 and
// invisible code points (C1 controls, line separators, direction overrides, zero-width marks) as
// \xHH or \uHHHH.
std::string quoted_excerpt(std::string_view bytes, std::size_t max_characters);

}  // namespace trovo
