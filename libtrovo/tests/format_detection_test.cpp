// Which reader a file goes to, decided from its first lines alone, with the reason, or why no
// reader takes it: the rules as one table, each file decoded whole.
#include <libtrovo/decode.hpp>

#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace trovo {
namespace {

namespace fs = std::filesystem;

using Reports = testing_reports::CollectedReports;

// An MF4 file of an identification block and a header block without data groups.
std::string mf4_without_data(const std::string& magic) {
    // The identification block has 64 bytes: 8 each for magic, version and program, then 40 zeros.
    // So magic has to be exactly 8 characters, padded with spaces.
    std::string bytes = magic + "4.10    test    " + std::string(40, '\0');
    bytes += std::string("##HD\0\0\0\0", 8);
    // The block length is 104: 24 bytes of block header (name, padding, length and link count), 6
    // links of 8 bytes and 32 bytes of data.
    const std::uint64_t length = 24 + 6 * 8 + 32, links = 6;
    bytes.append(reinterpret_cast<const char*>(&length), 8);
    bytes.append(reinterpret_cast<const char*>(&links), 8);
    // All links are zero, so the header block points to no data group and the file holds no
    // frames.
    return bytes + std::string(6 * 8 + 32, '\0');
}

struct Case {
    const char* what;
    std::string content;
    std::optional<LogFormat> format;  // none: the decode fails
    std::string text;                 // part of the reason for the format, or of the failure
    std::size_t frames = 0;           // of key 291 (0x123)
};

// Puts each case's content in one file, overwritten from case to case, and decodes it whole, so
// the chosen reader has to get through the content as well.
class FormatDetection : public ::testing::Test {
protected:
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::ofstream(path_, std::ios::binary) << c.content;
            Reports reports;
            DecodeOptions options;
            options.reports = &reports;
            const auto data = decode(path_, testing_dbc::small_database(), options);
            // A case with a format must decode and one without must fail. A mismatch ends check()
            // here, so the cases after it do not run.
            ASSERT_EQ(data.ok(), c.format.has_value())
                << (data ? data->format_reason : data.error());
            if (!data) {
                EXPECT_NE(data.error().find(c.text), std::string::npos) << data.error();
                // Shown whole wherever it goes: no byte that ends a C string or moves the cursor.
                EXPECT_TRUE(std::none_of(data.error().begin(), data.error().end(), [](char ch) {
                    // Where char is signed, bytes from 0x80 on are negative. The test for ch >= 0
                    // lets them pass, so just the control characters 0x00 to 0x1F are refused.
                    return ch >= 0 && ch < 0x20;
                })) << data.error();
                continue;
            }
            EXPECT_EQ(data->format, *c.format);
            EXPECT_NE(data->format_reason.find(c.text), std::string::npos) << data->format_reason;
            // at() throws for a missing key, so a file without frames of 291 is counted as 0
            // first.
            EXPECT_EQ(data->frames.count(291) != 0 ? data->frames.at(291).size() : 0, c.frames);
        }
    }
    void TearDown() override { fs::remove(path_); }

    const fs::path path_ =
        fs::temp_directory_path() / ("libtrovo_detect_" + std::to_string(::getpid()));
};

const std::string decimal_header = "date Tue Mar 14 09:12:40 pm 2023\r\n";

TEST_F(FormatDetection, TheDecimalDialectKeepsEveryFileWithItsHeaderAndOneOfItsFrames) {
    // What follows the date decides. A decimal frame line wins even if Vector ASC frame lines come
    // before it; failing that, a Vector ASC frame line settles it; with neither, the date alone
    // makes the file decimal. The choice changes the keys: 123 in Vector ASC is hexadecimal and
    // counts as 291, while the decimal reader takes 291 as it stands. In the case with lower-case
    // letters, two of the four lines have both Rx and D, so 2 frames are expected.
    check({
        {"decimal", decimal_header + "1.0 1 291 Rx D 1 1\r\n", LogFormat::AscDecimal,
         "line 2 one of its frame lines", 1},
        {"decimal without frames", decimal_header + "end of log\r\n", LogFormat::AscDecimal,
         "the decimal dialect's date", 0},
        // Read by Vector's rules, "291" would be 0x291: the decimal frame further down decides.
        {"decimal whose first frame lines have a lower-case d or rx",
         decimal_header + "1.0 1 291 Rx d 1 1\r\n1.1 1 291 rx d 1 2\r\n1.2 1 291 Rx D 1 3\r\n1.3 1 "
                          "291 Rx D 1 4\r\n",
         LogFormat::AscDecimal, "line 4 one of its frame lines", 2},
        {"decimal with a Vector header and frame line first",
         decimal_header + "base hex  timestamps absolute\r\n   0.1 1  123  Rx   d 1 01\r\n1.0 1 "
                          "291 Rx D 1 1\r\n",
         LogFormat::AscDecimal, "line 4 one of its frame lines", 1},
        {"Vector ASC under a header of whole seconds",
         decimal_header + "base hex  timestamps absolute\r\n   0.1 1  123  Rx   d 1 01\r\n",
         LogFormat::Asc, "line 3 a Vector ASC frame line", 1},
        {"Vector ASC naming its messages, under a header of whole seconds",
         decimal_header +
             "   0.1 1  Engine  Rx   d 1 01  Length = 238000 BitCount = 122 ID = 291\r\n",
         LogFormat::Asc, "line 2 a Vector ASC frame line", 1},
    });
}

