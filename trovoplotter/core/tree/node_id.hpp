// The ids of the nodes of the window's two trees and the keys of plotted series. They share one
// 64-bit space, because the plot list view shows plots and series (by key) in one tree view, and
// the tree view widget knows nothing but 64-bit ids:
//
//   message node     the message key: the identifier in bits 0..31 and, for a message filed per
//                    channel, the channel plus one in bits 32..40 (see libtrovo/message_key.hpp)
//   signal node      bit 63, the message key in bits 16..56, the signal's index in bits 0..15
//   defined signal   a signal node with bit 60: a signal the user defined, its index the
//                    definition's own number (see series/user_signals.hpp), not a database's
//   series key       a signal node id; bit 61 added for the frame delay series of its message
//   plot node        bit 62 and the plot's id
//   plot list root   1
//   unknown group    2: the Signals tab's group of identifiers no database describes
//
// This file is the only one that knows these bits.
#pragma once

#include <libtrovo/message_key.hpp>

#include <compare>
#include <cstddef>
#include <cstdint>

namespace trovoplotter {

namespace detail::node_bits {
inline constexpr std::uint64_t signal = 0x8000000000000000ull;  // bit 63
inline constexpr std::uint64_t plot = 0x4000000000000000ull;    // bit 62
inline constexpr std::uint64_t delay = 0x2000000000000000ull;   // bit 61
inline constexpr std::uint64_t defined = 0x1000000000000000ull;  // bit 60
inline constexpr std::uint64_t kind = signal | plot;
inline constexpr std::uint64_t message_key = 0x1FFFFFFFFFFull;  // 41 bits: identifier and channel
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

    static constexpr NodeId message(trovo::MessageKey key) {
        return NodeId(key & detail::node_bits::message_key);
    }
    static constexpr NodeId signal(trovo::MessageKey key, std::uint16_t signal_index) {
        return NodeId(detail::node_bits::signal | ((key & detail::node_bits::message_key) << 16) |
                      signal_index);
    }
    // A signal the user defined on the message's bits, by the definition's number.
    static constexpr NodeId defined_signal(trovo::MessageKey key, std::uint16_t definition) {
        return NodeId(signal(key, definition).raw_ | detail::node_bits::defined);
    }
    static constexpr NodeId plot(PlotId plot) { return NodeId(detail::node_bits::plot | plot.value); }
    static constexpr NodeId plot_list_root() { return NodeId(1); }
    static constexpr NodeId unknown_identifiers() { return NodeId(2); }
    static constexpr NodeId series(SeriesKey key);
    // An id as the tree view widget hands it back.
    static constexpr NodeId from_raw(std::uint64_t raw) { return NodeId(raw); }

    constexpr std::uint64_t raw() const { return raw_; }

    // A signal of the signal tree, or a series of the plot list (whose key is a signal node id).
    constexpr bool is_signal() const { return (raw_ & detail::node_bits::signal) != 0; }
    // A plot of the plot list: bit 62 without bit 63.
    constexpr bool is_plot() const { return (raw_ & detail::node_bits::kind) == detail::node_bits::plot; }
    // A signal the user defined; its signal index is the definition's number.
    constexpr bool is_defined() const {
        return is_signal() && (raw_ & detail::node_bits::defined) != 0;
    }

    // For signal nodes: the message key the data set files it under, and its identifier.
    constexpr trovo::MessageKey message_key() const {
        return (raw_ >> 16) & detail::node_bits::message_key;
    }
    constexpr std::uint32_t identifier() const { return trovo::identifier_of(message_key()); }
    constexpr std::uint16_t signal_index() const { return static_cast<std::uint16_t>(raw_); }
    // For message nodes.
    constexpr trovo::MessageKey message_node_key() const {
        return raw_ & detail::node_bits::message_key;
    }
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
    constexpr bool is_defined() const {
        return names_signal() && (raw_ & detail::node_bits::defined) != 0;
    }
    // The signal node the series comes from (for a delay series, the node whose menu asked for it).
    constexpr NodeId signal_node() const {
        return NodeId::from_raw(raw_ & ~detail::node_bits::delay);
    }
    constexpr trovo::MessageKey message_key() const {
        return (raw_ >> 16) & detail::node_bits::message_key;
    }
    constexpr std::uint16_t signal_index() const { return static_cast<std::uint16_t>(raw_); }

    friend constexpr auto operator<=>(const SeriesKey&, const SeriesKey&) = default;

private:
    explicit constexpr SeriesKey(std::uint64_t raw) : raw_(raw) {}
    std::uint64_t raw_ = 0;
};

constexpr NodeId NodeId::series(SeriesKey key) { return NodeId(key.raw()); }

}  // namespace trovoplotter
