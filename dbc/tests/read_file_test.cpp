// Reading from disk: encodings are converted, and errors name the file.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture, so the folder is made before and removed after each one, and no
// file is left for the next.
class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("dbc_read_file_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        // Binary mode writes the bytes exactly as given. The stream is a temporary that closes at
        // the end of the statement, so the content is in the file before read_file opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir;
};

TEST_F(ReadFile, Windows1252UnitBecomesUtf8) {
    // The literal is split after \xB0 because the C would otherwise count as a further hex digit.
    const auto path = write("cp1252.dbc", "BO_ 1 A: 8 N\n SG_ T : 0|8@1- (1,0) [0|0] \"\xB0" "C\" N\n");
    const auto db = dbc::read_file(path);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(db->messages[0].signals[0].unit, "\xC2\xB0" "C");
}

TEST_F(ReadFile, ErrorsNameTheFile) {
    const auto bad = write("bad.dbc", "VERSION \"\"\nBO_ x\n");
    const auto parsed = dbc::read_file(bad);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), bad.string() +
                                  ": line 2, column 5: expected an unsigned integer as the message "
                                  "identifier after BO_, found 'x'");

    const auto missing = dir / "missing.dbc";
    const auto absent = dbc::read_file(missing);
    ASSERT_FALSE(absent.ok());
    EXPECT_EQ(absent.error(), missing.string() + ": cannot open: No such file or directory");

    // On POSIX systems a directory can be opened for reading and fails only when it is read, hence
    // an error text different from that of the missing file.
    const auto folder = dbc::read_file(dir);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), dir.string() + ": cannot read: is a directory");

    const auto empty = dbc::read_file(write("empty.dbc", ""));
    ASSERT_FALSE(empty.ok());
    EXPECT_NE(empty.error().find("empty.dbc: line 1, column 1: empty file"), std::string::npos);
}

}  // namespace
