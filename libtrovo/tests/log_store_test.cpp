// The decoded store on disk: what is written reads back the same, and a store that no longer
// stands for its log (changed, foreign, damaged, cut short) is refused with its reason.
#include "collected_reports.hpp"
#include "data_set_equality.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <libtrovo/log_store.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

const fs::path examples = TROVO_EXAMPLES_DIR;

// The process id in the name keeps test processes that run side by side apart. Within one process
// the same name gives the same path, so the destructor must have run before the next object of
// that name is made.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

std::vector<char> file_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and a read
// that follows sees the new bytes. Truncating matters when the new content is shorter than the
// old, as with the cut stores below.
void put_bytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads the named databases from the examples folder and decodes the log with them. The J1939
// switch and the choice of built-in attributes go both to each database and to the options. With
// built-ins, a database without default attribute values does not fail the decode.
DataSet decoded(const fs::path& log, const std::vector<std::string>& dbcs, bool j1939 = false) {
    Databases databases;
    for (const std::string& name : dbcs) {
        auto parsed = dbc::read_file(examples / name);
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        databases.push_back({std::make_shared<const dbc::Database>(std::move(parsed).value()), name,
                             std::nullopt, MissingAttributes::UseBuiltIns, j1939});
    }
    // The options hold only a pointer to this object, so it has to outlive the call of decode.
    testing_reports::CollectedReports reports;
    DecodeOptions options;
    options.reports = &reports;
    options.j1939 = j1939;
    options.missing_attributes = MissingAttributes::UseBuiltIns;
    auto data = decode(log, databases, options);
    EXPECT_TRUE(data.ok()) << data.error();
    return std::move(data).value();
}

LogIdentity identity_of(const fs::path& log) {
    auto identity = identify_log(log);
    EXPECT_TRUE(identity.ok()) << identity.error();
    return identity.value();
}

// Null means the read gave a data set. Otherwise the pointer points into the variant passed in and
// is good only as long as that lives; for a temporary, that is the end of the full expression.
const StoreRejection* rejection(const StoreRead& read) {
    return std::get_if<StoreRejection>(&read);
}

TEST(LogStore, ReadsBackEveryFieldOfWhatWasDecoded) {
    TempFolder folder("trovo_store_round_");
    struct Case {
        const char* log;
        std::vector<std::string> dbcs;
        bool j1939;
        const char* shows;
    };
    const Case cases[] = {
        {"demo.asc", {"demo.dbc"}, false, "the decimal dialect with its database"},
        {"demo_fd.asc", {"demo.dbc"}, false, "CAN FD long payloads, error frames, two channels"},
        {"demo_fd.asc", {}, false, "no database: raw metadata filed per channel"},
        {"demo_j1939.asc", {"demo_j1939.dbc"}, true, "J1939 groups and transport sessions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const fs::path log = examples / c.log;
        const DataSet original = decoded(log, c.dbcs, c.j1939);
        const LogIdentity identity = identity_of(log);
        // The same path serves each case, so from the second turn on the write also replaces a
        // store that is already there.
        const fs::path store = folder.path / "round.trovostore";
        ASSERT_TRUE(write_store(original, identity, 42, store).ok());
        const StoreRead read = read_store(store, identity, 42);
        // The message after the macro is evaluated only on failure, so the null pointer of a good
        // read is not followed. The check has to stop the test here, because std::get below throws
        // when the variant holds a rejection.
        ASSERT_EQ(rejection(read), nullptr) << rejection(read)->reason;
        EXPECT_EQ(testing_equality::data_set_difference(original, std::get<DataSet>(read)), "");
    }
    // What the fixtures are meant to exercise is really there.
    const DataSet fd = decoded(examples / "demo_fd.asc", {});
    EXPECT_FALSE(fd.payloads.empty());
    EXPECT_FALSE(fd.error_frames.empty());
    const DataSet j1939 = decoded(examples / "demo_j1939.asc", {"demo_j1939.dbc"}, true);
    EXPECT_GT(j1939.transport.complete, 0u);
}

TEST(LogStore, AnEmptyDataSetAndEmptyArraysSurvive) {
    TempFolder folder("trovo_store_empty_");
    DataSet data;
    // The subscript alone inserts the key. Frames under 0x100 without payloads and payloads under
    // 0x200 without frames show that neither map is rebuilt from the keys of the other, and that a
    // key with an empty array is not dropped.
    data.frames[0x100];            // present, no frames
    data.payloads[0x200].clear();  // a payload store with no bytes, for a key without frames
    data.notes = {"", "a note"};
    const fs::path store = folder.path / "empty.trovostore";
    // The identity is made up and no log is written for it: the store is compared with the
    // identity handed to read_store.
    const LogIdentity identity{"/logs/none.asc", 0, 0, 0};
    ASSERT_TRUE(write_store(data, identity, 1, store).ok());
    const StoreRead read = read_store(store, identity, 1);
    ASSERT_EQ(rejection(read), nullptr) << rejection(read)->reason;
    EXPECT_EQ(testing_equality::data_set_difference(data, std::get<DataSet>(read)), "");
}

// The file that the page holding `address` is a mapping of, from /proc/self/maps; empty for
// anonymous memory.
std::string mapped_file_of(const void* address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &begin, &end) != 2 || at < begin || at >= end)
            continue;
        const auto slash = line.find('/');
        return slash == std::string::npos ? std::string() : line.substr(slash);
    }
    return {};
}

