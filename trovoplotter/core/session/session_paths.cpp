// Relative and absolute paths in session files.
#include <trovoplotter/core/session/session_paths.hpp>

#include <system_error>

namespace trovoplotter {
namespace {

// Turns file paths into the text a session file keeps and back, comparing absolute, normalised
// forms by their text alone, so that the files need not exist.
std::filesystem::path absolute_normal(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal();
}

}  // namespace

std::string stored_path(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path whole = absolute_normal(file);
    // From folder "/s", "/s/logs/a" gives "logs/a" and is stored so; "/t/a" gives "../t/a" and is
    // stored whole.
    const std::filesystem::path relative = whole.lexically_relative(absolute_normal(folder));
    // Below the folder: no step leads out of it.
    const bool below = !relative.empty() && relative.is_relative() && *relative.begin() != "..";
    return below ? relative.generic_string() : whole.generic_string();
}

std::filesystem::path resolved_path(const std::string& stored,
                                    const std::filesystem::path& folder) {
    const std::filesystem::path path(stored);
    if (path.is_absolute()) return path;
    // Normalising removes steps such as "./" from the joined path.
    return (folder / path).lexically_normal();
}

}  // namespace trovoplotter
