// The line parser's shortcut for common frame lines must give exactly what the token-by-token
// parse gives, on every input: compared here against a reference built on the plain scanner.
#include <libtrovo/asc/line_parser.hpp>
#include <libtrovo/asc/scanner.hpp>
#include <libtrovo/parse_chunk.hpp>

#include <support/utf8.hpp>

#include "asc/common_line.hpp"
#include "chunk_worker.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace trovo::asc {
namespace {

// The line grammar, token by token over the scanner and nothing else.
ParsedLine reference_parse(std::string_view text) {
    ParsedLine line;
    Scanner scanner(text);
    auto token = [&scanner](TokenKind kind, ScanResult& out) {
        out = scanner.next();
        return out.status == ScanStatus::Token && out.token.kind == kind;
    };
    ScanResult t1, t2, t3, t6, byte;
    if (!token(TokenKind::Float, t1) || !token(TokenKind::Integer, t2)) return line;
    t3 = scanner.next();
    if (t3.status != ScanStatus::Token) return line;
    if (t3.token.kind == TokenKind::Errorframe) {
        ScanResult t4;
        if (!token(TokenKind::Integer, t4)) return line;
        line.kind = LineKind::ErrorFrame;
        line.error_frame = {t1.token.number, static_cast<std::uint8_t>(t2.token.integer),
                            ecc_from_decimal(t4.token.integer)};
        return line;
    }
    if (t3.token.kind != TokenKind::Integer) return line;
    if (scanner.next().status != ScanStatus::Token || scanner.next().status != ScanStatus::Token) return line;
    if (!token(TokenKind::Integer, t6) || (t6.token.integer & 0xFF) > 8) return line;
    const unsigned dlc = t6.token.integer & 0xFF;
    std::uint64_t data = 0;
    for (unsigned i = 0; i < dlc; ++i) {
        if (!token(TokenKind::Integer, byte)) return line;
        data |= std::uint64_t{byte.token.integer & 0xFF} << (8 * i);
    }
    line.kind = LineKind::Frame;
    line.frame = {t1.token.number,  data,
                  t3.token.integer, static_cast<std::uint8_t>(t2.token.integer),
                  FrameFlags::None, static_cast<std::uint16_t>(dlc)};
    return line;
}

std::string describe(const ParsedLine& line) {
    char text[160];
    switch (line.kind) {
        case LineKind::Frame:
            std::snprintf(text, sizeof text, "frame time %016llx channel %u id %u dlc %u data %016llx",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(line.frame.time)),
                          line.frame.channel, line.frame.id, line.frame.dlc,
                          static_cast<unsigned long long>(line.frame.data));
            return text;
        case LineKind::ErrorFrame:
            std::snprintf(text, sizeof text, "error frame time %016llx channel %u ecc %u",
                          static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(line.error_frame.time)),
                          line.error_frame.channel, line.error_frame.ecc);
            return text;
        case LineKind::Unusable: break;
    }
    return "unusable";
}

// Compares parse_line with the reference on text; counts the inputs the shortcut took. The text
// is copied to a buffer of its exact size, so that a sanitizer build sees any read past its end.
void expect_same(std::string_view original, int& shortcut_taken) {
    const std::unique_ptr<char[]> copy(new char[original.size()]);
    std::memcpy(copy.get(), original.data(), original.size());
    const std::string_view text(copy.get(), original.size());
    const ParsedLine got = parse_line(text);
    ASSERT_EQ(describe(got), describe(reference_parse(text))) << "text: '" << text << "'";
    // The chunk loop looks for the line feed from here on: none may lie before it.
    ASSERT_LE(got.line_feed_free, text.size());
    ASSERT_EQ(std::memchr(text.data(), '\n', got.line_feed_free), nullptr) << "text: '" << text << "'";
    ParsedLine shortcut;
    shortcut_taken += common_line::parse(text.data(), text.data() + text.size(), shortcut);
}

