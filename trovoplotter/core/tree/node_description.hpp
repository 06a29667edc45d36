// What the Signals tab's tooltips say about a node: the full names that a narrow panel cuts short,
// and the identifier both as the tree files it and, for an extended one, as the bus carries it.
#pragma once

#include <libtrovo/message_key.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <cstdint>
#include <string>

namespace trovoplotter {

// "0x" and the key in upper-case hexadecimal, as the tree labels write it ("0x98FEF100").
using trovo::key_in_hex;

// "Identifier: 0x123", or for an extended identifier (bit 31 set in the key)
// "Identifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)".
std::string identifier_description(std::uint32_t key);

// The message's name and identifier, one per line.
std::string message_description(const MessageNode& message);

// The signal's name (with its unit in brackets, if it has one), whether the user defined it, its
// message and the identifier.
std::string signal_description(const MessageNode& message, const SignalNode& signal);

}  // namespace trovoplotter
