// Splits DBC text into tokens: identifiers, numbers that remember their literal kind, quoted
// strings and single punctuation characters. Tokens point into the text; nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbc::detail {

enum class TokenKind {
    End,
    Identifier,
    Uint,    // digits only, perhaps after a '+' (text keeps it)
    Int,     // a leading minus, digits only
    Float,   // with a fraction or an exponent, perhaps signed
    String,  // text is the content between the quotes, escapes still in place
    Punct,   // one of : ; | @ ( ) [ ] , + -
    Invalid, // text is the offending bytes; problem says what is wrong
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    std::size_t offset = 0;       // where the token starts in the whole text
    std::uint32_t line = 1;       // 1-based
    bool first_on_line = true;    // nothing but blanks before it on its line
    bool at_line_start = true;    // in column 1
    bool escaped = false;         // a String holding backslash escapes
    const char* problem = nullptr;

    bool is_punct(char c) const { return kind == TokenKind::Punct && text[0] == c; }
    bool is_identifier(std::string_view word) const {
        return kind == TokenKind::Identifier && text == word;
    }
    bool is_number() const {
        return kind == TokenKind::Uint || kind == TokenKind::Int || kind == TokenKind::Float;
    }
};

class Lexer {
public:
    explicit Lexer(std::string_view text);
    Token next();

private:
    void skip_blanks();
    Token lex_number(Token token);
    Token lex_string(Token token);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    bool new_line_ = true;
};

// The text of a number token as the standard conversions take it: without a leading '+'.
std::string_view number_text(const Token& token);

// The content of a String token with \" and \\ resolved.
std::string unescape(const Token& token);

// 1-based column of a byte offset, counted in characters of UTF-8 text.
std::size_t column_of(std::string_view text, std::size_t offset);

}  // namespace dbc::detail
