// The 64-bit node ids shared by the signal tree, its requests, plotted series and the plot list:
// a message node is its message key; a signal node has bit 63 set, the message key in bits
// 16..47 and the signal's index in bits 0..15; a frame delay series key adds bit 61.
#pragma once

#include <cstdint>

namespace trovoplotter {

inline constexpr std::uint64_t signal_node_flag = 0x8000000000000000ull;  // bit 63
inline constexpr std::uint64_t plot_node_flag = 0x4000000000000000ull;    // bit 62 (plot list view)
inline constexpr std::uint64_t delay_flag = 0x2000000000000000ull;        // bit 61

constexpr std::uint64_t message_node_id(std::uint32_t key) { return key; }
constexpr std::uint64_t signal_node_id(std::uint32_t key, std::uint16_t signal_index) {
    return signal_node_flag | (std::uint64_t{key} << 16) | signal_index;
}
constexpr bool is_signal_node(std::uint64_t id) { return (id & signal_node_flag) != 0; }
constexpr std::uint32_t message_key_of(std::uint64_t id) { return static_cast<std::uint32_t>(id >> 16); }
constexpr std::uint16_t signal_index_of(std::uint64_t id) { return static_cast<std::uint16_t>(id); }
constexpr std::uint64_t delay_key(std::uint64_t signal_id) { return signal_id | delay_flag; }
constexpr bool is_delay_key(std::uint64_t key) { return (key & delay_flag) != 0; }

}  // namespace trovoplotter
