// How a message key is written for people.
#include <libtrovo/message_key.hpp>

#include <charconv>

namespace trovo {

std::string key_in_hex(std::uint32_t identifier) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, identifier, 16).ptr;
    std::string text = "0x";
    for (const char* c = digits; c != end; ++c) {
        text += (*c >= 'a' && *c <= 'f') ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
    return text;
}

}  // namespace trovo
