// The memory left to the process: /proc/meminfo, and the limits of cgroup v1 and v2 hierarchies
// written into a folder of the test's own.
#include "memory_headroom.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace trovo::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr std::size_t gib = std::size_t{1} << 30;

// Values of meminfo are in kB and come back as bytes, while those of the stat file are taken as
// they stand.
TEST(MemoryHeadroom, FieldsOfTheKernelsFiles) {
    const std::string meminfo =
        "MemTotal:       24585128 kB\n"
        "MemFree:        20000000 kB\n"
        "MemAvailable:   23000000 kB\n"
        "Buffers:          120 kB\n";
    EXPECT_EQ(meminfo_bytes(meminfo, "MemTotal"), std::size_t{24585128} * 1024);
    EXPECT_EQ(meminfo_bytes(meminfo, "MemAvailable"), std::size_t{23000000} * 1024);
    EXPECT_EQ(meminfo_bytes(meminfo, "Mem"), std::nullopt);  // a prefix of a name is not the name
    EXPECT_EQ(meminfo_bytes(meminfo, "SwapTotal"), std::nullopt);

    // The order of the lines is a trap for loose matching: "rss_huge" begins with the name sought
    // and "total_rss" ends with it. Only a match of the whole name gives 4096 and not 0 or 8192.
    const std::string stat = "rss_huge 0\nrss 4096\ntotal_rss 8192\nshmem 12\n";
    EXPECT_EQ(stat_value(stat, "rss"), 4096u);
    EXPECT_EQ(stat_value(stat, "total_rss"), 8192u);
    EXPECT_EQ(stat_value(stat, "shmem"), 12u);
    EXPECT_EQ(stat_value(stat, "anon"), std::nullopt);
}

// No value means that the text names no such group, which differs from "/", the root group.
struct GroupCase {
    const char* what;
    const char* self_cgroup;
    std::optional<std::string_view> v1;
    std::optional<std::string_view> v2;
};

// A line reads "number:controllers:path". For v1 the list between the colons must contain memory
// as a whole entry; the v2 line has the number 0 and an empty list. One text can give both groups.
TEST(MemoryHeadroom, GroupsOfProcSelfCgroup) {
    const GroupCase cases[] = {
        {"v1 beside v2", "5:devices:/\n4:memory:/jobs/a\n0::/\n", "/jobs/a", "/"},
        {"v1 memory among other controllers", "3:cpu,memory,blkio:/x\n", "/x", std::nullopt},
        {"v2 alone", "0::/user.slice/session-2.scope\n", std::nullopt,
         "/user.slice/session-2.scope"},
        {"a controller named like memory is not it", "4:memory_extra:/y\n", std::nullopt,
         std::nullopt},
        {"no final line end", "4:memory:/z", "/z", std::nullopt},
        {"nothing", "", std::nullopt, std::nullopt},
    };
    for (const GroupCase& c : cases) {
        EXPECT_EQ(cgroup_v1_memory_group(c.self_cgroup), c.v1) << c.what;
        EXPECT_EQ(cgroup_v2_group(c.self_cgroup), c.v2) << c.what;
    }
}

// Kernel files under a folder of the test's own.
class MemoryFilesFixture : public ::testing::Test {
protected:
    // Only meminfo is written here. The other two paths are set but lead to nothing until a test
    // writes the files it needs.
    void SetUp() override {
        files_.meminfo = root_ / "meminfo";
        files_.self_cgroup = root_ / "self_cgroup";
        files_.cgroup_root = root_ / "cgroup";
        write("meminfo", "MemTotal: 25165824 kB\nMemAvailable: 20971520 kB\n");  // 24 and 20 GiB
    }
    // The path depends only on the process id, so tests that run in one process share it; removing
    // it keeps the files of one test out of the next.
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& relative, const std::string& text) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The plain rss and shmem lines and the two cache lines are decoys. Only the total_ lines
    // carry the arguments, so a reader that took the wrong line would miss the numbers expected
    // below.
    static std::string stat_v1(std::size_t rss, std::size_t shmem) {
        std::string text = "cache 999999999\nrss 1\nshmem 1\ntotal_cache 999999999\ntotal_rss ";
        text += std::to_string(rss);
        text += "\ntotal_shmem ";
        text += std::to_string(shmem);
        text += '\n';
        return text;
    }

    const fs::path root_ =
        fs::temp_directory_path() / ("libtrovo_headroom_" + std::to_string(::getpid()));
    MemoryFiles files_;
};

TEST_F(MemoryFilesFixture, WithoutCgroupLimitsTheSystemDecides) {
    write("self_cgroup", "4:memory:/\n0::/\n");
    write("cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");  // none
    write("cgroup/memory/memory.stat", stat_v1(gib, 0));
    const MemoryHeadroom headroom = read_memory_headroom(files_);
    // The limit is so high that, even less the 1 GiB in use, it lies above what meminfo offers.
    EXPECT_EQ(headroom.available, 20 * gib);
    EXPECT_EQ(headroom.limit, 24 * gib);
}

