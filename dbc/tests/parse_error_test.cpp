// Input that is not a DBC, or a DBC with a mistake: the message names the place and what was
// expected, and nothing crashes or hangs.
#include <dbc/reader.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A row pairs an input with the complete error it must give. The text is a std::string and not a
// char pointer because the "binary" row contains NUL bytes, which would end a C string early.
struct ErrorCase {
    const char* what;
    std::string text;
    std::string message;  // the whole error text
};

const std::string header = "VERSION \"\"\n";

// Places count from 1 and point at the first character of the offending token: in "BO_ 1 A 8 N"
// the 8 stands at column 9. An unterminated string is reported at its opening quote, not at the
// end of the file. Columns count characters, not bytes: the x after "°°°" is at column 11, where
// bytes would give 14. In the "binary" row the literal is split after \x7f because the E of ELF
// would otherwise be read as another hex digit, and the explicit length 10 keeps the three NULs at
// its end.
const ErrorCase error_cases[] = {
    {"empty", "", "line 1, column 1: empty file: expected VERSION, NS_, BU_ or BO_"},
    {"blanks only", " \n\t\r\n", "line 3, column 1: empty file: expected VERSION, NS_, BU_ or BO_"},
    {"an ASC log", "date Mon Jan 1 10:00:00.000 am 2024\nbase dec  timestamps absolute\n",
     "line 1, column 1: expected a DBC keyword such as VERSION, NS_, BU_, BO_ or CM_, found 'date'"},
    {"ASC frame lines", "   0.001 1 291 Rx d 8 1 2 3 4 5 6 7 8\n",
     "line 1, column 4: expected a DBC keyword such as VERSION, NS_, BU_, BO_ or CM_, found number '0.001'"},
    {"signal without message", header + " SG_ S : 0|8@1+ (1,0) [0|0] \"\" N\n",
     "line 2, column 2: signal definition (SG_) outside a message (BO_)"},
    {"missing colon", header + "BO_ 1 A 8 N\n",
     "line 2, column 9: expected ':' after the message name, found number '8'"},
    {"truncated signal", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) [0|",
     "line 3, column 26: expected a number as the maximum, found end of file"},
    {"bad byte order", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@2+ (1,0) [0|0] \"\" N\n",
     "line 3, column 14: expected byte order 0 or 1, found 2"},
    {"bad sign", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1* (1,0) [0|0] \"\" N\n",
     "line 3, column 15: unexpected character '*'"},
    {"bad multiplexer", header + "BO_ 1 A: 8 N\n SG_ S mx : 0|8@1+ (1,0) [0|0] \"\" N\n",
     "line 3, column 8: expected ':' or a multiplexer indicator (M, mN or mNM) after the signal name, found 'mx'"},
    {"identifier above 32 bits", header + "BO_ 4294967296 A: 8 N\n",
     "line 2, column 5: message identifier '4294967296' does not fit in 32 bits"},
    {"unsigned above 64 bits", header + "BA_DEF_DEF_ \"A\" 18446744073709551616;\n",
     "line 2, column 17: number '18446744073709551616' does not fit in 64 bits"},
    {"signed below 64 bits", header + "BA_DEF_DEF_ \"A\" -9223372036854775809;\n",
     "line 2, column 17: number '-9223372036854775809' does not fit in 64 bits"},
    {"float out of range", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1e999,0) [0|0] \"\" N\n",
     "line 3, column 18: number '1e999' is out of range"},
    {"NaN factor", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (nan,0) [0|0] \"\" N\n",
     "line 3, column 18: expected a number as the factor, found 'nan'"},
    {"a single slash", header + "BO_ 1 A: 8 N / comment\n",
     "line 2, column 14: unexpected character '/'"},
    {"a lone plus", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (+,0) [0|0] \"\" N\n",
     "line 3, column 18: expected a number as the factor, found '+'"},
    {"plus before a name", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (+1x,0) [0|0] \"\" N\n",
     "line 3, column 18: malformed number '+1x'"},
    {"malformed number", header + "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1.5.2,0) [0|0] \"\" N\n",
     "line 3, column 18: malformed number '1.5.2'"},
    {"unterminated string", header + "CM_ \"never closed;\nBO_ 1 A: 8 N\n",
     "line 2, column 5: unterminated string: no closing '\"' before the end of the file"},
    {"unterminated string in skipped section", header + "NEW_ \"open\n",
     "line 2, column 6: unterminated string: no closing '\"' before the end of the file"},
    {"attribute type", header + "BA_DEF_ BO_ \"A\" INTEGER 0 1;\n",
     "line 2, column 17: expected attribute type INT, HEX, FLOAT, STRING or ENUM, found 'INTEGER'"},
    {"attribute value", header + "BA_ \"A\" BO_ 1 Fast;\n",
     "line 2, column 15: expected a number or a quoted string as the attribute value, found 'Fast'"},
    {"comment target", header + "CM_ XX_ \"a\";\n",
     "line 2, column 5: expected a quoted string, BU_, BO_, SG_ or EV_ after CM_, found 'XX_'"},
    {"missing semicolon mid-line", header + "CM_ \"a\" \"b\";\n",
     "line 2, column 9: expected ';' at the end of the comment, found string \"b\""},
    {"value description without text", header + "VAL_ 1 S 0 \"a\" 1 ;\n",
     "line 2, column 18: expected a quoted string as the description of a value, found ';'"},
    {"columns count characters", header + "CM_ \"°°°\" x;\n",
     "line 2, column 11: expected ';' at the end of the comment, found 'x'"},
    {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10),
     "line 1, column 1: unexpected character '\x7f'"},
};

