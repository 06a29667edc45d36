// Atomic writing and reading of session files.
#include <trovoplotter/core/session/session_file.hpp>

#include <trovoplotter/core/session/session_json.hpp>

#include <support/utf8.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovoplotter {
namespace {

// A session file is a few kilobytes; anything this big is another file under a session's name.
constexpr std::uintmax_t largest_session_file = 16u << 20;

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

std::string system_error_text(int error) { return std::strerror(error); }

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename itself is on the disk only once the folder is.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

support::Status write_session_file(const std::filesystem::path& path, const Session& session) {
    const char* doing = "Cannot save the session";
    const std::filesystem::path folder = folder_of(path);
    const support::Result<std::string> text = session_to_json(session, folder);
    if (!text) return failure(doing, path, text.error());

    std::string hidden = ".";
    hidden += path.filename().native();
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).native();
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return failure(doing, path, system_error_text(errno));
    temporary = name.data();
    // mkstemp makes the file readable by its owner only; a session is an ordinary document.
    ::fchmod(fd, 0644);
    int error = 0;
    if (!write_all(fd, *text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(doing, path, system_error_text(error));
    }
    sync_folder(folder);
    return support::success();
}

support::Result<Session> read_session_file(const std::filesystem::path& path) {
    const char* doing = "Cannot open the session";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return failure(doing, path, ec.message());
    if (size > largest_session_file)
        return failure(doing, path, "it is far too large for a session file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return failure(doing, path, "it cannot be read");
    support::Result<Session> session = session_from_json(text.str(), folder_of(path));
    if (!session) return failure(doing, path, session.error());
    return session;
}

}  // namespace trovoplotter
