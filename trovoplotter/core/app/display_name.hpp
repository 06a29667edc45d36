// How a path is shown: its file name as text, since paths are bytes and may not be UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace trovoplotter {

// The last component when it is a normal name; otherwise (a path ending in a root, "." or "..")
// the whole path. Ill-formed UTF-8 becomes U+FFFD.
std::string display_name(const std::filesystem::path& path);

// Like display_name, but empty when the path has no normal last component.
std::string dbc_display_name(const std::filesystem::path& path);

}  // namespace trovoplotter