// Three sizes under one roof: two keys with arrays long enough to be mapped and one with a single
// frame that is not. First the mapping itself is proved, then its life after the file is gone,
// then who notices damage.
TEST(LogStore, LongArraysAreMappedInPlaceAndCheckedWhenTheCallerAsks) {
    TempFolder folder("trovo_store_mapped_");
    DataSet data;
    FrameSequence& classic = data.frames[0x100];  // 120,000 bytes of frames
    for (std::uint64_t i = 0; i < 5000; ++i)
        classic.push_back({.time = 0.001 * static_cast<double>(i),
                           .data = i * 0x9E3779B97F4A7C15ull,
                           .id = 0x100,
                           .dlc = 8});
    FrameSequence& fd = data.frames[0x200];  // 1,500 frames of 64 bytes: 96,000 payload bytes
    for (unsigned i = 0; i < 1500; ++i) {
        std::uint8_t bytes[64];
        // The pattern moves by 7 from frame to frame, so neighbouring payloads differ and a wrong
        // offset shows. Frame 40, for example, starts with 280, which is stored as 24.
        for (unsigned b = 0; b < 64; ++b) bytes[b] = static_cast<std::uint8_t>(i * 7 + b);
        CanFrame frame{.time = 0.002 * i, .id = 0x200, .flags = FrameFlags::Fd};
        set_payload(frame, bytes, data.payloads[0x200]);
        fd.push_back(frame);
    }
    data.frames[0x300].push_back({.time = 1.0, .data = 5, .id = 0x300, .dlc = 1});  // copied

    const fs::path store = folder.path / "mapped.trovostore";
    const LogIdentity identity{"/logs/long.blf", 1, 2, 3};
    ASSERT_TRUE(write_store(data, identity, 9, store).ok());
    // ByCaller leaves the arrays unchecked while reading, which is why arrays_intact is called on
    // the result below.
    StoreRead read = read_store(store, identity, 9, ArrayCheck::ByCaller);
    ASSERT_EQ(rejection(read), nullptr) << rejection(read)->reason;
    const DataSet& back = std::get<DataSet>(read);
    EXPECT_EQ(testing_equality::data_set_difference(data, back), "");
    EXPECT_TRUE(arrays_intact(back));
    // The addresses are looked up while the store still has its name. The single frame under 0x300
    // must lie in anonymous memory, which gives the empty string.
    EXPECT_EQ(mapped_file_of(back.frames.at(0x100).data()), store.string());
    EXPECT_EQ(mapped_file_of(back.payloads.at(0x200).data()), store.string());
    EXPECT_EQ(mapped_file_of(back.frames.at(0x300).data()), "");

    // Removing the store leaves the mapped frames readable; a vector that grows copies them out.
    fs::remove(store);
    // The move takes the content out of the variant that `back` refers to, so `back` must not be
    // used from here on.
    DataSet grown = std::move(std::get<DataSet>(read));
    grown.frames.at(0x100).push_back({.time = 9.0, .id = 0x100});
    // Index 4999 is the last of the original frames, so it shows that the growth carried over the
    // whole array. The product wraps modulo 2^64 just as it did when the frame was made.
    EXPECT_EQ(grown.frames.at(0x100)[4999].data, 4999 * 0x9E3779B97F4A7C15ull);

    // A byte of a mapped array flipped on disk: the head still holds, the arrays do not.
    ASSERT_TRUE(write_store(data, identity, 9, store).ok());
    std::vector<char> bytes = file_bytes(store);
    // The arrays take about 252,000 bytes: 120,000 and 36,000 of frames, 96,000 of payloads and
    // one more frame. The test counts on the byte 50,000 before the end lying in one of them, so
    // check this offset again when the sizes or the layout change.
    bytes[bytes.size() - 50'000] = static_cast<char>(bytes[bytes.size() - 50'000] ^ 1);
    // This overwrites the newly written file in place. The frames in `grown` belong to the file
    // removed earlier, which is another inode, so truncating here does not pull pages from under
    // them.
    put_bytes(store, bytes);
    const StoreRead unchecked = read_store(store, identity, 9, ArrayCheck::ByCaller);
    ASSERT_EQ(rejection(unchecked), nullptr);
    EXPECT_FALSE(arrays_intact(std::get<DataSet>(unchecked)));
    // The same bytes that ByCaller let through are refused when the arrays are checked during the
    // read.
    const StoreRead checked = read_store(store, identity, 9, ArrayCheck::OnRead);
    ASSERT_NE(rejection(checked), nullptr);
    EXPECT_EQ(rejection(checked)->problem, StoreProblem::Damaged);
}

