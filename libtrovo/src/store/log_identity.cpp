// What a store is checked against: the log as it is on disk, and the decode settings.
#include "store/byte_codec.hpp"
#include "store/file_reads.hpp"

#include <libtrovo/log_store.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace trovo {
namespace {

// Computes what a store is matched against. identify_log describes a log by absolute path, size,
// modification time and a hash of its first and last 64 KiB, so a huge log costs no more to
// identify than a small one. decode_fingerprint condenses the databases and decode options into
// one number. read_store compares both results with a store's header and rejects the store when
// either differs.
constexpr std::size_t edge_bytes = 64 * 1024;

support::Error io_failure(const char* what, const std::filesystem::path& file) {
    std::string message = what;
    message += ' ';
    message += file.string();
    message += ": ";
    message += std::strerror(errno);
    return support::fail(std::move(message));
}

}  // namespace

support::Result<LogIdentity> identify_log(const std::filesystem::path& log) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(log, error).lexically_normal();
    const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io_failure("cannot open", log);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const auto failure = io_failure("cannot read", log);
        ::close(fd);
        return failure;
    }
    LogIdentity identity;
    identity.path = absolute.string();
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.modified_ns =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    // Head and tail do not overlap, as the tail is taken from what the head leaves. A log of
    // 100,000 bytes gives a head of 65,536 and a tail of 34,464, read from offset 65,536; a log of
    // 65,536 bytes or fewer has an empty tail.
    const std::size_t head =
        static_cast<std::size_t>(std::min<std::uint64_t>(identity.size, edge_bytes));
    const std::size_t tail =
        static_cast<std::size_t>(std::min<std::uint64_t>(identity.size - head, edge_bytes));
    std::vector<std::byte> edges(head + tail);
    const bool read = store::read_exactly(fd, std::span(edges).first(head), 0) &&
                      store::read_exactly(fd, std::span(edges).subspan(head), identity.size - tail);
    ::close(fd);
    if (!read) return io_failure("cannot read", log);
    identity.edges_hash = content_hash(edges);
    return identity;
}

support::Result<std::uint64_t> file_content_hash(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io_failure("cannot open", file);
    std::vector<std::byte> bytes;
    std::byte buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure, so the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const auto failure = io_failure("cannot read", file);
            ::close(fd);
            return failure;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return content_hash(bytes);
}

std::uint64_t decode_fingerprint(std::span<const DatabaseIdentity> databases,
                                 const DecodeOptions& options) {
    store::ByteWriter described;
    // Field order and widths are part of the result. Changing either gives new fingerprints, and
    // stores written before are then rejected as made with other settings.
    described.number(static_cast<std::uint8_t>(options.missing_attributes));
    described.number(static_cast<std::uint8_t>(options.j1939));
    described.number(static_cast<std::uint64_t>(databases.size()));
    for (const DatabaseIdentity& database : databases) {
        described.number(database.content_hash);
        described.text(database.name);
        // No channel gives 0 and channel 0 gives 1, which keeps the two apart. Two bytes leave
        // room for 256, the value for channel 255.
        described.number(static_cast<std::uint16_t>(database.channel ? *database.channel + 1 : 0));
        described.number(static_cast<std::uint8_t>(database.missing_attributes));
        described.number(static_cast<std::uint8_t>(database.j1939));
    }
    return content_hash(described.bytes());
}

}  // namespace trovo
