// Reading DBC files: text in, Database out, or a message naming the line, column and what was
// expected.
#pragma once

#include <dbc/database.hpp>
#include <support/result.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace dbc {

// Parses the whole text of a DBC file (UTF-8).
support::Result<Database> parse(std::string_view text);

// Many real DBC files are Windows-1252 (units such as °C): text that is valid UTF-8 is returned
// as it is, anything else is converted from Windows-1252 to UTF-8.
std::string to_utf8(std::string_view bytes);

// Reads a file, converts its text with to_utf8 and parses it. Messages name the file.
support::Result<Database> read_file(const std::filesystem::path& path);

}  // namespace dbc