// The log is copied so that it can be changed; the store is written for the copy as it was.
struct StoredLog {
    // Declared first because the two paths below are built from it, and members are initialised in
    // order of declaration.
    TempFolder folder{"trovo_store_valid_"};
    fs::path log = folder.path / "drive.asc";
    fs::path store = folder.path / "drive.trovostore";
    std::uint64_t fingerprint = 0;
    explicit StoredLog(std::uint64_t fp = 7) : fingerprint(fp) {
        fs::copy_file(examples / "demo.asc", log);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // write is only recorded here.
        EXPECT_TRUE(
            write_store(decoded(log, {"demo.dbc"}), identity_of(log), fingerprint, store).ok());
    }
    // Rewrites one byte of the log, keeping its size and modification time.
    void change_byte(std::uint64_t at) const {
        // The times are taken before the write, which would set the modification time to now, and
        // put back as the last step. `at` must be below the size of the file.
        struct stat before {};
        ::stat(log.c_str(), &before);
        auto bytes = file_bytes(log);
        // Flipping one bit gives a different byte whatever was there, for example 'a' (0x61)
        // becomes 'A' (0x41).
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        put_bytes(log, bytes);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, log.c_str(), times, 0);
    }
};

// Each case makes a store with fingerprint 7, changes one thing, and reads with the identity seen
// after the change. The two byte cases keep size and time, so only the content can give them away.
TEST(LogStore, IsValidOnlyForTheSameLogAndSettings) {
    struct Case {
        const char* change;
        std::function<LogIdentity(StoredLog&)> expected;  // the identity a reader then sees
        std::uint64_t fingerprint;
        std::optional<StoreProblem> problem;  // none: valid
    };
    const auto unchanged = [](StoredLog& s) { return identity_of(s.log); };
    const Case cases[] = {
        {"nothing", unchanged, 7, std::nullopt},
        {"touched",
         [](StoredLog& s) {
             // Size and content stay the same here, so a newer time alone is enough for a refusal.
             fs::last_write_time(s.log, fs::last_write_time(s.log) + std::chrono::seconds(1));
             return identity_of(s.log);
         },
         7, StoreProblem::LogChanged},
        {"grew by a line",
         [](StoredLog& s) {
             std::ofstream(s.log, std::ios::app) << "   9.000000 1  100             Rx   d 0\n";
             return identity_of(s.log);
         },
         7, StoreProblem::LogChanged},
        {"a byte at the start, same size and time",
         [](StoredLog& s) {
             s.change_byte(10);
             return identity_of(s.log);
         },
         7, StoreProblem::LogChanged},
        {"a byte at the end, same size and time",
         [](StoredLog& s) {
             s.change_byte(fs::file_size(s.log) - 20);
             return identity_of(s.log);
         },
         7, StoreProblem::LogChanged},
        {"renamed",
         [](StoredLog& s) {
             // A rename leaves content, size and modification time alone. Only the path differs,
             // and that is reported as another log and not as a changed one.
             const fs::path moved = s.folder.path / "moved.asc";
             fs::rename(s.log, moved);
             return identity_of(moved);
         },
         7, StoreProblem::OtherLog},
        {"other databases or options", unchanged, 8, StoreProblem::OtherSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A fresh log and store for each case, so that changes do not add up. The previous folder
        // is gone by then, since it went out of scope with the last turn.
        StoredLog stored;
        const LogIdentity expected = c.expected(stored);
        const StoreRead read = read_store(stored.store, expected, c.fingerprint);
        if (!c.problem) {
            EXPECT_EQ(rejection(read), nullptr) << rejection(read)->reason;
            continue;
        }
        ASSERT_NE(rejection(read), nullptr);
        EXPECT_EQ(rejection(read)->problem, *c.problem) << rejection(read)->reason;
        EXPECT_FALSE(rejection(read)->reason.empty());
    }
}

TEST(LogStore, AnotherFormatVersionIsRefused) {
    StoredLog stored;
    auto bytes = file_bytes(stored.store);
    // Adding one always changes the byte, and the refusal must name the version. A reader that
    // reported this header as merely damaged would fail the test.
    bytes[8] = static_cast<char>(bytes[8] + 1);  // the version field follows the magic
    put_bytes(stored.store, bytes);
    const StoreRead read = read_store(stored.store, identity_of(stored.log), stored.fingerprint);
    ASSERT_NE(rejection(read), nullptr);
    EXPECT_EQ(rejection(read)->problem, StoreProblem::OtherFormat);
    EXPECT_NE(rejection(read)->reason.find("version"), std::string::npos);
}

TEST(DecodeFingerprint, ChangesWithEverySettingThatShapesTheData) {
    const DatabaseIdentity base{11, "bus.dbc", std::nullopt, MissingAttributes::Fail, false};
    const DecodeOptions plain;
    const std::uint64_t reference = decode_fingerprint(std::span(&base, 1), plain);
    EXPECT_EQ(decode_fingerprint(std::span(&base, 1), plain), reference);

    // Five copies of the same base, each then changed in a single field, so that an equal
    // fingerprint points to the one field that was left out.
    std::vector<std::pair<const char*, DatabaseIdentity>> databases = {{"content", base},
                                                                       {"name", base},
                                                                       {"channel", base},
                                                                       {"attributes", base},
                                                                       {"J1939", base}};
    databases[0].second.content_hash = 12;
    databases[1].second.name = "other.dbc";
    // The base has no channel at all, so this also shows that an absent channel and channel 0 are
    // told apart.
    databases[2].second.channel = 0;
    databases[3].second.missing_attributes = MissingAttributes::UseBuiltIns;
    databases[4].second.j1939 = true;
    for (const auto& [what, database] : databases)
        EXPECT_NE(decode_fingerprint(std::span(&database, 1), plain), reference) << what;

    DecodeOptions j1939;
    j1939.j1939 = true;
    DecodeOptions built_ins;
    built_ins.missing_attributes = MissingAttributes::UseBuiltIns;
    EXPECT_NE(decode_fingerprint(std::span(&base, 1), j1939), reference);
    EXPECT_NE(decode_fingerprint(std::span(&base, 1), built_ins), reference);
    EXPECT_NE(decode_fingerprint({}, plain), reference);
    // The same database twice must differ from having it once, so a fingerprint that folds
    // duplicates together would fail here.
    const DatabaseIdentity two[2] = {base, base};
    EXPECT_NE(decode_fingerprint(two, plain), reference);
}

TEST(LogStore, ACutOrDamagedStoreIsRefusedNeverRead) {
    StoredLog stored;
    const LogIdentity identity = identity_of(stored.log);
    const std::vector<char> whole = file_bytes(stored.store);
    const fs::path damaged = stored.folder.path / "damaged.trovostore";
    // Identity and fingerprint are the right ones, so only the bytes can cause the refusal. The
    // kind of problem is left open, because a flipped bit in the version or the path need not be
    // reported as damage.
    const auto expect_refused = [&](const std::vector<char>& bytes, const std::string& what) {
        put_bytes(damaged, bytes);
        const StoreRead read = read_store(damaged, identity, stored.fingerprint);
        EXPECT_NE(rejection(read), nullptr) << what;
    };

    // The cuts fall in the magic, right after it, inside the 128-byte header, at its end and
    // further on, down to a single missing byte. Each length must not exceed the size of the
    // store, or the iterator below would run past its end.
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{100}, std::size_t{128},
          std::size_t{200}, std::size_t{4096}, whole.size() / 2, whole.size() - 1}) {
        expect_refused({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)},
                       "cut at " + std::to_string(length));
    }
    std::vector<char> longer = whole;
    longer.push_back(0);
    expect_refused(longer, "a byte appended");

    // Every byte of the header, then a spread over path, index, metadata and arrays, past the
    // alignment padding, which carries nothing.
    const auto field = [&](std::size_t at) {
        std::uint64_t value = 0;
        std::memcpy(&value, whole.data() + at, 8);
        return static_cast<std::size_t>(value);
    };
    // Ranges of offsets, end excluded. The first is the header and the path, whose length stands
    // at 56: a path of 30 bytes would end it at 158. The second runs from the start of the index,
    // at 64, to the end of the metadata, whose offset and length stand at 80 and 88.
    std::vector<std::pair<std::size_t, std::size_t>> meaningful = {
        {0, 128 + field(56)}, {field(64), field(80) + field(88)}};
    // The count of index entries stands at 72, and each entry takes 40 bytes. In an entry, 8 and
    // 16 hold the offset and number of the frames, 24 bytes each, while 24 and 32 hold the offset
    // and byte length of the payloads. A change to the store layout has to be followed here.
    for (std::size_t key = 0; key < field(72); ++key) {
        const std::size_t entry = field(64) + 40 * key;
        meaningful.push_back({field(entry + 8), field(entry + 8) + 24 * field(entry + 16)});
        meaningful.push_back({field(entry + 24), field(entry + 24) + field(entry + 32)});
    }
    std::size_t flipped_count = 0;
    for (std::size_t range = 0; range < meaningful.size(); ++range) {
        const auto [begin, end] = meaningful[range];
        const std::size_t stride = range < 2 ? 13 : 509;  // the head densely, the arrays sparsely
        // Offsets 0 to 127 are taken one by one, then the stride applies: 128, 141, 154 and so on.
        // Both strides are odd primes, so the flips wander over the byte positions of a field or
        // frame and do not keep hitting the same one.
        for (std::size_t at = begin; at < end; at += at < 128 ? 1 : stride) {
            // Starts from the whole store again, so that exactly one bit is wrong at a time.
            std::vector<char> flipped = whole;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x04);
            expect_refused(flipped, "a bit flipped at " + std::to_string(at));
            ++flipped_count;
        }
    }
    // Guards against ranges that came out empty, with which the loop would pass without testing
    // much beyond the header.
    EXPECT_GT(flipped_count, 500u);
}

