// Choosing between anonymous memory and a temporary file for a big mapping, and mapping the file.
#include <libtrovo/disk_backed_memory.hpp>
#include <libtrovo/log_store.hpp>

#include "disk_backed_pages.hpp"
#include "memory_headroom.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace trovo {

namespace {

using Clock = std::chrono::steady_clock;

// Memory figures cost a few file reads: one reading serves the mappings of the next 50 ms, less
// what those take.
constexpr auto reading_lifetime = std::chrono::milliseconds(50);
constexpr std::size_t least_reserve = std::size_t{256} << 20;

struct Settings {
    std::atomic<std::size_t> threshold{detail::never_forced};
    std::atomic<bool> headroom_decides{true};
    std::atomic<bool> any_mapped{false};  // spares anonymous memory the registry's lock

    std::mutex mutex;  // guards the rest
    std::optional<detail::MemoryHeadroom> headroom;
    Clock::time_point read_at;
    std::size_t taken_since_reading = 0;
    std::optional<std::filesystem::path> folder;  // chosen on first use unless set
    // The address ranges on disk now, start to end, and their total.
    std::map<std::uintptr_t, std::uintptr_t> ranges;
    std::size_t mapped = 0;
};

Settings& settings() {
    static Settings* const instance = [] {
        auto* s = new Settings;  // never destroyed: arrays may be freed after static destructors
        if (const char* forced = std::getenv("TROVO_DISK_BACKED")) {
            if (std::strcmp(forced, "1") == 0) s->threshold = 0;
            if (std::strcmp(forced, "0") == 0) s->headroom_decides = false;
        }
        return s;
    }();
    return *instance;
}

// Under the settings' lock.
bool memory_short(Settings& s, std::size_t length) {
    const Clock::time_point now = Clock::now();
    if (!s.headroom || now - s.read_at > reading_lifetime) {
        s.headroom = detail::read_memory_headroom();
        s.read_at = now;
        s.taken_since_reading = 0;
    }
    const std::size_t reserve = std::max(s.headroom->limit / 4, least_reserve);
    const std::size_t left =
        s.headroom->available - std::min(s.headroom->available, s.taken_since_reading);
    if (left > reserve && left - reserve >= length) {
        s.taken_since_reading += length;
        return false;
    }
    return true;
}

bool on_tmpfs(const std::filesystem::path& folder) {
    struct statfs about {};
    return ::statfs(folder.c_str(), &about) == 0 && about.f_type == TMPFS_MAGIC;
}

// Takes [start, end) out of the ranges, in part or whole; true if any of it was there.
bool forget_range(Settings& s, std::uintptr_t start, std::uintptr_t end) {
    bool found = false;
    auto range = s.ranges.upper_bound(start);
    if (range != s.ranges.begin()) --range;
    while (range != s.ranges.end() && range->first < end) {
        const std::uintptr_t from = range->first;
        const std::uintptr_t to = range->second;
        if (to <= start) {
            ++range;
            continue;
        }
        found = true;
        range = s.ranges.erase(range);
        if (from < start) s.ranges.emplace(from, start);
        if (to > end) s.ranges.emplace(end, to);
        s.mapped -= std::min(to, end) - std::max(from, start);
    }
    return found;
}

// The cache folder, made if missing, unless it is in memory itself; else /var/tmp.
std::filesystem::path default_folder() {
    if (const auto cache = store_folder()) {
        std::error_code error;
        std::filesystem::create_directories(*cache, error);
        if (!error && !on_tmpfs(*cache)) return *cache;
    }
    return "/var/tmp";
}

// A file of no name in `folder`, or -1.
int open_unlinked(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name =
        (folder / "trovo-memory-XXXXXX").string();  // where O_TMPFILE is not supported
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// The file's `length` bytes mapped shared at an aligned address, or null. Its blocks are allocated
// now, so that a full disk fails here rather than as a fault on some later write.
void* map_file(int fd, std::size_t length, std::size_t alignment) {
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) return nullptr;
    if (::fallocate(fd, 0, 0, static_cast<off_t>(length)) != 0 && errno != EOPNOTSUPP)
        return nullptr;
    void* const room = ::mmap(nullptr, length + alignment, PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t aligned = (address + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
    void* const mapped = ::mmap(reinterpret_cast<void*>(aligned), length, PROT_READ | PROT_WRITE,
                                MAP_SHARED | MAP_FIXED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::munmap(room, length + alignment);
        return nullptr;
    }
    if (aligned != address) ::munmap(room, aligned - address);
    if (alignment != aligned - address) {
        ::munmap(reinterpret_cast<void*>(aligned + length), alignment - (aligned - address));
    }
    return mapped;
}

void* map_in(const std::filesystem::path& folder, std::size_t length, std::size_t alignment) {
    const int fd = open_unlinked(folder);
    if (fd < 0) return nullptr;
    void* const mapped = map_file(fd, length, alignment);
    ::close(fd);  // the mapping keeps the file
    return mapped;
}

}  // namespace

void set_disk_backed_folder(const std::filesystem::path& folder) {
    Settings& s = settings();
    const std::lock_guard lock(s.mutex);
    if (folder.empty())
        s.folder.reset();
    else
        s.folder = folder;
}

namespace detail {

void set_disk_backed_threshold(std::size_t bytes) { settings().threshold = bytes; }

void set_memory_decides(bool decides) { settings().headroom_decides = decides; }

std::size_t disk_backed_bytes() {
    Settings& s = settings();
    const std::lock_guard lock(s.mutex);
    return s.mapped;
}

bool disk_backed(const void* p) {
    Settings& s = settings();
    if (!s.any_mapped.load(std::memory_order_relaxed)) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const std::lock_guard lock(s.mutex);
    auto range = s.ranges.upper_bound(address);
    return range != s.ranges.begin() && std::prev(range)->second > address;
}

void* map_on_disk_if_short(std::size_t length, std::size_t alignment) noexcept {
    Settings& s = settings();
    try {
        std::filesystem::path folder;
        {
            const std::lock_guard lock(s.mutex);
            const bool forced = length >= s.threshold.load(std::memory_order_relaxed);
            if (!forced &&
                (!s.headroom_decides.load(std::memory_order_relaxed) || !memory_short(s, length))) {
                return nullptr;
            }
            if (!s.folder) s.folder = default_folder();
            folder = *s.folder;
        }
        void* mapped = map_in(folder, length, alignment);
        if (mapped == nullptr && folder != "/var/tmp")
            mapped = map_in("/var/tmp", length, alignment);
        if (mapped == nullptr) return nullptr;  // anonymous memory, then, as long as it lasts
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::lock_guard lock(s.mutex);
        s.ranges.emplace(start, start + length);
        s.mapped += length;
        s.any_mapped.store(true, std::memory_order_relaxed);
        return mapped;
    } catch (...) {
        return nullptr;
    }
}

void unmap_pages(void* p, std::size_t length) noexcept {
    Settings& s = settings();
    if (s.any_mapped.load(std::memory_order_relaxed)) {
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        bool on_disk = false;
        {
            const std::lock_guard lock(s.mutex);
            on_disk = forget_range(s, start, start + length);
        }
        // Dropped pages are neither written out nor kept on disk until the rest of the file goes.
        if (on_disk) ::madvise(p, length, MADV_REMOVE);
    }
    ::munmap(p, length);
}

}  // namespace detail

}  // namespace trovo