TEST_F(MemoryFilesFixture, CgroupV1LimitLessItsAnonymousAndSharedMemory) {
    write("self_cgroup", "4:memory:/jobs/limited\n0::/\n");
    write("cgroup/memory/jobs/limited/memory.limit_in_bytes", std::to_string(gib) + "\n");
    // The page cache it counts is left out: the kernel takes it back.
    write("cgroup/memory/jobs/limited/memory.stat", stat_v1(300 * mib, 100 * mib));
    const MemoryHeadroom headroom = read_memory_headroom(files_);
    // 1024 MiB less 300 and 100 leaves 624. Had the cache of almost 1 GB been subtracted as well,
    // nothing would be left.
    EXPECT_EQ(headroom.available, 624 * mib);
    EXPECT_EQ(headroom.limit, gib);
}

TEST_F(MemoryFilesFixture, CgroupV1AncestorsLimitTheirDescendants) {
    write("self_cgroup", "4:memory:/jobs/limited\n");
    write("cgroup/memory/jobs/limited/memory.limit_in_bytes", std::to_string(4 * gib) + "\n");
    write("cgroup/memory/jobs/limited/memory.stat", stat_v1(gib, 0));
    // The parent allows 2 GiB and its other children use 1.5 of them, besides this group's 1.
    write("cgroup/memory/jobs/memory.limit_in_bytes", std::to_string(2 * gib) + "\n");
    write("cgroup/memory/jobs/memory.stat", stat_v1(2 * gib + 512 * mib, 0));
    const MemoryHeadroom headroom = read_memory_headroom(files_);
    // The group itself still has 4 - 1 = 3 GiB, but its parent is at 2.5 of 2 GiB. The tightest
    // level counts, and the shortfall must end at zero: an unsigned subtraction would wrap to a
    // huge number.
    EXPECT_EQ(headroom.available, 0u);
    EXPECT_EQ(headroom.limit, 2 * gib);
}

TEST_F(MemoryFilesFixture, CgroupV2LimitBesideV1OrAlone) {
    struct Case {
        const char* what;
        const char* hierarchy;
    };
    for (const Case& c : {Case{"beside v1", "cgroup/unified"}, Case{"alone", "cgroup"}}) {
        // Clears the files of the previous turn, so that the unified folder is not still there
        // when v2 is tried alone.
        fs::remove_all(root_ / "cgroup");
        write("self_cgroup", "0::/app\n");
        const fs::path hierarchy = c.hierarchy;
        // Only the v2 hierarchy mounted by itself gets this file at the cgroup root, which sets it
        // apart from a v1 layout.
        if (std::string_view(c.hierarchy) == "cgroup")
            write(hierarchy / "cgroup.controllers", "memory\n");
        write(hierarchy / "memory.max", "max\n");  // none at the root
        write(hierarchy / "memory.stat", "anon 1\n");
        write(hierarchy / "app/memory.max", std::to_string(3 * gib) + "\n");
        write(hierarchy / "app/memory.stat", "anon " + std::to_string(gib) +
                                                 "\nfile 5000000000\nshmem " + std::to_string(gib) +
                                                 "\n");
        const MemoryHeadroom headroom = read_memory_headroom(files_);
        // 3 GiB less 1 of anonymous and 1 of shared memory leaves 1. The 5 GB of file pages must
        // not be subtracted.
        EXPECT_EQ(headroom.available, gib) << c.what;
        EXPECT_EQ(headroom.limit, 3 * gib) << c.what;
    }
}

TEST_F(MemoryFilesFixture, TheSystemStillDecidesUnderAWideLimit) {
    write("self_cgroup", "4:memory:/wide\n");
    write("cgroup/memory/wide/memory.limit_in_bytes", std::to_string(100 * gib) + "\n");
    write("cgroup/memory/wide/memory.stat", stat_v1(0, 0));
    const MemoryHeadroom headroom = read_memory_headroom(files_);
    // The group would leave 100 GiB, more than the machine has, so both figures come from meminfo.
    EXPECT_EQ(headroom.available, 20 * gib);
    EXPECT_EQ(headroom.limit, 24 * gib);
}

// Neither meminfo nor any cgroup file exists here. The largest value stands for no known limit, so
// a caller that takes a minimum needs no special case.
TEST_F(MemoryFilesFixture, UnreadableFilesLeaveNoLimit) {
    files_.meminfo = root_ / "missing";
    const MemoryHeadroom headroom = read_memory_headroom(files_);
    EXPECT_EQ(headroom.available, SIZE_MAX);
    EXPECT_EQ(headroom.limit, SIZE_MAX);
}

}  // namespace
}  // namespace trovo::detail