TEST(LogStore, AppearsUnderItsNameOnlyWhenComplete) {
    TempFolder folder("trovo_store_write_");
    const DataSet data = decoded(examples / "demo.asc", {"demo.dbc"});
    const LogIdentity identity = identity_of(examples / "demo.asc");
    const fs::path store = folder.path / "demo.trovostore";
    // An ASSERT that fails inside the callback leaves only the callback. This flag then stays
    // false, and it also shows whether the callback ran at all.
    bool checked = false;
    const auto status = write_store(data, identity, 3, store, [&] {
        // Complete and on disk, yet only under another name in the same folder.
        EXPECT_FALSE(fs::exists(store));
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder.path)) files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].parent_path(), folder.path);
        checked = true;
    });
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_TRUE(checked);
    // One file again: the one under the other name became the store and nothing was left beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
    EXPECT_EQ(rejection(read_store(store, identity, 3)), nullptr);

    // A second write replaces the first whole.
    ASSERT_TRUE(write_store(DataSet{}, identity, 4, store).ok());
    // The store now carries fingerprint 4, so asking for 3 is refused although that was valid a
    // moment ago.
    EXPECT_EQ(rejection(read_store(store, identity, 3))->problem, StoreProblem::OtherSettings);

    // The parent folder does not exist. The write has to report that and must not create the
    // folder.
    const auto failed = write_store(data, identity, 3, folder.path / "missing" / "x.trovostore");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(fs::exists(folder.path / "missing"));
}