TEST_F(FormatDetection, OtherFormatsFromTheirFirstLines) {
    check({
        {"BLF", std::string("LOGG\x48\0\0\0", 8) + std::string(64, '\0'), LogFormat::Blf, "LOGG",
         0},
        {"MF4", mf4_without_data("MDF     "), LogFormat::Mf4, "MDF", 0},
        {"MF4 a logger never finalized", mf4_without_data("UnFinMF "), LogFormat::Mf4, "UnFinMF",
         0},
        {"Vector ASC, milliseconds, LF",
         "date Tue Mar 14 09:12:40.123 pm 2023\nbase hex  timestamps absolute\n   0.1 1  123  Rx   "
         "d 1 01\n",
         LogFormat::Asc, "line 2 names the number base", 1},
        {"Vector ASC without a header", "   0.1 1  123  Rx   d 1 01\n", LogFormat::Asc,
         "line 1 is a Vector ASC frame line", 1},
        {"Vector ASC naming every message, without a base line",
         "date Tue Mar 14 09:12:40.123 pm 2023\n"
         "   0.1 1  Engine  Rx   d 1 01  Length = 238000 BitCount = 122 ID = 291\n"
         "   0.2 1  Engine  Rx   d 1 02  Length = 238000 BitCount = 122 ID = 291\n",
         LogFormat::Asc, "line 2 is a Vector ASC frame line", 2},
        {"Vector ASC, header only",
         "date Tue Mar 14 09:12:40.123 pm 2023\nbase hex timestamps absolute\n", LogFormat::Asc,
         "names the number base", 0},
        {"candump", "(1436509052.249713) vcan0 123#2A366C2BBA\n", LogFormat::Candump,
         "line 1 is a candump -l line", 1},
        {"candump with comment and blank lines before and between its frames",
         "# candump -l of vcan0\n\n(1436509052.249713) vcan0 123#2A\n#  a note\n\n(1436509052.5) "
         "vcan0 123#2B\n",
         LogFormat::Candump, "line 3 is a candump -l line after comment lines", 2},
        {"trace 2.1",
         ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n  1  1.5 DT 1 0123 Rx - 0\r\n",
         LogFormat::Trc, "file version", 1},
        {"trace 1.0", ";###\r\n     1)      1841  0123  0\r\n", LogFormat::Trc,
         "line 2 is numbered", 1},
    });
}

TEST_F(FormatDetection, FilesNoReaderTakesSayWhy) {
    // Ten bytes, some of them zero, hence the explicit length. The \n after "rest" ends the first
    // line, which the message quotes.
    std::string zip = std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "rest\n";
    // Files that start with a date of whole seconds or a decimal frame line are refused with the
    // decimal dialect's own reasons; other content gets the general message with the start of its
    // first line. Bytes such as 0 and 0xFF are shown escaped, as \x00 and \xFF, and a tab as \t.
    // Lines of just spaces or tabs count as blank. The broken candump line has an identifier of
    // two digits, where candump -l writes 3 or 8.
    check({
        {"empty", "", std::nullopt, "the file is empty"},
        // Meant to be the decimal dialect: its own reasons.
        {"decimal with LF only", "date Tue Mar 14 09:12:40 pm 2023\n1.0 1 291 Rx D 0\n",
         std::nullopt, "no carriage return in the file"},
        {"decimal with the wrong weekday",
         "date Wed Mar 14 09:12:40 pm 2023\r\n1.0 1 291 Rx D 0\r\n", std::nullopt,
         "the header line 'date Wed Mar 14 09:12:40 pm 2023' is not a date"},
        {"decimal frames without their header", "1.0 1 291 Rx D 1 1\r\n", std::nullopt,
         "the header line '1.0 1 291 Rx D 1 1' is not a date"},
        {"a header with bytes that end C strings", std::string("date \0\x1b[2J\t\xff\r\n", 14),
         std::nullopt, "the header line 'date \\x00\\x1B[2J\\t\\xFF' is not a date"},
        // Anything else: plainly not a log this program reads.
        {"a comment", "; hello\n", std::nullopt,
         "the content is not a log format this program reads (Vector ASC or BLF, MF4, PEAK "
         "trace, candump -l, or the decimal ASC dialect); its first line starts '; hello'"},
        {"another tool's text log", "@ TEXT @ 1 0x7E8 8 02 01 0C\r\n", std::nullopt,
         "not a log format this program reads (Vector ASC or BLF, MF4, PEAK trace, candump -l, or "
         "the decimal ASC dialect); its first line starts '@ TEXT @ 1 0x7E8 8 02 01 0C'"},
        {"a zip file", zip, std::nullopt,
         "its first line starts 'PK\\x03\\x04\\x14\\x00\\x00\\x00\\x08\\x00rest'"},
        {"comment lines and no candump line", "# nothing logged\n\n", std::nullopt,
         "its first line starts '# nothing logged'"},
        {"a broken candump line", "(1436509052.249713) vcan0 12#11\n", std::nullopt,
         "not a log format"},
        {"blank lines only", "\n \n\t\n", std::nullopt, "it holds nothing but blank lines"},
    });
}

}  // namespace
}  // namespace trovo
