// The logs made from the example database: the bundled ones come out again byte for byte, the
// classic logs of every format are the bytes they were before CAN FD came (the benchmarks' logs
// and other tests depend on them), and the command line keeps CAN FD out of the decimal dialect.
#include "traffic_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Holds generated logs against fixed expectations in two ways. The ExampleLogs tests build a log
// in memory with written() and compare it with a bundled file or with a recorded size and hash, so
// they depend on the options set before that call. The command line test runs the gen_asc binary
// through the shell and reads back its log or its standard error. Files are read in binary, and
// one that can't be opened comes back as an empty string.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. It lets
// the table hold one number instead of a log of megabytes.
std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be sign-extended
    // and flip the upper 56 bits of the hash as well.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
}

struct BundledCase {
    const char* file;
    gen_asc::Format format;
    bool fd;
};

// gen_asc --dbc examples/demo.dbc --duration 60 --max-rate 20 --seed 1 [--fd --format asc]
TEST(ExampleLogs, BundledLogsComeOutAgain) {
    const dbc::Database db = gen_asc_testing::demo_database();
    const BundledCase cases[] = {
        {"demo.asc", gen_asc::Format::AscDecimal, false},
        {"demo_fd.asc", gen_asc::Format::Asc, true},
    };
    for (const BundledCase& c : cases) {
        SCOPED_TRACE(c.file);
        gen_asc::Options options = gen_asc_testing::options_for(60, 1, c.fd);
        options.max_rate = 20;
        const std::string expected = file_text(fs::path(TROVO_EXAMPLES_DIR) / c.file);
        // A missing file reads as empty, so this tells a wrong path from a log that differs.
        ASSERT_FALSE(expected.empty());
        // The comparison is made inside EXPECT_TRUE so that a mismatch does not print both logs in
        // full.
        EXPECT_TRUE(gen_asc_testing::written(c.format, db, options) == expected) << "regenerate it";
    }
}

// A run is bounded by seconds or by max_bytes, with the other one 0. The byte limit is not exact:
// the row with 3000000 expects a file of 3015600 bytes.
struct ClassicCase {
    gen_asc::Format format;
    int compression;
    std::uint64_t seed;
    double seconds;
    std::uint64_t max_bytes;
    std::size_t size;
    std::uint64_t hash;  // FNV-1a of the whole file
};

TEST(ExampleLogs, ClassicLogsAreTheBytesTheyWere) {
    const dbc::Database db = gen_asc_testing::demo_database();
    const ClassicCase cases[] = {
        {gen_asc::Format::AscDecimal, 6, 1, 30, 0, 3139554, 0x13e0b729cd85b4b0ull},
        {gen_asc::Format::Asc, 6, 1, 30, 0, 4636772, 0x74370c5c01833aaeull},
        {gen_asc::Format::Blf, 6, 1, 30, 0, 540760, 0x3ad7a1ca11de5b0bull},
        {gen_asc::Format::Blf, 0, 3, 0, 3000000, 3015600, 0x31b23536c5f95a85ull},
        {gen_asc::Format::Trc, 6, 1, 30, 0, 2954072, 0xa0987863bfcb5580ull},
        {gen_asc::Format::Candump, 6, 1, 30, 0, 2150974, 0x8aa6a13af05d1a6bull},
    };
    for (const ClassicCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(static_cast<int>(c.format)) + ", seed " +
                     std::to_string(c.seed));
        gen_asc::Options options = gen_asc_testing::options_for(c.seconds, c.seed, false);
        options.compression = c.compression;
        options.max_bytes = c.max_bytes;
        const std::string log = gen_asc_testing::written(c.format, db, options);
        // Checked beside the hash because it tells a change in length from a change in content
        // alone.
        EXPECT_EQ(log.size(), c.size);
        EXPECT_EQ(fnv1a(log), c.hash);
    }
}

struct CommandCase {
    const char* args;
    int status;
    const char* in_output;  // in the log written, or on standard error when it fails
    const char* not_in_output = nullptr;
};

TEST(CommandLine, CanFdNeedsAFormatThatHoldsIt) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("gen_asc_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Status 2 rows are looked up on standard error, status 0 rows in the log. In the trc row, 15
    // is the DLC code of the 64-byte BatteryCells frame; in the candump row, the 1 after ## marks
    // a switched bit rate, so one second must contain at least one such frame.
    const CommandCase cases[] = {
        {"--fd", 2, "the decimal\ndialect holds 8 data bytes a frame at most"},
        {"--fd --format asc-decimal", 2, "--fd needs a format with CAN FD frames"},
        {"--fd --format asc", 0, " CANFD   1 Rx        310  BatteryCells "},
        {"--fd --format trc", 0, " FB  1     0310 Rx -  15 "},
        {"--fd --format candump", 0, " can0 310##1"},
        {"--format candump", 0, " can0 123#", "##"},  // without --fd, BatteryCells is left out
        {"--format asc", 0, " 123             Rx   d 8 ", "CANFD"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path log = dir / "out.log", err = dir / "err.txt";
        // Every case writes to the same path, so a log left by an earlier one would defeat the
        // check that a failing command writes none.
        fs::remove(log);
        const std::string command = std::string(GEN_ASC_BINARY) +
                                    " --dbc " TROVO_EXAMPLES_DIR "/demo.dbc " + "--duration 1 " +
                                    c.args + " -o " + log.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        // std::system returns a wait status, from which WEXITSTATUS can be taken only if the shell
        // exited normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string output = file_text(c.status == 0 ? log : err);
        EXPECT_NE(output.find(c.in_output), std::string::npos) << output.substr(0, 2000);
        if (c.not_in_output != nullptr) {
            EXPECT_EQ(output.find(c.not_in_output), std::string::npos);
        }
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(log)) << "no log is written";
        }
    }
    fs::remove_all(dir);
}

}  // namespace
