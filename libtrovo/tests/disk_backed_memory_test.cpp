// Big arrays forced onto disk: unlinked files in the chosen folder, holding and growing their
// contents, giving disk blocks back as parts are unmapped, and decodes that give the same data.
#include <libtrovo/decode.hpp>
#include <libtrovo/disk_backed_memory.hpp>
#include <libtrovo/huge_page_allocator.hpp>

#include "collected_reports.hpp"
#include "data_set_equality.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace trovo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr std::size_t huge_page = detail::huge_page_threshold;

struct MappingLine {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string file;  // empty for anonymous memory
};

// The line of /proc/self/maps that holds p.
MappingLine mapping_of(const void* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        MappingLine m;
        char range[64];
        int file_at = 0;
        // A line holds the range, four fields that are skipped (permissions, offset, device,
        // inode) and then the file name. %n stores where the name starts and does not count as a
        // conversion, so a good line gives 1.
        if (std::sscanf(line.c_str(), "%63s %*s %*s %*s %*s %n", range, &file_at) < 1) continue;
        if (std::sscanf(range, "%lx-%lx", &m.start, &m.end) != 2) continue;
        if (address < m.start || address >= m.end) continue;
        // For anonymous memory without a name the position is the end of the line, so the name
        // comes out empty.
        if (file_at > 0 && static_cast<std::size_t>(file_at) <= line.size())
            m.file = line.substr(static_cast<std::size_t>(file_at));
        return m;
    }
    return {};
}

// Disk bytes the file behind a mapping holds, through /proc/self/map_files; none where that
// cannot be read.
std::optional<std::size_t> file_blocks_of(const MappingLine& m) {
    char name[96];
    // The entry is named after the exact range, so a mapping that was partly unmapped has to be
    // looked up again first.
    std::snprintf(name, sizeof name, "/proc/self/map_files/%lx-%lx", m.start, m.end);
    struct stat about {};
    if (::stat(name, &about) != 0) return std::nullopt;
    // st_blocks counts units of 512 bytes that are really allocated, so a hole in the file does
    // not count, as it would in st_size.
    return static_cast<std::size_t>(about.st_blocks) * 512;
}

// Every big mapping forced onto disk, into a folder of the test's own.
class DiskBacked : public ::testing::Test {
protected:
    // The folder has to exist before a mapping is made in it. A threshold of 0 then sends every
    // big mapping to disk, whatever its size.
    void SetUp() override {
        fs::create_directories(folder_);
        set_disk_backed_folder(folder_);
        detail::set_disk_backed_threshold(0);
    }
    void TearDown() override {
        // These settings live outside the fixture and would carry over into the next test, so each
        // one is put back.
        detail::set_disk_backed_threshold(detail::never_forced);
        detail::set_memory_decides(true);
        set_disk_backed_folder({});
        fs::remove_all(folder_);
    }

    // Whether p is in a deleted file of the folder.
    ::testing::AssertionResult on_disk_in_folder(const void* p) const {
        const MappingLine m = mapping_of(p);
        // The kernel adds "(deleted)" to the name of an unlinked file. The slash keeps out a
        // folder whose name merely starts the same.
        if (m.file.rfind(folder_.string() + "/", 0) != 0 ||
            m.file.find("(deleted)") == std::string::npos) {
            return ::testing::AssertionFailure() << "mapped from '" << m.file << "'";
        }
        if (!detail::disk_backed(p))
            return ::testing::AssertionFailure() << "not registered as on disk";
        return ::testing::AssertionSuccess();
    }

    const fs::path folder_ =
        fs::temp_directory_path() / ("libtrovo_disk_backed_" + std::to_string(::getpid()));
};

struct MapCase {
    const char* what;
    std::size_t bytes;
    std::size_t mapped;  // the mapping's length
    std::function<void*(std::size_t)> map;
    std::function<void(void*, std::size_t)> unmap;
};

