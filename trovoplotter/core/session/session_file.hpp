// Session files on disk. Writing is atomic: the text goes to a temporary file in the same folder,
// which is flushed to the disk and then renamed over the target, so a crash or a full disk while
// saving leaves the previous file whole.
#pragma once

#include <support/result.hpp>
#include <trovoplotter/core/session/session.hpp>

#include <filesystem>

namespace trovoplotter {

// Failures say what could not be done to which file, and why.
support::Status write_session_file(const std::filesystem::path& path, const Session& session);

// Relative paths in the file are taken from the file's folder.
support::Result<Session> read_session_file(const std::filesystem::path& path);

}  // namespace trovoplotter
