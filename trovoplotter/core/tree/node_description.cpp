// Tooltip texts of the signal tree.
#include <trovoplotter/core/tree/node_description.hpp>

#include <charconv>

namespace trovoplotter {
namespace {

constexpr std::uint32_t extended_flag = 0x80000000u;

}  // namespace

std::string identifier_description(std::uint32_t key) {
    std::string text = "Identifier: " + key_in_hex(key);
    if (key & extended_flag) text += " (extended, 29-bit " + key_in_hex(key & ~extended_flag) + ")";
    return text;
}

std::string message_description(const MessageNode& message) {
    std::string text = "Message: " + message.name + "\n" +
                       identifier_description(static_cast<std::uint32_t>(message.id.raw()));
    if (!message.details.empty()) text += "\n" + message.details;
    return text;
}

std::string signal_description(const MessageNode& message, const SignalNode& signal) {
    std::string text = signal.name;
    if (!signal.unit.empty()) text += " [" + signal.unit + "]";
    if (signal.defined) text += "\nDefined in the frames view, kept with your signals";
    return text + "\n" + message_description(message);
}

}  // namespace trovoplotter
