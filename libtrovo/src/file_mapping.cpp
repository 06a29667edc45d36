// mmap of a log file: the BLF reader parses it in place; the text readers look at it to tell the
// format and cut chunks, and their workers read the chunks with pread (see chunk_reader.hpp).
#include "file_mapping.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace trovo {

namespace {
std::string os_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

support::Result<std::unique_ptr<FileMapping>> FileMapping::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return support::fail(os_error("cannot open"));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const std::string message = os_error("cannot read the file's length");
        ::close(fd);
        return support::fail(message);
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        return support::fail("is a directory, not a log file");
    }
    const auto length = static_cast<std::uint64_t>(status.st_size);
    if (length > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max())) {
        ::close(fd);
        return support::fail("memory map length overflows isize");
    }
    const std::size_t mapped = length == 0 ? 1 : static_cast<std::size_t>(length);
    void* address = ::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        const std::string message = os_error("cannot map the file into memory");
        ::close(fd);
        return support::fail(message);
    }
    // The mapping starts page-aligned; advice covers whole pages from there.
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t advised = (mapped + page_size - 1) / page_size * page_size;
    if (::madvise(address, advised, MADV_SEQUENTIAL) != 0 ||
        ::madvise(address, advised, MADV_WILLNEED) != 0) {
        const std::string message = os_error("cannot advise the kernel on the mapping");
        ::munmap(address, mapped);
        ::close(fd);
        return support::fail(message);
    }
    return std::unique_ptr<FileMapping>(
        new FileMapping(fd, address, mapped, static_cast<std::size_t>(length)));
}

bool FileMapping::changed() const {
    if (guard_.faulted()) return true;
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return true;
    return static_cast<std::uint64_t>(status.st_size) < length_;
}

FileMapping::~FileMapping() {
    ::munmap(address_, mapped_);
    ::close(fd_);
}

}  // namespace trovo