TEST_F(DiskBacked, EveryKindOfBigMappingHoldsItsBytesInAnUnlinkedFile) {
    const auto munmap_frames = [](void* p, std::size_t bytes) { detail::unmap_frames(p, bytes); };
    // 3 MiB is rounded up to whole huge pages, 4 MiB; the frame array's 5 MiB + 100 bytes just to
    // the next 4096-byte page; 64 MiB is already whole.
    const MapCase cases[] = {
        {"whole huge pages", 3 * mib, 4 * mib, detail::map_huge, detail::unmap_huge},
        {"frames, whole pages", 5 * mib + 100, 5 * mib + 4096, detail::map_frames, munmap_frames},
        {"address space", 64 * mib, 64 * mib, [](std::size_t b) { return detail::reserve_huge(b); },
         munmap_frames},
    };
    for (const MapCase& c : cases) {
        const std::size_t before = detail::disk_backed_bytes();
        auto* const p = static_cast<std::uint64_t*>(c.map(c.bytes));
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % huge_page, 0u) << c.what;
        EXPECT_TRUE(on_disk_in_folder(p)) << c.what;
        EXPECT_EQ(detail::disk_backed_bytes(), before + c.mapped) << c.what;
        const std::size_t words = c.bytes / sizeof(std::uint64_t);
        // The multiplier is odd, so no two words get the same value and a word stored in the wrong
        // place shows up. Everything is written before anything is read back.
        for (std::size_t i = 0; i < words; ++i) p[i] = i * 0x9E3779B97F4A7C15u;
        for (std::size_t i = 0; i < words; ++i)
            ASSERT_EQ(p[i], i * 0x9E3779B97F4A7C15u) << c.what << " at " << i;
        // Takes the requested length, not the rounded one; the count of bytes on disk must still
        // fall by the whole mapping.
        c.unmap(p, c.bytes);
        EXPECT_EQ(detail::disk_backed_bytes(), before) << c.what;
        EXPECT_FALSE(detail::disk_backed(p)) << c.what;
    }
    EXPECT_TRUE(fs::is_empty(folder_));  // nothing named is left behind
}

TEST_F(DiskBacked, ThresholdLeavesSmallerMappingsAnonymous) {
    // A mapping of exactly the threshold goes to disk, one below it stays anonymous.
    detail::set_disk_backed_threshold(8 * mib);
    detail::set_memory_decides(false);  // whatever the machine has left
    void* const small = detail::map_huge(4 * mib);
    void* const large = detail::map_huge(8 * mib);
    EXPECT_EQ(mapping_of(small).file, "");
    EXPECT_FALSE(detail::disk_backed(small));
    EXPECT_TRUE(on_disk_in_folder(large));
    detail::unmap_huge(small, 4 * mib);
    detail::unmap_huge(large, 8 * mib);
}

TEST_F(DiskBacked, FrameArraysGrowAndCopyOnDisk) {
    FrameSequence frames;
    const std::size_t n = 400000;  // 9.6 MB, through several reallocations
    for (std::size_t i = 0; i < n; ++i) {
        frames.push_back({static_cast<double>(i), i * 3, static_cast<std::uint32_t>(i % 2048), 1,
                          FrameFlags::None, 8});
    }
    EXPECT_TRUE(on_disk_in_folder(frames.data()));
    // The copy needs memory of its own, so it has to be on disk as well.
    const FrameSequence copy = frames;
    EXPECT_TRUE(on_disk_in_folder(copy.data()));
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(copy[i].time, static_cast<double>(i)) << i;
        ASSERT_EQ(copy[i].data, i * 3) << i;
        ASSERT_EQ(copy[i].id, i % 2048) << i;
    }
}

TEST_F(DiskBacked, UnmappingPartOfAMappingGivesItsDiskBlocksBack) {
    // As the decode's frame arena does with the room its frames did not take.
    const std::size_t bytes = 32 * mib;
    auto* const p = static_cast<char*>(detail::reserve_huge(bytes));
    ASSERT_NE(p, nullptr);
    // One byte written in each 4096-byte page is enough to have disk blocks allocated for it. The
    // value is the low byte of the page number, checked again for the lower half further down.
    for (std::size_t i = 0; i < bytes; i += 4096) p[i] = static_cast<char>(i >> 12);
    const auto whole = file_blocks_of(mapping_of(p));
    if (!whole) GTEST_SKIP() << "/proc/self/map_files cannot be read here";
    EXPECT_GE(*whole, bytes);
    detail::unmap_frames(p + bytes / 2, bytes / 2);
    EXPECT_EQ(detail::disk_backed_bytes(), bytes / 2);
    // The cut is exact: the first byte of the upper half is no longer registered, the last of the
    // lower half still is.
    EXPECT_FALSE(detail::disk_backed(p + bytes / 2));
    EXPECT_TRUE(detail::disk_backed(p + bytes / 2 - 1));
    const auto half = file_blocks_of(mapping_of(p));
    ASSERT_TRUE(half.has_value());
    // About 16 of the 32 MiB should remain; a limit near 24 MiB leaves room for what the file
    // system allocates on its own account.
    EXPECT_LT(*half, *whole - bytes / 4);
    for (std::size_t i = 0; i < bytes / 2; i += 4096)
        ASSERT_EQ(p[i], static_cast<char>(i >> 12)) << i;
    detail::unmap_frames(p, bytes / 2);
    EXPECT_EQ(detail::disk_backed_bytes(), 0u);
}

