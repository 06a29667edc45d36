// A session as the JSON text of a session file, and back. The top-level object holds the format
// version under "trovoplotter_session", so that the file is recognised by its content; keys this
// version does not know are ignored.
#pragma once

#include <support/result.hpp>
#include <trovoplotter/core/session/session.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace trovoplotter {

// The text of a session file in `folder`. Fails for a path or text that is not valid UTF-8.
support::Result<std::string> session_to_json(const Session& session,
                                             const std::filesystem::path& folder);

// The session a file in `folder` holds. Fails, saying what and where, on text that is not JSON, on
// a file of a newer format version, and on a value of the wrong type.
support::Result<Session> session_from_json(std::string_view text,
                                           const std::filesystem::path& folder);

}  // namespace trovoplotter