// The whole message is compared, so a change of wording or of a reported column has to be made in
// the table too. ASSERT_FALSE stops at the first row that parses, before error() is asked of a
// successful result; a mere difference in text lets the remaining rows run.
TEST(ParseErrors, MessageNamesPlaceAndExpectation) {
    for (const auto& row : error_cases) {
        // All rows fail on the same two source lines, so the trace is what tells which row it was.
        SCOPED_TRACE(row.what);
        const auto db = dbc::parse(row.text);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error(), row.message);
    }
}

// Every prefix of a valid file, and random bytes, end in a result: no crash, no hang.
TEST(ParseErrors, TruncationsAndNoiseNeverCrash) {
    // The statements are of many kinds, so that the cuts below fall inside names, numbers, strings
    // and lists of different sections.
    const std::string text =
        "VERSION \"\"\nNS_ :\n\tCM_\nBS_:\nBU_: A B\nVAL_TABLE_ T 1 \"x\" ;\n"
        "BO_ 2147483939 M: 8 A\n SG_ S m1M : 7|8@0- (0.5,-1) [-1|1] \"°C\" A,B\n"
        "CM_ SG_ 2147483939 S \"c\";\nBA_DEF_ SG_ \"X\" ENUM \"a\",\"b\";\nBA_ \"X\" SG_ 2147483939 S 1;\n"
        "VAL_ 2147483939 S 1 \"one\" ;\nSG_MUL_VAL_ 2147483939 S M 1-2;\n";
    // The full text has to parse first. With a mistake in it, each cut behind that mistake would
    // stop at the same place and test nothing new.
    ASSERT_TRUE(dbc::parse(text).ok());
    // The cuts run from the empty text to one byte short of the whole. A cut that falls between
    // two statements may well leave a valid file, so success is allowed and only the form of an
    // error is checked.
    for (std::size_t n = 0; n < text.size(); ++n) {
        const auto db = dbc::parse(std::string_view(text).substr(0, n));
        if (!db.ok()) {
            // rfind with position 0 can match only at the very start, so this is a test for the
            // prefix "line ".
            EXPECT_EQ(db.error().rfind("line ", 0), 0u) << db.error();
        }
    }
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
    // back with the same bytes on the next run.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        // The length is 0 to 299 bytes and each byte may take any value, NUL included. The noise
        // is tried behind valid text as well as alone, because alone it is likely to be refused
        // within its first few bytes.
        std::string noise(static_cast<std::size_t>(random() % 300), '\0');
        for (auto& c : noise) c = static_cast<char>(random() % 256);
        (void)dbc::parse(text + noise);
        (void)dbc::parse(noise);
    }
}

}  // namespace
