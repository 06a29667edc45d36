// The DBC tokenizer. One pass, no allocation; line numbers are counted as blanks and strings
// are crossed so that errors can point at the right place.
#include "lexer.hpp"

namespace dbc::detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

bool is_punct(char c) {
    switch (c) {
        case ':': case ';': case '|': case '@': case '(': case ')':
        case '[': case ']': case ',': case '+': case '-':
            return true;
        default:
            return false;
    }
}

}  // namespace

Lexer::Lexer(std::string_view text) : text_(text) {
    // A byte order mark is not part of the database.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void Lexer::skip_blanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        // Hand-edited files carry "//" comments; '/' has no other use outside strings.
        if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            continue;
        }
        if (c == '\n') {
            ++line_;
            new_line_ = true;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
            return;
        }
        ++pos_;
    }
}

Token Lexer::next() {
    skip_blanks();
    Token token;
    token.offset = pos_;
    token.line = line_;
    token.first_on_line = new_line_;
    token.at_line_start = pos_ == 0 || text_[pos_ - 1] == '\n' ||
                          (pos_ == 3 && text_.substr(0, 3) == "\xEF\xBB\xBF");
    new_line_ = false;
    if (pos_ >= text_.size()) {
        token.kind = TokenKind::End;
        return token;
    }
    const char c = text_[pos_];
    if (is_ident_start(c)) {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && is_ident_char(text_[end])) ++end;
        token.kind = TokenKind::Identifier;
        token.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        return token;
    }
    // A sign right before a digit belongs to a number ("-5", "+127"); the value type's '+' and
    // '-' of a signal are followed by a blank or '('.
    const bool sign = c == '-' || c == '+';
    const bool starts_number =
        is_digit(c) || ((sign || c == '.') && pos_ + 1 < text_.size() &&
                        (is_digit(text_[pos_ + 1]) ||
                         (sign && text_[pos_ + 1] == '.' && pos_ + 2 < text_.size() &&
                          is_digit(text_[pos_ + 2]))));
    if (starts_number) return lex_number(token);
    if (c == '"') return lex_string(token);
    token.text = text_.substr(pos_, 1);
    ++pos_;
    if (is_punct(c)) {
        token.kind = TokenKind::Punct;
    } else {
        token.kind = TokenKind::Invalid;
        token.problem = "unexpected character";
    }
    return token;
}

Token Lexer::lex_number(Token token) {
    const std::size_t start = pos_;
    std::size_t end = pos_;
    const bool negative = text_[end] == '-';
    const bool signed_literal = negative || text_[end] == '+';
    bool fractional = false;
    if (signed_literal) ++end;
    while (end < text_.size() && is_digit(text_[end])) ++end;
    if (end < text_.size() && text_[end] == '.') {
        fractional = true;
        ++end;
        while (end < text_.size() && is_digit(text_[end])) ++end;
    }
    if (end < text_.size() && (text_[end] == 'e' || text_[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
        if (exponent < text_.size() && is_digit(text_[exponent])) {
            fractional = true;
            end = exponent;
            while (end < text_.size() && is_digit(text_[end])) ++end;
        }
    }
    token.kind = fractional ? TokenKind::Float : negative ? TokenKind::Int : TokenKind::Uint;
    // Real files name messages and signals "2017_5" or "0_COUNTER": digits followed by name
    // characters make a name.
    if (token.kind == TokenKind::Uint && !signed_literal && end < text_.size() && is_ident_char(text_[end])) {
        while (end < text_.size() && is_ident_char(text_[end])) ++end;
        if (end >= text_.size() || text_[end] != '.') {
            token.kind = TokenKind::Identifier;
            token.text = text_.substr(start, end - start);
            pos_ = end;
            return token;
        }
    }
    // "1.5x" or "1.2.3" is neither a number followed by a name nor anything else.
    if (end < text_.size() && (is_ident_char(text_[end]) || text_[end] == '.')) {
        while (end < text_.size() && (is_ident_char(text_[end]) || text_[end] == '.')) ++end;
        token.kind = TokenKind::Invalid;
        token.problem = "malformed number";
    }
    token.text = text_.substr(start, end - start);
    pos_ = end;
    return token;
}

Token Lexer::lex_string(Token token) {
    std::size_t end = pos_ + 1;
    std::uint32_t lines = 0;
    while (end < text_.size()) {
        const char c = text_[end];
        if (c == '"') {
            token.kind = TokenKind::String;
            token.text = text_.substr(pos_ + 1, end - pos_ - 1);
            line_ += lines;
            pos_ = end + 1;
            return token;
        }
        if (c == '\\' && end + 1 < text_.size()) {
            token.escaped = true;
            if (text_[end + 1] == '\n') ++lines;
            end += 2;
            continue;
        }
        if (c == '\n') ++lines;
        ++end;
    }
    // Unterminated: the rest of the text belongs to it, so nothing more can be read.
    token.kind = TokenKind::Invalid;
    token.problem = "unterminated string";
    token.text = text_.substr(pos_, 1);
    line_ += lines;
    pos_ = text_.size();
    return token;
}

std::string_view number_text(const Token& token) {
    return token.text.starts_with('+') ? token.text.substr(1) : token.text;
}

std::string unescape(const Token& token) {
    if (!token.escaped) return std::string(token.text);
    std::string out;
    out.reserve(token.text.size());
    for (std::size_t i = 0; i < token.text.size(); ++i) {
        const char c = token.text[i];
        if (c == '\\' && i + 1 < token.text.size() &&
            (token.text[i + 1] == '"' || token.text[i + 1] == '\\')) {
            out += token.text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

std::size_t column_of(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t start = offset;
    while (start > 0 && text[start - 1] != '\n') --start;
    if (start == 0 && offset >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    std::size_t column = 1;
    for (std::size_t i = start; i < offset; ++i) {
        // Continuation bytes of a multi-byte character do not advance the column.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
}

}  // namespace dbc::detail
