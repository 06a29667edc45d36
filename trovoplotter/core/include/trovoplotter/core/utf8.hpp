// UTF-8 checks and the lossy conversion used wherever raw bytes (paths, arguments) become text.
#pragma once

#include <string>
#include <string_view>

namespace trovoplotter {

bool is_valid_utf8(std::string_view bytes);

// Valid sequences are kept; every maximal ill-formed subsequence becomes one U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace trovoplotter
