// Paths as a session file keeps them: relative to the file's folder for files below it, so that a
// folder with its logs and session can be moved or shared, absolute for any other.
#pragma once

#include <filesystem>
#include <string>

namespace trovoplotter {

// `file` as the session in `folder` stores it, with '/' between names.
std::string stored_path(const std::filesystem::path& file, const std::filesystem::path& folder);

// A stored path back as a path to open: relative ones from `folder`.
std::filesystem::path resolved_path(const std::string& stored, const std::filesystem::path& folder);

}  // namespace trovoplotter
