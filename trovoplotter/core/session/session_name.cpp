// Recognising session files by name.
#include <trovoplotter/core/session/session.hpp>

#include <trovoplotter/core/app/file_requests.hpp>

namespace trovoplotter {

bool names_session(const std::filesystem::path& path) { return has_extension(path, ".trovo"); }

}  // namespace trovoplotter
