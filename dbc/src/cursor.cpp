// Token cursor and the wording of parse errors.
#include "cursor.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace dbc::detail {

namespace {

// Puts text in single quotes for a message, cutting it after 40 bytes so that a very long token
// cannot swamp the error line.
std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::string out = "'";
    if (text.size() > longest) {
        out += text.substr(0, longest);
        out += "...";
    } else {
        out += text;
    }
    out += "'";
    return out;
}

}  // namespace

// Reads the first token at once, so current() is valid from the start. Tokens are views into
// `text`, which must outlive the cursor and any view it hands out.
Cursor::Cursor(std::string_view text) : text_(text), lexer_(text) { current_ = lexer_.next(); }

// At the end of the text the lexer keeps returning End, so advancing further is harmless.
void Cursor::advance() { current_ = lexer_.next(); }

std::string Cursor::describe(const Token& token) const {
    switch (token.kind) {
        case TokenKind::End: return "end of file";
        // A String token's text excludes its quotes, so they are put back here.
        case TokenKind::String: return "string \"" + std::string(token.text.substr(0, 40)) +
                                       (token.text.size() > 40 ? "...\"" : "\"");
        case TokenKind::Uint:
        case TokenKind::Int:
        case TokenKind::Float: return "number " + quoted(token.text);
        default: return quoted(token.text);
    }
}

// The column is worked out from the byte offset only when an error is raised, which is why the
// cursor keeps the whole text.
void Cursor::fail_at(const Token& token, std::string_view message) const {
    throw ParseError("line " + std::to_string(token.line) + ", column " +
                     std::to_string(column_of(text_, token.offset)) + ": " + std::string(message));
}

void Cursor::fail_invalid() const {
    // A lone quote as the text of an Invalid token can only come from an unterminated string,
    // since the lexer sends each opening quote to its string routine. Other Invalid tokens show
    // their bytes, as in "malformed number '1.2.3'".
    if (current_.text == "\"") {
        fail_at(current_, std::string(current_.problem) + ": no closing '\"' before the end of the file");
    }
    fail_at(current_, std::string(current_.problem) + " " + describe(current_));
}

void Cursor::fail(std::string_view expected, std::string_view where) const {
    // A token the lexer rejected is reported with the lexer's own problem, as that explains more
    // than what the parser was hoping for.
    if (current_.kind == TokenKind::Invalid) fail_invalid();
    std::string message = "expected ";
    message += expected;
    if (!where.empty()) {
        message += ' ';
        message += where;
    }
    message += ", found ";
    message += describe(current_);
    fail_at(current_, message);
}

// Does not throw, even on an Invalid token: it stays current, and the next expect call reports it.
bool Cursor::accept_punct(char c) {
    if (!current_.is_punct(c)) return false;
    advance();
    return true;
}

void Cursor::expect_punct(char c, std::string_view where) {
    if (!current_.is_punct(c)) fail(std::string("'") + c + "'", where);
    advance();
}

std::string_view Cursor::expect_identifier(std::string_view where) {
    if (current_.kind != TokenKind::Identifier) fail("a name", where);
    // The view is taken before advance() replaces the current token; it points into the source
    // text, so it stays valid afterwards.
    const std::string_view text = current_.text;
    advance();
    return text;
}

std::string Cursor::expect_string(std::string_view where) {
    if (current_.kind != TokenKind::String) fail("a quoted string", where);
    std::string text = unescape(current_);
    advance();
    return text;
}

std::uint64_t Cursor::expect_uint(std::string_view where) {
    if (current_.kind != TokenKind::Uint) fail("an unsigned integer", where);
    std::uint64_t value = 0;
    // std::from_chars rejects a leading '+', so number_text strips it. The rest is digits only,
    // which leaves overflow as the one possible error: 18446744073709551615 passes, one more
    // fails.
    const std::string_view digits = number_text(current_);
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    if (std::from_chars(first, last, value).ec != std::errc{}) {
        fail_at(current_, "number " + quoted(current_.text) + " does not fit in 64 bits");
    }
    advance();
    return value;
}

std::uint32_t Cursor::expect_message_id(std::string_view where) {
    // expect_uint moves past the number, so a copy is kept to let the range error point at the
    // identifier and not at what follows. 4294967295 is accepted, 4294967296 is not; bit 31, the
    // extended flag, is left in the result.
    const Token token = current_;
    const std::uint64_t value = expect_uint(where);
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        fail_at(token, "message identifier " + quoted(token.text) + " does not fit in 32 bits");
    }
    return static_cast<std::uint32_t>(value);
}

std::int64_t Cursor::expect_integer(std::string_view where) {
    // For instance 18446744073709551615 comes back as -1, and 9223372036854775807 is the largest
    // value that stays positive.
    if (current_.kind == TokenKind::Uint) {
        // Values above the signed range keep their bit pattern: descriptions of 64-bit raw values.
        return static_cast<std::int64_t>(expect_uint(where));
    }
    // Only literals with a minus get here, and from_chars reads that sign itself. The lowest
    // accepted value is -9223372036854775808.
    if (current_.kind != TokenKind::Int) fail("an integer", where);
    std::int64_t value = 0;
    const std::string_view digits = number_text(current_);
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    if (std::from_chars(first, last, value).ec != std::errc{}) {
        fail_at(current_, "number " + quoted(current_.text) + " does not fit in 64 bits");
    }
    advance();
    return value;
}

double Cursor::expect_number(std::string_view where) {
    if (!current_.is_number()) fail("a number", where);
    double value = 0.0;
    const std::string_view digits = number_text(current_);
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // The literal must be consumed to its last character and give a finite value, so 1e999 is an
    // error and never becomes infinity in the database.
    if (ec != std::errc{} || end != last || !std::isfinite(value)) {
        fail_at(current_, "number " + quoted(current_.text) + " is out of range");
    }
    advance();
    return value;
}

// The literal's spelling picks the alternative of the variant: 5 is stored as uint64, -5 as int64,
// 5.0 as double and "5" as a string. Int tokens take the signed branch of expect_integer, so no
// wrapping happens here.
AttributeValue Cursor::expect_attribute_value(std::string_view where) {
    switch (current_.kind) {
        case TokenKind::Uint: return expect_uint(where);
        case TokenKind::Int: return expect_integer(where);
        case TokenKind::Float: return expect_number(where);
        case TokenKind::String: return expect_string(where);
        // fail never returns, so no value is needed after the switch.
        default: fail("a number or a quoted string", where);
    }
}

}  // namespace dbc::detail
