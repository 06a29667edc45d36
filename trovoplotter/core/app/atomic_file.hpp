// Writing a file so that it is either the old one or the new one whole, never half written: a
// crash or a full disk while writing leaves what was there before.
#pragma once

#include <support/result.hpp>

#include <filesystem>
#include <string_view>

namespace trovoplotter {

// Writes `bytes` to a hidden temporary file beside `path`, flushes it to the disk, renames it over
// `path` and flushes the folder. The failure is the system's reason alone ("No space left on
// device"): the caller says what it was saving.
support::Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace trovoplotter
