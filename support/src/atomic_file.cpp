// Writing under a temporary name, then renaming into place.
#include <support/atomic_file.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace support {
namespace {

// Several writers in one process may target the same folder at once.
std::atomic<unsigned> next_serial{0};

std::filesystem::path temporary_beside(const std::filesystem::path& path) {
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp.";
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(next_serial.fetch_add(1));
    return path.parent_path() / name;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path path, Flush flush)
    : path_(std::move(path)), flush_(flush), temporary_(temporary_beside(path_)) {
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) status_ = fail_with("cannot create");
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

Status AtomicFile::fail_with(const char* what) {
    if (error_number_ == 0) error_number_ = errno;
    std::string message = what;
    message += ' ';
    message += temporary_.string();
    message += ": ";
    message += std::strerror(errno);
    status_ = fail(std::move(message));
    return status_;
}

Status AtomicFile::write(std::span<const std::byte> bytes) {
    if (!status_) return status_;
    const std::byte* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_with("cannot write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
    return status_;
}

Status AtomicFile::pad_to(std::size_t alignment) {
    const std::size_t over = written_ % alignment;
    if (over == 0) return status_;
    const std::vector<std::byte> zeros(alignment - over);
    return write(zeros);
}

Status AtomicFile::commit(const std::function<void()>& before_rename) {
    if (!status_) return status_;
    if (flush_ == Flush::BeforeRename && ::fsync(fd_) != 0) return fail_with("cannot flush");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail_with("cannot close");
    if (before_rename) before_rename();
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return fail_with("cannot rename");
    committed_ = true;
    // The rename itself is on disk only once the folder is.
    if (flush_ == Flush::Never) return status_;
    const std::filesystem::path folder = path_.has_parent_path() ? path_.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return status_;
}

Status write_file_atomically(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    AtomicFile file(path);
    Status status = file.opened();
    if (status.ok()) status = file.write(bytes);
    if (status.ok()) status = file.commit();
    if (status.ok() || file.error_number() == 0) return status;
    return fail(std::strerror(file.error_number()));
}

}  // namespace support