TEST(StoreFolder, FollowsTheCacheVariablesAndNamesStoresByLogAndSettings) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // The values are copied before the variables are changed, since setenv may invalidate what
    // getenv returned. The pointers serve afterwards only to tell whether a variable was set.
    const std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg", 1);
    ::setenv("HOME", "/home/user", 1);
    EXPECT_EQ(store_folder(), fs::path("/tmp/xdg/trovoplotter"));
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(store_folder(), fs::path("/home/user/.cache/trovoplotter"));
    // The environment belongs to the whole process, so later tests would see the changed values.
    // The variable is unset at this point, so nothing is to be done if it was not set before.
    if (xdg) ::setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
    if (home) ::setenv("HOME", saved_home.c_str(), 1);

    // No file is touched here. The path must depend on folder, log and fingerprint alone, or a
    // later run would not find the store it wrote.
    const fs::path a = store_path("/c", "/logs/a.asc", 1);
    EXPECT_EQ(a.parent_path(), fs::path("/c"));
    EXPECT_EQ(store_path("/c", "/logs/a.asc", 1), a);
    EXPECT_NE(store_path("/c", "/logs/a.asc", 2), a);
    EXPECT_NE(store_path("/c", "/logs/b.asc", 1), a);
}

TEST(StoreFolder, ListsAndClearsItsStores) {
    TempFolder folder("trovo_store_list_");
    const LogIdentity one{"/logs/one.asc", 1, 1, 1}, two{"/logs/two.asc", 2, 2, 2};
    ASSERT_TRUE(write_store(DataSet{}, one, 5, store_path(folder.path, one.path, 5)).ok());
    ASSERT_TRUE(write_store(DataSet{}, two, 5, store_path(folder.path, two.path, 5)).ok());
    // A foreign file in the folder: it must not be listed, not be counted when clearing, and still
    // be there at the end.
    std::ofstream(folder.path / "notes.txt") << "not a store";

    std::vector<std::string> logs;
    for (const StoreSummary& s : list_stores(folder.path)) {
        logs.push_back(s.log_path);
        EXPECT_EQ(s.bytes, fs::file_size(s.store));
    }
    // Directory order is unspecified, so the paths are sorted before they are compared.
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(logs, (std::vector<std::string>{one.path, two.path}));

    EXPECT_EQ(clear_stores(folder.path).stores, 2u);
    EXPECT_TRUE(list_stores(folder.path).empty());
    EXPECT_TRUE(fs::exists(folder.path / "notes.txt"));
    // A folder that does not exist counts as one without stores, not as an error.
    EXPECT_TRUE(list_stores(folder.path / "absent").empty());
}

}  // namespace
}  // namespace trovo
