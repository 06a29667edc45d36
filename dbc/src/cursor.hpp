// The parser's view of the token stream: the current token, and "expect" helpers that either
// return the value of the token they consume or throw a ParseError naming line, column, what was
// expected and what was found.
#pragma once

#include "lexer.hpp"

#include <dbc/database.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dbc::detail {

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Cursor {
public:
    explicit Cursor(std::string_view text);

    const Token& current() const { return current_; }
    void advance();

    // Each throws unless the current token fits; `where` finishes the sentence "expected X ...",
    // e.g. "after the signal name".
    void expect_punct(char c, std::string_view where);
    std::string_view expect_identifier(std::string_view where);
    std::string expect_string(std::string_view where);
    std::uint64_t expect_uint(std::string_view where);
    std::uint32_t expect_message_id(std::string_view where);
    std::int64_t expect_integer(std::string_view where);  // a Uint or an Int
    double expect_number(std::string_view where);          // any number literal
    AttributeValue expect_attribute_value(std::string_view where);

    // Consumes the punctuation if it is there.
    bool accept_punct(char c);

    [[noreturn]] void fail(std::string_view expected, std::string_view where) const;
    [[noreturn]] void fail_at(const Token& token, std::string_view message) const;

private:
    std::string describe(const Token& token) const;
    [[noreturn]] void fail_invalid() const;

    std::string_view text_;
    Lexer lexer_;
    Token current_;
};

}  // namespace dbc::detail
