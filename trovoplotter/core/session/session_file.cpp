// Atomic writing and reading of session files.
#include <trovoplotter/core/session/session_file.hpp>

#include <trovoplotter/core/session/session_json.hpp>

#include <support/atomic_file.hpp>

#include <support/utf8.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace trovoplotter {
namespace {

// A session file is a few kilobytes; anything this big is another file under a session's name.
constexpr std::uintmax_t largest_session_file = 16u << 20;

// Makes the path absolute before taking its parent, since a bare "a.trovo" has an empty parent,
// while its absolute form gives the current directory. If that fails, the parent of the path as
// given is used.
std::filesystem::path folder_of(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).parent_path();
}

support::Error failure(const char* doing, const std::filesystem::path& path, std::string_view why) {
    std::string text = doing;
    text += ' ';
    text += support::utf8::to_lossy(path.native());
    text += ": ";
    text += why;
    return support::fail(std::move(text));
}

}  // namespace

support::Status write_session_file(const std::filesystem::path& path, const Session& session) {
    const char* doing = "Cannot save the session";
    const std::filesystem::path folder = folder_of(path);
    // The whole text is built before the target is touched, so a session that cannot be turned
    // into JSON leaves the file on disk as it was.
    const support::Result<std::string> text = session_to_json(session, folder);
    if (!text) return failure(doing, path, text.error());

    const support::Status written =
        support::write_file_atomically(path, std::as_bytes(std::span(*text)));
    if (!written) return failure(doing, path, written.error());
    return support::success();
}

support::Result<Session> read_session_file(const std::filesystem::path& path) {
    const char* doing = "Cannot open the session";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return failure(doing, path, ec.message());
    // Tested before the file is read, so an oversized one is never loaded into memory; exactly 16
    // MiB still passes.
    if (size > largest_session_file)
        return failure(doing, path, "it is far too large for a session file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that did not open leaves `in` failed but not at its end, which is the state refused
    // here.
    if (!in && !in.eof()) return failure(doing, path, "it cannot be read");
    // The same folder_of as in writing, so that relative paths resolve against the folder they
    // were made relative to.
    support::Result<Session> session = session_from_json(text.str(), folder_of(path));
    if (!session) return failure(doing, path, session.error());
    return session;
}

}  // namespace trovoplotter
