// The ids of the nodes of the window's two trees and the keys of plotted series. They share one
// 64-bit space, because the plot list view shows plots and series (by key) in one tree view, and
// the tree view widget knows nothing but 64-bit ids:
//
//   message node     the message key, zero-extended
//   signal node      bit 63, the message key in bits 16..47, the signal's index in bits 0..15
//   series key       a signal node id; bit 61 added for the frame delay series of its message
//   plot node        bit 62 and the plot's id
//   plot list root   1
//
// This file is the only one that knows these bits.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace trovoplotter {

namespace detail::node_bits {
inline constexpr std::uint64_t signal = 0x8000000000000000ull;  // bit 63
inline constexpr std::uint64_t plot = 0x4000000000000000ull;    // bit 62
inline constexpr std::uint64_t delay = 0x2000000000000000ull;   // bit 61
inline constexpr std::uint64_t kind = signal | plot;
}  // namespace detail::node_bits

// The identity of one plot: taken from a counter when the plot is made, never reused.
struct PlotId {
    std::uint64_t value = 0;

    // The counter's step: hands out this id and moves on to the next.
    constexpr PlotId operator++(int) { return PlotId{value++}; }
    friend constexpr auto operator<=>(const PlotId&, const PlotId&) = default;
};

class SeriesKey;

class NodeId {
public:
    constexpr NodeId() = default;

    // A signal node has room for the indices of this many signals of its message.
    static constexpr std::size_t signal_index_count = std::size_t{1} << 16;

    static constexpr NodeId message(std::uint32_t key) { return NodeId(key); }
    static constexpr NodeId signal(std::uint32_t key, std::uint16_t signal_index) {
        return NodeId(detail::node_bits::signal | (std::uint64_t{key} << 16) | signal_index);
    }
    static constexpr NodeId plot(PlotId plot) { return NodeId(detail::node_bits::plot | plot.value); }
    static constexpr NodeId plot_list_root() { return NodeId(1); }
    static constexpr NodeId series(SeriesKey key);
    // An id as the tree view widget hands it back.
    static constexpr NodeId from_raw(std::uint64_t raw) { return NodeId(raw); }

    constexpr std::uint64_t raw() const { return raw_; }

    // A signal of the signal tree, or a series of the plot list (whose key is a signal node id).
    constexpr bool is_signal() const { return (raw_ & detail::node_bits::signal) != 0; }
    // A plot of the plot list: bit 62 without bit 63.
    constexpr bool is_plot() const { return (raw_ & detail::node_bits::kind) == detail::node_bits::plot; }

    // For signal nodes.
    constexpr std::uint32_t message_key() const { return static_cast<std::uint32_t>(raw_ >> 16); }
    constexpr std::uint16_t signal_index() const { return static_cast<std::uint16_t>(raw_); }
    // For plot nodes: the id without the kind bits.
    constexpr PlotId plot_id() const { return PlotId{raw_ & ~detail::node_bits::kind}; }

    friend constexpr auto operator<=>(const NodeId&, const NodeId&) = default;

private:
    explicit constexpr NodeId(std::uint64_t raw) : raw_(raw) {}
    std::uint64_t raw_ = 0;
};

// What a plotted series is computed from: a signal's values, or the frame delay of its message.
class SeriesKey {
public:
    constexpr SeriesKey() = default;  // names no signal

    static constexpr SeriesKey values_of(NodeId signal_node) { return SeriesKey(signal_node.raw()); }
    static constexpr SeriesKey delay_of(NodeId signal_node) {
        return SeriesKey(signal_node.raw() | detail::node_bits::delay);
    }
    // A series node of the plot list back as the key it was made from.
    static constexpr SeriesKey from_node(NodeId node) { return SeriesKey(node.raw()); }

    constexpr std::uint64_t raw() const { return raw_; }
    constexpr bool names_signal() const { return (raw_ & detail::node_bits::signal) != 0; }
    constexpr bool is_delay() const { return (raw_ & detail::node_bits::delay) != 0; }
    constexpr std::uint32_t message_key() const { return static_cast<std::uint32_t>(raw_ >> 16); }
    constexpr std::uint16_t signal_index() const { return static_cast<std::uint16_t>(raw_); }

    friend constexpr auto operator<=>(const SeriesKey&, const SeriesKey&) = default;

private:
    explicit constexpr SeriesKey(std::uint64_t raw) : raw_(raw) {}
    std::uint64_t raw_ = 0;
};

constexpr NodeId NodeId::series(SeriesKey key) { return NodeId(key.raw()); }

}  // namespace trovoplotter
