// The memory left to the process, from /proc/meminfo and the memory cgroups it belongs to.
#include "memory_headroom.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace trovo::detail {

namespace {

// A limit this large is the kernel's "none" (cgroup v1 writes the largest page-aligned number).
constexpr std::size_t no_limit = std::size_t{1} << 60;

// The whole of a small kernel file, or nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of a program that another thread may start while the file
    // is open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        // Read until the end rather than by size first: files under /proc report a size of 0
        // whatever they hold.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A failed read drops what was gathered, so callers see a whole file or nothing and never
        // parse half of one.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Skips blanks and tabs, reads decimal digits and ignores whatever follows them: "  16384 kB"
// gives 16384. Text without a leading digit ("max") gives nothing, and so does a number too large
// for size_t.
std::optional<std::size_t> leading_number(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

// The line of `text` that starts with `name` followed by one of `separators`, from there on.
std::optional<std::string_view> field(std::string_view text, std::string_view name,
                                      std::string_view separators) {
    // Goes line by line. A last line without a newline ends at the text's size, which puts `at`
    // past it and stops the loop.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // The size test comes first so that line[name.size()] exists. The separator test makes the
        // name match whole: "rss" followed by a space does not match "rss_huge 0".
        if (line.size() > name.size() && line.substr(0, name.size()) == name &&
            separators.find(line[name.size()]) != std::string_view::npos) {
            // The result is a view into `text` and must not outlive it.
            return line.substr(name.size() + 1);
        }
        at = end + 1;
    }
    return std::nullopt;
}

// An unreadable file and one that does not start with a number both give nothing; cgroup_v1_room
// takes either as "no limit here".
std::optional<std::size_t> file_number(const std::filesystem::path& path) {
    const auto text = read_small_file(path);
    if (!text) return std::nullopt;
    return leading_number(*text);
}

// The group and its ancestors, innermost first, as folders under `hierarchy`.
std::vector<std::filesystem::path> group_and_ancestors(const std::filesystem::path& hierarchy,
                                                       std::string_view group) {
    std::vector<std::filesystem::path> folders;
    // The leading slash has to go: joining a folder with an absolute path yields the absolute path
    // alone. With it removed, "/a/b" gives the folders a/b, a and the hierarchy itself.
    std::filesystem::path relative = std::filesystem::path(group).relative_path();
    for (;;) {
        folders.push_back(hierarchy / relative);
        // Tested after the push, so the hierarchy's own folder is always the last entry, even for
        // the group "/".
        if (relative.empty()) break;
        relative = relative.parent_path();
    }
    return folders;
}

// Room under each limit on the way up, the least of them: a group's limit covers its descendants,
// whose use it counts.
std::optional<std::size_t> cgroup_v1_room(const MemoryFiles& files, std::string_view group,
                                          std::size_t& limit) {
    // Stays empty when no group on the way up has a usable limit, which callers must be able to
    // tell from a room of 0.
    std::optional<std::size_t> room;
    for (const auto& folder : group_and_ancestors(files.cgroup_root / "memory", group)) {
        const auto group_limit = file_number(folder / "memory.limit_in_bytes");
        // A level without a readable limit is skipped, not the end of the walk: an ancestor may
        // still have one.
        if (!group_limit || *group_limit >= no_limit) continue;
        const auto stat = read_small_file(folder / "memory.stat");
        if (!stat) continue;
        // The "total_" fields include the descendants, as the limit does. The plain fields count
        // the group alone and serve only where the others are absent.
        auto rss = stat_value(*stat, "total_rss");
        auto shmem = stat_value(*stat, "total_shmem");
        if (!rss) rss = stat_value(*stat, "rss");
        if (!shmem) shmem = stat_value(*stat, "shmem");
        const std::size_t used = rss.value_or(0) + shmem.value_or(0);
        // Unsigned, so a plain subtraction would wrap to a huge room when use exceeds the limit;
        // such a group gives 0. A limit of 4 GiB with 3 GiB used leaves 1 GiB.
        const std::size_t left = *group_limit > used ? *group_limit - used : 0;
        // The first limited group sets the room, since value_or(left) compares it with itself;
        // later ones can only lower it.
        room = std::min(room.value_or(left), left);
        // `limit` comes in as the system's memory and is only ever lowered. This happens after the
        // statistics were read, so a group whose use is unknown changes neither figure.
        limit = std::min(limit, *group_limit);
    }
    return room;
}

// The same walk as cgroup_v1_room over the v2 file names. The counts in a v2 memory.stat already
// include the descendants, so there are no "total_" fields to prefer.
std::optional<std::size_t> cgroup_v2_room(const MemoryFiles& files, std::string_view group,
                                          std::size_t& limit) {
    // Mounted at the root of cgroup files alone, or beside the v1 hierarchies as "unified".
    std::filesystem::path hierarchy = files.cgroup_root;
    // A v2 hierarchy has cgroup.controllers in its root folder; if it cannot be read there, the
    // "unified" folder is tried instead.
    if (!read_small_file(hierarchy / "cgroup.controllers")) hierarchy /= "unified";
    std::optional<std::size_t> room;
    for (const auto& folder : group_and_ancestors(hierarchy, group)) {
        const auto max = read_small_file(folder / "memory.max");
        if (!max) continue;
        const auto group_limit = leading_number(*max);  // "max" is none
        if (!group_limit || *group_limit >= no_limit) continue;
        const auto stat = read_small_file(folder / "memory.stat");
        if (!stat) continue;
        const std::size_t used =
            stat_value(*stat, "anon").value_or(0) + stat_value(*stat, "shmem").value_or(0);
        // Use at or above the limit gives 0 instead of wrapping around.
        const std::size_t left = *group_limit > used ? *group_limit - used : 0;
        room = std::min(room.value_or(left), left);
        limit = std::min(limit, *group_limit);
    }
    return room;
}

}  // namespace