TEST_F(DiskBacked, ANewFolderIsUsedAndAFailingOneFallsBackToVarTmp) {
    const fs::path other = folder_ / "other";
    fs::create_directories(other);
    set_disk_backed_folder(other);
    void* const p = detail::map_huge(huge_page);
    EXPECT_EQ(mapping_of(p).file.rfind(other.string() + "/", 0), 0u) << mapping_of(p).file;
    detail::unmap_huge(p, huge_page);

    // This folder was never created, so no file can be made in it, and the mapping goes to
    // /var/tmp instead of failing.
    set_disk_backed_folder(folder_ / "missing");
    void* const q = detail::map_huge(huge_page);
    EXPECT_EQ(mapping_of(q).file.rfind("/var/tmp/", 0), 0u) << mapping_of(q).file;
    EXPECT_TRUE(detail::disk_backed(q));
    detail::unmap_huge(q, huge_page);
}

// A decode in ordinary memory and one with every big array on disk give the same data, through the
// decimal dialect's frame arena and through the arrays another reader grows.
TEST_F(DiskBacked, DecodesGiveTheSameDataSetAsInMemory) {
    struct LogCase {
        const char* what;
        std::string text;
    };
    std::string decimal = "date Tue Mar 14 09:12:40 pm 2023\r\nbase dec  timestamps absolute\r\n";
    std::string vector_asc =
        "date Tue Mar 14 09:12:40.000 pm 2023\r\nbase hex  timestamps absolute\r\n";
    for (std::size_t i = 0; i < 150000; ++i) {
        // Times run backwards every 1000 lines, so arrays are sorted after filing.
        const double t =
            static_cast<double>(i % 1000) * 0.001 + static_cast<double>(200 - i / 1000);
        // 77 gets four lines of five, 120000 frames or 2.88 MB at 24 bytes each, so that its array
        // passes the size check below.
        const unsigned id = i % 5 == 0 ? 291u : 77u;
        char line[96];
        std::snprintf(line, sizeof line, "   %.6f 1  %u  Rx   D 2  %zu  %zu\r\n", t, id, i % 256,
                      (i / 256) % 256);
        decimal += line;
        // The same frame in hexadecimal: 77 becomes 4D and a byte of 232 becomes E8, so both logs
        // hold equal data.
        std::snprintf(line, sizeof line, "   %.6f 1  %X  Rx   d 2 %02zX %02zX\r\n", t, id, i % 256,
                      (i / 256) % 256);
        vector_asc += line;
    }
    const dbc::Database db = testing_dbc::small_database();
    testing_reports::CollectedReports
        reports;  // of the header lines, which the decimal dialect skips
    DecodeOptions options;
    options.reports = &reports;
    for (const LogCase& c : {LogCase{"decimal", decimal}, LogCase{"vector asc", vector_asc}}) {
        const fs::path log = folder_ / "log.asc";
        std::ofstream(log, std::ios::binary) << c.text;
        detail::set_disk_backed_threshold(detail::never_forced);
        // Otherwise a machine short of memory could put arrays on disk here too, and the
        // comparison would be disk against disk.
        detail::set_memory_decides(false);
        const auto in_memory = decode(log, db, options);
        ASSERT_TRUE(in_memory.ok()) << c.what << ": " << in_memory.error();
        detail::set_disk_backed_threshold(0);
        auto on_disk = decode(log, db, options);
        ASSERT_TRUE(on_disk.ok()) << c.what << ": " << on_disk.error();
        fs::remove(log);
        const FrameSequence& most = on_disk->frames.at(77);
        // The check on the next line needs an array big enough to be mapped by itself.
        ASSERT_GE(most.size() * sizeof(CanFrame), huge_page) << c.what;
        EXPECT_TRUE(on_disk_in_folder(most.data())) << c.what;
        // Timing differs from run to run, so it is made equal before the comparison.
        on_disk->decode_seconds = in_memory->decode_seconds;
        EXPECT_EQ(testing_equality::data_set_difference(*in_memory, *on_disk), "") << c.what;
    }
}

}  // namespace
}  // namespace trovo
