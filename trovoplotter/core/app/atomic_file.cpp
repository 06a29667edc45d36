// Temporary file, fsync, rename, fsync of the folder: the standard way to replace a file whole.
#include <trovoplotter/core/app/atomic_file.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovoplotter {
namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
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

support::Status write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::filesystem::path folder = (ec ? path : absolute).parent_path();
    std::string hidden = ".";
    hidden += path.filename().native();
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).native();
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return support::fail(std::strerror(errno));
    temporary = name.data();
    // mkstemp makes the file readable by its owner only; a saved file is an ordinary document.
    ::fchmod(fd, 0644);
    int error = 0;
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return support::fail(std::strerror(error));
    }
    sync_folder(folder);
    return support::success();
}

}  // namespace trovoplotter
