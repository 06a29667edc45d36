// Temporary file, fsync, rename: the standard way to replace a file whole.
#include <trovoplotter/core/app/atomic_file.hpp>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovoplotter {
namespace {

support::Status failure(const std::filesystem::path& path, int error) {
    std::string text = "Cannot write ";
    text += path.string();
    text += ": ";
    text += std::strerror(error);
    return support::fail(std::move(text));
}

}  // namespace

support::Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::string temporary = path.string();
    temporary += ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failure(path, errno);
    // mkstemp makes the file private; a saved file is readable as the user's files usually are.
    ::fchmod(fd, 0644);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failure(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        return failure(path, error);
    }
    return support::success();
}

}  // namespace trovoplotter