// Text that follows a line: nothing, a line end, or line ends plus enough lines for the shortcut
// to have room; some next lines start with integers that a short line would take as data.
std::vector<std::string> followers() {
    std::string frames;
    for (int i = 0; i < 3; ++i) frames += "   1.000000 1  291              Rx   D 2   1   2  \r\n";
    return {"", "\n", "\r\n", "\n" + frames, "\r\n" + frames, "  \r\n" + frames,
            "\n9 1 291 Rx D 1 4\n" + frames, "\n 7 8\t9 " + frames, "\r\n\f" + frames};
}

const std::string arabic_indic_1 = "\xD9\xA1";  // U+0661
const std::string fullwidth_1 = "\xEF\xBC\x91";  // U+FF11

TEST(CommonLine, AdversarialLinesAgreeWithTheScanner) {
    const std::string spaces_70(70, ' ');
    const std::vector<std::string> lines = {
        "   0.001737 2  2566852631       Rx   D 8 192  73  59 204 176  91  47 182  ",
        "   0.003110 1  416              Rx   D 4  64  24 237  65  ",
        "   0.003110 1  416              Rx   D 4  64  24 237  65",
        "   0.003110 1  416              Rx   D 0  ",
        "   0.003110 1  416              Rx   D 0",
        "   0.949951 1  Errorframe ECC: 11001111",
        "   0.949951 1  Errorframe ECC:11001111",
        "   0.949951 1  Errorframe ECC: 4294967295",
        "   0.949951 1  Errorframe ECC: 4294967296",
        "   0.949951 1  Errorframe  ECC: 1",
        "   0.949951 1  ErrorFrame ECC: 1",
        "   0.949951 1  Errorframe ECC: \xD9\xA1",
        "1.5 1 291 Rx D 3 10 20 30",
        "1.5\t1 291 Rx D 3 10 20 30",
        "1.5 1 291 Rx D 3 10\t20 30",
        "1.5 1 291 Rx D 3 10 20\f30",
        "1.5 1 291 Rx D 3 10 20\v30",
        "1.5 1 291 Rx D 3 10 20\r30",
        "1.5 1 291 Rx D 3 10 20",  // short: reads on into the next line
        "1.5 1 291 Rx D 3 10 20 30\r",
        "1.5 1 291 Rx D 3 10 20 30x",
        "1.5 1 291 Rx D 3 10 20 30.",
        "1.5 1 291 Rx D 3 10 20 30.5",
        "1.5 1 291 Rx D 3 10 20 30" + arabic_indic_1,
        "1.5 1 291 Rx D 3 10 20 3" + fullwidth_1,
        "1.5 1 291 Rx D 3 10 20 " + arabic_indic_1,
        "1.5 1 291 Rx D 3 10 2" + arabic_indic_1 + " 30",
        "1.5 1 29" + fullwidth_1 + " Rx D 1 1",
        "1." + arabic_indic_1 + " 1 291 Rx D 1 1",
        arabic_indic_1 + ".5 1 291 Rx D 1 1",
        "1.5" + arabic_indic_1 + " 1 291 Rx D 1 1",
        "1.5 1 291 Rx D 3 10 20 30:",
        "1.5 1 291 Rx D 3 10 20 30/",
        "1.5 1 291: Rx D 1 1",
        "1.5 1 291/ Rx D 1 1",
        "1.5 1 291 Rx D 3 999 256 1000",
        "1.5 1 291 Rx D 3 0999 0256 01000",
        "1.5 257 291 Rx D 264 1 2 3 4 5 6 7 8",
        "1.5 1 291 Rx D 9 1 2 3 4 5 6 7 8 9",
        "1.5 1 291 Rx D 8 1 2 3 4 5 6 7 8 9",
        "1.5 1 291 Rx D 08 1 2 3 4 5 6 7 8",
        "1.5 1 291 Rx D 8. 1 2 3 4 5 6 7 8",
        "1.5 1 291 Rx D 8.5 1 2 3 4 5 6 7 8",
        "1.5 1 4294967295 Rx D 1 1",
        "1.5 1 4294967296 Rx D 1 1",
        "1.5 1 0000004294967295 Rx D 1 1",
        "1.5 1 00000004294967295 Rx D 1 1",
        "1.5 1 0000000000000001 Rx D 1 1",
        "1.5 1 00000000000000001 Rx D 1 1",
        "1.5 1 12345678 Rx D 1 1",
        "1.5 1 123456789 Rx D 1 1",
        "1.5 1 1A0 Rx D 1 1",
        "1.5 1 291x Rx D 1 1",
        "1.5 1 291 RxD 1 1",
        "1.5 1 291 Rx D1 1",
        "1.5 1 291Rx D 1 1",
        "1.5 1 291 Tx D 1 1",
        "1.5 1 291 rx D 1 1",
        "1.5 1 291 Rx d 1 1",
        "1.5 1 291 R D 1 1",
        "1.5 1 291 7 7 1 1",
        "1.5 1 2.5 Rx D 1 1",
        "1.5 1 Rx Rx D 1 1",
        "1 1 291 Rx D 1 1",
        "12. 1 291 Rx D 1 1",
        ".5 1 291 Rx D 1 1",
        "1.2.3 1 291 Rx D 1 1",
        "1.5.1 291 Rx D 1 1",
        "1234567.1234567 1 291 Rx D 1 1",
        "12345678.1234567 1 291 Rx D 1 1",
        "1234567.12345678 1 291 Rx D 1 1",
        "9007199254740993.0 1 291 Rx D 1 1",
        "0.30000000000000004441 1 291 Rx D 1 1",
        "1.5 1.5 291 Rx D 1 1",
        "1.5 1234 291 Rx D 1 1",
        "1.5 1 291" + spaces_70 + "Rx D 1 1",
        "1.5 1 291 Rx D 8 1" + spaces_70 + "2 3 4 5 6 7 8",
        "1.5 1 291 Rx D 8 1 2 3 4 5 6 7" + spaces_70 + "8",
        spaces_70 + "1.5 1 291 Rx D 1 1",
        // Tokens at the edges of the bytes the shortcut classifies at once.
        std::string(63, ' ') + "1.5 1 291 Rx D 1 7",
        std::string(64, ' ') + "1.5 1 291 Rx D 1 7",
        std::string(46, ' ') + "1.5 1 291 Rx D 1" + std::string(63, ' ') + "7",
        std::string(47, ' ') + "1.5 1 291 Rx D 1" + std::string(63, ' ') + "7",
        std::string(47, ' ') + "1.5 1 291 Rx D 1" + std::string(64, ' ') + "7",
        std::string(48, ' ') + "1.5 1 291 Rx D 1 7",
        std::string(20, ' ') + "1.5 1 291 Rx D 8 1 2 3 4 5 6 7 " + std::string(40, ' ') + "8",
        "",
        "\r",
        "date Tue Mar 14 09:12:40 pm 2023",
        "Begin Triggerblock Tue Mar 14 09:12:40 pm 2023",
    };
    int shortcut_taken = 0;
    for (const std::string& line : lines) {
        for (const std::string& follower : followers()) {
            const std::string text = line + follower;
            // Also cut short, so that lines end near the end of the input, where the shortcut
            // has to leave the line to the scanner.
            for (std::size_t cut = 0; cut <= 200 && cut <= text.size(); ++cut) {
                expect_same(std::string_view(text).substr(0, text.size() - cut), shortcut_taken);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_GT(shortcut_taken, 500);  // the comparison covers the shortcut, not only the scanner
}

// Random log lines, mostly of the common shape with one or two odd parts, so that the shortcut
// gets far into a line before the odd part decides.
class RandomLines {
public:
    std::string next() {
        std::string line = std::string(rng_() % 4, ' ');
        line += chance(95) ? std::to_string(rng_() % 10000) + "." + std::to_string(100000 + rng_() % 900000)
                           : pick(times_);
        line += blank() + number(4);
        if (chance(5)) {
            line += blank() + (chance(80) ? "Errorframe ECC:" : pick(words_)) + blank() + number(100000000);
        } else {
            line += blank() + (chance(50) ? std::to_string(rng_()) : number(2048));
            line += blank() + (chance(95) ? "Rx" : pick(words_)) + blank() + (chance(95) ? "D" : pick(words_));
            const auto dlc = static_cast<unsigned>(chance(95) ? rng_() % 9 : rng_() % 12);
            line += blank() + (chance(95) ? std::to_string(dlc) : pick(numbers_));
            const auto written = chance(90) ? dlc : static_cast<unsigned>(rng_() % 10);
            for (unsigned b = 0; b < written; ++b) line += blank() + number(chance(95) ? 256 : 1000);
        }
        if (chance(50)) line += blank();
        if (chance(20)) {  // any byte anywhere: next to a digit, one just outside '0'..'9' matters most
            const char odd = chance(50) ? static_cast<char>(rng_() % 256) : "/:.\x80\xff"[rng_() % 5];
            line.insert(line.begin() + static_cast<std::ptrdiff_t>(rng_() % (line.size() + 1)), odd);
        }
        return line;
    }

    std::string pick(const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }

private:
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
    std::string blank() { return chance(90) ? std::string(1 + rng_() % 7, ' ') : pick(blanks_); }
    std::string number(unsigned limit) { return chance(92) ? std::to_string(rng_() % limit) : pick(numbers_); }

    std::mt19937 rng_{20240521};
    const std::vector<std::string> times_ = {"0.001737", "9285.062607", "1234567.1234567", "12345678.5",
                                             "1.12345678", "12.", "1.2.3", "12", "1" + arabic_indic_1 + ".5",
                                             "0.5" + fullwidth_1, "0.0"};
    const std::vector<std::string> numbers_ = {"0", "1", "2", "7", "8", "9", "10", "73", "255", "256", "999",
                                               "1000", "0008", "264", "291", "2566852631", "4294967295",
                                               "4294967296", "0000000000000001", "00000000000000001",
                                               "12.", "12.5", "1" + arabic_indic_1, fullwidth_1, "x"};
    const std::vector<std::string> words_ = {"Rx", "D", "Tx", "d", "Errorframe ECC:", "Errorframe", "R"};
    const std::vector<std::string> blanks_ = {" ", " ", " ", "  ", "   ", "       ", "              ",
                                              std::string(40, ' '), "\t", " \t", "\f", "\v", "\r", "\n", ""};
};

TEST(CommonLine, RandomLinesAgreeWithTheScanner) {
    RandomLines lines;
    const std::vector<std::string> after = followers();
    int shortcut_taken = 0;
    for (int i = 0; i < 30000; ++i) {
        expect_same(lines.next() + lines.pick(after), shortcut_taken);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(shortcut_taken, 5000);
}

// What a chunk loop stored and reported, in the reference's terms.
struct ChunkResult {
    std::map<std::uint32_t, std::vector<std::string>> frames;
    std::vector<std::string> error_frames;
    std::string reports;
};

ChunkResult describe(const FrameOutput& output, std::string reports) {
    ChunkResult result;
    for (const auto& [key, sequence] : output.frames) {
        for (const CanFrame& frame : sequence) {
            ParsedLine line;
            line.kind = LineKind::Frame;
            line.frame = frame;
            result.frames[trovo::identifier_of(key)].push_back(describe(line));
        }
    }
    for (const ErrorFrameRecord& record : output.error_frames) {
        ParsedLine line;
        line.kind = LineKind::ErrorFrame;
        line.error_frame = record;
        result.error_frames.push_back(describe(line));
    }
    result.reports = std::move(reports);
    return result;
}

// The chunk read through a file with pread, from `offset` on, where the loop reads the text in
// stretches of its own buffer, as a decode of a file does.
ChunkResult parse_through_file(std::string_view chunk, std::size_t offset) {
    char name[] = "/tmp/libtrovo_chunk_XXXXXX";
    const int fd = ::mkstemp(name);
    EXPECT_GE(fd, 0);
    const std::string contents = std::string(offset, 'x') + std::string(chunk);
    EXPECT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    testing::internal::CaptureStderr();
    FrameBlockArena arena(blocks_for_text(chunk.size(), 1));
    auto parsed = parse_chunk_to_blocks(chunk, ChunkFile{fd, offset}, arena, testing_dbc::small_database(), {});
    std::string reports = testing::internal::GetCapturedStderr();
    ::close(fd);
    ::unlink(name);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    if (!parsed.ok()) return {};
    std::vector<BlockedChunk> chunks;
    chunks.push_back(std::move(*parsed));
    FrameOutput output = std::move(chunks.front().output);
    file_blocked_frames(output.frames, arena, chunks);
    return describe(output, std::move(reports));
}

// The chunk loop finds each next line from where the parser says no line feed can be before:
// it must store and report the same lines as a loop that searches from each line's start, also
// when it reads the chunk through a buffer that ends anywhere in a line.
TEST(CommonLine, ChunkLoopFindsTheSameLines) {
    RandomLines lines;
    // Line ends near and far behind the last token, so that the shortcut sees the line feed or
    // not; the chunk's last line without one.
    const std::vector<std::string> endings = {"\r\n", "  \r\n", "\n", std::string(70, ' ') + "\r\n"};
    std::string chunk;
    for (int i = 0; i < 30000; ++i) {
        chunk += lines.next() + lines.pick(endings);
        // Lines longer than the read buffer: a frame short of data bytes far ahead of them, and
        // text with no line feed for that long.
        if (i == 9000) chunk += "2.0 1 291 Rx D 2 1" + std::string(600000, ' ') + "7\n";
        if (i == 20000) chunk += std::string(300000, 'z') + "\r\n";
    }
    chunk += lines.next();

    ChunkResult expected;
    for (std::size_t p = 0; p < chunk.size();) {
        const ParsedLine line = reference_parse(std::string_view(chunk).substr(p));
        if (line.kind == LineKind::Frame) expected.frames[line.frame.id].push_back(describe(line));
        if (line.kind == LineKind::ErrorFrame) expected.error_frames.push_back(describe(line));
        const std::size_t q = chunk.find('\n', p);
        if (q == std::string::npos) break;
        if (line.kind == LineKind::Unusable) {
            expected.reports += "Couldn't parse line: '" + support::utf8::to_lossy(chunk.substr(p, q - p)) + "'\n";
        }
        p = q + 1;
    }
    ASSERT_GT(expected.frames.size(), 100u);
    ASSERT_NE(expected.frames.find(291), expected.frames.end());

    testing::internal::CaptureStderr();
    const auto output = parse_chunk(chunk, testing_dbc::small_database());
    std::string reports = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(output.ok()) << output.error();
    const ChunkResult in_place = describe(*output, std::move(reports));
    EXPECT_EQ(in_place.frames, expected.frames);
    EXPECT_EQ(in_place.error_frames, expected.error_frames);
    EXPECT_EQ(in_place.reports, expected.reports);

    for (const std::size_t offset : {std::size_t{0}, std::size_t{4093}}) {
        const ChunkResult read = parse_through_file(chunk, offset);
        EXPECT_EQ(read.frames, expected.frames) << "offset " << offset;
        EXPECT_EQ(read.error_frames, expected.error_frames) << "offset " << offset;
        EXPECT_EQ(read.reports, expected.reports) << "offset " << offset;
    }
}

}  // namespace
}  // namespace trovo::asc