// The kernel's "kB" are units of 1024 bytes: "MemTotal:  16384 kB" gives 16384 * 1024 =
// 16,777,216. A missing name and a value that is not a number both give nothing.
std::optional<std::size_t> meminfo_bytes(std::string_view meminfo, std::string_view name) {
    const auto rest = field(meminfo, name, ":");
    if (!rest) return std::nullopt;
    const auto kib = leading_number(*rest);
    if (!kib) return std::nullopt;
    return *kib * 1024;
}

// The space must follow the name directly, so asking for "anon" passes over "anon_thp 0".
std::optional<std::size_t> stat_value(std::string_view stat, std::string_view name) {
    const auto rest = field(stat, name, " ");
    if (!rest) return std::nullopt;
    return leading_number(*rest);
}

namespace {
// The path of the /proc/self/cgroup line "id:controllers:path" whose controllers `wanted` accepts.
template <class Wanted>
std::optional<std::string_view> cgroup_line(std::string_view self_cgroup, Wanted wanted) {
    for (std::size_t at = 0; at < self_cgroup.size();) {
        std::size_t end = self_cgroup.find('\n', at);
        if (end == std::string_view::npos) end = self_cgroup.size();
        const std::string_view line = self_cgroup.substr(at, end - at);
        // Moved on before the checks below, so that each `continue` goes to the next line instead
        // of repeating this one.
        at = end + 1;
        const auto first = line.find(':');
        if (first == std::string_view::npos) continue;
        // Only the first two colons divide the line; a colon within the group's path stays part of
        // it.
        const auto second = line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        // For "4:cpu,memory:/a" `wanted` gets "4" and "cpu,memory", and the result is "/a". The
        // first accepted line wins.
        if (wanted(line.substr(0, first), line.substr(first + 1, second - first - 1))) {
            return line.substr(second + 1);
        }
    }
    return std::nullopt;
}
}  // namespace

// Compares whole names between commas, so a controller whose name merely contains "memory" is not
// taken for it.
std::optional<std::string_view> cgroup_v1_memory_group(std::string_view self_cgroup) {
    return cgroup_line(self_cgroup, [](std::string_view, std::string_view controllers) {
        // With <= an empty list is looked at once, as one empty name that does not match; `at`
        // then passes the size and the loop ends.
        for (std::size_t at = 0; at <= controllers.size();) {
            std::size_t end = controllers.find(',', at);
            if (end == std::string_view::npos) end = controllers.size();
            if (controllers.substr(at, end - at) == "memory") return true;
            at = end + 1;
        }
        return false;
    });
}

// The v2 line has the id 0 and an empty controller list, as in "0::/a"; both are required, because
// v1 hierarchies without controllers also leave the list empty or named.
std::optional<std::string_view> cgroup_v2_group(std::string_view self_cgroup) {
    return cgroup_line(self_cgroup, [](std::string_view id, std::string_view controllers) {
        return id == "0" && controllers.empty();
    });
}

// Starts from the system's figures and lets each cgroup hierarchy lower them. Anything that cannot
// be read leaves the figures as they stand, so this never fails.
MemoryHeadroom read_memory_headroom(const MemoryFiles& files) {
    MemoryHeadroom headroom;
    const auto meminfo = read_small_file(files.meminfo);
    const auto total = meminfo ? meminfo_bytes(*meminfo, "MemTotal") : std::nullopt;
    auto available = meminfo ? meminfo_bytes(*meminfo, "MemAvailable") : std::nullopt;
    // MemFree leaves out the page cache the kernel could take back, so it gives a lower figure
    // than MemAvailable would.
    if (!available && meminfo)
        available = meminfo_bytes(*meminfo, "MemFree");  // kernels before 3.14
    // An unknown figure becomes the largest number, so it bounds nothing and std::min below still
    // yields a cgroup's figure where there is one.
    headroom.limit = total.value_or(SIZE_MAX);
    headroom.available = available.value_or(SIZE_MAX);
    const auto self_cgroup = read_small_file(files.self_cgroup);
    if (!self_cgroup) return headroom;
    if (const auto group = cgroup_v1_memory_group(*self_cgroup)) {
        if (const auto room = cgroup_v1_room(files, *group, headroom.limit))
            headroom.available = std::min(headroom.available, *room);
    }
    // Not an alternative to v1: a system may mount both and list the process in both, with the
    // memory limits in either. Whichever leaves less room decides.
    if (const auto group = cgroup_v2_group(*self_cgroup)) {
        if (const auto room = cgroup_v2_room(files, *group, headroom.limit))
            headroom.available = std::min(headroom.available, *room);
    }
    return headroom;
}

}  // namespace trovo::detail
